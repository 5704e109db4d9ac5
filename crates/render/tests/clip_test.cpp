#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plinwark_render/clip.hpp"

using namespace plinwark_render;
using namespace plinwark_render::clip;
using plinwark_doc::entity::EntityKind;

namespace {

const Bounds2 BOX{{0, 0}, {10, 10}};

double tri_area(const std::vector<Vec2>& t) {
    double a = 0.0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) a += 0.5 * std::abs((t[i + 1] - t[i]).cross(t[i + 2] - t[i]));
    return a;
}

// A U open at the top: arms x in [0,1] and [3,4], base y in [0,1], height 4.
std::vector<Vec2> u_shape() { return {{0, 0}, {4, 0}, {4, 4}, {3, 4}, {3, 1}, {1, 1}, {1, 4}, {0, 4}}; }

}  // namespace

TEST(Clip, Params) {
    auto t = clip_params(BOX, {-5, 5}, {20, 0}, 0, 1);
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->first, 0.25);
    EXPECT_DOUBLE_EQ(t->second, 0.75);
    EXPECT_FALSE(clip_params(BOX, {-5, 20}, {20, 0}, 0, 1));
    EXPECT_FALSE(clip_params(BOX, {11, 5}, {0, 1}, 0, 1));
    // Touching a corner: a zero-length interval is a result.
    t = clip_params(BOX, {-1, 9}, {2, 2}, 0, 1);
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->first, t->second);
}

TEST(Clip, InfiniteLines) {
    EXPECT_FALSE(clip_infinite(BOX, {-5, 5}, {-1, 0}, true));  // points away
    EXPECT_FALSE(clip_infinite(BOX, {5, 5}, {0, 0}, false));
    EXPECT_FALSE(clip_infinite(Bounds2{{1, 1}, {0, 0}}, {5, 5}, {1, 0}, false));
    auto s = clip_infinite(BOX, {-100, 5}, {1, 0}, false);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->first.x, 0, 1e-9);
    EXPECT_NEAR(s->second.x, 10, 1e-9);
    s = clip_infinite(BOX, {5, 5}, {0, 1}, true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->first, (Vec2{5, 5}));
    EXPECT_NEAR(s->second.y, 10, 1e-9);
}

TEST(Clip, Polylines) {
    // Inside along the border: one piece equal to the input.
    const std::vector<Vec2> border{{0, 0}, {10, 0}, {10, 10}};
    auto p = clip_polyline(border, BOX);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], border);
    // Leaves and comes back: two pieces ending and starting on the side.
    p = clip_polyline({{5, 5}, {15, 5}, {15, 8}, {5, 8}}, BOX);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], (std::vector<Vec2>{{5, 5}, {10, 5}}));
    EXPECT_EQ(p[1], (std::vector<Vec2>{{10, 8}, {5, 8}}));
    // Consecutive inside segments join across their vertex, even when the
    // path starts outside.
    p = clip_polyline({{-5, 5}, {5, 5}, {5, 6}, {6, 6}}, BOX);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], (std::vector<Vec2>{{0, 5}, {5, 5}, {5, 6}, {6, 6}}));
    // A corner touch gives a piece of two equal points.
    p = clip_polyline({{-1, 11}, {1, 9}}, Bounds2{{0, 0}, {0, 10}});
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0][0], p[0][1]);
    const double nan = std::nan("");
    EXPECT_TRUE(clip_polyline({{1, 1}}, BOX).empty());
    EXPECT_TRUE(clip_polyline({{nan, 1}, {1, nan}, {nan, nan}}, BOX).empty());
}

TEST(Clip, Polygons) {
    const auto r = clip_polygon({{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, BOX);
    ASSERT_EQ(r.size(), 4u);
    for (Vec2 c : {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 10}, Vec2{0, 10}})
        EXPECT_NE(std::find(r.begin(), r.end(), c), r.end());
    EXPECT_TRUE(clip_polygon({{20, 20}, {30, 20}, {30, 30}}, BOX).empty());
}

TEST(Clip, Triangles) {
    const std::vector<Vec2> in{{1, 1}, {2, 1}, {1, 2}};
    EXPECT_EQ(clip_triangles(in, BOX), in);
    // One corner cut off: a quadrilateral, two triangles.
    auto t = clip_triangles({{5, 5}, {15, 5}, {5, 9}}, BOX);
    EXPECT_EQ(t.size(), 6u);
    // Two corners cut off: a pentagon, three triangles.
    t = clip_triangles({{5, 2}, {15, 5}, {5, 12}}, BOX);
    EXPECT_EQ(t.size(), 9u);
    EXPECT_TRUE(clip_triangles({{1, 1}, {2, 1}}, BOX).empty());
}

TEST(Clip, CleanPolygon) {
    auto c = clean_polygon({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), 3u);
    EXPECT_FALSE(clean_polygon({{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_FALSE(clean_polygon({{0, 0}, {1, 0}}));
    // Thinning: distinct points round a circle, every s-th looked at.
    for (const auto& [n, kept] : {std::pair<std::size_t, std::size_t>{5000, 2500}, {8193, 2731}}) {
        std::vector<Vec2> ring;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
            ring.push_back({100 * std::cos(a), 100 * std::sin(a)});
        }
        c = clean_polygon(ring);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->size(), kept) << n;
        EXPECT_EQ((*c)[1], ring[n / kept]) << n;
    }
}

TEST(Clip, BoundaryPolygons) {
    using namespace plinwark_doc::entity;
    const auto circle = boundary_polygon(EntityKind{Circle{{1, 2, 0}, 10}});
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->size(), 50u);
    for (Vec2 p : *circle) EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 10, 1e-9);
    EXPECT_FALSE(boundary_polygon(EntityKind{Circle{{0, 0, 0}, 1e-10}}));
    EXPECT_FALSE(boundary_polygon(EntityKind{Circle{{0, 0, 0}, 0}}));
    const double pi = std::numbers::pi;
    EXPECT_FALSE(boundary_polygon(EntityKind{Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, pi}}));
    EXPECT_TRUE(boundary_polygon(EntityKind{Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, 2 * pi}}));
    EXPECT_TRUE(boundary_polygon(EntityKind{Ellipse{{0, 0, 0}, {4, 0, 0}, 0.5, 0, 0}}));
    auto open = [](double gap) {
        LwPolyline pl;
        for (Vec2 p : {Vec2{0, 0}, Vec2{4, 0}, Vec2{4, 4}, Vec2{gap, 0}}) pl.vertices.push_back({p, 0, 0, 0});
        return EntityKind{pl};
    };
    EXPECT_TRUE(boundary_polygon(open(1e-10)));
    EXPECT_FALSE(boundary_polygon(open(1e-6)));
    EXPECT_FALSE(boundary_polygon(EntityKind{Line{}}));
}

