// The shared curve helpers: chains, distances, handles, tangent circles
// and arc solvers, with the arc, bulge and polygon results compared with
// tables computed by ezdxf (data/make_curve_tables.py).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/curves.hpp"
#include "cmd/helpers.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace curves_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace ent = plinwark_doc::entity;
namespace json = plinwark_support::json;
namespace curves = plinwark_engine::cmd::curves;
namespace helpers = plinwark_engine::cmd::helpers;
using curves::TanObj;
using plinwark_geom::Arc;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * PI;
constexpr double ORACLE_TOL = 1e-9;

json::Value tables() {
    std::ifstream in("data/curve_tables.json");
    std::stringstream text;
    text << in.rdbuf();
    auto v = json::parse(text.str());
    EXPECT_TRUE(v.has_value()) << "data/curve_tables.json";
    return v ? *v : json::Value();
}

Vec2 vec(const json::Value& v) { return {v.as_array()[0].as_double(), v.as_array()[1].as_double()}; }

// The difference of two angles brought into (-pi, pi].
double angle_gap(double a, double b) {
    double d = std::fmod(a - b, TAU);
    if (d > PI) d -= TAU;
    if (d <= -PI) d += TAU;
    return std::abs(d);
}

void expect_arc(const std::optional<Arc>& got, const json::Value& want) {
    ASSERT_TRUE(got.has_value());
    const Vec2 c = vec(*want.find("center"));
    EXPECT_NEAR(got->center.x, c.x, ORACLE_TOL);
    EXPECT_NEAR(got->center.y, c.y, ORACLE_TOL);
    EXPECT_NEAR(got->radius, want.find("radius")->as_double(), ORACLE_TOL);
    EXPECT_LE(angle_gap(got->start_angle, want.find("start")->as_double()), ORACLE_TOL);
    EXPECT_LE(angle_gap(got->end_angle, want.find("end")->as_double()), ORACLE_TOL);
}

TEST(CurveOracle, StartEndAngleArcsMatchEzdxf) {
    const json::Value t = tables();
    const auto& cases = t.find("sea")->as_array();
    ASSERT_FALSE(cases.empty());
    for (const json::Value& c : cases) {
        SCOPED_TRACE(json::print(c));
        expect_arc(curves::arc_sea(vec(*c.find("start")), vec(*c.find("end")), c.find("angle")->as_double()),
                   *c.find("arc"));
    }
}

TEST(CurveOracle, StartEndRadiusArcsMatchEzdxf) {
    const json::Value t = tables();
    const auto& cases = t.find("ser")->as_array();
    ASSERT_FALSE(cases.empty());
    for (const json::Value& c : cases) {
        SCOPED_TRACE(json::print(c));
        expect_arc(curves::arc_ser(vec(*c.find("start")), vec(*c.find("end")), c.find("radius")->as_double()),
                   *c.find("arc"));
    }
}

TEST(CurveOracle, ThreePointArcsAndBulgesMatchEzdxf) {
    const json::Value t = tables();
    for (const json::Value& c : t.find("three_point")->as_array()) {
        SCOPED_TRACE(json::print(c));
        expect_arc(Arc::from_3_points(vec(*c.find("start")), vec(*c.find("through")), vec(*c.find("end"))),
                   *c.find("arc"));
    }
    for (const json::Value& c : t.find("bulge")->as_array()) {
        SCOPED_TRACE(json::print(c));
        EXPECT_NEAR(curves::bulge_through(vec(*c.find("start")), vec(*c.find("through")), vec(*c.find("end"))),
                    c.find("bulge")->as_double(), ORACLE_TOL);
    }
}

