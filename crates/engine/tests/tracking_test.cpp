// Polar and object-snap tracking: angles and configuration, path geometry,
// acquisition candidates, the path search, step snapping, and the cursor
// pipeline of the session with tracking in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/osnap.hpp"
#include "plinwark_engine/snap/pointmod.hpp"
#include "plinwark_engine/snap/snap_cursor.hpp"
#include "plinwark_engine/snap/tracking.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace tracking_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;
namespace sn = plinwark_engine::snap;
namespace pm = plinwark_engine::snap::pointmod;
namespace tr = plinwark_engine::snap::tracking;
namespace ent = plinwark_doc::entity;
using plinwark_geom::Vec2;
using Shape = tr::PathShape;

constexpr double PI = std::numbers::pi;

void expect_near(Vec2 got, Vec2 want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

ent::Prim line_prim(Vec2 a, Vec2 b) { return ent::Prim{ent::prim::Seg{plinwark_geom::Line{a, b}}}; }

TEST(PolarAngles, IncrementsAdditionalAnglesAndLimits) {
    struct Case {
        const char* what;
        std::vector<double> additional;
        double increment;
        double base;
        std::vector<double> want;  // empty: only the size is checked
        std::size_t size;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"no increment", {}, 0.0, 1.0, {1.0}, 1},
        {"negative increment and an additional angle", {0.5}, -1.0, 0.0, {0.0, 0.5}, 2},
        {"non-finite increment and base", {}, nan, nan, {0.0}, 1},
        {"quarter turns from a base", {}, PI / 2, 0.25, {0.25, PI / 2 + 0.25, PI + 0.25, 3 * PI / 2 + 0.25}, 4},
        {"an additional angle equal to one of the steps", {2 * PI - 1e-10, PI / 2}, PI / 2, 0.0, {}, 4},
        {"one degree: full, no room for more", {0.25}, 2 * PI / 360, 0.0, {}, 360},
        {"finer than a degree", {}, 2 * PI / 1000, 0.0, {}, 360},
        {"non-finite additional angles are skipped", {nan, 0.75}, 0.0, 0.0, {0.0, 0.75}, 2},
    };
    for (const Case& c : cases) {
        const auto got = tr::polar_angles(c.additional, c.increment, c.base);
        EXPECT_EQ(got.size(), c.size) << c.what;
        for (std::size_t i = 0; i < c.want.size() && i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], 1e-12) << c.what;
    }
}

TEST(TrackConfig, FromTheDraftingSettings) {
    pe::Settings s;
    s.polarmode = true;
    s.orthomode = false;
    s.polarang = PI / 6;
    s.polarFlags = 0;

    // Without bit 2 the rays through acquired points are the four axes.
    auto c = tr::TrackConfig::relative_to(s, false, 0.0, 0.0);
    EXPECT_EQ(c.polar.size(), 12u);
    EXPECT_EQ(c.track_angles, (std::vector<double>{0.0, PI / 2, PI, 3 * PI / 2}));
    EXPECT_FALSE(c.shift_acquire);

    // Ortho empties the polar rays only.
    s.orthomode = true;
    c = tr::TrackConfig::relative_to(s, false, 0.0, 0.0);
    EXPECT_TRUE(c.polar.empty());
    EXPECT_EQ(c.track_angles.size(), 4u);
    s.orthomode = false;

    // Bit 2: acquired points use the polar angles; ANGBASE turns them.
    s.polarFlags = 2;
    c = tr::TrackConfig::relative_to(s, false, 0.1, 0.0);
    EXPECT_EQ(c.track_angles.size(), 12u);
    EXPECT_NEAR(c.track_angles[0], 0.1, 1e-12);
    EXPECT_NEAR(c.polar[0], 0.1, 1e-12);

    // Bit 1: polar angles from the last segment, when there is one.
    s.polarFlags = 1;
    c = tr::TrackConfig::relative_to(s, true, 0.0, PI / 4);
    EXPECT_NEAR(c.polar[0], PI / 4, 1e-12);
    c = tr::TrackConfig::relative_to(s, false, 0.0, PI / 4);
    EXPECT_NEAR(c.polar[0], 0.0, 1e-12);

    // Bit 4: the additional angles; bit 8: Shift acquires.
    s.polaraddang = {0.2};
    s.polarFlags = 0;
    EXPECT_EQ(tr::TrackConfig::relative_to(s, false, 0.0, 0.0).polar.size(), 12u);
    s.polarFlags = 4 | 8;
    c = tr::TrackConfig::relative_to(s, false, 0.0, 0.0);
    EXPECT_EQ(c.polar.size(), 13u);
    EXPECT_NEAR(c.polar.back(), 0.2, 1e-12);
    EXPECT_TRUE(c.shift_acquire);

    s.polarmode = false;
    EXPECT_TRUE(tr::TrackConfig::relative_to(s, false, 0.0, 0.0).polar.empty());
}

