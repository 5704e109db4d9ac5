#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/helix.hpp"
#include "plinwark_doc/entity/prim.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace prim_test {

using namespace plinwark_doc::entity;
namespace geom = plinwark_geom;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * std::numbers::pi;

Prim seg(Vec2 a, Vec2 b) { return geom::Segment{geom::Line{a, b}}; }
Prim arc(Vec2 c, double r, double start, double end, bool forward) {
    return geom::Segment{geom::ArcSegment{geom::Arc{c, r, start, end}, forward}};
}
Prim point(Vec2 p) { return prim::Point{p}; }

std::string show(const std::vector<Prim>& list) {
    std::ostringstream out;
    out.precision(17);
    for (const Prim& p : list) {
        if (const auto* s = std::get_if<prim::Seg>(&p)) {
            if (const auto* l = std::get_if<geom::Line>(&s->piece)) {
                out << "line (" << l->start.x << ", " << l->start.y << ")-(" << l->end.x << ", " << l->end.y << ")";
            } else {
                const auto& a = std::get<geom::ArcSegment>(s->piece);
                out << "arc c(" << a.arc.center.x << ", " << a.arc.center.y << ") r " << a.arc.radius << " "
                    << a.arc.start_angle << ".." << a.arc.end_angle << (a.ccw ? " fwd" : " back");
            }
        } else if (const auto* c = std::get_if<prim::Circle>(&p)) {
            out << "circle (" << c->center.x << ", " << c->center.y << ") r " << c->radius;
        } else if (std::holds_alternative<prim::Ellipse>(p)) {
            out << "ellipse";
        } else if (std::holds_alternative<prim::Spline>(p)) {
            out << "spline";
        } else if (const auto* pt = std::get_if<prim::Point>(&p)) {
            out << "point (" << pt->p.x << ", " << pt->p.y << ")";
        } else if (const auto* inf = std::get_if<prim::Infinite>(&p)) {
            out << (inf->ray ? "ray (" : "xline (") << inf->base.x << ", " << inf->base.y << ") dir (" << inf->dir.x
                << ", " << inf->dir.y << ")";
        } else {
            out << "polygon";
            for (Vec2 c2 : std::get<prim::Polygon>(p).corners) out << " (" << c2.x << ", " << c2.y << ")";
        }
        out << "\n";
    }
    return out.str();
}

std::vector<Prim> segments_of(const std::vector<geom::Segment>& list) { return {list.begin(), list.end()}; }

std::vector<PolyVertex> bulged_square() {
    return {PolyVertex{{0.0, 0.0}, 0.5, 0.0, 0.0}, PolyVertex{{4.0, 0.0}, 0.0, 0.0, 0.0},
            PolyVertex{{4.0, 4.0}, 0.0, 0.0, 0.0}, PolyVertex{{0.0, 4.0}, 0.0, 0.0, 0.0}};
}

Text text_at(Vec3 p) {
    Text t;
    t.insert = p;
    t.alignPt = Vec3{9.0, 9.0, 0.0};
    return t;
}

}  // namespace

