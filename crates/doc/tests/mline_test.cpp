#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/entity/mline.hpp"
#include "plinwark_doc/header.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace mline_test {

using namespace plinwark_doc::entity;
using plinwark_doc::header::Header;
using plinwark_doc::header::HVal;
namespace geom = plinwark_geom;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double EPS = 1e-9;

void expect_near(Vec2 got, Vec2 want, double tol = EPS) {
    EXPECT_NEAR(got.x, want.x, tol) << "want (" << want.x << ", " << want.y << ")";
    EXPECT_NEAR(got.y, want.y, tol) << "want (" << want.x << ", " << want.y << ")";
}

MLineElement element(double offset) { return MLineElement{offset, Color::by_layer(), "ByLayer"}; }

MLineStyle style_with(std::vector<double> offsets) {
    MLineStyle s;
    s.name = "TEST";
    s.elements.clear();
    for (double o : offsets) s.elements.push_back(element(o));
    return s;
}

MLine path(std::vector<Vec2> points, MLineStyle style = MLineStyle{}, MLineJust just = MLineJust::Zero,
           bool closed = false) {
    return MLine::make(style, points, closed, just, 1.0);
}

const geom::Line* as_line(const Segment& s) { return std::get_if<geom::Line>(&s.piece); }
const geom::ArcSegment* as_arc(const Segment& s) { return std::get_if<geom::ArcSegment>(&s.piece); }

std::size_t count_arcs(const std::vector<Segment>& caps) {
    std::size_t n = 0;
    for (const Segment& s : caps) n += as_arc(s) != nullptr;
    return n;
}

// ------------------------------------------------------------------ style

TEST(MLineStyle, DefaultIsStandard) {
    const MLineStyle s;
    EXPECT_EQ(s.name, "STANDARD");
    EXPECT_EQ(s.description, "");
    ASSERT_EQ(s.elements.size(), 2u);
    EXPECT_EQ(s.elements[0], (MLineElement{0.5, Color::by_layer(), "ByLayer"}));
    EXPECT_EQ(s.elements[1], (MLineElement{-0.5, Color::by_layer(), "ByLayer"}));
    for (const MLineCaps& caps : {s.startCaps, s.endCaps}) {
        EXPECT_EQ(caps, (MLineCaps{false, false, false, PI / 2.0}));
    }
    EXPECT_FALSE(s.joints);
    EXPECT_FALSE(s.fill.has_value());
    // The built-in style needs no repair.
    EXPECT_EQ(s.sanitized(), s);
}