TEST(PathShape, FiniteContainsAndFoot) {
    struct Finite {
        Shape shape;
        bool want;
    };
    const Finite finite[] = {
        {Shape{Shape::Ray{{0, 0}, {1, 0}}}, true},
        {Shape{Shape::Ray{{0, 0}, {0, 0}}}, false},
        {Shape{Shape::Line{{std::nan(""), 0}, {1, 0}}}, false},
        {Shape{Shape::Circle{std::nullopt, {0, 0}, 1e-10}}, false},
        {Shape{Shape::Circle{std::nullopt, {0, 0}, 2}}, true},
        {Shape{Shape::Ellipse{{0, 0}, {2, 0}, 2e9, std::nullopt}}, false},
        {Shape{Shape::Ellipse{{0, 0}, {2, 0}, 0.5, std::nullopt}}, true},
    };
    for (std::size_t i = 0; i < std::size(finite); ++i) EXPECT_EQ(finite[i].shape.is_finite(), finite[i].want) << i;

    // The continuation of an arc from 0 to pi/2 around its circle: the rest
    // of the circle, none of the arc's own span, not its ends.
    const Shape rest{Shape::Circle{std::pair{0.0, PI / 2}, {0, 0}, 1}};
    EXPECT_TRUE(rest.contains({-1, 0}));
    EXPECT_TRUE(rest.contains({0, -1}));
    EXPECT_FALSE(rest.contains({std::sqrt(0.5), std::sqrt(0.5)}));
    EXPECT_FALSE(rest.contains({1, 0}));
    // An arc of empty span leaves nothing to extend into.
    const Shape nothing{Shape::Circle{std::pair{1.0, 1.0}, {0, 0}, 1}};
    EXPECT_FALSE(nothing.contains({-1, 0}));
    EXPECT_FALSE(nothing.foot({-2, 0}).has_value());
    ASSERT_TRUE(rest.foot({-3, 0}).has_value());
    expect_near(*rest.foot({-3, 0}), {-1, 0});
    EXPECT_FALSE(rest.foot({3, 3}).has_value());
    EXPECT_FALSE(rest.foot({0, 0}).has_value());

    // An elliptical arc's continuation, by eccentric anomaly.
    const Shape erest{Shape::Ellipse{{0, 0}, {2, 0}, 0.5, std::pair{0.0, PI / 2}}};
    EXPECT_TRUE(erest.contains({-2, 0}));
    EXPECT_FALSE(erest.contains({2 * std::cos(PI / 4), std::sin(PI / 4)}));

    // Rays: no foot at or behind the origin.
    const Shape ray{Shape::Ray{{0, 0}, {1, 0}}};
    EXPECT_FALSE(ray.foot({0, 1}).has_value());
    EXPECT_FALSE(ray.foot({-1, 1}).has_value());
    expect_near(*ray.foot({2, 1}), {2, 0});
    const Shape line{Shape::Line{{0, 0}, {1, 0}}};
    expect_near(*line.foot({-2, 1}), {-2, 0});

    // The foot on a whole ellipse is a true perpendicular foot.
    const Shape ell{Shape::Ellipse{{0, 0}, {2, 0}, 0.5, std::nullopt}};
    const auto f = ell.foot({2.5, 0.4});
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR(f->x * f->x / 4 + f->y * f->y, 1.0, 1e-9);
    const double t = std::atan2(f->y, f->x / 2);
    const Vec2 tangent{-2 * std::sin(t), std::cos(t)};
    EXPECT_NEAR((*f - Vec2{2.5, 0.4}).dot(tangent), 0.0, 1e-9);

    // Pieces for intersections.
    EXPECT_EQ(ray.segments().size(), 1u);
    EXPECT_EQ(rest.segments().size(), 1u);
    EXPECT_GT(ell.segments().size(), 8u);
}

