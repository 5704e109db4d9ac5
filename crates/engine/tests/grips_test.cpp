// Grip editing: offered actions, applying them, stretching at a grip, the
// whole-entity mode transforms, and the grips of an entity of the session.

#include "plinwark_engine/grips.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace grips_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace grips = plinwark_engine::grips;
namespace json = plinwark_support::json;
using grips::GripAction;
using grips::PolyGrip;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;
constexpr double PI = std::numbers::pi;

pe::EntityKind pline(std::vector<Vec2> pts, bool closed, std::vector<double> bulges = {}) {
    pe::LwPolyline p;
    for (std::size_t i = 0; i < pts.size(); ++i)
        p.vertices.push_back({pts[i], i < bulges.size() ? bulges[i] : 0.0, 0, 0});
    p.closed = closed;
    return pe::EntityKind{p};
}
const pe::LwPolyline& pl(const std::optional<pe::EntityKind>& k) { return *k->get_if<pe::KindId::LwPolyline>(); }
std::vector<double> bulges(const pe::LwPolyline& p) {
    std::vector<double> out;
    for (const auto& v : p.vertices) out.push_back(v.bulge);
    return out;
}

TEST(GripActions, OfferedPerKindAndGrip) {
    const auto two = pline({{0, 0}, {10, 0}}, false);
    const auto tri = pline({{0, 0}, {10, 0}, {5, 5}}, true, {0, 0.5, 0});
    struct Case {
        pe::EntityKind kind;
        std::size_t grip;
        std::vector<GripAction> want;
    };
    const Case cases[] = {
        {two, 0, {GripAction::AddVertex}},
        {two, 1, {GripAction::AddVertex, GripAction::ToArc}},
        {two, 4, {}},
        {tri, 2, {GripAction::AddVertex, GripAction::RemoveVertex}},
        {tri, 3, {GripAction::AddVertex, GripAction::ToLine}},
        {pe::EntityKind{pe::Arc{{0, 0, 0}, 1, 0, PI}}, 1, {GripAction::Radius}},
        {pe::EntityKind{pe::Arc{{0, 0, 0}, 1, 0, PI}}, 2, {GripAction::Lengthen}},
        {pe::EntityKind{pe::Line{{0, 0, 0}, {1, 0, 0}}}, 1, {}},
        {pe::EntityKind{pe::Circle{{0, 0, 0}, 1}}, 1, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(grips::grip_actions(c.kind, c.grip), c.want) << c.grip;
}

TEST(GripActions, PolylineGripNumbersSkipDegenerateSegments) {
    const auto k = pline({{0, 0}, {0, 0}, {5, 0}, {5, 5}}, false);
    const auto& p = *k.get_if<pe::KindId::LwPolyline>();
    EXPECT_EQ(grips::poly_grip(p, 1), (PolyGrip{PolyGrip::Kind::Segment, 1}));
    EXPECT_EQ(grips::poly_grip(p, 2), (PolyGrip{PolyGrip::Kind::Vertex, 1}));
    EXPECT_EQ(grips::poly_grip(p, 3), (PolyGrip{PolyGrip::Kind::Segment, 2}));
    EXPECT_EQ(grips::poly_grip(p, 4), (PolyGrip{PolyGrip::Kind::Vertex, 2}));
    EXPECT_EQ(grips::poly_grip(p, 5), (PolyGrip{PolyGrip::Kind::Vertex, 3}));
    EXPECT_FALSE(grips::poly_grip(p, 6));
}

TEST(GripActions, PolylineEdits) {
    const auto tri = pline({{0, 0}, {10, 0}, {5, 5}}, true, {0.2, 0.5, 0.7});
    // Vertex 1 (grip 2) removed: the segment now ending there is straight.
    auto r = grips::grip_action(tri, 2, GripAction::RemoveVertex, std::nullopt, false, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(bulges(pl(r)), (std::vector<double>{0, 0.7}));
    // Vertex 0 of a closed polyline: the closing segment is straightened.
    r = grips::grip_action(tri, 0, GripAction::RemoveVertex, std::nullopt, false, 0);
    EXPECT_EQ(bulges(pl(r)), (std::vector<double>{0.5, 0}));
    // Of an open one: every remaining bulge is kept.
    const auto open = pline({{0, 0}, {10, 0}, {5, 5}}, false, {0.2, 0.5, 0});
    r = grips::grip_action(open, 0, GripAction::RemoveVertex, std::nullopt, false, 0);
    EXPECT_EQ(bulges(pl(r)), (std::vector<double>{0.5, 0}));
    EXPECT_FALSE(
        grips::grip_action(pline({{0, 0}, {1, 0}}, false), 0, GripAction::RemoveVertex, std::nullopt, false, 0));

    // A vertex added on an arc segment's grip: two straight segments.
    r = grips::grip_action(tri, 1, GripAction::AddVertex, Vec2{5, -1}, false, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(pl(r).vertices.size(), 4u);
    EXPECT_EQ(bulges(pl(r)), (std::vector<double>{0, 0, 0.5, 0.7}));
    EXPECT_EQ(pl(r).vertices[1].p, (Vec2{5, -1}));

    const auto line = pline({{0, 0}, {10, 0}}, false);
    EXPECT_FALSE(grips::grip_action(line, 1, GripAction::ToArc, Vec2{5, 0}, false, 0));
    r = grips::grip_action(line, 1, GripAction::ToArc, Vec2{5, -5}, false, 0);
    ASSERT_TRUE(r);
    EXPECT_NEAR(pl(r).vertices[0].bulge, 1.0, 1e-12);
    EXPECT_FALSE(grips::grip_action(line, 1, GripAction::ToArc, Vec2{NAN, 0}, false, 0));
}

TEST(GripActions, LengthenAndRadius) {
    const pe::EntityKind arc{pe::Arc{{0, 0, 0}, 2, 0, PI}};
    // Typed at the end: an arc length of 2*pi brings the sweep to a full turn.
    EXPECT_FALSE(grips::grip_action(arc, 2, GripAction::Lengthen, std::nullopt, true, 2 * PI));
    auto r = grips::grip_action(arc, 0, GripAction::Lengthen, std::nullopt, true, 1.0);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->get_if<pe::KindId::Arc>()->start, 2 * PI - 0.5, 1e-12);
    r = grips::grip_action(arc, 1, GripAction::Radius, Vec2{0, 3}, false, 0);
    EXPECT_EQ(r->get_if<pe::KindId::Arc>()->radius, 3.0);
    EXPECT_FALSE(grips::grip_action(arc, 1, GripAction::Radius, std::nullopt, true, 0.0));

    const pe::EntityKind line{pe::Line{{0, 0, 0}, {10, 0, 0}}};
    EXPECT_FALSE(grips::grip_action(line, 2, GripAction::Lengthen, std::nullopt, true, -10));
    EXPECT_FALSE(grips::grip_action(line, 2, GripAction::Lengthen, Vec2{-1, 3}, false, 0));
    r = grips::grip_action(line, 0, GripAction::Lengthen, std::nullopt, true, 5);
    EXPECT_EQ(r->get_if<pe::KindId::Line>()->a, (pe::Vec3{-5, 0, 0}));
}

TEST(GripStretch, PerKind) {
    const pe::EntityKind line{pe::Line{{0, 0, 0}, {10, 0, 0}}};
    EXPECT_EQ(grips::stretch_grip(line, 2, {12, 1})->get_if<pe::KindId::Line>()->b, (pe::Vec3{12, 1, 0}));
    EXPECT_EQ(grips::stretch_grip(line, 1, {6, 1})->get_if<pe::KindId::Line>()->a, (pe::Vec3{1, 1, 0}));
    EXPECT_FALSE(grips::stretch_grip(line, 3, {0, 0}));
    EXPECT_FALSE(grips::stretch_grip(line, 0, {INFINITY, 0}));

    const pe::EntityKind circle{pe::Circle{{0, 0, 0}, 1}};
    EXPECT_EQ(grips::stretch_grip(circle, 2, {0, 4})->get_if<pe::KindId::Circle>()->radius, 4.0);
    EXPECT_FALSE(grips::stretch_grip(circle, 1, {0, 0}));

    pe::Viewport v;
    v.center = {5, 5, 0};
    v.width = 10;
    v.height = 10;
    const pe::EntityKind vp{v};
    // Grip 0 is the lower-left corner; the upper right stays.
    const auto moved = grips::stretch_grip(vp, 0, {2, 4});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->get_if<pe::KindId::Viewport>()->width, 8.0);
    EXPECT_EQ(moved->get_if<pe::KindId::Viewport>()->height, 6.0);
    EXPECT_FALSE(grips::stretch_grip(vp, 0, {10, 4}));

    pe::Dimension dim;
    dim.block = "*D3";
    const auto d = grips::stretch_grip(pe::EntityKind{dim}, 3, {1, 2});
    EXPECT_TRUE(d->get_if<pe::KindId::Dimension>()->userTextPos);
    EXPECT_FALSE(d->get_if<pe::KindId::Dimension>()->block);
}

TEST(GripStretch, EllipseAxesSwapWhenTheMajorEndComesInsideTheMinor) {
    const pe::EntityKind full{pe::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 0, 2 * PI}};
    auto r = grips::stretch_grip(full, 1, {3, 0});
    ASSERT_TRUE(r);
    const auto& e = *r->get_if<pe::KindId::Ellipse>();
    EXPECT_NEAR(e.major.x, 0, 1e-12);
    EXPECT_NEAR(e.major.y, 5, 1e-12);
    EXPECT_NEAR(e.ratio, 0.6, 1e-12);
    EXPECT_EQ(e.start, 0.0);

    const pe::EntityKind part{pe::Ellipse{{0, 0, 0}, {10, 0, 0}, 0.5, 1.0, 2.0}};
    r = grips::stretch_grip(part, 2, {0, 20});
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->get_if<pe::KindId::Ellipse>()->ratio, 0.5, 1e-12);
    EXPECT_NEAR(r->get_if<pe::KindId::Ellipse>()->start, 1.0 - PI / 2 + 2 * PI, 1e-12);
    EXPECT_FALSE(grips::stretch_grip(part, 2, {5, 0}));
}