TEST(CurveOracle, RegularPolygonsMatchEzdxf) {
    const json::Value t = tables();
    for (const json::Value& c : t.find("ngon")->as_array()) {
        SCOPED_TRACE(json::print(c));
        const double r = c.find("radius")->as_double();
        const double rot = c.find("rotation")->as_double();
        const auto got = helpers::polygon_vertices(c.find("count")->as_uint(), true, {0.0, 0.0},
                                                   {r * std::cos(rot), r * std::sin(rot)});
        const auto& want = c.find("corners")->as_array();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].p.x, vec(want[i]).x, ORACLE_TOL);
            EXPECT_NEAR(got[i].p.y, vec(want[i]).y, ORACLE_TOL);
            EXPECT_EQ(got[i].bulge, 0.0);
        }
    }
}

// ---- chains

TEST(Chain, NegativeRadiusCircleWalksAsTwoHalfArcs) {
    const auto chain = curves::Chain::of(ent::EntityKind{ent::Circle{{0.0, 0.0, 0.0}, -2.0}});
    ASSERT_TRUE(chain.has_value());
    EXPECT_TRUE(chain->closed);
    ASSERT_EQ(chain->segments.size(), 2U);
    for (const auto& s : chain->segments) {
        const auto* a = std::get_if<plinwark_geom::ArcSegment>(&s.piece);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->arc.radius, 2.0);
        EXPECT_TRUE(a->ccw);
    }
    const auto beyond = chain->at_length(TAU * 2.0 + 1.0);
    ASSERT_TRUE(beyond.has_value());
    EXPECT_NEAR(beyond->first.x, 2.0, 1e-12);
    EXPECT_NEAR(beyond->first.y, 0.0, 1e-12);
    EXPECT_NEAR(beyond->second.x, 0.0, 1e-12);
    EXPECT_NEAR(beyond->second.y, 1.0, 1e-12);

    const auto v = chain->vertices();
    ASSERT_EQ(v.size(), 2U);
    EXPECT_NEAR(v[0].p.x, 2.0, 1e-12);
    EXPECT_NEAR(v[1].p.x, -2.0, 1e-12);
    EXPECT_NEAR(v[0].bulge, 1.0, 1e-12);
    EXPECT_NEAR(v[1].bulge, 1.0, 1e-12);
}

TEST(Chain, EqualArcAnglesMeanAFullTurnAndZeroPiecesAreSkipped) {
    const auto arc = curves::Chain::of(ent::EntityKind{ent::Arc{{1.0, 1.0, 0.0}, 1.0, 0.5, 0.5}});
    ASSERT_TRUE(arc.has_value());
    const auto end = arc->at_length(TAU - 1e-6);
    ASSERT_TRUE(end.has_value());
    EXPECT_NEAR(end->first.x, 1.0 + std::cos(0.5 - 1e-6), 1e-9);

    ent::LwPolyline pl;
    pl.vertices = {PolyVertex{{0.0, 0.0}}, PolyVertex{{0.0, 0.0}}, PolyVertex{{3.0, 0.0}}};
    const auto line = curves::Chain::of(ent::EntityKind{pl});
    ASSERT_TRUE(line.has_value());
    const auto at = line->at_length(0.0);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->second.x, 1.0);

    const auto open = curves::Chain::of(ent::EntityKind{ent::Line{{0, 0, 0}, {4, 0, 0}}});
    ASSERT_TRUE(open.has_value());
    const auto v = open->vertices();
    ASSERT_EQ(v.size(), 2U);
    EXPECT_EQ(v[0].bulge, 0.0);
    EXPECT_EQ(v[1].p.x, 4.0);
    EXPECT_FALSE(curves::Chain::of(ent::EntityKind{ent::Point{}}).has_value());
}