TEST(Acquired, Sameness) {
    using A = tr::Acquired;
    const Shape line_a{Shape::Line{{0, 0}, {1, 0}}};
    const Shape line_b{Shape::Line{{7, 0}, {-1, 0}}};
    const Shape circle_a{Shape::Circle{std::nullopt, {1, 1}, 2}};
    const Shape circle_b{Shape::Circle{std::nullopt, {1, 1}, 2 + 1e-12}};
    struct Case {
        A a;
        A b;
        bool want;
    };
    const Case cases[] = {
        {A{A::Point{"Endpoint", {1, 2}}}, A{A::Extendable{line_a, "Midpoint", {1, 2}}}, true},
        {A{A::Point{"Endpoint", {1, 2}}}, A{A::Point{"Endpoint", {1, 2.001}}}, false},
        {A{A::Point{"Endpoint", {1, 2}}}, A{A::Temporary{{1, 2}}}, false},
        {A{A::Temporary{{1, 2}}}, A{A::Temporary{{1, 2 + 1e-10}}}, true},
        {A{A::Parallel{{0, 0}, {1, 0}}}, A{A::Parallel{{5, 0}, {-1, 0}}}, true},
        {A{A::Parallel{{0, 0}, {1, 0}}}, A{A::Parallel{{5, 1}, {1, 0}}}, false},
        {A{A::Apparent{line_a, {0, 0}}}, A{A::Apparent{line_b, {7, 0}}}, true},
        {A{A::Apparent{line_a, {0, 0}}}, A{A::Apparent{circle_a, {3, 1}}}, false},
        {A{A::Apparent{circle_a, {3, 1}}}, A{A::Apparent{circle_b, {1, 3}}}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(A::same(cases[i].a, cases[i].b), cases[i].want) << i;
        EXPECT_EQ(A::same(cases[i].b, cases[i].a), cases[i].want) << i;
    }
}

TEST(Candidate, FromGatheredPrimitives) {
    using A = tr::Acquired;
    const std::vector<ent::Prim> line{line_prim({0, 0}, {10, 0})};
    const std::vector<ent::Prim> circle{ent::Prim{ent::prim::Circle{{0, 0}, 2}}};
    const sn::Snap inter{std::nullopt, std::nullopt, "Intersection", {10, 0}, pm::INTERSECTION};
    const sn::Snap mid{std::nullopt, std::nullopt, "Midpoint", {5, 0}, pm::MIDPOINT};
    const sn::Snap nearest{std::nullopt, std::nullopt, "Nearest", {5, 0}, pm::NEAREST};
    const double r = 0.5;

    // An end that can be extended, labelled by the snap at it.
    auto got = tr::candidate_from_prims(std::nullopt, pm::EXTENSION, false, false, line, {10.2, 0.1}, r);
    ASSERT_TRUE(got.has_value());
    const auto* ext = std::get_if<A::Extendable>(&got->value);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->label, "Endpoint");
    EXPECT_EQ(ext->at, (Vec2{10, 0}));
    EXPECT_EQ(ext->shape, (Shape{Shape::Ray{{10, 0}, {1, 0}}}));
    got = tr::candidate_from_prims(inter, pm::EXTENSION, false, false, line, {10.2, 0.1}, r);
    ASSERT_TRUE(got && std::holds_alternative<A::Extendable>(got->value));
    EXPECT_EQ(std::get<A::Extendable>(got->value).label, "Intersection");
    // A snap elsewhere: its own point, with object-snap tracking only.
    got = tr::candidate_from_prims(mid, pm::EXTENSION, true, false, line, {10.2, 0.1}, r);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, (A{A::Point{"Midpoint", {5, 0}}}));
    EXPECT_FALSE(tr::candidate_from_prims(mid, pm::EXTENSION, false, false, line, {10.2, 0.1}, r).has_value());

    // Parallels need a base point; apparent carriers do not.
    got = tr::candidate_from_prims(std::nullopt, pm::PARALLEL | pm::APPARENT_INTERSECTION, false, true, line, {5, 0.1},
                                   r);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, (A{A::Parallel{{5, 0}, {1, 0}}}));
    got = tr::candidate_from_prims(std::nullopt, pm::PARALLEL | pm::APPARENT_INTERSECTION, false, false, line, {5, 0.1},
                                   r);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, (A{A::Apparent{Shape{Shape::Line{{5, 0}, {1, 0}}}, {5, 0}}}));
    got = tr::candidate_from_prims(std::nullopt, pm::APPARENT_INTERSECTION, false, false, circle, {0, 2.1}, r);
    ASSERT_TRUE(got && std::holds_alternative<A::Apparent>(got->value));
    EXPECT_EQ(std::get<A::Apparent>(got->value).shape, (Shape{Shape::Circle{std::nullopt, {0, 0}, 2}}));
    expect_near(got->at(), {0, 2});

    // Nothing while object snaps are off, beyond the aperture, or from a
    // Nearest snap alone.
    EXPECT_FALSE(tr::candidate_from_prims(std::nullopt, pm::APPARENT_INTERSECTION | sn::SNAPS_OFF, true, false, line,
                                          {5, 0.1}, r)
                     .has_value());
    EXPECT_FALSE(
        tr::candidate_from_prims(std::nullopt, pm::APPARENT_INTERSECTION, false, false, line, {5, 0.6}, r).has_value());
    EXPECT_FALSE(tr::candidate_from_prims(nearest, 0, true, false, line, {5, 0.1}, r).has_value());
}

