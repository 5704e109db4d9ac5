#include <gtest/gtest.h>

#include <cmath>

#include "plinwark_render/dim.hpp"

namespace {

using namespace plinwark_render::dim;
namespace ent = plinwark_doc::entity;
using plinwark_doc::tables::DimStyle;

ent::Dimension horizontal() {
    ent::Dimension d{};
    d.kind = ent::DimKind::linear(0.0);
    d.p13 = {0, 0, 0};
    d.p14 = {10, 0, 0};
    d.defpt = {0, 5, 0};
    return d;
}

std::size_t count_kind(const DimGeometry& g, std::uint8_t kind) {
    return static_cast<std::size_t>(std::count(g.line_kinds.begin(), g.line_kinds.end(), kind));
}

TEST(DimFinish, TextLaidOutAtItsPlaceAndRotation) {
    ent::Dimension d = horizontal();
    DimGeometry g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    EXPECT_EQ(g.plain_text, "10.0000");
    ASSERT_FALSE(g.text_lines.empty());
    double min_x = 1e9, max_x = -1e9;
    for (const auto& l : g.text_lines)
        for (const Vec2 p : l) {
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
            EXPECT_NEAR(p.y, 5.0, 0.2);
        }
    EXPECT_NEAR((min_x + max_x) / 2, 5.0, 0.05);

    d.textRotation = 0.5;
    g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    EXPECT_EQ(g.text_angle, 0.5);

    // Diameter and plus-minus codes decode in the plain text.
    ent::Dimension dia{};
    dia.kind = ent::DimKind::plain(ent::DimKind::Kind::Diameter);
    dia.defpt = {-1, 0, 0};
    dia.p15 = {1, 0, 0};
    DimStyle st;
    st.decimals = 1;
    g = dimension_geometry_with(dia, st, {}, 1.0);
    EXPECT_EQ(g.text, "%%c2.0");
    EXPECT_NE(g.plain_text.find("2.0"), std::string::npos);
    EXPECT_EQ(g.plain_text.find("%%"), std::string::npos);

    // No text: no plain text and no pieces.
    d.text = "  ";
    g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    EXPECT_TRUE(g.plain_text.empty());
    EXPECT_TRUE(g.text_lines.empty());
    EXPECT_TRUE(g.text_outlines.empty());
}

TEST(DimFinish, BreaksCutEveryKindUpToAThousand) {
    ent::Dimension d = horizontal();
    const DimGeometry plain = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    d.marks.breaks.push_back({{2, 5, 0}, 0.2, false});
    DimGeometry g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    EXPECT_EQ(count_kind(g, DIM_LINE), count_kind(plain, DIM_LINE) + 1);
    bool gap = false;
    for (const auto& l : g.lines) gap = gap || std::abs(l.back().x - 1.9) < 1e-9 || std::abs(l.front().x - 2.1) < 1e-9;
    EXPECT_TRUE(gap);
    // A break on the first extension line cuts it too.
    d.marks.breaks = {{{0, 2, 0}, 0.2, false}};
    g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    EXPECT_EQ(count_kind(g, EXT_LINE), 3u);

    // The 1001st break is ignored.
    d.marks.breaks.assign(1000, {{100, 100, 0}, 0.2, false});
    d.marks.breaks.push_back({{2, 5, 0}, 0.2, false});
    g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
    EXPECT_EQ(g.lines.size(), plain.lines.size());
}

TEST(DimFinish, InspectionFrames) {
    struct Case {
        int shape;
        const char* label;
        const char* rate;
        std::size_t frame_lines;  // separators, two sides, two ends
        std::size_t end_points;
    };
    const Case cases[] = {
        {0, "A", "", 1 + 4, 13}, {0, "A", "100%", 2 + 4, 13}, {1, "A", "100%", 2 + 4, 3},
        {1, "", "", 0 + 4, 3},   {2, "A", "100%", 0, 0},
    };
    const ent::Dimension base = horizontal();
    const DimGeometry plain = dimension_geometry_with(base, DimStyle{}, {}, 1.0);
    for (const auto& c : cases) {
        ent::Dimension d = base;
        d.marks.inspect = ent::Inspection{static_cast<std::uint8_t>(c.shape), c.label, c.rate};
        const DimGeometry g = dimension_geometry_with(d, DimStyle{}, {}, 1.0);
        ASSERT_EQ(g.lines.size(), plain.lines.size() + c.frame_lines) << c.shape << c.label << c.rate;
        if (c.frame_lines > 0) {
            EXPECT_EQ(g.lines.back().size(), c.end_points);
        }
    }
    // No frame around an empty text.
    ent::Dimension empty = base;
    empty.text = " ";
    const std::size_t unframed = dimension_geometry_with(empty, DimStyle{}, {}, 1.0).lines.size();
    empty.marks.inspect = ent::Inspection{0, "", ""};
    EXPECT_EQ(dimension_geometry_with(empty, DimStyle{}, {}, 1.0).lines.size(), unframed);
}

}  // namespace