TEST(Curves, KindDistance) {
    EXPECT_NEAR(curves::kind_distance(ent::EntityKind{ent::Point{{3.0, 4.0, 0.0}, 0.0}}, {0.0, 0.0}), 5.0, 1e-12);
    EXPECT_NEAR(curves::kind_distance(ent::EntityKind{ent::Line{{0, 0, 0}, {10, 0, 0}}}, {12.0, 0.0}), 2.0, 1e-12);
    EXPECT_NEAR(curves::kind_distance(ent::EntityKind{ent::Circle{{0, 0, 0}, 2.0}}, {0.0, 0.0}), 2.0, 1e-12);
    ent::Text text;
    text.insert = {1.0, 1.0, 0.0};
    EXPECT_NEAR(curves::kind_distance(ent::EntityKind::make<ent::KindId::Text>(text), {1.0, 2.0}), 1.0, 1e-12);
}

TEST(Curves, ReverseVertices) {
    const std::vector<PolyVertex> open{{{0, 0}, 0.5, 1.0, 2.0}, {{1, 0}, 0.0, 0.0, 0.0}, {{2, 0}, 0.0, 0.0, 0.0}};
    const auto r = curves::reverse_vertices(open, false);
    ASSERT_EQ(r.size(), 3U);
    EXPECT_EQ(r[0], (PolyVertex{{2, 0}, 0.0, 0.0, 0.0}));
    EXPECT_EQ(r[1], (PolyVertex{{1, 0}, -0.5, 2.0, 1.0}));
    EXPECT_EQ(r[2], (PolyVertex{{0, 0}, 0.0, 0.0, 0.0}));

    const std::vector<PolyVertex> closed{{{0, 0}, 0.1, 0.0, 0.0}, {{1, 0}, 0.2, 0.0, 0.0}, {{0, 1}, 0.3, 4.0, 5.0}};
    const auto rc = curves::reverse_vertices(closed, true);
    EXPECT_EQ(rc[2], (PolyVertex{{0, 0}, -0.3, 5.0, 4.0}));
    EXPECT_TRUE(curves::reverse_vertices({}, false).empty());
}

TEST(Curves, BulgeThrough) {
    EXPECT_EQ(curves::bulge_through({0, 0}, {1, 0}, {2, 0}), 0.0);
    EXPECT_NEAR(curves::bulge_through({1, 0}, {0, 1}, {-1, 0}), 1.0, 1e-12);
    EXPECT_NEAR(curves::bulge_through({-1, 0}, {0, 1}, {1, 0}), -1.0, 1e-12);
}

TEST(Curves, HandleValues) {
    const auto hex = curves::handle_value(json::Value("1A"));
    const auto num = curves::handle_value(json::Value(std::uint64_t{26}));
    ASSERT_TRUE(hex.has_value());
    EXPECT_EQ(hex, num);
    EXPECT_FALSE(curves::handle_value(json::Value(-1)).has_value());
    EXPECT_FALSE(curves::handle_value(json::Value(26.5)).has_value());
    EXPECT_FALSE(curves::handle_value(json::Value("xyz")).has_value());
    json::Value params = json::Value::object();
    params.set("h", json::Value("FF"));
    EXPECT_EQ(curves::handle_param(params, "h"), pd::Handle{255});
    EXPECT_FALSE(curves::handle_param(params, "other").has_value());
}

TEST(Curves, SplineParamWithoutKnotsSearchesZeroToOne) {
    plinwark_geom::spline::Spline s = plinwark_geom::spline::Spline::from_control({{0, 0}, {10, 0}}, 1);
    EXPECT_NEAR(curves::spline_param_of(s, {2.5, 3.0}), 0.25, 1e-7);
    s.knots.clear();
    const double t = curves::spline_param_of(s, {100.0, 0.0});
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 1.0);
}

// ---- session lookups