TEST(MLineStyle, SanitizedElements) {
    struct Case {
        const char* what;
        std::vector<double> offsets;
        std::vector<double> want;
    };
    std::vector<double> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(i * 0.25);
    std::vector<double> first16_sorted;
    for (int i = 15; i >= 0; --i) first16_sorted.push_back(i * 0.25);
    std::vector<double> with_bad = {NaN, 1.0, INF};
    for (int i = 0; i < 16; ++i) with_bad.push_back(-i - 1.0);
    std::vector<double> with_bad_kept = {1.0};
    for (int i = 0; i < 15; ++i) with_bad_kept.push_back(-i - 1.0);

    const std::vector<Case> cases = {
        {"all non-finite", {NaN, INF, -INF}, {0.0}},
        {"empty", {}, {0.0}},
        {"magnitude limit", {1e12, -1e12, 9.99e11, -9.99e11, 1e300}, {9.99e11, -9.99e11}},
        {"sorted largest first", {-1.0, 2.0, 0.5}, {2.0, 0.5, -1.0}},
        {"first 16 kept, then sorted", twenty, first16_sorted},
        {"dropping happens before the limit", with_bad, with_bad_kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MLineStyle s = style_with(c.offsets).sanitized();
        ASSERT_EQ(s.elements.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(s.elements[i].offset, c.want[i]) << i;
    }

    // The added element has colour by layer and linetype "ByLayer".
    const MLineStyle repaired = style_with({NaN, NaN}).sanitized();
    EXPECT_EQ(repaired.elements.front(), element(0.0));
}

TEST(MLineStyle, SanitizedSortIsStableAndPutsPositiveZeroFirst) {
    MLineStyle s = style_with({-0.0, 1.0, 0.0, 1.0});
    s.elements[0].linetype = "negzero";
    s.elements[1].linetype = "one-a";
    s.elements[2].linetype = "poszero";
    s.elements[3].linetype = "one-b";
    const MLineStyle r = std::move(s).sanitized();
    ASSERT_EQ(r.elements.size(), 4u);
    EXPECT_EQ(r.elements[0].linetype, "one-a");
    EXPECT_EQ(r.elements[1].linetype, "one-b");
    EXPECT_EQ(r.elements[2].linetype, "poszero");
    EXPECT_FALSE(std::signbit(r.elements[2].offset));
    EXPECT_EQ(r.elements[3].linetype, "negzero");
    EXPECT_TRUE(std::signbit(r.elements[3].offset));
}

TEST(MLineStyle, SanitizedCapAnglesAndUntouchedMembers) {
    const struct {
        double angle;
        double want;
    } cases[] = {
        {0.0, 0.17453292519943295},
        {3.0, 2.9670597283903604},
        {NaN, PI / 2.0},
        {INF, PI / 2.0},
        {-INF, PI / 2.0},
        {1.0, 1.0},
        {-5.0, 0.17453292519943295},
    };
    for (const auto& c : cases) {
        MLineStyle s;
        s.startCaps.angle = c.angle;
        s.endCaps.angle = c.angle;
        const MLineStyle r = s.sanitized();
        EXPECT_EQ(r.startCaps.angle, c.want) << c.angle;
        EXPECT_EQ(r.endCaps.angle, c.want) << c.angle;
    }

    MLineStyle s = style_with({-1.0, 1.0});
    s.name = "  Wall ";
    s.description = "d";
    s.elements[0].color = Color::index(3);
    s.elements[0].linetype = "Dashed";
    s.startCaps = MLineCaps{true, true, true, 1.0};
    s.endCaps = MLineCaps{false, true, false, 2.0};
    s.joints = true;
    s.fill = Color::index(8);
    MLineStyle want = s;
    std::swap(want.elements[0], want.elements[1]);
    EXPECT_EQ(s.sanitized(), want);
}

// ----------------------------------------------------------------- lookup

TEST(MLineStyle, LookupByName) {
    std::vector<MLineStyle> styles = {style_with({1.0}), style_with({2.0}), style_with({3.0})};
    styles[0].name = "Wall";
    styles[1].name = "WALL";
    styles[2].name = " Door";

    EXPECT_EQ(mline_style(styles, "wall"), &styles[0]);
    EXPECT_EQ(mline_style(styles, " \tWALL\n"), &styles[0]);
    EXPECT_EQ(mline_style(styles, "wal"), nullptr);
    EXPECT_EQ(mline_style(styles, "Door"), nullptr);  // only the wanted name is trimmed
    EXPECT_EQ(mline_style(styles, " Door "), nullptr);
    EXPECT_EQ(mline_style({}, "STANDARD"), nullptr);
}

TEST(MLineStyle, CurrentStyle) {
    MLineStyle wall = style_with({-1.0, 5e12});  // returned as stored, not repaired
    wall.startCaps.angle = 0.0;
    wall.name = "Wall";
    MLineStyle standard = style_with({7.0});
    standard.name = "standard";
    const std::vector<MLineStyle> both = {wall, standard};
    const std::vector<MLineStyle> only_wall = {wall};

    Header named;
    named.set_str("CMLSTYLE", "  WALL ");
    Header number;
    number.set("CMLSTYLE", HVal::integer(2));
    Header missing;
    missing.set_str("CMLSTYLE", "Nothing");
    const Header empty;

    EXPECT_EQ(current_mline_style(named, both), wall);
    EXPECT_EQ(current_mline_style(named, both).name, "Wall");
    EXPECT_EQ(current_mline_style(number, both), standard);
    EXPECT_EQ(current_mline_style(empty, both), standard);
    EXPECT_EQ(current_mline_style(missing, both), standard);
    EXPECT_EQ(current_mline_style(missing, only_wall), MLineStyle{});
    EXPECT_EQ(current_mline_style(empty, {}), MLineStyle{});
}

// -------------------------------------------------------------- multiline

TEST(MLine, MakeCopiesTheStyleUnrepaired) {
    MLineStyle s = style_with({NaN, 1.0});
    s.name = "Wall";
    s.startCaps.angle = NaN;
    const std::vector<Vec2> pts = {{1, 2}, {3, 4}};
    const MLine ml = MLine::make(s, pts, true, MLineJust::Bottom, 2.5);
    EXPECT_EQ(ml.style, "Wall");
    EXPECT_EQ(ml.def.name, "Wall");
    ASSERT_EQ(ml.def.elements.size(), 2u);
    EXPECT_TRUE(std::isnan(ml.def.elements[0].offset));
    EXPECT_TRUE(std::isnan(ml.def.startCaps.angle));
    EXPECT_EQ(ml.scale, 2.5);
    EXPECT_EQ(ml.justification, MLineJust::Bottom);
    EXPECT_TRUE(ml.closed);
    EXPECT_FALSE(ml.noStartCaps);
    EXPECT_FALSE(ml.noEndCaps);
    ASSERT_EQ(ml.vertices.size(), 2u);
    EXPECT_EQ(ml.vertices[0], (MLineVertex{{1, 2, 0}, {}}));
    EXPECT_EQ(ml.vertices[1], (MLineVertex{{3, 4, 0}, {}}));
}

TEST(MLine, Directions) {
    EXPECT_TRUE(path({}).directions().empty());
    EXPECT_TRUE(path({{1, 1}}).directions().empty());

    const std::vector<Vec2> tri = {{0, 0}, {3, 4}, {3, 4 + 1e-10}};
    const std::vector<Vec2> open = path(tri).directions();
    ASSERT_EQ(open.size(), 2u);
    expect_near(open[0], {0.6, 0.8});
    EXPECT_EQ(open[1], Vec2{});  // too short

    const std::vector<Vec2> closed = path(tri, MLineStyle{}, MLineJust::Zero, true).directions();
    ASSERT_EQ(closed.size(), 3u);
    expect_near(closed[2], {-0.6, -0.8});

    // A non-finite vertex has no direction to or from it.
    const std::vector<Vec2> bad = path({{0, 0}, {NaN, 0}, {INF, 0}, {5, 5}}).directions();
    ASSERT_EQ(bad.size(), 3u);
    for (const Vec2& d : bad) EXPECT_EQ(d, Vec2{});
}

TEST(MLine, MitersAtCorners) {
    // No directions: every vertex gets (0, 1).
    const std::vector<Vec2> single = path({{4, 4}}).miters();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], (Vec2{0, 1}));

    // A right-angle corner: a miter of length sqrt 2 along the bisector.
    const std::vector<Vec2> right = path({{0, 0}, {10, 0}, {10, 10}}).miters();
    ASSERT_EQ(right.size(), 3u);
    expect_near(right[1], {-1, 1});
    EXPECT_NEAR(right[1].len(), std::sqrt(2.0), EPS);

    // Nearly turning back: the miter is held at length 20.
    const std::vector<Vec2> sharp = path({{0, 0}, {10, 0}, {0, 0.01}}).miters();
    EXPECT_NEAR(sharp[1].len(), 20.0, 1e-6);

    // Turning straight back: the incoming segment's left normal.
    const std::vector<Vec2> back = path({{0, 0}, {10, 0}, {5, 0}}).miters();
    expect_near(back[1], {0, 1});

    // A square end is the left normal of the end segment.
    const std::vector<Vec2> ends = path({{0, 0}, {0, 10}}).miters();
    expect_near(ends[0], {-1, 0});
    expect_near(ends[1], {-1, 0});
}

