#include "sysvars.hpp"

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

namespace plinwark_engine {
namespace {

namespace json = plinwark_support::json;
using json::Value;
using plinwark_doc::header::HVal;
using sysvars::get;
using sysvars::set;
using testing::session_with_drawing;

constexpr double PI = std::numbers::pi;

Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : Value();
}

std::string text_of(const std::optional<Value>& v) { return v ? json::print(*v) : std::string("<none>"); }

// The second part of a setvar refusal, or "" on success.
std::string refusal(const std::expected<void, EngineError>& r) {
    if (r) return "";
    if (const auto* p = r.error().get<EngineError::InvalidParams>()) {
        EXPECT_EQ(p->command, "setvar");
        return p->detail;
    }
    return r.error().message();
}

const HVal* header_var(const Session& s, std::string_view name) { return s.drawing()->header.get(name); }

plinwark_doc::Drawing& drawing_mut(Session& s) {
    auto d = s.doc_mut();
    EXPECT_TRUE(d.has_value());
    return **d;
}

// ------------------------------------------------------------------ reading

TEST(SysvarsGet, NewSessionValues) {
    // The preferences start at their defaults in a new environment.
    Session s = testing::isolated_session();
    struct Case {
        const char* name;
        const char* json;
    };
    const Case cases[] = {
        {"OSMODE", "4133"},
        {"ANNOAUTOSCALE", "-4"},
        {"AUTOSNAP", "61"},
        {"POLARANG", "90.0"},
        {"POLARADDANG", "\"\""},
        {"SNAPTYPE", "0"},
        {"GRIDMODE", "1"},
        {"SNAPISOPAIR", "0"},
        {"SNAPUNIT", "[0.5,0.5]"},
        {"GRIDUNIT", "[0.5,0.5]"},
        {"GRIDMAJOR", "5"},
        {"DYNDIGRIP", "31"},
        {"SELECTSIMILARMODE", "130"},
        {"OBJECTISOLATIONMODE", "0"},
        {"WINDOWAREACOLOR", "150"},
        {"PICKBOX", "3.0"},
        {"MAXARRAY", "100000"},
        {"ZOOMFACTOR", "60"},
        {"LASTPOINT", "[0.0,0.0,0.0]"},
        {"SAVETIME", "10"},
        {"TRANSPARENCYDISPLAY", "1"},
        {"CTAB", "\"\""},
        {"DWGNAME", "\"\""},
        {"DBMOD", "0"},
        {"BLOCKEDITOR", "0"},
        {"CMDNAMES", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(get(s, c.name)), c.json) << c.name;

    // Variables that need a document, drafting and dimension variables.
    for (const char* name : {"UNDOCTL", "UNDOMARKS", "ANGBASE", "EXTMIN", "VIEWCTR", "VIEWSIZE", "CANNOSCALEVALUE",
                             "CONSTRAINTINFER", "HPSCALE", "DIMSCALE", "INSUNITS", "NOSUCHVAR"})
        EXPECT_FALSE(get(s, name).has_value()) << name;
}

TEST(SysvarsGet, NamesAreTrimmedAndCaseFolded) {
    Session s = session_with_drawing();
    EXPECT_EQ(get(s, "  osmode\t"), get(s, "OSMODE"));
    ASSERT_TRUE(get(s, "$insunits").has_value());
    EXPECT_EQ(get(s, "$insunits"), get(s, "INSUNITS"));
}

TEST(SysvarsGet, DocumentValues) {
    Session s = session_with_drawing();
    EXPECT_EQ(text_of(get(s, "UNDOCTL")), "53");
    EXPECT_EQ(text_of(get(s, "UNDOMARKS")), "0");
    EXPECT_EQ(text_of(get(s, "CTAB")), "\"Model\"");
    EXPECT_EQ(text_of(get(s, "DWGNAME")), text_of(Value(s.active_doc()->name)));
    EXPECT_EQ(text_of(get(s, "EXTMIN")), "[null,null,0.0]");
    EXPECT_EQ(text_of(get(s, "EXTMAX")), "[null,null,0.0]");
    EXPECT_EQ(text_of(get(s, "CANNOSCALEVALUE")), "1.0");
    EXPECT_EQ(text_of(get(s, "CONSTRAINTINFER")), "0");
    EXPECT_EQ(text_of(get(s, "DBMOD")), "0");

    testing::add_line(s, {1.0, 2.0}, {5.0, 7.0});
    EXPECT_EQ(text_of(get(s, "EXTMIN")), "[1.0,2.0,0.0]");
    EXPECT_EQ(text_of(get(s, "EXTMAX")), "[5.0,7.0,0.0]");
    EXPECT_EQ(text_of(get(s, "DBMOD")), "1");

    View v = s.active_doc()->view();
    EXPECT_EQ(get(s, "VIEWSIZE"), Value(v.height));
    EXPECT_EQ(text_of(get(s, "VIEWCTR")), text_of(Value(Value::Array{v.center.x, v.center.y, 0.0})));

    drawing_mut(s).header.set("ANGBASE", HVal::real(PI / 2.0));
    EXPECT_EQ(get(s, "ANGBASE"), Value(90.0));
}

TEST(SysvarsGet, AutosnapFollowsTracking) {
    Session s = Session::empty();
    s.settings_mut().polarmode = false;
    s.settings_mut().otrack = false;
    EXPECT_EQ(get(s, "AUTOSNAP"), Value(37));
    s.settings_mut().otrack = true;
    EXPECT_EQ(get(s, "AUTOSNAP"), Value(53));
}

TEST(SysvarsGet, DraftingVariablesUseDefaultsAndRules) {
    Session s = session_with_drawing();
    auto& h = drawing_mut(s).header;
    h.vars.erase("CENTEREXE");
    h.vars.erase("HPSCALE");
    h.set("MEASUREMENT", HVal::integer(1));
    EXPECT_EQ(get(s, "HPSCALE"), Value(1.0));
    EXPECT_EQ(get(s, "CENTEREXE"), Value(3.5));
    EXPECT_EQ(get(s, "REVCLOUDARCLEN"), Value(15.0));
    EXPECT_EQ(get(s, "HPNAME"), Value("ANSI31"));
    EXPECT_EQ(get(s, "CPLOTSTYLE"), Value("ByLayer"));
    EXPECT_EQ(get(s, "POLYSIDES"), Value(4));
    EXPECT_EQ(get(s, "OFFSETDIST"), Value(-1.0));

    auto& h2 = drawing_mut(s).header;
    h2.set("MEASUREMENT", HVal::integer(0));
    h2.set("HPSCALE", HVal::str("not a number"));
    h2.set("HPANG", HVal::real(PI / 2.0));
    h2.set("POLYSIDES", HVal::real(6.5));  // rounds half away from zero
    h2.set("CMLJUST", HVal::str(" 2 "));
    h2.set("HPNAME", HVal::integer(3));  // not a text: the default
    h2.set("CIRCLERAD", HVal::str("2.5"));
    EXPECT_EQ(get(s, "HPSCALE"), Value(1.0));
    EXPECT_EQ(get(s, "CENTEREXE"), Value(0.12));
    EXPECT_NEAR(get(s, "HPANG")->as_double(), 90.0, 1e-12);
    EXPECT_EQ(get(s, "POLYSIDES"), Value(7));
    EXPECT_EQ(get(s, "CMLJUST"), Value(2));
    EXPECT_EQ(get(s, "HPNAME"), Value("ANSI31"));
    EXPECT_EQ(get(s, "CIRCLERAD"), Value(2.5));
}

TEST(SysvarsGet, DimensionVariablesReadTheCurrentStyle) {
    Session s = session_with_drawing();
    auto& d = drawing_mut(s);
    d.header.vars.erase("DIMSCALE");
    d.header.vars.erase("DIMSTYLE");
    d.dim_styles.clear();
    plinwark_doc::tables::DimStyle standard;
    standard.name = "STANDARD";
    standard.arrowSize = 0.25;
    d.dim_styles.push_back(standard);
    plinwark_doc::tables::DimStyle other;
    other.name = "Other";
    other.arrowSize = 4.0;
    d.dim_styles.push_back(other);

    EXPECT_EQ(get(s, "DIMASZ"), Value(0.25));
    drawing_mut(s).header.set_str("DIMSTYLE", "other");
    EXPECT_EQ(get(s, "DIMASZ"), Value(4.0));
    drawing_mut(s).header.set_str("DIMSTYLE", "Missing");
    EXPECT_FALSE(get(s, "DIMSCALE").has_value());
    // A DIM variable in the header wins over the style.
    drawing_mut(s).header.set("DIMSCALE", HVal::real(2.0));
    EXPECT_EQ(get(s, "DIMSCALE"), Value(2.0));
}

TEST(SysvarsList, SessionHeaderAndTables) {
    Session s = session_with_drawing();
    auto& h = drawing_mut(s).header;
    h.set("SNAPUNIT", HVal::point({2.0, 3.0, 9.0}));
    h.set("PLINWARK_NOTE", HVal::str("internal"));
    h.set("MYVAR", HVal::point({1.0, 2.0, 3.0}));
    h.vars.erase("HPSCALE");

    Value all = sysvars::list(s);
    ASSERT_TRUE(all.is_object());
    const auto& members = all.as_object();
    for (std::size_t i = 1; i < members.size(); ++i) EXPECT_LT(members[i - 1].first, members[i].first);

    EXPECT_EQ(text_of(*all.find("SNAPUNIT")), "[2.0,3.0]");
    EXPECT_EQ(text_of(*all.find("MYVAR")), "[1.0,2.0,3.0]");
    EXPECT_EQ(all.find("PLINWARK_NOTE"), nullptr);
    EXPECT_EQ(*all.find("OSMODE"), Value(4133));
    EXPECT_EQ(*all.find("HPSCALE"), Value(1.0));
    EXPECT_EQ(*all.find("TRANSPARENCYDISPLAY"), Value(1));
    EXPECT_NE(all.find("UNDOCTL"), nullptr);
    EXPECT_NE(all.find("DIMJOGANG"), nullptr);
    // Computed variables outside the listed set stay out.
    EXPECT_EQ(all.find("CTAB"), nullptr);

    Session empty = Session::empty();
    Value bare = sysvars::list(empty);
    EXPECT_NE(bare.find("OSMODE"), nullptr);
    EXPECT_NE(bare.find("TRANSPARENCYDISPLAY"), nullptr);
    EXPECT_EQ(bare.find("UNDOCTL"), nullptr);
    EXPECT_EQ(bare.find("HPSCALE"), nullptr);
}

TEST(SysvarsReadOnly, Names) {
    for (const char* name : {"CTAB", " ctab ", "DBMOD", "LASTPOINT", "undomarks", "CPLOTSTYLE", "cplotstyle"})
        EXPECT_TRUE(sysvars::is_read_only(name)) << name;
    for (const char* name : {"OSMODE", "CANNOSCALEVALUE", "HPSCALE", "FOO"})
        EXPECT_FALSE(sysvars::is_read_only(name)) << name;
}

// --------------------------------------------------------------- converters

TEST(SysvarsConvert, Integers) {
    struct Case {
        const char* json;
        std::optional<std::int64_t> as_i;
        std::optional<std::int64_t> int_value;
    };
    const Case cases[] = {
        {"5", 5, 5},
        {"-7", -7, -7},
        {"true", 1, 1},
        {"false", 0, 0},
        {"2.0", std::nullopt, 2},
        {"-3.0", std::nullopt, -3},
        {"2.5", std::nullopt, std::nullopt},
        {"1e15", std::nullopt, std::nullopt},
        {"999999999999999.0", std::nullopt, 999999999999999},
        {"\" +12 \"", 12, 12},
        {"\"-4\"", -4, -4},
        {"\"+\"", std::nullopt, std::nullopt},
        {"\"\"", std::nullopt, std::nullopt},
        {"\"1.0\"", std::nullopt, std::nullopt},
        {"\"9223372036854775808\"", std::nullopt, std::nullopt},
        {"9223372036854775807", INT64_MAX, INT64_MAX},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[1]", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Value v = parse(c.json);
        EXPECT_EQ(sysvars::as_i(v), c.as_i) << c.json;
        EXPECT_EQ(sysvars::table::int_value(v), c.int_value) << c.json;
    }
}

TEST(SysvarsConvert, RealsFlagsPointsAndSmall) {
    EXPECT_EQ(sysvars::as_f64(parse("3")), 3.0);
    EXPECT_EQ(sysvars::as_f64(parse("\"1'6\"")), 18.0);
    EXPECT_EQ(sysvars::as_f64(parse("\"1/4\"")), 0.25);
    EXPECT_FALSE(sysvars::as_f64(parse("true")));
    EXPECT_FALSE(sysvars::as_f64(parse("\"abc\"")));
    EXPECT_FALSE(sysvars::as_f64(parse("\"inf\"")));

    EXPECT_EQ(sysvars::as_bool(parse("true")), true);
    EXPECT_EQ(sysvars::as_bool(parse("-2")), true);
    EXPECT_EQ(sysvars::as_bool(parse("0")), false);
    EXPECT_EQ(sysvars::as_bool(parse("\"0\"")), false);
    EXPECT_FALSE(sysvars::as_bool(parse("1.0")));
    EXPECT_FALSE(sysvars::as_bool(parse("18446744073709551615")));
    EXPECT_FALSE(sysvars::as_bool(parse("\"yes\"")));

    auto pt = [](const char* j) { return sysvars::as_pt(parse(j)); };
    EXPECT_EQ(pt("[1, 2, 3]"), (plinwark_geom::Vec2{1.0, 2.0}));
    EXPECT_EQ(pt("{\"x\": 1, \"y\": 2}"), (plinwark_geom::Vec2{1.0, 2.0}));
    EXPECT_EQ(pt("\"3,4\""), (plinwark_geom::Vec2{3.0, 4.0}));
    EXPECT_EQ(pt("2"), (plinwark_geom::Vec2{2.0, 2.0}));
    EXPECT_EQ(pt("\"1'\""), (plinwark_geom::Vec2{12.0, 12.0}));
    EXPECT_FALSE(pt("[1]"));
    EXPECT_FALSE(pt("true"));

    EXPECT_EQ(sysvars::small(parse("3"), 3), 3);
    EXPECT_FALSE(sysvars::small(parse("4"), 3));
    EXPECT_FALSE(sysvars::small(parse("-1"), 3));
}

TEST(SysvarsConvert, PolarAngleList) {
    auto list = sysvars::parse_angle_list("45; ;  30");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2U);
    EXPECT_NEAR((*list)[0], PI / 4.0, 1e-15);
    EXPECT_NEAR((*list)[1], PI / 6.0, 1e-15);
    EXPECT_EQ(sysvars::format_angle_list(*list), "45;30");

    EXPECT_EQ(sysvars::parse_angle_list(""), std::vector<double>{});
    EXPECT_EQ(sysvars::parse_angle_list(" ; ;"), std::vector<double>{});
    EXPECT_FALSE(sysvars::parse_angle_list("45;x"));
    EXPECT_FALSE(sysvars::parse_angle_list("1;2;3;4;5;6;7;8;9;10;11"));
    EXPECT_TRUE(sysvars::parse_angle_list("1;2;3;4;5;6;7;8;9;10"));
    EXPECT_FALSE(sysvars::parse_angle_list("inf"));

    EXPECT_EQ(sysvars::format_angle_list({}), "");
    EXPECT_EQ(sysvars::format_angle_list({22.5 * PI / 180.0, 1e-9, 0.1234567 * PI / 180.0}), "22.5;0;0.123457");
}

// ------------------------------------------------------------------ writing

struct SetCase {
    const char* name;
    const char* value;
    // The refusal's detail (or message), "" when accepted.
    const char* refusal;
    // The value read back afterwards; nullptr to skip.
    const char* reads;
};

void run_cases(Session& s, std::span<const SetCase> cases) {
    for (const auto& c : cases) {
        auto r = set(s, c.name, parse(c.value));
        EXPECT_EQ(refusal(r), c.refusal) << c.name << " = " << c.value;
        if (c.reads != nullptr) {
            EXPECT_EQ(text_of(get(s, c.name)), c.reads) << c.name << " = " << c.value;
        }
    }
}

TEST(SysvarsSet, SessionVariableRules) {
    Session s = Session::empty();
    const SetCase cases[] = {
        {"ZOOMFACTOR", "2", "invalid value for ZOOMFACTOR", "60"},
        {"ZOOMFACTOR", "101", "invalid value for ZOOMFACTOR", "60"},
        {"ZOOMFACTOR", "50.0", "invalid value for ZOOMFACTOR", "60"},
        {"ZOOMFACTOR", "3", "", "3"},
        {"ZOOMFACTOR", "100", "", "100"},
        {"zoomfactor", "\"50\"", "", "50"},
        {"PICKBOX", "80", "", "50.0"},
        {"PICKBOX", "-1", "", "0.0"},
        {"PICKBOX", "true", "invalid value for PICKBOX", "0.0"},
        {"PICKBOX", "\"1'6\"", "", "18.0"},
        {"APERTURE", "0", "", "1.0"},
        {"GRIDMAJOR", "7.9", "", "7"},
        {"GRIDMAJOR", "1000", "", "100"},
        {"MAXARRAY", "5", "", "100"},
        {"MAXARRAY", "1e9", "", "10000000"},
        {"OSMODE", "32769", "", "1"},
        {"OSMODE", "32768", "", "0"},
        {"OSMODE", "-1", "invalid value for OSMODE", "0"},
        {"OSMODE", "\" +4 \"", "", "4"},
        {"OSMODE", "4.0", "invalid value for OSMODE", "4"},
        {"OSMODE", "true", "invalid value for OSMODE", "4"},
        {"OSMODE", "\"-4\"", "invalid value for OSMODE", "4"},
        {"AUTOSNAP", "0", "", "37"},
        {"AUTOSNAP", "24", "", "61"},
        {"AUTOSNAP", "64", "invalid value for AUTOSNAP", "61"},
        {"POLARANG", "0", "invalid value for POLARANG", "90.0"},
        {"POLARANG", "45", "", "45.0"},
        {"POLARADDANG", "10", "", "\"10\""},
        {"POLARADDANG", "\"1;2;3;4;5;6;7;8;9;10;11\"", "invalid value for POLARADDANG", "\"10\""},
        {"POLARADDANG", "\"15; 22.5\"", "", "\"15;22.5\""},
        {"POLARADDANG", "\"\"", "", "\"\""},
        {"POLARADDANG", "true", "invalid value for POLARADDANG", "\"\""},
        {"POLARDIST", "-1", "invalid value for POLARDIST", "0.0"},
        {"POLARDIST", "1e12", "invalid value for POLARDIST", "0.0"},
        {"POLARDIST", "2.5", "", "2.5"},
        {"ANNOAUTOSCALE", "4", "", "4"},
        {"ANNOAUTOSCALE", "-3", "", "-4"},
        {"ANNOAUTOSCALE", "5", "invalid value for ANNOAUTOSCALE", "-4"},
        {"QPMODE", "-100", "", "0"},
        {"QPMODE", "7", "", "1"},
        {"SNAPTYPE", "1", "", "1"},
        {"SNAPSTYL", "2", "invalid value for SNAPSTYL", "0"},
        {"SNAPISOPAIR", "2", "", "2"},
        {"SNAPISOPAIR", "3", "invalid value for SNAPISOPAIR", "2"},
        {"ORTHOMODE", "\"1\"", "", "1"},
        {"ORTHOMODE", "0.0", "invalid value for ORTHOMODE", "1"},
        {"DYNPIFORMAT", "true", "", "1"},
        {"WINDOWAREACOLOR", "0", "invalid value for WINDOWAREACOLOR", "150"},
        {"GRIPOBJLIMIT", "32767", "", "32767"},
        {"TRANSPARENCYDISPLAY", "0.0", "", "0"},
        {"TRANSPARENCYDISPLAY", "2", "invalid value for TRANSPARENCYDISPLAY (0 or 1)", "0"},
        {"OBJECTISOLATIONMODE", "0", "", "0"},
        {"OBJECTISOLATIONMODE", "1", "OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet",
         "0"},
        {"OBJECTISOLATIONMODE", "2", "invalid value for OBJECTISOLATIONMODE", "0"},
        {"CTAB", "\"Model\"", "CTAB is read-only", nullptr},
        {" ctab ", "1", "CTAB is read-only", nullptr},
        {"DBMOD", "0", "DBMOD is read-only", nullptr},
        {"CPLOTSTYLE", "\"ByLayer\"", "CPLOTSTYLE is read-only", nullptr},
        {"CANNOSCALEVALUE", "1", "CANNOSCALEVALUE is read-only", nullptr},
    };
    run_cases(s, cases);
    EXPECT_NEAR(s.settings().polarang, PI / 4.0, 1e-15);
    EXPECT_TRUE(s.settings().polarmode);
    EXPECT_TRUE(s.settings().otrack);
}

TEST(SysvarsSet, SavetimeAndProcessStores) {
    // The preferences and the font preferences belong to this session's
    // environment and go away with it.
    Session s = testing::isolated_session();
    const SetCase cases[] = {
        {"SAVETIME", "599.6", "", "600"},
        {"SAVETIME", "600.4", "invalid value for SAVETIME", "600"},
        {"SAVETIME", "2.5", "", "3"},
        {"SAVETIME", "-1", "invalid value for SAVETIME", "3"},
        {"SAVETIME", "0", "", "0"},
        {"SAVEFILEPATH", "\"  /tmp/auto  \"", "", "\"/tmp/auto\""},
        {"SAVEFILEPATH", "5", "invalid value for SAVEFILEPATH", "\"/tmp/auto\""},
        {"QNEWTEMPLATE", "\" a.dwt \"", "", "\"a.dwt\""},
        {"QNEWTEMPLATE", "\".\"", "", "\"\""},
    };
    run_cases(s, cases);

    const SetCase fonts[] = {
        {"FONTALT", "\" Sans \"", "", "\"Sans\""},
        {"FONTALT", "\".\"", "", "\"\""},
        {"FONTALT", "1", "invalid value for FONTALT", "\"\""},
        {"FONTFALLBACK", "\"A; B,C\"", "", "\"A, B, C\""},
    };
    run_cases(s, fonts);
}

TEST(SysvarsGet, BlockEditor) {
    Session s = session_with_drawing();
    DocState* doc = *s.state_mut();
    BlockEdit be;
    be.name = "B";
    be.outer = std::make_unique<DocState>(*doc);
    be.baseline = doc->drawing;
    doc->block_edit = std::move(be);
    EXPECT_EQ(get(s, "BLOCKEDITOR"), Value(1));
    EXPECT_EQ(get(s, "DBMOD"), Value(0));

    // The working drawing left the drawing the editor started from.
    ASSERT_TRUE(set(s, "FOO", Value(1)));
    EXPECT_EQ(get(s, "DBMOD"), Value(1));
    doc = *s.state_mut();
    doc->block_edit->baseline = doc->drawing;
    EXPECT_EQ(get(s, "DBMOD"), Value(0));
    // The outer document has unsaved changes.
    doc->block_edit->outer->drawing = plinwark_support::make_shared_value<plinwark_doc::Drawing>(*doc->drawing);
    EXPECT_EQ(get(s, "DBMOD"), Value(1));
}

TEST(SysvarsSet, DraftingVariables) {
    Session s = session_with_drawing();
    drawing_mut(s).header.set("AUNITS", HVal::integer(2));
    const SetCase cases[] = {
        {"HPSCALE", "0", "invalid value for HPSCALE (a number above 0)", nullptr},
        {"HPSCALE", "\"2\"", "", "2.0"},
        {"CIRCLERAD", "0", "", "0.0"},
        {"CIRCLERAD", "-1", "invalid value for CIRCLERAD (a number of at least 0)", "0.0"},
        {"OFFSETDIST", "-5", "", "-5.0"},
        {"OFFSETDIST", "\"x\"", "invalid value for OFFSETDIST (a number)", "-5.0"},
        {"CMLJUST", "1.0", "", "1"},
        {"CMLJUST", "1.5", "invalid value for CMLJUST (0, 1, 2)", "1"},
        {"POLYSIDES", "2", "invalid value for POLYSIDES (3 to 1024)", nullptr},
        {"POLYSIDES", "\"1024\"", "", "1024"},
        {"LWDEFAULT", "21",
         "invalid value for LWDEFAULT (0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, "
         "80, 90, 100, 106, 120, 140, 158, 200, 211)",
         nullptr},
        {"HPNAME", "\" ansi37 \"", "", "\"ANSI37\""},
        {"HPNAME", "\"nosuchpattern\"", "invalid value for HPNAME (a hatch pattern name)", "\"ANSI37\""},
        {"INSNAME", "\"Door\"", "", "\"Door\""},
        {"INSNAME", "\".\"", "", "\"\""},
        {"HPANG", "\"x\"", "invalid value for HPANG (an angle)", nullptr},
    };
    run_cases(s, cases);

    ASSERT_TRUE(set(s, "HPANG", Value("100g")));
    EXPECT_NEAR(*header_var(s, "HPANG")->if_real(), PI / 2.0, 1e-12);
    ASSERT_TRUE(set(s, "HPANG", Value(-90)));
    EXPECT_NEAR(*header_var(s, "HPANG")->if_real(), 3.0 * PI / 2.0, 1e-12);
    EXPECT_NEAR(get(s, "HPANG")->as_double(), 270.0, 1e-9);

    EXPECT_EQ(refusal(set(s, "INSNAME", Value(std::string(256, 'a')))),
              "invalid value for INSNAME (a name, or . for none)");
    EXPECT_EQ(refusal(set(s, "INSNAME", Value(std::string(255, 'a')))), "");

    Session none = Session::empty();
    EXPECT_EQ(set(none, "HPSCALE", Value(2)).error(), EngineError::no_document());
}

TEST(SysvarsSet, HeaderVariablesKeepTheirType) {
    Session s = session_with_drawing();
    drawing_mut(s).header.set_str("MYTEXT", "abc");
    drawing_mut(s).header.set("MYREAL", HVal::real(1.5));
    drawing_mut(s).header.set("MYPOINT", HVal::point({1.0, 1.0, 5.0}));
    const SetCase cases[] = {
        {"FOO", "5", "", "5"},
        {"FOO", "2.5", "invalid value for FOO", "5"},
        {"FOO", "\"abc\"", "invalid value for FOO", "5"},
        {"FOO", "7.0", "", "7"},
        {"$foo", "\" 8 \"", "", "8"},
        {"NEWREAL", "\" 2.5 \"", "", "2.5"},
        {"NEWTEXT", "\" hello \"", "", "\" hello \""},
        {"NEWPOINT", "[1, 2, 3]", "", "[1.0,2.0,0.0]"},
        {"NEWNULL", "null", "invalid value for NEWNULL", "<none>"},
        {"NEWBAD", "[1]", "invalid value for NEWBAD", "<none>"},
        {"MYTEXT", "7", "", "\"7\""},
        {"MYTEXT", "2.5", "", "\"2.5\""},
        {"MYTEXT", "true", "invalid value for MYTEXT", "\"2.5\""},
        {"MYREAL", "3", "", "3.0"},
        {"MYREAL", "\"4.5\"", "", "4.5"},
        {"MYREAL", "\"inf\"", "invalid value for MYREAL", "4.5"},
        {"MYREAL", "[1, 2]", "invalid value for MYREAL", "4.5"},
        {"MYPOINT", "2", "", "[2.0,2.0,0.0]"},
        {"MYPOINT", "\"x\"", "invalid value for MYPOINT", "[2.0,2.0,0.0]"},
        {"DIMSCALE", "3", "", "3.0"},
    };
    run_cases(s, cases);
}

TEST(SysvarsSet, RefusalLeavesTheDocumentClean) {
    Session s = session_with_drawing();
    ASSERT_EQ(get(s, "DBMOD"), Value(0));
    for (const char* bad : {"null", "[1]"}) EXPECT_FALSE(set(s, "FOO", parse(bad)));
    EXPECT_FALSE(set(s, "HPSCALE", Value(0)));
    EXPECT_FALSE(set(s, "SNAPUNIT", parse("[0, 1]")));
    EXPECT_EQ(get(s, "DBMOD"), Value(0));
    ASSERT_TRUE(set(s, "FOO", Value(1)));
    EXPECT_EQ(get(s, "DBMOD"), Value(1));
}

TEST(SysvarsSet, SpacingAndBaseAngle) {
    Session s = session_with_drawing();
    ASSERT_TRUE(set(s, "SNAPUNIT", Value(2)));
    EXPECT_EQ(*header_var(s, "SNAPUNIT"), HVal::point({2.0, 2.0, 0.0}));
    EXPECT_EQ(text_of(get(s, "SNAPUNIT")), "[2.0,2.0]");
    EXPECT_EQ(refusal(set(s, "SNAPUNIT", parse("[0, 1]"))), "invalid value for SNAPUNIT");
    ASSERT_TRUE(set(s, "GRIDUNIT", parse("[0, 1]")));
    EXPECT_EQ(text_of(get(s, "GRIDUNIT")), "[0.0,1.0]");

    ASSERT_TRUE(set(s, "ANGBASE", Value(-90)));
    EXPECT_NEAR(*header_var(s, "ANGBASE")->if_real(), 3.0 * PI / 2.0, 1e-12);
    ASSERT_TRUE(set(s, "ANGBASE", Value(360)));
    EXPECT_EQ(*header_var(s, "ANGBASE")->if_real(), 0.0);
    ASSERT_TRUE(set(s, "ANGBASE", Value("1.5r")));
    EXPECT_NEAR(*header_var(s, "ANGBASE")->if_real(), 1.5, 1e-12);
    EXPECT_EQ(refusal(set(s, "ANGBASE", Value("east"))), "invalid value for ANGBASE");

    Session none = Session::empty();
    EXPECT_EQ(set(none, "SNAPUNIT", Value(2)).error(), EngineError::no_document());
}

TEST(SysvarsSet, DrawingUnitsUnderSolids) {
    Session s = session_with_drawing();
    auto current = drawing_mut(s).header.i64("INSUNITS", 0);
    ASSERT_TRUE(set(s, "INSUNITS", Value(current == 4 ? 1 : 4)));  // no solids yet
    current = drawing_mut(s).header.i64("INSUNITS", 0);

    plinwark_solid::Body body;
    body.id = 1;
    drawing_mut(s).solids.bodies.push_back(plinwark_support::make_shared_value<plinwark_solid::Body>(body));
    EXPECT_TRUE(set(s, "INSUNITS", Value(current)));
    EXPECT_EQ(refusal(set(s, "INSUNITS", Value(current + 1))),
              "Drawing units cannot be reinterpreted while solids or meshes exist; change the 3D display units "
              "instead");
    EXPECT_EQ(get(s, "INSUNITS"), Value(current));

    Session none = Session::empty();
    EXPECT_EQ(set(none, "INSUNITS", Value(4)).error(), EngineError::no_document());
}

TEST(SysvarsSet, DocumentStores) {
    Session s = session_with_drawing();
    ASSERT_TRUE(set(s, "CONSTRAINTINFER", Value(true)));
    EXPECT_TRUE(s.drawing()->parametric.settings.infer);
    EXPECT_EQ(get(s, "CONSTRAINTINFER"), Value(1));

    ASSERT_TRUE(set(s, "CANNOSCALE", Value(" 1:50 ")));
    EXPECT_EQ(s.drawing()->header.str("CANNOSCALE", ""), "1:50");
    EXPECT_EQ(get(s, "CANNOSCALEVALUE"), Value(1.0 / 50.0));
    EXPECT_EQ(refusal(set(s, "CANNOSCALE", Value("3:7"))), "`3:7` is not in the scale list");
    EXPECT_EQ(refusal(set(s, "CANNOSCALE", Value(5))), "invalid value for CANNOSCALE");

    // While a scan is being added the drawing may not change.
    s.capture_runtime_mut().operation = plinwark_engine::CaptureOperation{};
    auto r = set(s, "FOO", Value(1));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().get<EngineError::NotAvailable>(), nullptr);
    EXPECT_FALSE(set(s, "HPSCALE", Value(2)));
    EXPECT_TRUE(set(s, "PICKBOX", Value(4)));  // settings are not drawing data
    s.capture_runtime_mut().operation.reset();
}

}  // namespace
}  // namespace plinwark_engine