TEST(GripModes, Matrices) {
    EXPECT_FALSE(grips::mode_matrix(grips::GripMode::Stretch, {0, 0}, {1, 1}));
    EXPECT_FALSE(grips::mode_matrix(grips::GripMode::Scale, {1, 1}, {1, 1}));
    EXPECT_FALSE(grips::mode_matrix(grips::GripMode::Mirror, {1, 1}, {1, 1}));
    const auto m = grips::mode_matrix(grips::GripMode::Mirror, {0, 1}, {1, 1});
    ASSERT_TRUE(m);
    const Vec2 q = m->apply_point({3, 4});
    EXPECT_NEAR(q.x, 3, 1e-12);
    EXPECT_NEAR(q.y, -2, 1e-12);
    const auto s = grips::mode_matrix(grips::GripMode::Scale, {1, 1}, {1, 3});
    EXPECT_EQ(s->apply_point({2, 1}), (Vec2{3, 1}));
}

TEST(GripActionJson, OnlyTheSixNames) {
    EXPECT_EQ(json::from_text<GripAction>("\"toArc\""), GripAction::ToArc);
    const auto bad = json::from_text<GripAction>("\"bend\"");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message().find(
                  "unknown variant `bend`, expected one of `addVertex`, `removeVertex`, `toArc`, `toLine`, "
                  "`lengthen`, `radius`"),
              std::string::npos)
        << bad.error().message();
    EXPECT_FALSE(json::from_text<GripAction>(R"({"toArc": 1})"));
    EXPECT_EQ(json::to_text(GripAction::RemoveVertex), "\"removeVertex\"");
}

TEST(GripsOf, SessionLookup) {
    auto session = plinwark_engine::Session::empty();
    EXPECT_EQ(session.grips_of(pd::Handle(1)).error().message(), "no active document");
    session.new_drawing(true);
    EXPECT_EQ(session.grips_of(pd::Handle(0x999)).error().message(), "no such object");
    const auto h =
        (*session.doc_mut())->add(pd::Space::model(), pd::Common{}, pe::EntityKind{pe::Line{{0, 0, 0}, {2, 0, 0}}});
    EXPECT_EQ(*session.grips_of(*h), (std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}}));
}

}  // namespace

}  // namespace grips_test
