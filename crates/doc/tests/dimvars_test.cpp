#include "plinwark_doc/dimvars.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "plinwark_doc/drawing.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dimvars_test {

namespace {

using plinwark_doc::DIM_VAR_FIELDS;
using plinwark_doc::Drawing;
using plinwark_doc::header::HVal;
using plinwark_geom::Vec3;
namespace tables = plinwark_doc::tables;
namespace json = plinwark_support::json;

// A metric drawing (DIMSCALE 1.0) whose current style is a plain Standard.
Drawing metric_standard() {
    Drawing d = Drawing::new_metric();
    d.header.set_str("DIMSTYLE", "Standard");
    return d;
}

TEST(DimVarFields, EveryRowNamesAStyleMemberAndItsVariable) {
    std::set<std::string_view> vars;
    std::set<std::string_view> members;
    for (const auto& [var, member] : DIM_VAR_FIELDS) {
        vars.insert(var);
        members.insert(member);
        EXPECT_EQ(tables::DimStyle::field_name(member), member);
        EXPECT_EQ(tables::DimStyle::field_name(var), member) << var;
    }
    EXPECT_EQ(vars.size(), DIM_VAR_FIELDS.size());
    EXPECT_EQ(members.size(), DIM_VAR_FIELDS.size());
}

TEST(DimOverrides, OnlyVariablesThatDifferFromTheCurrentStyle) {
    Drawing d = metric_standard();
    EXPECT_TRUE(plinwark_doc::dim_overrides(d).empty());

    d.header.set("DIMSCALE", HVal::real(2.0));
    EXPECT_EQ(plinwark_doc::dim_overrides(d), (tables::Overrides{{"scale", json::Value(2.0)}}));

    // An integer for a real member comes back in the style's form, a float.
    d.header.set("DIMSCALE", HVal::integer(3));
    const tables::Overrides o = plinwark_doc::dim_overrides(d);
    ASSERT_EQ(o.size(), 1U);
    EXPECT_EQ(o.at("scale").type(), json::Value::Type::Float);
    EXPECT_EQ(o.at("scale").as_float(), 3.0);

    // The same value as the style, given as an integer, is no override.
    d.header.set("DIMSCALE", HVal::integer(1));
    EXPECT_TRUE(plinwark_doc::dim_overrides(d).empty());
}

TEST(DimOverrides, NameMembersIgnoreCaseOtherTextsDoNot) {
    Drawing d = metric_standard();
    d.dim_styles[0].post = "x";
    d.dim_styles[0].arrowBlock = "_Dot";
    d.header.set_str("DIMTXSTY", "standard");
    d.header.set_str("DIMBLK", "_DOT");
    d.header.set_str("DIMPOST", "X");
    d.header.set_str("DIMDSEP", ",");
    EXPECT_EQ(plinwark_doc::dim_overrides(d),
              (tables::Overrides{{"decimalSeparator", json::Value(",")}, {"post", json::Value("X")}}));

    // A name of another length is a different name.
    d.header.set_str("DIMTXSTY", "Standard2");
    EXPECT_EQ(plinwark_doc::dim_overrides(d).count("textStyle"), 1U);
}

TEST(DimOverrides, ValuesTheStyleRefusesGiveNoOverride) {
    Drawing d = metric_standard();
    d.header.set("DIMASZ", HVal::point(Vec3{1.0, 2.0, 3.0}));
    d.header.set("DIMDEC", HVal::integer(300));
    d.header.set_str("DIMSCALE", "big");
    d.header.set("DIMTXT", HVal::real(0.5));
    EXPECT_EQ(plinwark_doc::dim_overrides(d), (tables::Overrides{{"textHeight", json::Value(0.5)}}));
}

TEST(DimOverrides, CurrentStyleLookup) {
    // DIMSTYLE missing or no text: Standard, matched ignoring case.
    Drawing d = Drawing::new_metric();
    d.header.vars.erase("DIMSTYLE");
    d.dim_styles[0].name = "STANDARD";
    d.dim_styles[0].scale = 4.0;
    d.header.set("DIMSCALE", HVal::real(4.0));
    EXPECT_TRUE(plinwark_doc::dim_overrides(d).empty());
    d.header.set("DIMSTYLE", HVal::integer(1));
    EXPECT_TRUE(plinwark_doc::dim_overrides(d).empty());

    // ISO-25 is current in a metric drawing; lower case still finds it.
    d = Drawing::new_metric();
    d.header.set_str("DIMSTYLE", "iso-25");
    d.header.set("DIMDEC", HVal::integer(2));
    d.header.set("DIMTAD", HVal::integer(0));
    EXPECT_EQ(plinwark_doc::dim_overrides(d), (tables::Overrides{{"textAbove", json::Value(0)}}));

    // A deleted current style: no overrides, and sync changes nothing.
    d.header.set_str("DIMSTYLE", "Gone");
    d.header.set("DIMSCALE", HVal::real(7.0));
    EXPECT_TRUE(plinwark_doc::dim_overrides(d).empty());
    const auto before = d.header;
    plinwark_doc::sync_dim_vars(d);
    EXPECT_EQ(d.header, before);
}

TEST(SyncDimVars, KeepsEachVariablesVariant) {
    struct Case {
        const char* what;
        const char* var;
        HVal held;
        void (*style)(tables::DimStyle&);
        std::optional<HVal> want;  // none: removed
    };
    const Case cases[] = {
        {"Int from a real with a fraction", "DIMSCALE", HVal::integer(1), [](tables::DimStyle& s) { s.scale = 2.5; },
         std::nullopt},
        {"Real from a real", "DIMSCALE", HVal::real(1.0), [](tables::DimStyle& s) { s.scale = 2.5; }, HVal::real(2.5)},
        {"Int from a whole real", "DIMSCALE", HVal::integer(1), [](tables::DimStyle& s) { s.scale = 3.0; },
         HVal::integer(3)},
        {"Int from a negative whole real", "DIMTM", HVal::integer(0), [](tables::DimStyle& s) { s.tolMinus = -2.0; },
         HVal::integer(-2)},
        {"Int from 1e15 is too large", "DIMSCALE", HVal::integer(1), [](tables::DimStyle& s) { s.scale = 1e15; },
         std::nullopt},
        {"Int just below 1e15", "DIMSCALE", HVal::integer(1), [](tables::DimStyle& s) { s.scale = 999999999999999.0; },
         HVal::integer(999999999999999)},
        {"Int from true", "DIMTOL", HVal::integer(0), [](tables::DimStyle& s) { s.tolerance = true; },
         HVal::integer(1)},
        {"Int from false", "DIMTIH", HVal::integer(7), [](tables::DimStyle& s) { s.textInsideHorizontal = false; },
         HVal::integer(0)},
        {"Int from an integer", "DIMDEC", HVal::integer(4), [](tables::DimStyle& s) { s.decimals = 2; },
         HVal::integer(2)},
        {"Int from a negative integer", "DIMLWD", HVal::integer(0), [](tables::DimStyle& s) { s.dimLineweight = -3; },
         HVal::integer(-3)},
        {"Real from an integer", "DIMDEC", HVal::real(0.0), [](tables::DimStyle& s) { s.decimals = 2; },
         HVal::real(2.0)},
        {"Real from a boolean", "DIMTOL", HVal::real(0.0), [](tables::DimStyle&) {}, std::nullopt},
        {"Str from a string", "DIMPOST", HVal::str(""), [](tables::DimStyle& s) { s.post = "mm"; }, HVal::str("mm")},
        {"Str from a number", "DIMSCALE", HVal::str("1"), [](tables::DimStyle&) {}, std::nullopt},
        {"Int from a string", "DIMTXSTY", HVal::integer(0), [](tables::DimStyle&) {}, std::nullopt},
        {"Point never", "DIMSCALE", HVal::point(Vec3{}), [](tables::DimStyle&) {}, std::nullopt},
    };
    for (const Case& c : cases) {
        Drawing d = metric_standard();
        c.style(d.dim_styles[0]);
        d.header.set(c.var, c.held);
        const std::size_t others = d.header.vars.size() - 1;
        plinwark_doc::sync_dim_vars(d);
        const HVal* got = d.header.get(c.var);
        if (c.want) {
            ASSERT_NE(got, nullptr) << c.what;
            EXPECT_EQ(*got, *c.want) << c.what;
        } else {
            EXPECT_EQ(got, nullptr) << c.what;
        }
        // Only dimension variables the header held take part; none is added.
        EXPECT_EQ(d.header.vars.size(), others + (c.want ? 1 : 0)) << c.what;
        EXPECT_EQ(d.header.get("DIMASZ"), nullptr) << c.what;
    }
}

TEST(SyncDimVars, RoundTripsWithOverrides) {
    Drawing d = metric_standard();
    d.dim_styles[0].scale = 20.0;
    d.dim_styles[0].textStyle = "Notes";
    d.header.set("DIMSCALE", HVal::real(1.0));
    d.header.set_str("DIMTXSTY", "Standard");
    d.header.set("DIMCLRD", HVal::integer(0));
    EXPECT_FALSE(plinwark_doc::dim_overrides(d).empty());
    plinwark_doc::sync_dim_vars(d);
    EXPECT_EQ(*d.header.get("DIMSCALE"), HVal::real(20.0));
    EXPECT_EQ(*d.header.get("DIMTXSTY"), HVal::str("Notes"));
    // The colour is an object in the style's form: no integer expresses it.
    EXPECT_EQ(d.header.get("DIMCLRD"), nullptr);
    EXPECT_TRUE(plinwark_doc::dim_overrides(d).empty());
}

}  // namespace

}  // namespace dimvars_test
