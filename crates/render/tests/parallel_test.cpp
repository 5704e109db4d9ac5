#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plinwark_render/raster.hpp"
#include "plinwark_render/space.hpp"
#include "test_drawings.hpp"

using namespace plinwark_render;
using namespace plinwark_render::testing;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;

namespace {

// A model space of n entities of mixed kinds.
Drawing mixed(std::size_t n) {
    Drawing d = Drawing::bare();
    add_block(d, "B", {make_entity(ent::Line{{0, 0, 0}, {1, 1, 0}}), make_entity(ent::Circle{{0, 0, 0}, 0.5})});
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i % 40);
        const double y = static_cast<double>(i / 40);
        switch (i % 5) {
            case 0:
                add(d, ent::Line{{x, y, 0}, {x + 0.8, y + 0.3, 0}});
                break;
            case 1:
                add(d, ent::Arc{{x, y, 0}, 0.4, 0.0, 2.0});
                break;
            case 2: {
                ent::Insert ins;
                ins.block = "B";
                ins.insert = {x, y, 0};
                add(d, ins);
                break;
            }
            case 3: {
                ent::LwPolyline pl;
                pl.vertices = {{{x, y}, 0.5, 0, 0}, {{x + 0.5, y}, 0, 0, 0}, {{x + 0.5, y + 0.5}, 0, 0.1, 0.1}};
                add(d, pl);
                break;
            }
            default:
                add(d, ent::Point{{x, y, 0}, 0.0});
                break;
        }
    }
    return d;
}

void expect_same(const DisplayList& a, const DisplayList& b) {
    EXPECT_EQ(a.items, b.items);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.tri_points, b.tri_points);
    EXPECT_EQ(a.bounds, b.bounds);
    EXPECT_EQ(a.entity_count, b.entity_count);
    EXPECT_EQ(a.truncated, b.truncated);
}

}  // namespace

TEST(Parallel, EqualsTheSequentialBuild) {
    for (std::size_t n : {511u, 512u, 1000u, 2049u}) {
        const Drawing d = mixed(n);
        Options o;
        o.tolerance = 0.01;
        const DisplayList par = build_space(d, std::nullopt, o, false);
        const DisplayList seq = build_space_sequential(d, std::nullopt, o, false);
        ASSERT_GT(par.items.size(), n) << n;
        expect_same(par, seq);
    }
}

// Far more chunks than the budget could hold if each kept points it took
// ahead of use.
TEST(Parallel, ManyChunksShareTheBudget) {
    Drawing d = Drawing::bare();
    for (int i = 0; i < 140'000; ++i) {
        const double x = i % 1000;
        add(d, ent::Line{{x, 0, 0}, {x, 1, 0}});
    }
    const DisplayList par = build_space(d, std::nullopt, Options{}, false);
    EXPECT_FALSE(par.truncated);
    EXPECT_EQ(par.items.size(), 140'000u);
    expect_same(par, build_space_sequential(d, std::nullopt, Options{}, false));
}

TEST(Limits, PointBudgetTruncatesWithoutFailing) {
    Drawing d = Drawing::bare();
    // Fine circles: 2223 points each at zero tolerance; 2000 of them pass
    // the four million point budget.
    for (int i = 0; i < 2000; ++i) add(d, ent::Circle{{static_cast<double>(i), 0, 0}, 1.0});
    Options o;
    o.tolerance = 0.0;
    for (bool parallel : {false, true}) {
        const DisplayList l =
            parallel ? build_space(d, std::nullopt, o, false) : build_space_sequential(d, std::nullopt, o, false);
        EXPECT_TRUE(l.truncated);
        EXPECT_LE(l.vertex_count(), MAX_LIST_VERTICES);
        EXPECT_GT(l.items.size(), 100u);
    }
}

TEST(Limits, NonFiniteCoordinatesNeverReachThePixels) {
    Drawing d = Drawing::bare();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    add(d, ent::Line{{nan, 0, 0}, {1, 1, 0}});
    add(d, ent::Circle{{inf, 0, 0}, 1.0});
    add(d, ent::Circle{{0, 0, 0}, nan});
    ent::Solid s;
    s.corners = {{{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}, {1, 1, 0}}};
    add_kind(d, ent::EntityKind::make<ent::KindId::Solid>(s));
    const DisplayList l = build_space(d, std::nullopt, Options{}, false);
    EXPECT_TRUE(l.bounds.is_empty() || (std::isfinite(l.bounds.min.x) && std::isfinite(l.bounds.max.y)));
    const auto img = raster::render(l, raster::View{{0, 0}, 10, 64, 64}, raster::RasterStyle::white(0));
    ASSERT_TRUE(img);
    for (std::size_t i = 0; i < img->rgba.size(); ++i) {
        ASSERT_EQ(img->rgba[i], 255) << i;
    }
}