TEST(MLine, MitersSkipZeroDirections) {
    // Repeated vertices: the neighbours look past the zero-length segments.
    const std::vector<Vec2> m = path({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {20, 10}}).miters();
    ASSERT_EQ(m.size(), 5u);
    expect_near(m[1], {-1, 1});  // incoming +x, outgoing (past the zero one) +y
    expect_near(m[2], {-1, 1});  // incoming (past the zero one) +x, outgoing +y

    // A closed path scans round the end.
    const std::vector<Vec2> ring =
        path({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, MLineStyle{}, MLineJust::Zero, true).miters();
    ASSERT_EQ(ring.size(), 4u);
    expect_near(ring[0], ring[3]);
    const std::vector<Vec2> tri = path({{0, 0}, {10, 0}, {10, 10}}, MLineStyle{}, MLineJust::Zero, true).miters();
    expect_near(ring[0], tri[0]);
}

TEST(MLine, RepeatedEndVerticesShareTheEndMiters) {
    // The first two and the last two vertices coincide. An open path does
    // not wrap round: those vertices take the end miters, so the caps meet
    // the element lines.
    MLineStyle s;
    s.startCaps = MLineCaps{true, false, false, PI / 4.0};
    s.endCaps = MLineCaps{true, false, false, PI / 2.0};
    const MLine ml = path({{0, 0}, {0, 0}, {10, 0}, {10, -10}, {10, -10}}, s);
    const std::vector<Vec2> m = ml.miters();
    ASSERT_EQ(m.size(), 5u);
    expect_near(m[0], {1, 1});
    expect_near(m[1], {1, 1});
    expect_near(m[3], {1, 0});
    expect_near(m[4], {1, 0});

    const MLineGeometry g = ml.geometry();
    ASSERT_EQ(g.caps.size(), 2u);
    ASSERT_EQ(g.lines.size(), 4u);
    expect_near(as_line(g.caps[0])->start, g.lines[0].start);
    expect_near(as_line(g.caps[0])->end, g.lines[1].start);
    expect_near(as_line(g.caps[1])->start, g.lines[2].end);
    expect_near(as_line(g.caps[1])->end, g.lines[3].end);

    // With every segment of zero length, all vertices get the left normal
    // of (1, 0) but the ends, which lean by their cap angles.
    const std::vector<Vec2> dot = path({{1, 1}, {1, 1}, {1, 1}}, s).miters();
    expect_near(dot[0], {1, 1});
    expect_near(dot[1], {0, 1});
    expect_near(dot[2], {0, 1});
}

TEST(MLine, EndMitersFollowTheCapAngles) {
    MLineStyle s;
    s.startCaps.angle = PI / 4.0;
    s.endCaps.angle = PI / 4.0;
    const MLine ml = path({{2, 3}, {12, 3}}, s);
    const std::vector<Vec2> m = ml.miters();
    // The element at offset 0.5 stays 0.5 from the path, leaning forwards at
    // the start and backwards at the end.
    expect_near(Vec2{2, 3} + m[0] * 0.5, {2.5, 3.5});
    expect_near(Vec2{12, 3} + m[1] * 0.5, {11.5, 3.5});

    // A cap angle whose sine is nearly zero gives the left normal.
    s.startCaps.angle = 1e-7;
    expect_near(path({{0, 0}, {1, 0}}, s).miters()[0], {0, 1});
    // So does a non-finite one, as the repaired style would.
    s.startCaps.angle = NaN;
    expect_near(path({{0, 0}, {1, 0}}, s).miters()[0], {0, 1});
}

TEST(MLine, Offsets) {
    struct Case {
        const char* what;
        std::vector<double> style;
        MLineJust just;
        double scale;
        std::vector<double> want;
    };
    const std::vector<Case> cases = {
        {"zero", {0.5, -0.5}, MLineJust::Zero, 1.0, {0.5, -0.5}},
        {"top", {0.5, -0.5}, MLineJust::Top, 1.0, {0.0, -1.0}},
        {"bottom", {0.5, -0.5}, MLineJust::Bottom, 1.0, {1.0, 0.0}},
        {"scaled", {0.5, -0.5}, MLineJust::Top, 3.0, {0.0, -3.0}},
        {"mirrored", {0.5, -0.5}, MLineJust::Zero, -2.0, {-1.0, 1.0}},
        {"NaN scale counts as 1", {0.5, -0.5}, MLineJust::Bottom, NaN, {1.0, 0.0}},
        {"infinite scale counts as 1", {0.5, -0.5}, MLineJust::Zero, INF, {0.5, -0.5}},
        {"stored order kept", {-1.0, 2.0, 0.0}, MLineJust::Bottom, 1.0, {0.0, 3.0, 1.0}},
        {"NaN ignored by the shift", {3.0, NaN, -2.0}, MLineJust::Bottom, 1.0, {5.0, NaN, 0.0}},
        {"top shift at least -1e12", {-2e12}, MLineJust::Top, 1.0, {-1e12}},
        {"bottom shift at most 1e12", {2e12}, MLineJust::Bottom, 1.0, {1e12}},
        {"no elements", {}, MLineJust::Top, 1.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MLine ml = path({{0, 0}, {1, 0}}, style_with(c.style), c.just);
        ml.scale = c.scale;
        const std::vector<double> got = ml.offsets();
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (std::isnan(c.want[i])) {
                EXPECT_TRUE(std::isnan(got[i]));
            } else {
                EXPECT_DOUBLE_EQ(got[i], c.want[i]);
            }
        }
    }
}

// --------------------------------------------------------------- geometry

TEST(MLineGeometry, DefaultStyleOnAStraightPath) {
    const struct {
        MLineJust just;
        double y0;
        double y1;
    } cases[] = {{MLineJust::Zero, 0.5, -0.5}, {MLineJust::Top, 0.0, -1.0}, {MLineJust::Bottom, 1.0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.just));
        const MLineGeometry g = path({{0, 0}, {10, 0}}, MLineStyle{}, c.just).geometry();
        ASSERT_EQ(g.lines.size(), 2u);
        EXPECT_EQ(g.lines[0].element, 0u);
        expect_near(g.lines[0].start, {0, c.y0});
        expect_near(g.lines[0].end, {10, c.y0});
        EXPECT_EQ(g.lines[1].element, 1u);
        expect_near(g.lines[1].start, {0, c.y1});
        expect_near(g.lines[1].end, {10, c.y1});
        EXPECT_TRUE(g.caps.empty());
        EXPECT_TRUE(g.fill_loops.empty());
    }
}