TEST(PolyClip, ConcaveRegion) {
    const auto u = PolyClip::make(u_shape());
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->contains({2, 3}));  // the notch
    EXPECT_TRUE(u->contains({0.5, 3}));
    EXPECT_TRUE(u->contains({2, 0.5}));
    EXPECT_FALSE(u->contains({std::nan(""), 0.5}));
    // Across both arms: two pieces.
    const auto p = u->clip_polyline({{-1, 3}, {5, 3}});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0][0].x, 0, 1e-12);
    EXPECT_NEAR(p[0][1].x, 1, 1e-12);
    EXPECT_NEAR(p[1][0].x, 3, 1e-12);
    EXPECT_NEAR(p[1][1].x, 4, 1e-12);
    // Inside consecutive segments join into one piece.
    EXPECT_EQ(u->clip_polyline({{0.2, 0.5}, {2, 0.5}, {3.5, 0.5}}).size(), 1u);
    // A triangle over the notch keeps only its parts in the arms.
    const auto t = u->clip_triangles({{0, 2}, {4, 2}, {2, 6}});
    // The triangle's part at y in [2, 4] inside the arms: two slivers.
    EXPECT_NEAR(tri_area(t), 2 * 0.5 * (1 + 0.5) * 1 + 0.0, 0.76);
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vec2 c = (t[i] + t[i + 1] + t[i + 2]) / 3.0;
        EXPECT_FALSE(c.x > 1 + 1e-9 && c.x < 3 - 1e-9);
    }
}

TEST(PolyClip, Crossings) {
    const auto sq = PolyClip::make({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    ASSERT_TRUE(sq);
    // Along an edge: that edge gives no crossing.
    EXPECT_TRUE(sq->crossings({1, 0}, {3, 0}).empty());
    // Through a corner shared by two edges: counted once.
    const auto c = sq->crossings({-2, -2}, {2, 2});
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(c[0], 0.5, 1e-12);
}

TEST(AppendClipped, ItemsByKind) {
    DisplayList src;
    DrawItem t;
    t.owner = 7;
    t.r = 200;
    push_raw(src, t, DrawKind::Dot, {{10, 5}});                                // on the edge: kept
    push_raw(src, t, DrawKind::Ray, {{20, 20}, {1, 0}});                       // misses
    push_raw(src, t, DrawKind::XLine, {{5, 5}, {1, 0}});                       // chord
    push_raw(src, t, DrawKind::Polyline, {{5, 5}, {15, 5}, {15, 8}, {5, 8}});  // two pieces
    push_raw(src, t, DrawKind::Fill, {{5, 5}, {15, 5}, {5, 9}});
    DisplayList dst;
    append_clipped(dst, src, Clip{BOX});
    ASSERT_EQ(dst.items.size(), 5u);
    EXPECT_EQ(dst.items[0].kind, DrawKind::Dot);
    EXPECT_EQ(dst.items[1].kind, DrawKind::Polyline);
    EXPECT_EQ(dst.items[2].kind, DrawKind::Polyline);
    EXPECT_EQ(dst.items[3].kind, DrawKind::Polyline);
    EXPECT_EQ(dst.items[4].kind, DrawKind::Fill);
    EXPECT_EQ(dst.items[4].count, 6u);
    for (const auto& it : dst.items) {
        EXPECT_EQ(it.owner, 7u);
        EXPECT_EQ(it.r, 200);
    }
    // Through a region.
    const auto u = PolyClip::make(u_shape());
    DisplayList dst2;
    DisplayList line;
    push_raw(line, t, DrawKind::XLine, {{0, 3}, {1, 0}});
    append_clipped(dst2, line, Clip{&*u});
    EXPECT_EQ(dst2.items.size(), 2u);
}