TEST(Tracker, PathsInOrder) {
    tr::Tracker t;
    using A = tr::Acquired;
    t.points = {
        A{A::Extendable{Shape{Shape::Ray{{10, 0}, {1, 0}}}, "Endpoint", {10, 0}}},
        A{A::Parallel{{3, 3}, {0, 1}}},
        A{A::Apparent{Shape{Shape::Line{{5, 5}, {1, 0}}}, {5, 5}}},
        A{A::Temporary{{-4, 0}}},
    };
    tr::TrackConfig c;
    c.polar = {0.0};
    c.track_angles = {PI / 2};
    c.otrack = true;
    c.osmode = pm::EXTENSION | pm::PARALLEL | pm::APPARENT_INTERSECTION;
    struct Want {
        tr::PathKind kind;
        const char* label;
        Vec2 anchor;
    };
    auto check = [&](const std::vector<tr::TrackPath>& got, const std::vector<Want>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].kind, want[i].kind) << what << " " << i;
            EXPECT_EQ(got[i].label, want[i].label) << what << " " << i;
            EXPECT_EQ(got[i].anchor, want[i].anchor) << what << " " << i;
        }
    };
    using K = tr::PathKind;
    check(t.paths(c, Vec2{0, 0}),
          {{K::Polar, "Polar", {0, 0}},
           {K::TrackRay, "Endpoint", {10, 0}},
           {K::Extension, "Extension", {10, 0}},
           {K::Parallel, "Parallel", {0, 0}},
           {K::Parallel, "Parallel", {0, 0}},
           {K::ApparentIntersection, "Apparent Intersection", {5, 5}},
           {K::TrackRay, "Temporary track point", {-4, 0}}},
          "all");
    // Without a base: no polar rays, no parallels.
    check(t.paths(c, std::nullopt),
          {{K::TrackRay, "Endpoint", {10, 0}},
           {K::Extension, "Extension", {10, 0}},
           {K::ApparentIntersection, "Apparent Intersection", {5, 5}},
           {K::TrackRay, "Temporary track point", {-4, 0}}},
          "no base");
    // Object snaps off and object-snap tracking off: temporary points stay.
    c.osmode |= sn::SNAPS_OFF;
    c.otrack = false;
    check(t.paths(c, Vec2{0, 0}), {{K::Polar, "Polar", {0, 0}}, {K::TrackRay, "Temporary track point", {-4, 0}}},
          "off");
}