TEST(MLineGeometry, ArcCapsBulgeOutwards) {
    MLineStyle s;
    s.startCaps.outerArc = true;
    const MLineGeometry start = path({{0, 0}, {10, 0}}, s).geometry();
    ASSERT_EQ(start.caps.size(), 1u);
    const geom::ArcSegment* a = as_arc(start.caps[0]);
    ASSERT_NE(a, nullptr);
    expect_near(a->arc.center, {0, 0});
    EXPECT_NEAR(a->arc.radius, 0.5, EPS);
    EXPECT_NEAR(a->arc.start_angle, PI / 2.0, EPS);
    EXPECT_NEAR(a->arc.end_angle, 3.0 * PI / 2.0, EPS);
    EXPECT_TRUE(a->ccw);

    s.startCaps.outerArc = false;
    s.endCaps.outerArc = true;
    const MLineGeometry end = path({{0, 0}, {10, 0}}, s).geometry();
    ASSERT_EQ(end.caps.size(), 1u);
    const geom::ArcSegment* b = as_arc(end.caps[0]);
    ASSERT_NE(b, nullptr);
    expect_near(b->arc.center, {10, 0});
    EXPECT_NEAR(b->arc.radius, 0.5, EPS);
    EXPECT_NEAR(b->arc.start_angle, 3.0 * PI / 2.0, EPS);
    EXPECT_NEAR(b->arc.end_angle, PI / 2.0, EPS);
    EXPECT_FALSE(b->ccw);
}