TEST(Prims, EachKindInOrder) {
    struct Case {
        const char* what;
        EntityKind kind;
        std::vector<Prim> expected;
    };
    const std::array<Vec3, 4> corners{Vec3{0.0, 0.0, 1.0}, Vec3{1.0, 0.0, 1.0}, Vec3{0.0, 1.0, 1.0},
                                      Vec3{1.0, 1.0, 1.0}};
    Spline spline = Spline::from_control({{0.0, 0.0}, {1.0, 2.0}, {3.0, 0.0}}, 2);
    const Helix helix{{1.0, 1.0, 0.0}, 2.0, 3.0, 10.0, 1.5, 0.3, false, HelixConstrain::Height};
    Dimension dim;
    dim.defpt = {1.0, 2.0, 3.0};
    dim.textMid = {5.0, 5.0, 0.0};
    Insert ins;
    ins.insert = {4.0, 5.0, 6.0};
    ins.attribs = {Attrib{"A", text_at({7.0, 7.0, 0.0}), false, false, "", {}, {}, {}}};
    MText mt;
    mt.insert = {2.0, 3.0, 0.0};
    Image img;
    img.insert = {6.0, 7.0, 0.0};
    Table tbl;
    tbl.insert = {8.0, 9.0, 0.0};
    tbl.colWidths = {1.0};
    tbl.rowHeights = {1.0};
    MLeader ml;
    ml.leaders = {{{0.0, 0.0, 0.0}, {1.0, 1.0, 0.0}, {2.0, 1.0, 0.0}},
                  {{4.0, 0.0, 0.0}, {3.0, 1.0, 0.0}, {2.0, 1.0, 0.0}}};
    ml.landing = {2.0, 1.0, 0.0};
    MLeader ml_block = ml;
    ml_block.block = ins;
    Hatch hatch;
    hatch.loops = {HatchLoop{bulged_square(), true, {}},
                   HatchLoop{{PolyVertex{{1.0, 1.0}}, PolyVertex{{2.0, 1.0}}, PolyVertex{{2.0, 2.0}}}, false, {}}};
    const Region region{hatch.loops};
    Viewport vp;
    vp.center = {10.0, 10.0, 0.0};
    vp.width = 4.0;
    vp.height = 2.0;
    Viewport vp_negative = vp;
    vp_negative.width = -4.0;
    const std::vector<Prim> viewport_sides{seg({8.0, 9.0}, {12.0, 9.0}), seg({12.0, 9.0}, {12.0, 11.0}),
                                           seg({12.0, 11.0}, {8.0, 11.0}), seg({8.0, 11.0}, {8.0, 9.0})};
    const std::vector<Vec3> three{{0.0, 0.0, 1.0}, {1.0, 0.0, 2.0}, {1.0, 1.0, 3.0}};

    const std::vector<Case> cases = {
        {"line", Line{{0.0, 0.0, 5.0}, {3.0, 4.0, 5.0}}, {seg({0.0, 0.0}, {3.0, 4.0})}},
        {"zero-length line", Line{{1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}}, {seg({1.0, 1.0}, {1.0, 1.0})}},
        {"point", Point{{1.0, 2.0, 3.0}, 0.5}, {point({1.0, 2.0})}},
        {"circle with negative radius", Circle{{1.0, 2.0, 0.0}, -2.0}, {prim::Circle{{1.0, 2.0}, 2.0}}},
        {"arc with angles out of range", Arc{{1.0, 2.0, 0.0}, -1.0, 7.0, -1.0}, {arc({1.0, 2.0}, 1.0, 7.0 - TAU, TAU - 1.0, true)}},
        {"arc with non-finite angle", Arc{{}, 1.0, NAN, 1.0}, {arc({}, 1.0, 0.0, 1.0, true)}},
        {"ellipse as stored", Ellipse{{1.0, 2.0, 3.0}, {2.0, 0.0, 5.0}, 0.5, 7.0, -1.0},
         {prim::Ellipse{{1.0, 2.0}, {2.0, 0.0}, 0.5, 7.0, -1.0}}},
        {"lwPolyline", LwPolyline{bulged_square(), true, 0.0, 0.0, false},
         segments_of(geom::Polyline{bulged_square(), true}.segments())},
        {"open polyline3d", Polyline3d{three, false}, {seg({0.0, 0.0}, {1.0, 0.0}), seg({1.0, 0.0}, {1.0, 1.0})}},
        {"closed polyline3d", Polyline3d{three, true},
         {seg({0.0, 0.0}, {1.0, 0.0}), seg({1.0, 0.0}, {1.0, 1.0}), seg({1.0, 1.0}, {0.0, 0.0})}},
        {"closed polyline3d of one point", Polyline3d{{{2.0, 2.0, 0.0}}, true}, {seg({2.0, 2.0}, {2.0, 2.0})}},
        {"empty closed polyline3d", Polyline3d{{}, true}, {}},
        {"spline", spline, {spline}},
        {"helix", helix, {spline3(helix).first}},
        {"ray", EntityKind::make<KindId::Ray>(RayLine{{1.0, 1.0, 4.0}, {3.0, 4.0, 9.0}}),
         {prim::Infinite{{1.0, 1.0}, {0.6, 0.8}, true}}},
        {"xLine with tiny direction", EntityKind::make<KindId::XLine>(RayLine{{1.0, 1.0, 0.0}, {1e-10, 0.0, 0.0}}),
         {prim::Infinite{{1.0, 1.0}, {0.0, 0.0}, false}}},
        {"text", text_at({1.0, 2.0, 3.0}), {point({1.0, 2.0})}},
        {"mText", mt, {point({2.0, 3.0})}},
        {"attDef", EntityKind::make<KindId::AttDef>(Attrib{"T", text_at({3.0, 4.0, 0.0}), false, false, "", {}, {}, {}}),
         {point({3.0, 4.0})}},
        {"insert", ins, {point({4.0, 5.0})}},
        {"dimension", dim, {point({1.0, 2.0})}},
        {"leader", Leader{three, true, false, "Standard"},
         {seg({0.0, 0.0}, {1.0, 0.0}), seg({1.0, 0.0}, {1.0, 1.0})}},
        {"leader of one vertex", Leader{{{1.0, 1.0, 0.0}}, true, false, "Standard"}, {}},
        {"mLeader without block", ml,
         {seg({0.0, 0.0}, {1.0, 1.0}), seg({1.0, 1.0}, {2.0, 1.0}), seg({4.0, 0.0}, {3.0, 1.0}),
          seg({3.0, 1.0}, {2.0, 1.0})}},
        {"mLeader with block", ml_block,
         {seg({0.0, 0.0}, {1.0, 1.0}), seg({1.0, 1.0}, {2.0, 1.0}), seg({4.0, 0.0}, {3.0, 1.0}),
          seg({3.0, 1.0}, {2.0, 1.0}), point({4.0, 5.0})}},
        {"hatch", hatch,
         [&] {
             std::vector<Prim> out = segments_of(geom::Polyline{hatch.loops[0].vertices, true}.segments());
             const std::vector<Prim> second = segments_of(geom::Polyline{hatch.loops[1].vertices, true}.segments());
             out.insert(out.end(), second.begin(), second.end());
             return out;
         }()},
        {"solid", EntityKind::make<KindId::Solid>(Solid{corners}),
         {prim::Polygon{{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}}}},
        {"trace", EntityKind::make<KindId::Trace>(Solid{corners}),
         {prim::Polygon{{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}}}},
        {"face3d with hidden edges", Face3d{corners, 15},
         {seg({0.0, 0.0}, {1.0, 0.0}), seg({1.0, 0.0}, {0.0, 1.0}), seg({0.0, 1.0}, {1.0, 1.0}),
          seg({1.0, 1.0}, {0.0, 0.0})}},
        {"region", region, segments_of(segments(region))},
        {"viewport", vp, viewport_sides},
        {"viewport with negative width", vp_negative, viewport_sides},
        {"image", img, {point({6.0, 7.0})}},
        {"wipeout", Wipeout{{{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}}},
         {seg({0.0, 0.0}, {2.0, 0.0}), seg({2.0, 0.0}, {2.0, 1.0}), seg({2.0, 1.0}, {0.0, 0.0})}},
        {"wipeout of one point", Wipeout{{{3.0, 3.0}}}, {seg({3.0, 3.0}, {3.0, 3.0})}},
        {"empty wipeout", Wipeout{}, {}},
        {"table", tbl, {point({8.0, 9.0})}},
        {"tolerance", Tolerance{{5.0, 6.0, 0.0}, {1.0, 0.0, 0.0}, "Standard", "x"}, {point({5.0, 6.0})}},
        {"unknown", Unknown{"X", {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Prim> got = prims(c.kind);
        EXPECT_TRUE(got == c.expected) << "got:\n" << show(got) << "expected:\n" << show(c.expected);
    }
    // The helix primitive starts at the helix's start point.
    const std::vector<Prim> helix_prims = prims(helix);
    const auto& plan = std::get<prim::Spline>(helix_prims.at(0));
    const Vec2 start = plan.eval(plan.knots[plan.degree]);
    EXPECT_NEAR(start.x, 1.0 + 2.0 * std::cos(0.3), 1e-9);
    EXPECT_NEAR(start.y, 1.0 + 2.0 * std::sin(0.3), 1e-9);
}

// --- Multilines: element lines, cuts, caps and joints.

namespace {

MLine mline(std::vector<Vec2> points, MLineJust just = MLineJust::Zero) {
    MLine ml;
    ml.style = "STANDARD";
    ml.justification = just;
    for (Vec2 p : points) ml.vertices.push_back(MLineVertex{{p.x, p.y, 0.0}, {}});
    return ml;
}

std::vector<Prim> mline_prims(const MLine& ml) { return prims(EntityKind{ml}); }

// Line pieces compared with a tolerance: end miters carry rounding from the
// sine and cosine of the cap angle.
void expect_lines(const std::vector<Prim>& got, const std::vector<std::pair<Vec2, Vec2>>& expected) {
    ASSERT_EQ(got.size(), expected.size()) << show(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto* s = std::get_if<prim::Seg>(&got[i]);
        ASSERT_NE(s, nullptr) << i;
        const auto* l = std::get_if<geom::Line>(&s->piece);
        ASSERT_NE(l, nullptr) << i;
        EXPECT_NEAR(l->start.x, expected[i].first.x, 1e-12) << show(got);
        EXPECT_NEAR(l->start.y, expected[i].first.y, 1e-12) << show(got);
        EXPECT_NEAR(l->end.x, expected[i].second.x, 1e-12) << show(got);
        EXPECT_NEAR(l->end.y, expected[i].second.y, 1e-12) << show(got);
    }
}

const geom::ArcSegment& arc_at(const std::vector<Prim>& list, std::size_t i) {
    return std::get<geom::ArcSegment>(std::get<prim::Seg>(list.at(i)).piece);
}

}  // namespace

TEST(Prims, MultilineElementsFollowJustification) {
    struct Case {
        MLineJust just;
        double upper;
        double lower;
    } cases[] = {{MLineJust::Zero, 0.5, -0.5}, {MLineJust::Top, 0.0, -1.0}, {MLineJust::Bottom, 1.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.just));
        expect_lines(mline_prims(mline({{0.0, 0.0}, {10.0, 0.0}}, c.just)),
                     {{{0.0, c.upper}, {10.0, c.upper}}, {{0.0, c.lower}, {10.0, c.lower}}});
    }
    // A scale of 2 doubles the offsets; a non-finite one counts as 1.
    MLine scaled = mline({{0.0, 0.0}, {10.0, 0.0}});
    scaled.scale = 2.0;
    expect_lines(mline_prims(scaled), {{{0.0, 1.0}, {10.0, 1.0}}, {{0.0, -1.0}, {10.0, -1.0}}});
    scaled.scale = NAN;
    expect_lines(mline_prims(scaled), {{{0.0, 0.5}, {10.0, 0.5}}, {{0.0, -0.5}, {10.0, -0.5}}});
}

TEST(Prims, MultilineCornersAndEndAngles) {
    // A right-angle corner: the miter is (-1, 1), length sqrt 2.
    expect_lines(mline_prims(mline({{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}})), {{{0.0, 0.5}, {9.5, 0.5}},
                                                                               {{0.0, -0.5}, {10.5, -0.5}},
                                                                               {{9.5, 0.5}, {9.5, 10.0}},
                                                                               {{10.5, -0.5}, {10.5, 10.0}}});
    // A path that turns straight back uses the incoming left normal.
    expect_lines(mline_prims(mline({{0.0, 0.0}, {10.0, 0.0}, {5.0, 0.0}})), {{{0.0, 0.5}, {10.0, 0.5}},
                                                                             {{0.0, -0.5}, {10.0, -0.5}},
                                                                             {{10.0, 0.5}, {5.0, -0.5}},
                                                                             {{10.0, -0.5}, {5.0, 0.5}}});
    // A nearly reversing path: the miter is capped at length 20.
    const double a = PI - 1e-6;
    const std::vector<Prim> sharp = mline_prims(mline({{0.0, 0.0}, {10.0, 0.0}, {10.0 + std::cos(a), std::sin(a)}}));
    const auto& first = std::get<geom::Line>(std::get<prim::Seg>(sharp.at(0)).piece);
    EXPECT_NEAR((first.end - Vec2{10.0, 0.0}).len(), 0.5 * 20.0, 1e-9);
    // A start cap angle of 45 degrees places the offset 0.5 element at
    // (0.5, 0.5) from the first vertex.
    MLine slanted = mline({{0.0, 0.0}, {10.0, 0.0}});
    slanted.def.startCaps.angle = PI / 4.0;
    const std::vector<Prim> slanted_prims = mline_prims(slanted);
    const auto& upper = std::get<geom::Line>(std::get<prim::Seg>(slanted_prims.at(0)).piece);
    EXPECT_NEAR(upper.start.x, 0.5, 1e-12);
    EXPECT_NEAR(upper.start.y, 0.5, 1e-12);
    // Coincident vertices: the zero-length segment adds nothing and its
    // neighbours skip its direction.
    expect_lines(
        mline_prims(mline({{0.0, 0.0}, {5.0, 0.0}, {5.0, 0.0}, {10.0, 0.0}})),
        {{{0.0, 0.5}, {5.0, 0.5}}, {{0.0, -0.5}, {5.0, -0.5}}, {{5.0, 0.5}, {10.0, 0.5}}, {{5.0, -0.5}, {10.0, -0.5}}});
}

TEST(Prims, MultilineCuts) {
    struct Case {
        const char* what;
        std::vector<MLineCut> cuts;
        std::vector<std::pair<Vec2, Vec2>> upper;
    };
    const Vec2 a{0.0, 0.5};
    auto at = [](double x) { return Vec2{x, 0.5}; };
    const std::vector<Case> cases = {
        {"reversed cut", {MLineCut{0, 4.0, 2.0}}, {{a, at(2.0)}, {at(4.0), at(10.0)}}},
        {"overlapping cuts", {MLineCut{0, 3.0, 7.0}, MLineCut{0, 1.0, 5.0}}, {{a, at(1.0)}, {at(7.0), at(10.0)}}},
        {"cut beyond both ends", {MLineCut{0, -5.0, 20.0}}, {}},
        {"cut of another element", {MLineCut{5, 2.0, 4.0}}, {{a, at(10.0)}}},
        {"non-finite cut", {MLineCut{0, NAN, 4.0}}, {{a, at(10.0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MLine ml = mline({{0.0, 0.0}, {10.0, 0.0}});
        ml.vertices[0].cuts = c.cuts;
        std::vector<std::pair<Vec2, Vec2>> expected = c.upper;
        expected.push_back({{0.0, -0.5}, {10.0, -0.5}});
        expect_lines(mline_prims(ml), expected);
    }
}

TEST(Prims, MultilineCapsAndJoints) {
    // Outer arcs at both ends bulge away from the multiline.
    MLine ml = mline({{0.0, 0.0}, {10.0, 0.0}});
    ml.def.startCaps.outerArc = true;
    ml.def.endCaps.outerArc = true;
    ml.def.startCaps.line = true;
    std::vector<Prim> got = mline_prims(ml);
    ASSERT_EQ(got.size(), 5u) << show(got);
    const auto& line = std::get<geom::Line>(std::get<prim::Seg>(got[2]).piece);
    EXPECT_NEAR(line.start.y, 0.5, 1e-12);
    EXPECT_NEAR(line.end.y, -0.5, 1e-12);
    const geom::ArcSegment& start = arc_at(got, 3);
    EXPECT_NEAR(start.arc.center.x, 0.0, 1e-12);
    EXPECT_NEAR(start.arc.radius, 0.5, 1e-12);
    EXPECT_NEAR(start.arc.start_angle, PI / 2.0, 1e-12);
    EXPECT_NEAR(start.arc.end_angle, 1.5 * PI, 1e-12);
    EXPECT_TRUE(start.ccw);
    const geom::ArcSegment& end = arc_at(got, 4);
    EXPECT_NEAR(end.arc.center.x, 10.0, 1e-12);
    EXPECT_NEAR(end.arc.start_angle, 1.5 * PI, 1e-12);
    EXPECT_NEAR(end.arc.end_angle, PI / 2.0, 1e-12);
    EXPECT_FALSE(end.ccw);

    // Suppressing the start cap keeps the end cap.
    ml.noStartCaps = true;
    got = mline_prims(ml);
    ASSERT_EQ(got.size(), 3u) << show(got);
    EXPECT_NEAR(arc_at(got, 2).arc.center.x, 10.0, 1e-12);

    // Three elements: only the outer arc; four: the outer and one inner.
    for (const auto& [offsets, arcs] : {std::pair{std::vector<double>{1.0, 0.0, -1.0}, 1u},
                                        std::pair{std::vector<double>{-1.0, 2.0, 0.5, -2.0}, 2u}}) {
        MLine multi = mline({{0.0, 0.0}, {10.0, 0.0}});
        multi.def.elements.clear();
        for (double o : offsets) multi.def.elements.push_back(MLineElement{o, Color::by_layer(), "ByLayer"});
        multi.def.startCaps.outerArc = true;
        multi.def.startCaps.innerArcs = true;
        got = mline_prims(multi);
        ASSERT_EQ(got.size(), offsets.size() + arcs) << show(got);
        // The outer arc joins the largest and the smallest offset.
        EXPECT_NEAR(arc_at(got, offsets.size()).arc.radius, (offsets.size() == 3 ? 1.0 : 2.0), 1e-12);
    }

    // One element: no cap line, no arcs, no joints.
    MLine single = mline({{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}});
    single.def.elements = {MLineElement{}};
    single.def.startCaps = MLineCaps{true, true, true, PI / 2.0};
    single.def.joints = true;
    EXPECT_EQ(mline_prims(single).size(), 2u);

    // Open with joints: one joint at each inner vertex, after the caps.
    MLine open = mline({{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}});
    open.def.joints = true;
    open.def.endCaps.line = true;
    got = mline_prims(open);
    ASSERT_EQ(got.size(), 6u) << show(got);
    const auto& joint = std::get<geom::Line>(std::get<prim::Seg>(got[5]).piece);
    EXPECT_NEAR(joint.start.x, 9.5, 1e-12);
    EXPECT_NEAR(joint.start.y, 0.5, 1e-12);
    EXPECT_NEAR(joint.end.x, 10.5, 1e-12);
    EXPECT_NEAR(joint.end.y, -0.5, 1e-12);

    // Closed: no caps whatever the flags, a joint at every vertex.
    MLine closed = mline({{0.0, 0.0}, {10.0, 0.0}, {0.0, 10.0}});
    closed.closed = true;
    closed.def.joints = true;
    closed.def.startCaps = MLineCaps{true, true, true, PI / 2.0};
    closed.def.endCaps = closed.def.startCaps;
    closed.def.fill = Color::by_layer();
    got = mline_prims(closed);
    ASSERT_EQ(got.size(), 9u) << show(got);
    for (const Prim& p : got) EXPECT_TRUE(std::holds_alternative<geom::Line>(std::get<prim::Seg>(p).piece));
}

TEST(Prims, DegenerateMultilines) {
    EXPECT_TRUE(mline_prims(mline({})).empty());
    EXPECT_TRUE(mline_prims(mline({{1.0, 1.0}})).empty());
    EXPECT_TRUE(mline_prims(mline({{0.0, 0.0}, {NAN, 1.0}, {2.0, 2.0}})).empty());
    // All vertices at one point: no element lines, only caps of no size.
    MLine dot = mline({{1.0, 1.0}, {1.0, 1.0}});
    dot.def.startCaps.line = true;
    const std::vector<Prim> got = mline_prims(dot);
    expect_lines(got, {{{1.0, 1.5}, {1.0, 0.5}}});
}

}  // namespace prim_test
