#include "plinwark_doc/dimstyle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "dimstyle_codec.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dimstyle_test {

namespace json = plinwark_support::json;
using plinwark_color::Color;
using plinwark_doc::entity::Dimension;
using plinwark_doc::entity::DimKind;
using plinwark_doc::tables::DimStyle;
using plinwark_doc::tables::Overrides;

namespace {

// The default style as the writer must produce it: all 69 members in their
// declared order.
constexpr std::string_view STANDARD_TEXT =
    R"({"name":"Standard","scale":1.0,"arrowSize":0.18,"extOffset":0.0625,"extExtend":0.18,"textHeight":0.18,)"
    R"("textGap":0.09,"decimals":4,"angularDecimals":0,"linearFactor":1.0,"textAbove":0,)"
    R"("textInsideHorizontal":true,"textOutsideHorizontal":true,"arrowBlock":"","tickSize":0.0,)"
    R"("dimLineColor":{"kind":"byBlock"},"extLineColor":{"kind":"byBlock"},"textColor":{"kind":"byBlock"},)"
    R"("textStyle":"Standard","post":"","centerMark":0.09,"zeroSuppression":0,"linearUnit":2,"tolerance":false,)"
    R"("tolPlus":0.0,"tolMinus":0.0,"baselineSpacing":0.38,"annotative":false,"arrowBlock1":"","arrowBlock2":"",)"
    R"("dimLineExtend":0.0,"textJust":0,"round":0.0,"decimalSeparator":".","fractionFormat":0,"limits":false,)"
    R"("tolDecimals":4,"tolScale":1.0,"tolZeroSuppression":0,"alt":false,"altFactor":25.4,"altDecimals":2,)"
    R"("altPost":"","altRound":0.0,"altUnit":2,"altZeroSuppression":0,"angularUnit":0,"suppressExt1":false,)"
    R"("suppressExt2":false,"suppressDim1":false,"suppressDim2":false,"fit":3,"textInside":false,)"
    R"("suppressOutsideArrows":false,"forceLineInside":false,"textMove":0,"textVerticalPos":0.0,"tolJust":1,)"
    R"("angularZeroSuppression":0,"arcSymbol":0,"leaderArrowBlock":"","dimLinetype":"","extLinetype1":"",)"
    R"("extLinetype2":"","dimLineweight":-2,"extLineweight":-2,"fixedExt":false,"fixedExtLength":1.0,)"
    R"("jogAngle":45.0})";

Overrides overrides(std::string_view text) {
    Overrides out;
    auto v = json::parse(text);
    EXPECT_TRUE(v) << text;
    if (!v) return out;
    for (const auto& [k, e] : v->as_object()) out.insert_or_assign(k, e);
    return out;
}

bool same(const DimStyle& a, const DimStyle& b) { return json::record_equal(a, b); }

}  // namespace

TEST(DimStyleJson, DefaultIsWrittenWithEveryMemberInOrder) {
    EXPECT_EQ(json::to_text(DimStyle{}), STANDARD_TEXT);
    auto tree = json::parse(STANDARD_TEXT);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->as_object().size(), 69u);
    // The tree and text writers agree.
    EXPECT_EQ(json::to_value(DimStyle{}), *tree);
}

TEST(DimStyleJson, AbsentMembersComeFromStandard) {
    for (const char* text : {"{}", R"({"NAME":"ISO-25"})", R"({"unknown":{"deep":[1,{"x":null}]}})", "[]"}) {
        auto s = json::from_text<DimStyle>(text);
        ASSERT_TRUE(s) << text << ": " << s.error().message();
        EXPECT_TRUE(same(*s, DimStyle{})) << text;
        EXPECT_EQ(s->name, "Standard");
        EXPECT_EQ(s->textStyle, "Standard");
        EXPECT_EQ(s->decimalSeparator, ".");
    }
    auto s = json::from_text<DimStyle>(R"({"scale":2,"dimLineweight":-3,"textColor":{"kind":"index","value":3}})");
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(s->scale, 2.0);
    EXPECT_EQ(s->dimLineweight, -3);
    EXPECT_EQ(s->textColor, Color::index(3));
    EXPECT_EQ(s->arrowSize, 0.18);
}