TEST(Curves, LastCurveEndSkipsClosedAndDegenerateObjects) {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    ASSERT_TRUE(s.add_entity(ent::EntityKind{ent::Arc{{0, 0, 0}, 1.0, 0.0, PI / 2}}));
    ent::LwPolyline closed;
    closed.vertices = {PolyVertex{{0, 0}}, PolyVertex{{1, 0}}, PolyVertex{{1, 1}}};
    closed.closed = true;
    ASSERT_TRUE(s.add_entity(ent::EntityKind{closed}));
    ASSERT_TRUE(s.add_entity(ent::EntityKind{ent::Circle{{5, 5, 0}, 1.0}}));
    ASSERT_TRUE(s.add_entity(ent::EntityKind{ent::Line{{3, 3, 0}, {3, 3, 0}}}));
    const auto end = curves::last_curve_end(s);
    ASSERT_TRUE(end.has_value());
    EXPECT_NEAR(end->first.x, 0.0, 1e-12);
    EXPECT_NEAR(end->first.y, 1.0, 1e-12);
    EXPECT_NEAR(end->second.x, -1.0, 1e-12);
    EXPECT_NEAR(end->second.y, 0.0, 1e-12);
}

TEST(Curves, EntityLookupAndLocks) {
    pe::Session s = pe::testing::isolated_session();
    EXPECT_TRUE(curves::entity(s, pd::Handle{1}).error().get<pe::EngineError::NoDocument>() != nullptr);
    s.new_drawing(true);
    EXPECT_EQ(curves::entity(s, pd::Handle{999}).error().message(), "no such object");
    {
        auto d = s.doc_mut();
        ASSERT_TRUE(d);
        (*d)->ensure_layer("Walls");
        (*d)->layer_mut("Walls")->locked = true;
        (*d)->header.set_str("CLAYER", "WALLS");
    }
    const auto h = s.add_entity(ent::EntityKind{ent::Line{{0, 0, 0}, {1, 0, 0}}});
    ASSERT_TRUE(h);
    const auto copy = curves::entity(s, *h);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->handle, *h);
    EXPECT_TRUE(curves::is_locked(s, *h));

    {
        auto d = s.doc_mut();
        (*d)->layer_mut("Walls")->locked = false;
        (*d)->refedit.emplace();
    }
    EXPECT_TRUE(curves::is_locked(s, *h));
    {
        auto d = s.doc_mut();
        (*d)->refedit->working.push_back({std::nullopt, *h});
    }
    EXPECT_FALSE(curves::is_locked(s, *h));
}

// ---- tangent circles

TEST(TangentCircles, TtrOfParallelLinesAndBadRadiiGiveNone) {
    const TanObj a{TanObj::Line{{0, 0}, {10, 0}}};
    const TanObj b{TanObj::Line{{0, 4}, {10, 4}}};
    for (double r : {0.5, 2.0, 3.0}) EXPECT_FALSE(curves::ttr(a, {1, 0}, b, {1, 4}, r).has_value()) << r;
    const TanObj c{TanObj::Round{{0, 5}, 2.0}};
    for (double r : {0.0, -1.0, 1e-10}) EXPECT_FALSE(curves::ttr(a, {1, 0}, c, {0, 3}, r).has_value()) << r;
    EXPECT_FALSE(
        curves::ttr(TanObj{TanObj::Round{{0, 0}, 1.0}}, {1, 0}, TanObj{TanObj::Round{{0, 0}, 3.0}}, {3, 0}, 0.5)
            .has_value());
}

TEST(TangentCircles, TtrOfALineAndACircleTakesTheSolutionNearThePicks) {
    const TanObj line{TanObj::Line{{-10, 0}, {10, 0}}};
    const TanObj circle{TanObj::Round{{0, 5}, 2.0}};
    EXPECT_FALSE(curves::ttr(line, {1.5, 0}, circle, {1.0, 3.5}, 1.0).has_value());
    const auto got = curves::ttr(line, {1.5, 0}, circle, {1.0, 3.5}, 2.0);
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->radius, 2.0, 1e-12);
    // Tangent to the line from above and to the circle from outside.
    EXPECT_NEAR(got->center.y, 2.0, 1e-9);
    EXPECT_NEAR((got->center - Vec2{0, 5}).len(), 4.0, 1e-9);
    EXPECT_GT(got->center.x, 0.0);
}

