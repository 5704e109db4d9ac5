#include "plinwark_doc/header.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "header_codec.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace header_test {

namespace {

namespace json = plinwark_support::json;
using plinwark_doc::header::Header;
using plinwark_doc::header::HVal;
using plinwark_doc::header::normalize_name;
using plinwark_geom::Vec3;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();

// The message of a failed read, without its position.
template <class T>
std::string read_error(std::string_view text) {
    const auto r = json::from_text<T>(text);
    if (r) return "(read)";
    return r.error().text();
}

TEST(Header, NamesAreNormalisedOnEveryAccess) {
    EXPECT_EQ(normalize_name("$acadver"), "ACADVER");
    EXPECT_EQ(normalize_name("$$AcadVer"), "ACADVER");
    EXPECT_EQ(normalize_name("a$b"), "A$B");  // only leading dollars go
    EXPECT_EQ(normalize_name("$"), "");
    EXPECT_EQ(normalize_name("caf\xc3\xa9_x"), "CAF\xc3\xa9_X");  // ASCII letters only

    Header h;
    h.set("LTSCALE", HVal::real(2.0));
    for (const std::string_view name : {"$ltscale", "LTSCALE", "$$LtScale"}) {
        ASSERT_NE(h.get(name), nullptr) << name;
        EXPECT_EQ(*h.get(name), HVal::real(2.0)) << name;
    }

    h.set("CLAYER", HVal::str("A"));
    h.set("$clayer", HVal::integer(5));  // replaces, whatever the variant
    EXPECT_EQ(h.vars.size(), 2U);
    EXPECT_EQ(*h.get("CLAYER"), HVal::integer(5));

    h.set_str("$", "empty");
    EXPECT_EQ(h.str("", "-"), "empty");
    EXPECT_EQ(h.get("NOSUCH"), nullptr);
}

TEST(Header, TypedAccessorsFallBackToTheCallersDefault) {
    Header h;
    h.set("LTSCALE", HVal::real(1.0));
    h.set("HALF", HVal::real(2.5));
    h.set("MHALF", HVal::real(-2.5));
    h.set("HUGE", HVal::real(1e300));
    h.set("NAN", HVal::real(NaN));
    h.set("TXT", HVal::str("2.5"));
    h.set("TXTINF", HVal::str("inf"));
    h.set("PT", HVal::point(Vec3{1.0, 2.0, 3.0}));
    h.set("I", HVal::integer(7));
    h.set("RINF", HVal::real(Inf));

    // Numbers are never turned into text.
    EXPECT_EQ(h.str("LTSCALE", "x"), "x");
    EXPECT_EQ(h.str("I", "x"), "x");
    EXPECT_EQ(h.str("MISSING", "x"), "x");

    EXPECT_EQ(h.i64("HALF", 0), 3);
    EXPECT_EQ(h.i64("MHALF", 0), -3);
    EXPECT_EQ(h.i64("HUGE", 0), I64_MAX);
    EXPECT_EQ(h.i64("NAN", 42), 42);
    EXPECT_EQ(h.i64("PT", 42), 42);
    EXPECT_EQ(h.i64("MISSING", 42), 42);

    EXPECT_EQ(h.f64("TXT", 0.0), 2.5);
    EXPECT_EQ(h.f64("TXTINF", 9.0), 9.0);  // reads, but is not finite
    EXPECT_EQ(h.f64("RINF", 9.0), 9.0);
    EXPECT_EQ(h.f64("NAN", 9.0), 9.0);
    EXPECT_EQ(h.f64("PT", 9.0), 9.0);
    EXPECT_EQ(h.f64("I", 9.0), 7.0);
    EXPECT_EQ(h.f64("MISSING", 9.0), 9.0);
}

TEST(HVal, AsI64) {
    struct Case {
        HVal value;
        std::optional<std::int64_t> want;
    };
    const std::vector<Case> cases = {
        {HVal::integer(I64_MIN), I64_MIN},
        {HVal::real(2.5), 3},
        {HVal::real(-2.5), -3},
        {HVal::real(0.49999999999999994), 0},
        {HVal::real(-1e300), I64_MIN},
        {HVal::real(9223372036854775807.0), I64_MAX},  // 2^63 saturates
        {HVal::real(Inf), std::nullopt},
        {HVal::str(" 42 "), 42},
        {HVal::str("\t+7\n"), 7},
        {HVal::str("-0"), 0},
        {HVal::str("-9223372036854775808"), I64_MIN},
        {HVal::str("9223372036854775807"), I64_MAX},
        {HVal::str("9223372036854775808"), std::nullopt},
        {HVal::str("4.0"), std::nullopt},
        {HVal::str("+"), std::nullopt},
        {HVal::str("-"), std::nullopt},
        {HVal::str(""), std::nullopt},
        {HVal::str("+-1"), std::nullopt},
        {HVal::str("1 2"), std::nullopt},
        {HVal::str("1_000"), std::nullopt},
        {HVal::str("1e3"), std::nullopt},
        {HVal::str("\xc2\xa0"
                   "5\xe2\x80\x83"),
         5},  // Unicode white space trimmed
        {HVal::point(Vec3{1.0, 2.0, 3.0}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.as_i64(), c.want) << json::to_text(c.value);
}

TEST(HVal, AsF64) {
    struct Case {
        std::string_view text;
        std::optional<double> want;
    };
    const std::vector<Case> cases = {
        {"2.5", 2.5},
        {" -1.5e3 ", -1500.0},
        {"+.5", 0.5},
        {"1.", 1.0},
        {"1E-2", 0.01},
        {"inf", Inf},
        {"-Infinity", -Inf},
        {"1e400", Inf},
        {"-1e400", -Inf},
        {"1e-400", 0.0},
        {"4.9e-324", 4.9e-324},
        {"1e-310", 1e-310},
        {".", std::nullopt},
        {"", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"0x10", std::nullopt},
        {"1_0", std::nullopt},
        {"1.5x", std::nullopt},
        {"infinit", std::nullopt},
        {"nan(1)", std::nullopt},
        {"++1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(HVal::str(std::string(c.text)).as_f64(), c.want) << c.text;

    // nan reads as NaN, not as nothing.
    for (const std::string_view text : {"nan", "NaN", " -NAN "}) {
        const auto v = HVal::str(std::string(text)).as_f64();
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_TRUE(std::isnan(*v)) << text;
    }
    EXPECT_EQ(HVal::integer(-3).as_f64(), -3.0);
    EXPECT_TRUE(std::isnan(*HVal::real(NaN).as_f64()));
    EXPECT_EQ(HVal::point(Vec3{}).as_f64(), std::nullopt);
}

TEST(Header, GridAndSnapUnits) {
    struct Case {
        std::optional<HVal> value;
        std::pair<double, double> grid;
        std::pair<double, double> snap;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {0.5, 0.5}, {0.5, 0.5}},
        {HVal::point(Vec3{0.0, 0.0, 0.0}), {0.0, 0.0}, {0.5, 0.5}},  // zero: grid yes, snap no
        {HVal::point(Vec3{2.0, 3.0, 9.0}), {2.0, 3.0}, {2.0, 3.0}},
        {HVal::point(Vec3{-1.0, 3.0, 0.0}), {0.5, 0.5}, {0.5, 0.5}},
        {HVal::point(Vec3{Inf, 3.0, 0.0}), {0.5, 0.5}, {0.5, 0.5}},
        {HVal::point(Vec3{1.0, NaN, 0.0}), {0.5, 0.5}, {0.5, 0.5}},
        {HVal::real(2.0), {0.5, 0.5}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        Header h;
        if (c.value) {
            h.set("GRIDUNIT", *c.value);
            h.set("SNAPUNIT", *c.value);
        }
        EXPECT_EQ(h.grid_unit(), c.grid);
        EXPECT_EQ(h.snap_unit(), c.snap);
    }
}

TEST(Header, DefaultTables) {
    const Header common = Header::common();
    const Header metric = Header::metric();
    const Header imperial = Header::imperial();
    EXPECT_EQ(common.vars.size(), 33U);
    EXPECT_EQ(metric.vars.size(), 40U);
    EXPECT_EQ(imperial.vars.size(), 42U);
    EXPECT_TRUE(Header{}.vars.empty());

    EXPECT_EQ(common.str("ACADVER", ""), "AC1032");
    EXPECT_EQ(common.i64("CELWEIGHT", 0), -1);
    EXPECT_EQ(*common.get("SNAPUNIT"), HVal::point(Vec3{0.5, 0.5, 0.0}));
    EXPECT_EQ(common.str("CANNOSCALE", ""), "1:1");

    EXPECT_EQ(metric.get("CHAMFERA"), nullptr);
    EXPECT_EQ(metric.get("CHAMFERB"), nullptr);
    EXPECT_EQ(*metric.get("TEXTSIZE"), HVal::real(2.5));
    EXPECT_EQ(*metric.get("LIMMAX"), HVal::point(Vec3{420.0, 297.0, 0.0}));
    EXPECT_EQ(*metric.get("INSUNITS"), HVal::integer(4));

    EXPECT_EQ(*imperial.get("CHAMFERA"), HVal::real(0.0));
    EXPECT_EQ(*imperial.get("MEASUREMENT"), HVal::integer(0));
    EXPECT_EQ(*imperial.get("LIMMAX"), HVal::point(Vec3{12.0, 9.0, 0.0}));

    // Every common variable is in both full headers with the same value.
    for (const auto& [name, value] : common.vars) {
        EXPECT_EQ(metric.vars.at(name), value) << name;
        EXPECT_EQ(imperial.vars.at(name), value) << name;
    }
}

TEST(HeaderJson, WrittenInByteOrderOfNames) {
    Header h;
    h.set_str("CLAYER", "0");
    h.set("LTSCALE", HVal::real(1.0));
    EXPECT_EQ(json::to_text(h), R"({"vars":{"CLAYER":"0","LTSCALE":1.0}})");
    EXPECT_EQ(json::to_text(Header{}), R"({"vars":{}})");

    Header order;
    order.set("ZZ", HVal::integer(1));
    order.set("_X", HVal::integer(2));
    order.set("AB", HVal::integer(3));
    order.set("Z", HVal::integer(4));
    EXPECT_EQ(json::to_text(order), R"({"vars":{"AB":3,"Z":4,"ZZ":1,"_X":2}})");

    const std::string common = json::to_text(Header::common());
    EXPECT_TRUE(common.starts_with(R"({"vars":{"ACADVER":"AC1032",)")) << common;
    EXPECT_TRUE(common.ends_with(R"("THICKNESS":0.0}})")) << common;
}

TEST(HeaderJson, ValuesRoundTripInTheirVariant) {
    Header h;
    h.set("I", HVal::integer(I64_MIN));
    h.set("R3", HVal::real(3.0));
    h.set("R01", HVal::real(0.1));
    h.set("RBIG", HVal::real(1e300));
    h.set("S", HVal::str("a \"q\" \\ \n"));
    h.set("P", HVal::point(Vec3{1.0, -2.5, 0.0}));
    const std::string text = json::to_text(h);
    EXPECT_NE(text.find(R"("I":-9223372036854775808)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("R3":3.0)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("P":{"x":1.0,"y":-2.5,"z":0.0})"), std::string::npos) << text;

    const auto back = json::from_text<Header>(text);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(*back, h);
    EXPECT_EQ(back->get("R3")->kind(), HVal::Kind::Real);
    EXPECT_EQ(back->get("I")->kind(), HVal::Kind::Int);

    // The value tree carries the same forms, a non-finite real as null.
    EXPECT_EQ(plinwark_doc::header::to_json_value(HVal::real(NaN)), json::Value());
    EXPECT_EQ(plinwark_doc::header::to_json_value(HVal::integer(-1)), json::Value(-1));
    EXPECT_EQ(json::print(plinwark_doc::header::to_json_value(HVal::point(Vec3{1.0, 2.0, 3.0}))),
              R"({"x":1.0,"y":2.0,"z":3.0})");
}

TEST(HValJson, VariantsAreTriedInOrder) {
    struct Case {
        std::string_view text;
        std::optional<HVal> want;  // none: refused
    };
    const std::vector<Case> cases = {
        {"1", HVal::integer(1)},
        {"-9223372036854775808", HVal::integer(I64_MIN)},
        {"1.0", HVal::real(1.0)},
        {"9223372036854775808", HVal::real(9223372036854775808.0)},
        {"18446744073709551615", HVal::real(18446744073709551615.0)},
        {"1e2", HVal::real(100.0)},
        {R"("1")", HVal::str("1")},
        {"[1,2,3]", HVal::point(Vec3{1.0, 2.0, 3.0})},
        {R"({"x":1,"y":2,"z":3})", HVal::point(Vec3{1.0, 2.0, 3.0})},
        {R"({"z":3,"w":4,"x":1,"y":2})", HVal::point(Vec3{1.0, 2.0, 3.0})},
        {"null", std::nullopt},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {"[1,2]", std::nullopt},
        {"[1,2,3,4]", std::nullopt},
        {R"([1,"2",3])", std::nullopt},
        {R"({"x":1,"y":2})", std::nullopt},
        {R"({"x":1,"y":2,"z":"3"})", std::nullopt},
        {R"({"x":1,"x":1,"y":2,"z":3})", std::nullopt},
        {"{}", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = json::from_text<HVal>(c.text);
        if (c.want) {
            ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error().message();
            EXPECT_EQ(*r, *c.want) << c.text;
            EXPECT_EQ(r->kind(), c.want->kind()) << c.text;
        } else {
            ASSERT_FALSE(r.has_value()) << c.text;
            EXPECT_EQ(r.error().text(), "data did not match any variant of untagged enum HVal") << c.text;
        }
    }

    // A real read back from its text is the same bits.
    const auto tenth = json::from_text<HVal>(json::to_text(HVal::real(0.1)));
    ASSERT_TRUE(tenth.has_value());
    EXPECT_EQ(*tenth, HVal::real(0.1));
}

TEST(HeaderJson, ANonFiniteRealIsWrittenAsNullAndRefused) {
    Header h;
    h.set("LTSCALE", HVal::real(NaN));
    const std::string text = json::to_text(h);
    EXPECT_EQ(text, R"({"vars":{"LTSCALE":null}})");
    EXPECT_EQ(read_error<Header>(text), "data did not match any variant of untagged enum HVal");
}

TEST(HeaderJson, ReaderRules) {
    // Members other than "vars" are skipped; a one-element array holds the map.
    const auto skipped = json::from_text<Header>(R"({"note":[{"a":1}],"vars":{"A":1},"more":null})");
    ASSERT_TRUE(skipped.has_value()) << skipped.error().message();
    EXPECT_EQ(*skipped->get("A"), HVal::integer(1));
    const auto array = json::from_text<Header>(R"([{"A":"x"}])");
    ASSERT_TRUE(array.has_value()) << array.error().message();
    EXPECT_EQ(array->str("A", ""), "x");

    EXPECT_EQ(read_error<Header>(R"({"other":1})"), "missing field `vars`");
    EXPECT_EQ(read_error<Header>(R"({"vars":{},"vars":{}})"), "duplicate field `vars`");
    EXPECT_EQ(read_error<Header>("[]"), "invalid length 0, expected struct Header with 1 element");
    EXPECT_NE(read_error<Header>(R"([{},{}])"), "(read)");
    EXPECT_EQ(read_error<Header>(R"({"vars":{"A":1,"B":true}})"),
              "data did not match any variant of untagged enum HVal");
    EXPECT_EQ(read_error<Header>("7"), "invalid type: integer `7`, expected struct Header");

    // The position of a refusal inside "vars" is reported.
    const auto r = json::from_text<Header>("{\"vars\":\n{\"A\":null}}");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().line(), 2U);
}

TEST(HeaderJson, NamesReadFromAFileAreNormalised) {
    // A name spelled with a dollar sign or in lower case lands under its
    // normal form, where the accessors find it; it is written back so.
    const auto h = json::from_text<Header>(R"({"vars":{"$clayer":"Walls","ltScale":2.0}})");
    ASSERT_TRUE(h.has_value()) << h.error().message();
    EXPECT_EQ(h->str("CLAYER", ""), "Walls");
    EXPECT_EQ(h->f64("LTSCALE", 0.0), 2.0);
    EXPECT_EQ(json::to_text(*h), R"({"vars":{"CLAYER":"Walls","LTSCALE":2.0}})");

    // Names coming to the same normal form: the later in the text wins,
    // whichever spelling it has.
    const auto later_dollar = json::from_text<Header>(R"({"vars":{"CLAYER":"a","$clayer":"b"}})");
    ASSERT_TRUE(later_dollar.has_value());
    EXPECT_EQ(later_dollar->vars.size(), 1U);
    EXPECT_EQ(later_dollar->str("CLAYER", ""), "b");
    const auto later_plain = json::from_text<Header>(R"({"vars":{"$clayer":"a","CLAYER":"b"}})");
    ASSERT_TRUE(later_plain.has_value());
    EXPECT_EQ(later_plain->vars.size(), 1U);
    EXPECT_EQ(later_plain->str("CLAYER", ""), "b");

    // A later set of the same variable replaces it instead of adding a
    // second entry.
    Header edited = *h;
    edited.set_str("CLAYER", "Doors");
    EXPECT_EQ(edited.vars.size(), 2U);

    // The tree path normalises too.
    const auto tree = json::parse(R"({"vars":{"$$Insbase":[1,2,3]}})");
    ASSERT_TRUE(tree.has_value());
    const auto from_tree = json::from_value<Header>(*tree);
    ASSERT_TRUE(from_tree.has_value()) << from_tree.error().message();
    EXPECT_EQ(*from_tree->get("INSBASE"), HVal::point(Vec3{1.0, 2.0, 3.0}));
}

TEST(Header, CopiesAreIndependentAndCompareByValue) {
    const Header a = Header::metric();
    Header b = a;
    EXPECT_EQ(a, b);
    b.set("LTSCALE", HVal::real(2.0));
    EXPECT_NE(a, b);
    EXPECT_EQ(*a.get("LTSCALE"), HVal::real(1.0));
    // Same number, other variant: unequal.
    EXPECT_NE(HVal::integer(1), HVal::real(1.0));
    EXPECT_NE(HVal::real(NaN), HVal::real(NaN));
}

}  // namespace

}  // namespace header_test