TEST(DimStyleJson, ReaderRefusals) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"decimals":2.0})", "invalid type: floating point `2.0`, expected u8"},
        {R"({"decimals":256})", "invalid value: integer `256`, expected u8"},
        {R"({"decimals":-1})", "invalid value: integer `-1`, expected u8"},
        {R"({"dimLineweight":40000})", "invalid value: integer `40000`, expected i16"},
        {R"({"arrowSize":1,"arrowSize":2})", "duplicate field `arrowSize`"},
        {R"({"post":null})", "invalid type: null, expected a string"},
        {R"({"scale":null})", "invalid type: null, expected f64"},
        {R"({"alt":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"textColor":{"kind":"index","value":256}})", "invalid value: integer `256`, expected u8"},
        {R"("Standard")", "invalid type: string \"Standard\", expected struct DimStyle"},
    };
    for (const auto& c : cases) {
        auto r = json::from_text<DimStyle>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().text(), c.message) << c.text;
    }
    EXPECT_EQ(json::from_text<DimStyle>(R"({"decimals":1,"decimals":2})").error().message(),
              "duplicate field `decimals` at line 1 column 24");
}

TEST(DimStyle, Iso25DiffersFromStandardInItsColumnOnly) {
    const json::Value standard = json::to_value(DimStyle{});
    const json::Value iso = json::to_value(DimStyle::iso25());
    std::vector<std::string> differing;
    for (const auto& [key, value] : standard.as_object())
        if (!(*iso.find(key) == value)) differing.push_back(key);
    const std::vector<std::string> expected{"arrowSize",
                                            "baselineSpacing",
                                            "centerMark",
                                            "decimals",
                                            "extExtend",
                                            "extOffset",
                                            "forceLineInside",
                                            "name",
                                            "textAbove",
                                            "textGap",
                                            "textHeight",
                                            "textInsideHorizontal",
                                            "textOutsideHorizontal",
                                            "tolJust",
                                            "zeroSuppression"};
    EXPECT_EQ(differing, expected);

    const DimStyle s = DimStyle::iso25();
    EXPECT_EQ(s.name, "ISO-25");
    EXPECT_EQ(s.arrowSize, 2.5);
    EXPECT_EQ(s.extOffset, 0.625);
    EXPECT_EQ(s.extExtend, 1.25);
    EXPECT_EQ(s.textHeight, 2.5);
    EXPECT_EQ(s.textGap, 0.625);
    EXPECT_EQ(s.decimals, 2);
    EXPECT_EQ(s.textAbove, 1);
    EXPECT_FALSE(s.textInsideHorizontal);
    EXPECT_FALSE(s.textOutsideHorizontal);
    EXPECT_EQ(s.centerMark, 2.5);
    EXPECT_EQ(s.zeroSuppression, 8);
    EXPECT_EQ(s.baselineSpacing, 3.75);
    EXPECT_TRUE(s.forceLineInside);
    EXPECT_EQ(s.tolJust, 0);
    EXPECT_EQ(s.decimalSeparator, ".");
    EXPECT_EQ(s.textStyle, "Standard");

    auto back = json::from_text<DimStyle>(json::to_text(s));
    ASSERT_TRUE(back);
    EXPECT_TRUE(same(*back, s));
}