TEST(TangentCircles, TttOfThreeTouchingCircles) {
    const double h = std::sqrt(3.0);
    const TanObj a{TanObj::Round{{-1, 0}, 1.0}};
    const TanObj b{TanObj::Round{{1, 0}, 1.0}};
    const TanObj c{TanObj::Round{{0, h}, 1.0}};
    const Vec2 centroid{0, h / 3};
    const auto inner = curves::ttt({{{a, centroid}, {b, centroid}, {c, centroid}}});
    ASSERT_TRUE(inner.has_value());
    EXPECT_NEAR(inner->radius, 2.0 / h - 1.0, 1e-9);
    EXPECT_NEAR(inner->center.y, h / 3, 1e-9);
    const auto outer = curves::ttt({{{a, {-2, 0}}, {b, {2, 0}}, {c, {0, h + 1}}}});
    ASSERT_TRUE(outer.has_value());
    EXPECT_NEAR(outer->radius, 2.0 / h + 1.0, 1e-9);

    const TanObj l1{TanObj::Line{{0, 0}, {1, 0}}};
    const TanObj l2{TanObj::Line{{0, 1}, {1, 1}}};
    const TanObj l3{TanObj::Line{{0, 2}, {1, 2}}};
    EXPECT_FALSE(curves::ttt({{{l1, {0, 0}}, {l2, {0, 1}}, {l3, {0, 2}}}}).has_value());
}

TEST(TangentCircles, FromKindTouchAndOffsets) {
    ent::LwPolyline pl;
    pl.vertices = {PolyVertex{{0, 0}}, PolyVertex{{10, 0}, 1.0}, PolyVertex{{10, 4}}};
    const auto arc_part = TanObj::from_kind(ent::EntityKind{pl}, {12.1, 2.0});
    ASSERT_TRUE(arc_part.has_value());
    const auto* round = std::get_if<TanObj::Round>(&arc_part->form);
    ASSERT_NE(round, nullptr);
    EXPECT_NEAR(round->radius, 2.0, 1e-12);
    EXPECT_FALSE(TanObj::from_kind(ent::EntityKind::make<ent::KindId::Text>(ent::Text{}), {0, 0}).has_value());

    const TanObj c{TanObj::Round{{0, 0}, 2.0}};
    const Vec2 t = c.touch({0, 0}, 2.0);
    EXPECT_EQ(t.x, 2.0);
    EXPECT_EQ(c.offsets(2.0).size(), 1U);
    EXPECT_EQ(c.offsets(1.0).size(), 2U);
}

// ---- arc solvers