TEST(Tracker, SearchCrossingsObjectsAndSinglePaths) {
    pd::Drawing d;
    auto add_line = [&](Vec2 a, Vec2 b) {
        ASSERT_TRUE(d.add(pd::Space::model(), pd::Common{}, pd::EntityKind{ent::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}})
                        .has_value());
    };
    tr::TrackConfig c;
    c.polar = {0.0, PI / 4, PI / 2};
    c.track_angles = {0.0, PI / 2, PI, 3 * PI / 2};
    c.otrack = true;
    c.osmode = 0;

    // A polar ray and a ray through an acquired point cross at (10, 0).
    tr::Tracker t;
    t.points = {tr::Acquired{tr::Acquired::Point{"Endpoint", {10, 5}}}};
    auto got = t.track(d, pd::Space::model(), c, Vec2{0, 0}, {10.05, 0.05}, 0.5, 0.1);
    ASSERT_TRUE(got.has_value());
    expect_near(got->point, {10, 0});
    ASSERT_EQ(got->paths.size(), 2u);
    EXPECT_EQ(got->paths[0].kind, tr::PathKind::Polar);
    EXPECT_EQ(got->paths[1].label, "Endpoint");
    EXPECT_FALSE(got->label.has_value());
    EXPECT_EQ(t.last, got);
    EXPECT_FALSE(got->along().has_value());
    EXPECT_FALSE(tr::polar_snap(*got, 1.0).has_value());

    // Two polar rays share their anchor: they never make a crossing, and
    // the cursor is too far from either for a single path.
    tr::Tracker polar_only;
    EXPECT_FALSE(polar_only.track(d, pd::Space::model(), c, Vec2{0, 0}, {0.3, 0.1}, 1.0, 0.05).has_value());
    EXPECT_FALSE(polar_only.last.has_value());
    // Near a ray's anchor (within the tolerance) the path does not count.
    EXPECT_FALSE(polar_only.track(d, pd::Space::model(), c, Vec2{0, 0}, {0.05, 0.01}, 1.0, 0.1).has_value());
    // Within the tolerance of one ray: its foot.
    got = polar_only.track(d, pd::Space::model(), c, Vec2{0, 0}, {5, 0.05}, 0.5, 0.1);
    ASSERT_TRUE(got.has_value());
    expect_near(got->point, {5, 0});
    const auto along = got->along();
    ASSERT_TRUE(along.has_value());
    EXPECT_EQ(along->first, (Vec2{0, 0}));
    expect_near(along->second, {1, 0});

    // Crossings with objects: on the object with Intersection, off it (on
    // its extension) with Apparent Intersection.
    add_line({5, -5}, {5, 5});
    add_line({8, 1}, {8, 5});
    struct Case {
        std::uint32_t osmode;
        Vec2 cursor;
        std::optional<Vec2> want;
        const char* label;
    };
    const Case cases[] = {
        {pm::INTERSECTION, {5.05, 0.2}, Vec2{5, 0}, "Intersection"},
        {pm::APPARENT_INTERSECTION, {5.05, 0.2}, std::nullopt, nullptr},
        {pm::APPARENT_INTERSECTION, {8.05, 0.2}, Vec2{8, 0}, "Apparent Intersection"},
        {pm::INTERSECTION, {8.05, 0.2}, std::nullopt, nullptr},
        {pm::INTERSECTION | sn::SNAPS_OFF, {5.05, 0.2}, std::nullopt, nullptr},
    };
    for (const Case& k : cases) {
        tr::Tracker u;
        tr::TrackConfig kc = c;
        kc.osmode = k.osmode;
        const auto g = u.track(d, pd::Space::model(), kc, Vec2{0, 0}, k.cursor, 0.5, 0.1);
        if (!k.want) {
            // Too far from the ray for a single path.
            EXPECT_FALSE(g.has_value()) << k.osmode;
            continue;
        }
        ASSERT_TRUE(g.has_value()) << k.osmode;
        expect_near(g->point, *k.want);
        EXPECT_EQ(g->label, std::optional<std::string>(k.label));
        EXPECT_EQ(g->paths.size(), 1u);
    }

    // Non-finite input and a zero tolerance give nothing.
    EXPECT_FALSE(t.track(d, pd::Space::model(), c, Vec2{0, 0}, {std::nan(""), 0}, 0.5, 0.1).has_value());
    EXPECT_FALSE(t.track(d, pd::Space::model(), c, Vec2{0, 0}, {10, 0}, 0.5, 0.0).has_value());
    EXPECT_FALSE(t.last.has_value());
}