TEST(DimStyle, FieldNames) {
    struct Case {
        const char* given;
        std::optional<std::string_view> member;
    } cases[] = {
        {"dimasz", "arrowSize"},    {"DIMASZ", "arrowSize"},      {"ARROWSIZE", "arrowSize"},
        {"arrowSize", "arrowSize"}, {"DimBlk1", "arrowBlock1"},   {"dimlwe", "extLineweight"},
        {"DIMJOGANG", "jogAngle"},  {"Annotative", "annotative"}, {"NAME", "name"},
        {"DIMSAH", std::nullopt},   {"DIMASZ ", std::nullopt},    {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DimStyle::field_name(c.given), c.member) << c.given;
}

TEST(DimStyle, ApplyFieldsConvertsAndChecksEachValue) {
    using Check = std::function<void(const DimStyle&)>;
    struct Case {
        DimStyle start;
        const char* overrides;
        std::vector<std::string> refused;
        Check check;
    };
    const DimStyle standard;
    const DimStyle iso = DimStyle::iso25();
    DimStyle coloured;
    coloured.dimLineColor = Color::index(5);
    coloured.dimLineweight = 50;

    const Case cases[] = {
        {standard, R"({"dimasz":"0.5"})", {}, [](const DimStyle& s) { EXPECT_EQ(s.arrowSize, 0.5); }},
        {standard, R"({"DIMTXT":" 1e1 "})", {}, [](const DimStyle& s) { EXPECT_EQ(s.textHeight, 10.0); }},
        {standard, R"({"DIMTXT":"+2"})", {}, [](const DimStyle& s) { EXPECT_EQ(s.textHeight, 2.0); }},
        {standard, R"({"DIMTXT":true})", {}, [](const DimStyle& s) { EXPECT_EQ(s.textHeight, 1.0); }},
        {standard, R"({"DIMTXT":"abc"})", {"DIMTXT"}, nullptr},
        {standard, R"({"DIMTXT":"1e400"})", {"DIMTXT"}, nullptr},
        {standard, R"({"DIMTXT":"inf"})", {"DIMTXT"}, nullptr},
        {standard, R"({"DIMTXT":0})", {"DIMTXT"}, nullptr},
        {standard, R"({"DIMSCALE":0})", {}, [](const DimStyle& s) { EXPECT_EQ(s.scale, 0.0); }},
        {standard, R"({"DIMSCALE":-0.1})", {"DIMSCALE"}, nullptr},
        {standard, R"({"DIMTFAC":0})", {"DIMTFAC"}, nullptr},
        {standard, R"({"DIMJOGANG":4})", {"DIMJOGANG"}, nullptr},
        {standard, R"({"DIMJOGANG":91})", {"DIMJOGANG"}, nullptr},
        {standard, R"({"DIMJOGANG":90})", {}, [](const DimStyle& s) { EXPECT_EQ(s.jogAngle, 90.0); }},
        // Booleans.
        {iso, R"({"DIMTIH":"Yes"})", {}, [](const DimStyle& s) { EXPECT_TRUE(s.textInsideHorizontal); }},
        {standard, R"({"DIMTIH":" Yes"})", {}, [](const DimStyle& s) { EXPECT_FALSE(s.textInsideHorizontal); }},
        {standard, R"({"DIMTIH":"no"})", {}, [](const DimStyle& s) { EXPECT_FALSE(s.textInsideHorizontal); }},
        {iso, R"({"DIMTIH":2})", {}, [](const DimStyle& s) { EXPECT_TRUE(s.textInsideHorizontal); }},
        {iso, R"({"DIMTIH":0.5})", {}, [](const DimStyle& s) { EXPECT_TRUE(s.textInsideHorizontal); }},
        {iso, R"({"DIMTIH":null})", {"DIMTIH"}, nullptr},
        {iso, R"({"DIMTIH":[true]})", {"DIMTIH"}, nullptr},
        // Unsigned 8-bit members.
        {standard, R"({"DIMDEC":2.5})", {}, [](const DimStyle& s) { EXPECT_EQ(s.decimals, 3); }},
        {standard, R"({"DIMDEC":-2})", {}, [](const DimStyle& s) { EXPECT_EQ(s.decimals, 0); }},
        {standard, R"({"DIMDEC":-2.5})", {}, [](const DimStyle& s) { EXPECT_EQ(s.decimals, 0); }},
        {standard, R"({"DIMDEC":300.0})", {}, [](const DimStyle& s) { EXPECT_EQ(s.decimals, 255); }},
        {standard, R"({"DIMDEC":300})", {"DIMDEC"}, nullptr},
        {standard, R"({"DIMDEC":"7"})", {}, [](const DimStyle& s) { EXPECT_EQ(s.decimals, 7); }},
        {standard, R"({"DIMATFIT":-1})", {}, [](const DimStyle& s) { EXPECT_EQ(s.fit, 0); }},
        {standard, R"({"DIMATFIT":4})", {"DIMATFIT"}, nullptr},
        {standard, R"({"DIMTMOVE":3})", {"DIMTMOVE"}, nullptr},
        {standard, R"({"DIMTMOVE":2})", {}, [](const DimStyle& s) { EXPECT_EQ(s.textMove, 2); }},
        // Lineweights.
        {coloured, R"({"DIMLWD":"ByLayer"})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineweight, -1); }},
        {coloured, R"({"DIMLWD":" DEFAULT "})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineweight, -3); }},
        {coloured, R"({"DIMLWE":"byblock"})", {}, [](const DimStyle& s) { EXPECT_EQ(s.extLineweight, -2); }},
        {standard, R"({"DIMLWD":30.4})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineweight, 30); }},
        {standard, R"({"DIMLWD":300.0})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineweight, 211); }},
        {standard, R"({"DIMLWD":-9.0})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineweight, -3); }},
        {standard, R"({"DIMLWD":"25"})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineweight, 25); }},
        {standard, R"({"DIMLWD":300})", {"DIMLWD"}, nullptr},
        {standard, R"({"DIMLWD":-4})", {"DIMLWD"}, nullptr},
        {standard, R"({"DIMLWD":"thin"})", {"DIMLWD"}, nullptr},
        // Colours.
        {coloured, R"({"DIMCLRD":0})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineColor, Color::by_block()); }},
        {standard, R"({"DIMCLRD":7})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineColor, Color::index(7)); }},
        {standard, R"({"DIMCLRD":256})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineColor, Color::by_layer()); }},
        {standard, R"({"DIMCLRD":-1})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineColor, Color::by_layer()); }},
        {standard, R"({"DIMCLRD":1.5})", {"DIMCLRD"}, nullptr},
        {standard, R"({"DIMCLRD":40000})", {"DIMCLRD"}, nullptr},
        {standard, R"({"DIMCLRD":"red"})", {}, [](const DimStyle& s) { EXPECT_EQ(s.dimLineColor, Color::index(1)); }},
        {standard, R"({"DIMCLRD":"no colour"})", {"DIMCLRD"}, nullptr},
        {standard,
         R"({"DIMCLRT":{"kind":"byLayer"}})",
         {},
         [](const DimStyle& s) { EXPECT_EQ(s.textColor, Color::by_layer()); }},
        {standard, R"({"DIMCLRT":true})", {"DIMCLRT"}, nullptr},
        // Texts.
        {standard, R"({"DIMBLK":5})", {}, [](const DimStyle& s) { EXPECT_EQ(s.arrowBlock, "5"); }},
        {standard, R"({"DIMBLK":1.0})", {}, [](const DimStyle& s) { EXPECT_EQ(s.arrowBlock, "1.0"); }},
        {standard, R"({"DIMPOST":" <> mm"})", {}, [](const DimStyle& s) { EXPECT_EQ(s.post, " <> mm"); }},
        {standard, R"({"DIMPOST":null})", {"DIMPOST"}, nullptr},
        // Names.
        {standard, R"({"name":"ISO-25"})", {"name"}, nullptr},
        {standard, R"({"DIMSAH":1})", {"DIMSAH"}, nullptr},
        {standard, R"({"ANNOTATIVE":"on"})", {}, [](const DimStyle& s) { EXPECT_TRUE(s.annotative); }},
        // One refusal never blocks the others; keys apply in byte order.
        {standard, R"({"DIMTXT":0,"DIMASZ":1})", {"DIMTXT"}, [](const DimStyle& s) { EXPECT_EQ(s.arrowSize, 1.0); }},
        {standard, R"({"DIMASZ":1,"arrowSize":2})", {}, [](const DimStyle& s) { EXPECT_EQ(s.arrowSize, 2.0); }},
        {standard,
         R"({"zzz":1,"DIMSAH":1,"Name":"x","DIMGAP":"1"})",
         {"DIMSAH", "Name", "zzz"},
         [](const DimStyle& s) { EXPECT_EQ(s.textGap, 1.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overrides);
        DimStyle s = c.start;
        EXPECT_EQ(s.apply_fields(overrides(c.overrides)), c.refused);
        if (c.check) {
            c.check(s);
        } else {
            // Everything refused: the style is as it was.
            EXPECT_TRUE(same(s, c.start));
        }
        EXPECT_EQ(s.name, c.start.name);
    }
}

TEST(DimStyle, WithOverrides) {
    const DimStyle iso = DimStyle::iso25();
    EXPECT_TRUE(same(iso.with_overrides({}), iso));
    const DimStyle s = iso.with_overrides(overrides(R"({"DIMTXT":0,"DIMASZ":"3.5","name":"x"})"));
    EXPECT_EQ(s.arrowSize, 3.5);
    EXPECT_EQ(s.textHeight, 2.5);
    EXPECT_EQ(s.name, "ISO-25");
    EXPECT_EQ(iso.arrowSize, 2.5);
}

TEST(DimStyle, FollowTextShiftsTheDimensionLine) {
    constexpr double PI = std::numbers::pi;
    struct Case {
        const char* what;
        DimStyle style;
        DimKind kind;
        double dimscale;
        plinwark_geom::Vec3 defpt;
        plinwark_geom::Vec3 expected;
    };
    const DimStyle standard;
    const DimStyle iso = DimStyle::iso25();
    DimStyle outside = iso;
    outside.textAbove = 2;
    DimStyle below = iso;
    below.textAbove = 4;
    DimStyle unscaled = iso;
    unscaled.scale = 0.0;
    DimStyle raised = standard;
    raised.textVerticalPos = 1.0;
    // Text at (5, 7); first measured point at (0, 0), second at (10, 0).
    const Case cases[] = {
        {"centred", standard, DimKind::linear(0.0), 1.0, {3, 2, 4}, {3, 7, 4}},
        {"centred, raised a text height", raised, DimKind::linear(0.0), 1.0, {3, 2, 0}, {3, 7 - 0.18, 0}},
        {"above", iso, DimKind::linear(0.0), 1.0, {3, 2, 0}, {3, 7 - 1.875, 0}},
        {"rotation pi reads upright", iso, DimKind::linear(PI), 1.0, {3, 2, 0}, {3, 7 - 1.875, 0}},
        {"vertical line", iso, DimKind::linear(PI / 2), 1.0, {3, 2, 0}, {5 + 1.875, 2, 0}},
        {"below", below, DimKind::linear(0.0), 1.0, {3, 2, 0}, {3, 7 + 1.875, 0}},
        {"outside, line above the points", outside, DimKind::linear(0.0), 1.0, {3, 2, 0}, {3, 7 - 1.875, 0}},
        {"outside, line below the points", outside, DimKind::linear(0.0), 1.0, {3, -2, 0}, {3, 7 + 1.875, 0}},
        {"style scale 0 takes DIMSCALE", unscaled, DimKind::linear(0.0), 2.0, {3, 2, 0}, {3, 7 - 3.75, 0}},
        {"no usable scale", unscaled, DimKind::linear(0.0), 0.0, {3, 2, 0}, {3, 7 - 1.875, 0}},
        {"aligned", iso, DimKind::plain(DimKind::Kind::Aligned), 1.0, {3, 2, 0}, {3, 7 - 1.875, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dimension d;
        d.kind = c.kind;
        d.defpt = c.defpt;
        d.textMid = {5, 7, 9};
        d.p13 = {0, 0, 0};
        d.p14 = {10, 0, 0};
        d.userTextPos = true;
        c.style.follow_text(d, c.dimscale);
        EXPECT_NEAR(d.defpt.x, c.expected.x, 1e-9);
        EXPECT_NEAR(d.defpt.y, c.expected.y, 1e-9);
        EXPECT_EQ(d.defpt.z, c.expected.z);
        EXPECT_EQ(d.textMid, (plinwark_geom::Vec3{5, 7, 9}));
    }
}

TEST(DimStyle, FollowTextLeavesOtherDimensionsAlone) {
    const DimStyle iso = DimStyle::iso25();
    DimStyle leader = iso;
    leader.textMove = 1;
    DimStyle alone = iso;
    alone.textMove = 2;
    Dimension base;
    base.kind = DimKind::linear(0.0);
    base.defpt = {3, 2, 0};
    base.textMid = {5, 7, 0};
    base.p13 = {0, 0, 0};
    base.p14 = {10, 0, 0};
    base.userTextPos = true;

    std::vector<std::pair<const char*, std::function<void(Dimension&, const DimStyle*&)>>> cases;
    cases.emplace_back("textMove 1", [&](Dimension&, const DimStyle*& s) { s = &leader; });
    cases.emplace_back("textMove 2", [&](Dimension&, const DimStyle*& s) { s = &alone; });
    cases.emplace_back("text not placed", [](Dimension& d, const DimStyle*&) { d.userTextPos = false; });
    cases.emplace_back("aligned, coinciding points", [](Dimension& d, const DimStyle*&) {
        d.kind = DimKind::plain(DimKind::Kind::Aligned);
        d.p14 = {1e-10, 0, 0};
    });
    cases.emplace_back("non-finite rotation", [](Dimension& d, const DimStyle*&) { d.kind = DimKind::linear(NAN); });
    for (auto kind : {DimKind::Kind::Angular, DimKind::Kind::Angular3P, DimKind::Kind::Diameter, DimKind::Kind::Radius,
                      DimKind::Kind::Ordinate, DimKind::Kind::ArcLength})
        cases.emplace_back("other kind", [kind](Dimension& d, const DimStyle*&) { d.kind = DimKind::plain(kind); });
    for (const auto& [what, setup] : cases) {
        SCOPED_TRACE(what);
        Dimension d = base;
        const DimStyle* style = &iso;
        setup(d, style);
        const Dimension before = d;
        style->follow_text(d, 1.0);
        EXPECT_EQ(d.defpt, before.defpt);
    }
}

}  // namespace dimstyle_test
