#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_render/dim_text.hpp"

namespace {

using plinwark_doc::entity::Dimension;
using plinwark_doc::entity::Inspection;
using plinwark_doc::tables::DimStyle;
using plinwark_render::dim::linear_text;

DimStyle two_places() {
    DimStyle s;
    s.decimals = 2;
    s.tolDecimals = 2;
    return s;
}

TEST(DimText, PostTemplate) {
    EXPECT_EQ(plinwark_render::dim::post("", "12.50"), "12.50");
    EXPECT_EQ(plinwark_render::dim::post("mm", "12.50"), "12.50mm");
    EXPECT_EQ(plinwark_render::dim::post("<> TYP", "12.50"), "12.50 TYP");
    EXPECT_EQ(plinwark_render::dim::post("<><>", "12.50"), "12.5012.50");
}

TEST(DimText, LinearTextCases) {
    struct Case {
        const char* name;
        std::function<void(DimStyle&, Dimension&)> set;
        double measured;
        std::string want;
    };
    const Case cases[] = {
        {"plain", [](DimStyle&, Dimension&) {}, 12.5, "12.50"},
        {"suffix", [](DimStyle& s, Dimension&) { s.post = "mm"; }, 12.5, "12.50mm"},
        {"template", [](DimStyle& s, Dimension&) { s.post = "<> mm"; }, 12.5, "12.50 mm"},
        {"twice", [](DimStyle& s, Dimension&) { s.post = "<><>"; }, 12.5, "12.5012.50"},
        {"deviations",
         [](DimStyle& s, Dimension&) {
             s.tolerance = true;
             s.tolPlus = 0.05;
             s.tolMinus = 0.03;
         },
         12.5, "12.50{\\H1.4286x;\\S+0.05^-0.03;}"},
        {"deviations bottom",
         [](DimStyle& s, Dimension&) {
             s.tolerance = true;
             s.tolPlus = 0.05;
             s.tolMinus = 0.03;
             s.tolJust = 0;
         },
         12.5, "12.50{\\H1.4286x;\\A0;\\S+0.05^-0.03;}"},
        {"deviations top",
         [](DimStyle& s, Dimension&) {
             s.tolerance = true;
             s.tolPlus = 0.05;
             s.tolMinus = 0.03;
             s.tolJust = 7;
         },
         12.5, "12.50{\\H1.4286x;\\A2;\\S+0.05^-0.03;}"},
        {"symmetric",
         [](DimStyle& s, Dimension&) {
             s.tolerance = true;
             s.tolPlus = 0.05;
             s.tolMinus = 0.0500000000001;
         },
         12.5, "12.50%%p0.05"},
        {"zero upper",
         [](DimStyle& s, Dimension&) {
             s.tolerance = true;
             s.tolMinus = 0.03;
         },
         12.5, "12.50{\\H1.4286x;\\S0.00^-0.03;}"},
        {"zero upper suppressed",
         [](DimStyle& s, Dimension&) {
             s.tolerance = true;
             s.tolMinus = 0.03;
             s.tolZeroSuppression = 8;
         },
         12.5, "12.50{\\H1.4286x;\\S0^-0.03;}"},
        {"negative deviations",
         [](DimStyle& s, Dimension&) {
             s.tolerance = true;
             s.tolPlus = -0.01;
             s.tolMinus = -0.02;
         },
         12.5, "12.50{\\H1.4286x;\\S-0.01^+0.02;}"},
        {"suffix on deviations",
         [](DimStyle& s, Dimension&) {
             s.post = "<> mm";
             s.tolerance = true;
             s.tolMinus = 0.03;
         },
         12.5, "12.50 mm{\\H1.4286x;\\S+0.00 mm^-0.03 mm;}"},
        {"limits win",
         [](DimStyle& s, Dimension&) {
             s.limits = true;
             s.tolerance = true;
             s.tolPlus = 0.05;
             s.tolMinus = 0.03;
         },
         12.5, "{\\H1.4286x;\\S12.55^12.47;}"},
        {"tolerance scale",
         [](DimStyle& s, Dimension&) {
             s.limits = true;
             s.tolScale = 0.7;
         },
         12.5, "{\\H1x;\\S12.50^12.50;}"},
        {"alternate",
         [](DimStyle& s, Dimension&) {
             s.alt = true;
             s.altFactor = 25.4;
             s.altDecimals = 2;
             s.altUnit = 2;
         },
         12.5, "12.50 [317.50]"},
        {"alternate architectural unstacked",
         [](DimStyle& s, Dimension&) {
             s.alt = true;
             s.altFactor = 1.0;
             s.altDecimals = 1;
             s.altUnit = 6;
         },
         12.5, "12.50 [1'-1/2\"]"},
        {"space hides text", [](DimStyle&, Dimension& d) { d.text = " "; }, 12.5, ""},
        {"no-break space hides text", [](DimStyle&, Dimension& d) { d.text = "\xC2\xA0"; }, 12.5, ""},
        {"user template", [](DimStyle&, Dimension& d) { d.text = "<> TYP"; }, 12.5, "12.50 TYP"},
        {"user text", [](DimStyle&, Dimension& d) { d.text = "ABC"; }, 12.5, "ABC"},
        {"inspection",
         [](DimStyle&, Dimension& d) {
             d.marks.inspect = Inspection{0, "A", ""};
         },
         12.5, "A  12.50"},
        {"inspection rate",
         [](DimStyle&, Dimension& d) {
             d.marks.inspect = Inspection{0, "A", "100%"};
         },
         12.5, "A  12.50  100%"},
        {"linear factor",
         [](DimStyle& s, Dimension&) {
             s.linearFactor = 0.5;
             s.limits = true;
             s.tolPlus = 0.05;
             s.tolMinus = 0.03;
         },
         12.5, "{\\H1.4286x;\\S6.30^6.22;}"},
        {"linear factor alternate",
         [](DimStyle& s, Dimension&) {
             s.linearFactor = 0.5;
             s.alt = true;
             s.altUnit = 2;
             s.altFactor = 2.0;
             s.altPost = "<> in";
         },
         12.5, "6.25 [12.50 in]"},
    };
    for (const auto& c : cases) {
        DimStyle s = two_places();
        Dimension d{};
        c.set(s, d);
        EXPECT_EQ(linear_text(d, s, "", c.measured), c.want) << c.name;
    }
}

TEST(DimText, PrefixGoesBeforeTheValueButNotBeforeLimits) {
    DimStyle s = two_places();
    Dimension d{};
    EXPECT_EQ(linear_text(d, s, "R", 5.0), "R5.00");
    s.post = "<> TYP";
    EXPECT_EQ(linear_text(d, s, "%%c", 5.0), "%%c5.00 TYP");
    s.limits = true;
    EXPECT_EQ(linear_text(d, s, "R", 5.0), "{\\H1.4286x;\\S5.00^5.00;} TYP");
}

TEST(DimText, StyleFontComesFromItsTextStyle) {
    plinwark_doc::Drawing d;
    DimStyle s;
    s.textStyle = "no such style";
    const auto f = plinwark_render::dim_text(d, s);
    EXPECT_FALSE(f.font.has_face());
    EXPECT_EQ(f.height, 0.0);
    EXPECT_EQ(f.width_factor, 1.0);
    EXPECT_EQ(f.oblique, 0.0);
}

}  // namespace
