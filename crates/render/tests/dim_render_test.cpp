#include <gtest/gtest.h>

#include "plinwark_render/dim_render.hpp"
#include "test_drawings.hpp"

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_doc::header::HVal;
using plinwark_doc::tables::DimStyle;

namespace {

ent::Dimension horizontal(const char* style = "Standard") {
    ent::Dimension d{};
    d.kind = ent::DimKind::linear(0.0);
    d.p13 = {0, 0, 0};
    d.p14 = {10, 0, 0};
    d.defpt = {0, 5, 0};
    d.style = style;
    return d;
}

DisplayList draw(const Drawing& d, const ent::Dimension& dm, ent::Common common = {}, Options o = {}) {
    PointBudget budget;
    Builder b(o, budget);
    const Ctx ctx = Ctx::top(d, 1);
    const plinwark_doc::Entity e = make_entity(dm, std::move(common), 1);
    dimension(b, ctx, e, dm, nullptr, 0.5f, 1.0);
    return std::move(b.list);
}

}  // namespace

TEST(DimRender, StyleByNameIgnoringCaseAndScaleFromHeader) {
    Drawing d = Drawing::bare();
    DimStyle big;
    big.name = "Big";
    big.scale = 0.0;
    big.arrowSize = 1.0;
    d.dim_styles.push_back(big);
    struct Case {
        std::optional<HVal> header;
        double want_arrow;
    };
    for (const auto& c : {Case{HVal::str(" 2.5 "), 2.5}, Case{HVal::str("abc"), 1.0}, Case{std::nullopt, 1.0},
                          Case{HVal::integer(3), 3.0}}) {
        Drawing dd = d;
        if (c.header) dd.header.set("DIMSCALE", *c.header);
        const auto g = dimension_in(dd, horizontal("BIG"));
        ASSERT_EQ(g.fills.size(), 2u);
        EXPECT_NEAR(g.fills[0][1].x, c.want_arrow, 1e-9);
    }
    // A missing style draws with the default one.
    const auto g = dimension_in(d, horizontal("Nope"));
    EXPECT_NEAR(g.fills[0][1].x, 0.18, 1e-9);
    EXPECT_EQ(effective_dim_style(d, horizontal("nope")).name, "Standard");
}

TEST(DimRender, ColoursLineweightsAndText) {
    Drawing d = Drawing::bare();
    DimStyle st;
    st.name = "Coloured";
    st.extLineColor = Color::index(3);
    st.textColor = Color::index(7);
    st.dimLineweight = -3;
    st.extLineweight = 35;
    d.dim_styles.push_back(st);
    d.header.set("LWDEFAULT", HVal::integer(50));
    ent::Common red;
    red.color = Color::index(1);
    Options weights;
    weights.lineweights = true;
    const DisplayList l = draw(d, horizontal("coloured"), red, weights);
    std::size_t red_lines = 0, green_lines = 0, fills = 0;
    for (const DrawItem& it : l.items) {
        if (it.kind == DrawKind::Fill && it.r == 255 && it.g == 0) ++fills;
        if (it.kind != DrawKind::Polyline) continue;
        if (it.r == 255 && it.g == 0 && it.b == 0) {
            ++red_lines;
            EXPECT_FLOAT_EQ(it.width, 0.5f);
        } else if (it.r == 0 && it.g == 255 && it.b == 0) {
            ++green_lines;
            EXPECT_FLOAT_EQ(it.width, 0.35f);
        }
    }
    // Dimension line pieces and arrows take the entity's colour through
    // ByBlock; the extension lines their own green.
    EXPECT_EQ(red_lines, 2u);
    EXPECT_EQ(green_lines, 2u);
    EXPECT_EQ(fills, 2u);
    bool contrast_text = false;
    for (const DrawItem& it : l.items) contrast_text = contrast_text || it.contrast;
    EXPECT_TRUE(contrast_text);

    // Lineweights off: every line is thin. Text off: only lines and fills.
    Options off;
    off.lineweights = false;
    off.text = false;
    const DisplayList thin = draw(d, horizontal("coloured"), red, off);
    for (const DrawItem& it : thin.items) {
        EXPECT_EQ(it.width, 0.0f);
        EXPECT_FALSE(it.contrast);
    }
    EXPECT_EQ(thin.items.size(), 6u);
}

TEST(DimRender, SecondExtensionLineLinetype) {
    Drawing d = Drawing::bare();
    d.linetypes.push_back(plinwark_doc::tables::Linetype::simple("DASHED", "", std::vector<double>{0.5, -0.25}));
    DimStyle st;
    st.name = "Dashed2";
    st.extLinetype2 = " dashed ";
    st.dimLinetype = "ByLayer";
    d.dim_styles.push_back(st);
    Options o;
    o.text = false;
    const DisplayList l = draw(d, horizontal("Dashed2"), {}, o);
    std::size_t at_x0 = 0, at_x10 = 0;
    for (const DrawItem& it : l.items) {
        if (it.kind != DrawKind::Polyline) continue;
        const Vec2 p = l.points[it.start];
        if (p.x == 0.0 && p.y < 5.0) ++at_x0;
        if (p.x == 10.0 && p.y < 5.0) ++at_x10;
    }
    EXPECT_EQ(at_x0, 1u);
    EXPECT_GT(at_x10, 3u);
}