TEST(ArcSolvers, EdgeCases) {
    const auto full = curves::arc_sca({1, 0}, {0, 0}, TAU * 1.5);
    ASSERT_TRUE(full.has_value());
    EXPECT_LE(curves::norm_angle(full->end_angle - full->start_angle), 1e-9);
    EXPECT_FALSE(curves::arc_sca({1, 0}, {0, 0}, 1e-13).has_value());

    const auto half = curves::arc_scl({1, 0}, {0, 0}, 2.0);
    ASSERT_TRUE(half.has_value());
    EXPECT_NEAR(curves::full_sweep(half->start_angle, half->end_angle), PI, 1e-9);
    EXPECT_TRUE(curves::arc_scl({1, 0}, {0, 0}, 2.0 + 1e-10).has_value());
    EXPECT_FALSE(curves::arc_scl({1, 0}, {0, 0}, 2.0 + 1e-8).has_value());

    const auto upper = curves::arc_sea({1, 0}, {-1, 0}, PI);
    ASSERT_TRUE(upper.has_value());
    EXPECT_NEAR(upper->center.len(), 0.0, 1e-12);
    EXPECT_NEAR(upper->start_angle, 0.0, 1e-12);
    EXPECT_NEAR(upper->end_angle, PI, 1e-12);
    const auto lower = curves::arc_sea({1, 0}, {-1, 0}, -PI);
    ASSERT_TRUE(lower.has_value());
    EXPECT_NEAR(lower->start_angle, PI, 1e-12);
    EXPECT_LE(angle_gap(lower->end_angle, 0.0), 1e-12);

    const auto sed = curves::arc_sed({0, 0}, {2, 0}, {0, 1});
    ASSERT_TRUE(sed.has_value());
    EXPECT_NEAR(sed->center.x, 1.0, 1e-12);
    EXPECT_NEAR(sed->radius, 1.0, 1e-12);
    EXPECT_NEAR(sed->start_angle, 0.0, 1e-12);
    EXPECT_NEAR(sed->end_angle, PI, 1e-12);
    EXPECT_FALSE(curves::arc_sed({0, 0}, {2, 0}, {1, 0}).has_value());

    const auto ser = curves::arc_ser({0, 0}, {2, 0}, 1.0);
    ASSERT_TRUE(ser.has_value());
    EXPECT_NEAR(ser->center.x, 1.0, 1e-12);
    EXPECT_FALSE(curves::arc_ser({0, 0}, {2, 0}, 0.9).has_value());
    const auto major = curves::arc_ser({0, 0}, {2, 0}, -5.0);
    ASSERT_TRUE(major.has_value());
    EXPECT_EQ(major->radius, 5.0);
    EXPECT_GT(curves::full_sweep(major->start_angle, major->end_angle), PI);
}

// ---- polygon and rectangle vertex lists

TEST(ShapeVertices, PolygonsAndRectangles) {
    const auto tri = helpers::polygon_from_edge(3, {0, 0}, {1, 0});
    ASSERT_EQ(tri.size(), 3U);
    EXPECT_NEAR(tri[2].p.x, 0.5, 1e-12);
    EXPECT_NEAR(tri[2].p.y, std::sqrt(3.0) / 2, 1e-12);
    const auto below = helpers::polygon_from_edge(3, {1, 0}, {0, 0});
    EXPECT_LT(below[2].p.y, 0.0);

    const auto square = helpers::polygon_vertices(4, false, {0, 0}, {0, -1});
    ASSERT_EQ(square.size(), 4U);
    EXPECT_NEAR(square[0].p.x, -1.0, 1e-12);
    EXPECT_NEAR(square[0].p.y, -1.0, 1e-12);
    EXPECT_EQ(helpers::polygon_vertices(2, true, {0, 0}, {1, 0}).size(), 3U);

    const auto rounded = helpers::rect_with_corners({0, 0}, {10, 4}, 2.0, 0.0, 0.0);
    ASSERT_EQ(rounded.size(), 8U);
    EXPECT_EQ(rounded[1].bulge, 0.4142135623730951);
    EXPECT_EQ(rounded[0].bulge, 0.0);
    EXPECT_EQ(helpers::rect_with_corners({0, 0}, {10, 4}, 2.1, 0.0, 0.0).size(), 4U);
    EXPECT_EQ(helpers::rect_with_corners({10, 4}, {0, 0}, 2.1, 1.0, 1.0).size(), 8U);
}

}  // namespace

namespace {

TEST(Curves, PickAtUsesTheViewAperture) {
    pe::Session s = pe::testing::isolated_session();
    EXPECT_FALSE(curves::pick_at(s, {0, 0}).has_value());
    s.new_drawing(true);
    const auto h = s.add_entity(ent::EntityKind{ent::Line{{0, 0, 0}, {10, 0, 0}}});
    ASSERT_TRUE(h);
    EXPECT_EQ(curves::pick_at(s, {5.0, 0.0}), *h);
    const double height = s.active_doc()->view().height;
    const double aperture = 1.5 * 3.0 * height / 800.0;
    EXPECT_FALSE(curves::pick_at(s, {5.0, aperture * 3.0}).has_value());
}

}  // namespace

}  // namespace curves_test