TEST(PolarSnap, WholeStepsAlongStraightPaths) {
    const tr::TrackPath ray{Shape{Shape::Ray{{1, 1}, {1, 0}}}, "Polar", {1, 1}, tr::PathKind::Polar};
    const tr::TrackPath line{Shape{Shape::Line{{1, 1}, {1, 0}}}, "Extension", {1, 1}, tr::PathKind::Extension};
    const tr::TrackPath circle{
        Shape{Shape::Circle{std::nullopt, {0, 0}, 1}}, "Extension", {1, 0}, tr::PathKind::Extension};
    tr::TrackPath apparent = line;
    apparent.kind = tr::PathKind::ApparentIntersection;
    struct Case {
        tr::Track track;
        double step;
        std::optional<Vec2> want;
    };
    const Case cases[] = {
        {{{ray}, {1.4, 1}, std::nullopt}, 1.0, Vec2{2, 1}},
        {{{line}, {1.4, 1}, std::nullopt}, 1.0, Vec2{1, 1}},
        {{{ray}, {3.5, 1}, std::nullopt}, 1.0, Vec2{4, 1}},
        {{{line}, {-1.5, 1}, std::nullopt}, 1.0, Vec2{-2, 1}},
        {{{ray}, {3.5, 1}, std::nullopt}, 0.0, std::nullopt},
        {{{ray}, {3.5, 1}, std::string("Intersection")}, 1.0, std::nullopt},
        {{{ray, line}, {3.5, 1}, std::nullopt}, 1.0, std::nullopt},
        {{{circle}, {0, 1}, std::nullopt}, 1.0, std::nullopt},
        {{{apparent}, {3.5, 1}, std::nullopt}, 1.0, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto got = tr::polar_snap(cases[i].track, cases[i].step);
        ASSERT_EQ(got.has_value(), cases[i].want.has_value()) << i;
        if (got) {
            expect_near(got->point, *cases[i].want);
            EXPECT_EQ(got->paths, cases[i].track.paths);
        }
    }
}

// ------------------------------------------------------------ the cursor pipeline

class CursorTracking : public ::testing::Test {
protected:
    void SetUp() override {
        auto& s = session.settings_mut();
        s.osmode = pm::ENDPOINT;
        s.otrack = true;
        s.polarmode = false;
        s.orthomode = false;
        ASSERT_TRUE(
            session.execute("line", *plinwark_support::json::parse(R"({"points": [[0,0],[10,0]]})")).has_value());
    }
    sn::CursorSnap at(Vec2 cursor, double time, std::optional<Vec2> base = std::nullopt) {
        sn::CursorQuery q;
        q.base = base;
        q.aperture = 0.5;
        q.tolerance = 0.1;
        q.time = time;
        return session.snap_cursor(q, cursor);
    }

    pe::Session session = pe::testing::session_with_drawing();
};

TEST_F(CursorTracking, DwellAcquiresAPointAndItsRaysTrack) {
    // 0.39 s on the end point acquires nothing; 0.4 s does.
    auto got = at({10.05, 0.02}, 5.0);
    ASSERT_TRUE(got.snap.has_value());
    EXPECT_TRUE(got.pending);
    got = at({10.05, 0.02}, 5.39);
    EXPECT_TRUE(got.pending);
    EXPECT_TRUE(session.tracker().points.empty());
    got = at({10.04, 0.02}, 5.4);
    EXPECT_FALSE(got.pending);
    ASSERT_EQ(session.tracker().points.size(), 1u);
    EXPECT_EQ(session.tracker().points[0].at(), (Vec2{10, 0}));

    // Away from the line the cursor is drawn onto the vertical ray through
    // the acquired point.
    got = at({10.05, 6}, 6.0);
    EXPECT_FALSE(got.snap.has_value());
    EXPECT_FALSE(got.pending);
    ASSERT_TRUE(got.track.has_value());
    expect_near(got.point, {10, 6});
    EXPECT_EQ(got.track->paths[0].label, "Endpoint");
    EXPECT_EQ(session.tracker().last, got.track);

    // Step snapping along the path: polardist, or SNAPUNIT's x when it is
    // not above 0.
    auto& s = session.settings_mut();
    s.snapmode = true;
    s.polarsnap = true;
    s.polardist = 4;
    got = at({10.05, 6.5}, 6.1);
    ASSERT_TRUE(got.track.has_value());
    expect_near(got.point, {10, 8});
    EXPECT_EQ(session.tracker().last, got.track);
    s.polardist = -1;
    const double unit = session.drafting_settings().snapunit.x;
    ASSERT_GT(unit, 0.0);
    got = at({10.05, 6.3}, 6.2);
    expect_near(got.point, {10, std::max(1.0, std::round(6.3 / unit)) * unit});
    s.snapmode = false;
    s.polarsnap = false;

    // An object snap wins over tracking and clears the last track.
    got = at({0.05, 0.02}, 6.3);
    ASSERT_TRUE(got.snap.has_value());
    EXPECT_FALSE(got.track.has_value());
    EXPECT_FALSE(session.tracker().last.has_value());

    session.reset_tracker();
    EXPECT_TRUE(session.tracker().points.empty());
}

TEST_F(CursorTracking, PolarRaysFromTheLastSegment) {
    auto& s = session.settings_mut();
    s.polarmode = true;
    s.polarang = PI / 2;
    s.polarFlags = 1;
    auto type = [&](std::string_view line) { ASSERT_TRUE(session.cmdline(line).has_value()) << line; };
    type("line");
    type("20,20");
    type("30,30");
    // The base ends the last segment: the polar rays turn with it.
    auto got = at({35, 35.05}, 1.0, Vec2{30, 30});
    ASSERT_TRUE(got.track.has_value());
    expect_near(got.point, {35.025, 35.025}, 1e-9);
    EXPECT_EQ(got.track->paths[0].label, "Polar");
    // A base 1e-6 away from the segment's end: absolute angles.
    got = at({35, 35.05}, 2.0, Vec2{30, 30 + 1e-6});
    EXPECT_FALSE(got.track.has_value());
    EXPECT_EQ(got.point, (Vec2{35, 35.05}));
    got = at({35, 30.05}, 3.0, Vec2{30, 30 + 1e-6});
    ASSERT_TRUE(got.track.has_value());
    expect_near(got.point, {35, 30 + 1e-6});
    type("");
}

}  // namespace

}  // namespace tracking_test