TEST(MLineGeometry, Cuts) {
    struct Case {
        const char* what;
        std::vector<MLineCut> cuts;
        std::vector<std::pair<double, double>> want;  // visible pieces of element 0
    };
    const std::vector<Case> cases = {
        {"none", {}, {{0, 10}}},
        {"reversed ends", {{0, 4, 2}}, {{0, 2}, {4, 10}}},
        {"overlapping", {{0, 1, 5}, {0, 3, 7}}, {{0, 1}, {7, 10}}},
        {"overlapping, given out of order", {{0, 3, 7}, {0, 1, 5}}, {{0, 1}, {7, 10}}},
        {"nested", {{0, 1, 8}, {0, 2, 3}}, {{0, 1}, {8, 10}}},
        {"disjoint", {{0, 2, 3}, {0, 5, 6}}, {{0, 2}, {3, 5}, {6, 10}}},
        {"beyond both ends", {{0, -5, 20}}, {}},
        {"at the start", {{0, 0, 3}}, {{3, 10}}},
        {"at the end", {{0, 9, 12}}, {{0, 9}}},
        {"empty cut", {{0, 4, 4}}, {{0, 10}}},
        {"outside the segment", {{0, 11, 15}}, {{0, 10}}},
        {"non-finite ends ignored", {{0, NaN, 5}, {0, 2, INF}}, {{0, 10}}},
        {"another element", {{1, 2, 4}}, {{0, 10}}},
        {"no such element", {{99, 2, 4}}, {{0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MLine ml = path({{0, 0}, {10, 0}, {20, 0}});
        ml.vertices[0].cuts = c.cuts;
        const MLineGeometry g = ml.geometry();
        std::vector<MLinePiece> first_segment_element0;
        for (const MLinePiece& p : g.lines) {
            if (p.element == 0 && p.start.x < 10.0 - EPS) first_segment_element0.push_back(p);
        }
        ASSERT_EQ(first_segment_element0.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            expect_near(first_segment_element0[i].start, {c.want[i].first, 0.5});
            expect_near(first_segment_element0[i].end, {c.want[i].second, 0.5});
        }
        // The cuts of the first vertex leave the second segment alone.
        const bool cut_element1 = !c.cuts.empty() && c.cuts[0].element == 1;
        EXPECT_EQ(g.lines.size(), c.want.size() + (cut_element1 ? 4u : 3u));
    }

    // Cuts stored on the second vertex apply to the second segment, measured
    // from the element's point at that vertex.
    MLine ml = path({{0, 0}, {10, 0}, {20, 0}});
    ml.vertices[1].cuts = {{1, 2, 4}};
    const MLineGeometry g = ml.geometry();
    ASSERT_EQ(g.lines.size(), 5u);
    EXPECT_EQ(g.lines[3].element, 1u);
    expect_near(g.lines[3].start, {10, -0.5});
    expect_near(g.lines[3].end, {12, -0.5});
    EXPECT_EQ(g.lines[4].element, 1u);
    expect_near(g.lines[4].start, {14, -0.5});
    expect_near(g.lines[4].end, {20, -0.5});
}

TEST(MLineGeometry, ZeroLengthSegmentAddsNoLines) {
    const MLineGeometry g = path({{0, 0}, {10, 0}, {10, 0}, {10, 10}}).geometry();
    ASSERT_EQ(g.lines.size(), 4u);
    // The corner is mitred across the repeated vertex.
    expect_near(g.lines[0].end, {9.5, 0.5});
    expect_near(g.lines[2].start, {9.5, 0.5});
    expect_near(g.lines[2].end, {9.5, 10});
    for (const MLinePiece& p : g.lines) EXPECT_GT((p.end - p.start).len(), 1.0);
}

TEST(MLineGeometry, CapLinesAndJointsInOrder) {
    MLineStyle s;
    s.startCaps.line = true;
    s.endCaps.line = true;
    s.joints = true;
    const MLineGeometry g = path({{0, 0}, {10, 0}, {10, 10}, {20, 10}}, s).geometry();
    ASSERT_EQ(g.caps.size(), 4u);
    const geom::Line* start = as_line(g.caps[0]);
    const geom::Line* end = as_line(g.caps[1]);
    const geom::Line* j1 = as_line(g.caps[2]);
    const geom::Line* j2 = as_line(g.caps[3]);
    ASSERT_TRUE(start && end && j1 && j2);
    expect_near(start->start, {0, 0.5});
    expect_near(start->end, {0, -0.5});
    expect_near(end->start, {20, 10.5});
    expect_near(end->end, {20, 9.5});
    expect_near(j1->start, {9.5, 0.5});
    expect_near(j1->end, {10.5, -0.5});
    expect_near(j2->start, {9.5, 10.5});
    expect_near(j2->end, {10.5, 9.5});
}

TEST(MLineGeometry, CapsByElementCount) {
    struct Case {
        std::vector<double> offsets;
        std::size_t lines;  // cap line plus one joint
        std::size_t arcs;
    };
    const std::vector<Case> cases = {
        {{0.0}, 0, 0},
        {{1.0, -1.0}, 2, 1},
        {{1.0, 0.0, -1.0}, 2, 1},
        {{1.5, 0.5, -0.5, -1.5}, 2, 2},
        {{-1.5, 1.5, -0.5, 0.5, 0.0}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsets.size());
        MLineStyle s = style_with(c.offsets);
        s.startCaps = MLineCaps{true, true, true, PI / 2.0};
        s.joints = true;
        const MLineGeometry g = path({{0, 0}, {10, 0}, {10, 10}}, s).geometry();
        EXPECT_EQ(count_arcs(g.caps), c.arcs);
        EXPECT_EQ(g.caps.size() - count_arcs(g.caps), c.lines);
    }

    // Four elements: the outer arc joins the outermost pair, the inner arc
    // the next pair in, whatever the stored order.
    MLineStyle s = style_with({-0.5, 1.5, 0.5, -1.5});
    s.startCaps = MLineCaps{false, true, true, PI / 2.0};
    const MLineGeometry g = path({{0, 0}, {10, 0}}, s).geometry();
    ASSERT_EQ(g.caps.size(), 2u);
    EXPECT_NEAR(as_arc(g.caps[0])->arc.radius, 1.5, EPS);
    EXPECT_NEAR(as_arc(g.caps[1])->arc.radius, 0.5, EPS);

    // Only inner arcs: the outer pair gets none.
    s.startCaps.outerArc = false;
    const MLineGeometry inner = path({{0, 0}, {10, 0}}, s).geometry();
    ASSERT_EQ(inner.caps.size(), 1u);
    EXPECT_NEAR(as_arc(inner.caps[0])->arc.radius, 0.5, EPS);

    // Elements on top of each other give no arc.
    const MLineStyle flat = [] {
        MLineStyle f = style_with({0.0, 0.0});
        f.startCaps.outerArc = true;
        return f;
    }();
    EXPECT_TRUE(path({{0, 0}, {10, 0}}, flat).geometry().caps.empty());
}

TEST(MLineGeometry, SuppressedCaps) {
    MLineStyle s;
    s.startCaps.outerArc = true;
    s.endCaps.outerArc = true;
    MLine ml = path({{0, 0}, {10, 0}}, s);
    ml.noStartCaps = true;
    const MLineGeometry g = ml.geometry();
    ASSERT_EQ(g.caps.size(), 1u);
    ASSERT_NE(as_arc(g.caps[0]), nullptr);
    expect_near(as_arc(g.caps[0])->arc.center, {10, 0});
    EXPECT_FALSE(as_arc(g.caps[0])->ccw);

    ml.noStartCaps = false;
    ml.noEndCaps = true;
    const MLineGeometry h = ml.geometry();
    ASSERT_EQ(h.caps.size(), 1u);
    expect_near(as_arc(h.caps[0])->arc.center, {0, 0});
}

TEST(MLineGeometry, ClosedMultiline) {
    MLineStyle s;
    s.startCaps = MLineCaps{true, true, true, PI / 2.0};
    s.endCaps = MLineCaps{true, true, true, PI / 2.0};
    s.joints = true;
    s.fill = Color::index(5);
    const MLine ml = path({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, s, MLineJust::Zero, true);
    const MLineGeometry g = ml.geometry();

    EXPECT_EQ(g.lines.size(), 8u);
    // The closing segment is drawn too.
    expect_near(g.lines[6].start, {0.5, 9.5});
    expect_near(g.lines[6].end, {0.5, 0.5});

    // No caps, a joint at every vertex.
    ASSERT_EQ(g.caps.size(), 4u);
    for (const Segment& c : g.caps) ASSERT_NE(as_line(c), nullptr);
    expect_near(as_line(g.caps[0])->start, {0.5, 0.5});
    expect_near(as_line(g.caps[0])->end, {-0.5, -0.5});

    // The fill is the band between the two rings.
    ASSERT_EQ(g.fill_loops.size(), 2u);
    const std::vector<Vec2> inner = {{0.5, 0.5}, {9.5, 0.5}, {9.5, 9.5}, {0.5, 9.5}};
    const std::vector<Vec2> outer = {{-0.5, -0.5}, {10.5, -0.5}, {10.5, 10.5}, {-0.5, 10.5}};
    ASSERT_EQ(g.fill_loops[0].size(), 4u);
    ASSERT_EQ(g.fill_loops[1].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        expect_near(g.fill_loops[0][i], inner[i]);
        expect_near(g.fill_loops[1][i], outer[i]);
    }
}

TEST(MLineGeometry, OpenFillAndSegments) {
    MLineStyle s;
    s.fill = Color::index(1);
    s.startCaps.line = true;
    MLine ml = path({{0, 0}, {10, 0}}, s);
    ml.vertices[0].cuts = {{0, 2, 4}};  // cuts do not change the fill
    const MLineGeometry g = ml.geometry();
    ASSERT_EQ(g.fill_loops.size(), 1u);
    const std::vector<Vec2> want = {{0, 0.5}, {10, 0.5}, {10, -0.5}, {0, -0.5}};
    ASSERT_EQ(g.fill_loops[0].size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) expect_near(g.fill_loops[0][i], want[i]);

    // Segments: the lines, then the caps; never the fill.
    const std::vector<Segment> segs = ml.segments();
    ASSERT_EQ(g.lines.size(), 3u);
    ASSERT_EQ(segs.size(), g.lines.size() + g.caps.size());
    for (std::size_t i = 0; i < g.lines.size(); ++i) {
        EXPECT_EQ(segs[i], (Segment{geom::Line{g.lines[i].start, g.lines[i].end}}));
    }
    EXPECT_EQ(segs.back(), g.caps.back());
}

TEST(MLineGeometry, MirroredScaleSwapsSides) {
    MLine ml = path({{0, 0}, {10, 0}});
    ml.scale = -2.0;
    const MLineGeometry g = ml.geometry();
    ASSERT_EQ(g.lines.size(), 2u);
    expect_near(g.lines[0].start, {0, -1});
    expect_near(g.lines[1].start, {0, 1});
}

TEST(MLineGeometry, DegenerateInput) {
    MLineStyle everything;
    everything.startCaps = MLineCaps{true, true, true, PI / 2.0};
    everything.endCaps = everything.startCaps;
    everything.joints = true;
    everything.fill = Color::index(2);
    const MLineGeometry none;

    EXPECT_EQ(path({}, everything).geometry(), none);
    EXPECT_EQ(path({{3, 3}}, everything).geometry(), none);
    EXPECT_EQ(path({{0, 0}, {NaN, 1}, {5, 5}}, everything).geometry(), none);
    EXPECT_EQ(path({{0, 0}, {5, INF}}, everything).geometry(), none);
    EXPECT_TRUE(path({{0, 0}, {NaN, 1}}).segments().empty());

    // A style without elements draws nothing at all.
    MLineStyle empty = everything;
    empty.elements.clear();
    EXPECT_EQ(path({{0, 0}, {10, 0}, {10, 10}}, empty).geometry(), none);

    // All vertices at one point: no lines; the caps collapse onto the point.
    const MLineGeometry point = path({{2, 2}, {2, 2}, {2, 2}}, everything).geometry();
    EXPECT_TRUE(point.lines.empty());
    ASSERT_EQ(point.caps.size(), 5u);  // start line, arc; end line, arc; one joint
    expect_near(as_line(point.caps[0])->start, {2, 2.5});
}

TEST(MLineGeometry, UnrepairedStyleGivesOnlyFiniteGeometry) {
    // Non-finite offsets and cap angles may reach the geometry through a
    // style that was never repaired. Their elements draw nothing; the rest
    // draws as usual, and no output point is non-finite.
    MLineStyle s = style_with({0.5, INF, NaN, -0.5});
    s.startCaps = MLineCaps{true, true, true, NaN};
    s.endCaps = MLineCaps{true, true, true, INF};
    s.joints = true;
    s.fill = Color::index(3);
    const MLineGeometry g = path({{0, 0}, {10, 0}, {10, 10}}, s).geometry();

    for (const MLinePiece& p : g.lines) {
        EXPECT_TRUE(p.element == 0 || p.element == 3) << p.element;
        EXPECT_TRUE(std::isfinite(p.start.x) && std::isfinite(p.start.y));
        EXPECT_TRUE(std::isfinite(p.end.x) && std::isfinite(p.end.y));
    }
    EXPECT_EQ(g.lines.size(), 4u);
    // The non-finite cap angles give square ends.
    expect_near(g.lines[0].start, {0, 0.5});
    expect_near(g.lines.back().end, {10.5, 10});
    for (const Segment& c : g.caps) {
        const Vec2 a = c.start();
        const Vec2 b = c.end();
        EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y));
    }
    for (const auto& loop : g.fill_loops) {
        for (const Vec2& p : loop) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

}  // namespace

}  // namespace mline_test
