// The readers of the annotation and reference records: dimensions (with
// their completion from extension data), leaders, tolerance frames, block
// references, viewports, helices, hatches, multileaders, tables, images and
// multilines.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dxf_annotation.hpp"
#include "dxf_entity.hpp"
#include "dxf_hatch.hpp"
#include "dxf_image.hpp"
#include "dxf_mleader.hpp"
#include "dxf_mline.hpp"
#include "dxf_table.hpp"
#include "tag_builders.hpp"

namespace {

using io_test::i;
using io_test::r;
using io_test::s;
using io_test::Tags;
namespace ent = plinwark_doc::entity;
namespace an = plinwark_io::dxf_annotation;
using plinwark_geom::Vec3;
using DK = ent::DimKind::Kind;

constexpr double PI = std::numbers::pi;
const Vec3 UP{0.0, 0.0, 1.0};
const Vec3 DOWN{0.0, 0.0, -1.0};

void expect_near(Vec3 a, Vec3 b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// ------------------------------------------------------------ dimensions

TEST(DimensionReader, KindFromGroup70) {
    struct Case {
        std::optional<std::int64_t> flags;
        ent::DimKind kind;
        bool user_pos;
    };
    const std::vector<Case> cases{
        {std::nullopt, ent::DimKind::linear(0.0), false}, {32, ent::DimKind::linear(0.0), false},
        {1, ent::DimKind::plain(DK::Aligned), false},     {2, ent::DimKind::plain(DK::Angular), false},
        {3, ent::DimKind::plain(DK::Diameter), false},    {4, ent::DimKind::plain(DK::Radius), false},
        {5, ent::DimKind::plain(DK::Angular3P), false},   {38, ent::DimKind::ordinate(false), false},
        {102, ent::DimKind::ordinate(true), false},       {8, ent::DimKind::plain(DK::ArcLength), false},
        {7, ent::DimKind::plain(DK::Aligned), false},     {12, ent::DimKind::plain(DK::Aligned), false},
        {161, ent::DimKind::plain(DK::Aligned), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags ? std::to_string(*c.flags) : "none");
        Tags t{r(10, 1.0)};
        if (c.flags) {
            t.push_back(i(70, *c.flags));
        }
        const ent::Dimension d = an::dimension(t, UP);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.userTextPos, c.user_pos);
    }
}

TEST(DimensionReader, PointsTextAndBlock) {
    const Tags t{i(70, 0),    r(50, 90.0), r(10, 1.0),  r(20, 2.0), r(11, 5.0), r(21, 1.0),
                 r(13, 3.0),  r(14, 4.0),  r(24, 4.5),  r(15, 6.0), r(16, 7.0), s(1, "<> mm"),
                 s(3, "ISO"), r(42, 12.5), r(53, 45.0), s(2, "*D7")};
    const ent::Dimension d = an::dimension(t, DOWN);
    EXPECT_EQ(d.kind, ent::DimKind::linear(PI / 2));
    expect_near(d.defpt, {1.0, 2.0, 0.0});
    // Mirrored by the downward extrusion; the definition point is not.
    expect_near(d.textMid, {-5.0, 1.0, 0.0});
    expect_near(d.p14, {4.0, 4.5, 0.0});
    EXPECT_EQ(d.text, "<> mm");
    EXPECT_EQ(d.style, "ISO");
    EXPECT_DOUBLE_EQ(d.measurement, 12.5);
    EXPECT_NEAR(d.textRotation, PI / 4, 1e-12);
    EXPECT_EQ(d.block, std::optional<std::string>("*D7"));
    EXPECT_FALSE(an::dimension(Tags{s(2, "")}, UP).block.has_value());
    EXPECT_EQ(an::dimension(Tags{}, UP).style, "Standard");
}

TEST(DimensionCompletion, ObliqueAngle) {
    struct Case {
        std::string label;
        Tags tags;
        std::optional<double> oblique;
    };
    const std::vector<Case> cases{
        {"linear 30", {i(70, 0), r(52, 30.0)}, PI / 6},
        {"linear 180", {i(70, 0), r(52, 180.0)}, std::nullopt},
        {"linear 0", {i(70, 0), r(52, 0.0)}, std::nullopt},
        {"linear rotated 270 with 120", {i(70, 0), r(50, 270.0), r(52, 120.0)}, PI / 6},
        {"linear -30", {i(70, 0), r(52, -30.0)}, 11 * PI / 6},
        {"aligned up with 45", {i(70, 1), r(13, 0.0), r(23, 0.0), r(14, 0.0), r(24, 1.0), r(52, 45.0)}, 3 * PI / 4},
        {"angular", {i(70, 2), r(52, 30.0)}, std::nullopt},
        {"no 52", {i(70, 0)}, std::nullopt},
    };
    const plinwark_io::dxf_dimvars::HandleNames none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ent::Dimension d = an::dimension(c.tags, UP);
        an::complete_dimension(c.tags, d, {none, none, none});
        ASSERT_EQ(d.marks.oblique.has_value(), c.oblique.has_value());
        if (c.oblique) {
            EXPECT_NEAR(*d.marks.oblique, *c.oblique, 1e-9);
        }
    }
}

TEST(DimensionCompletion, ArcLengthListAndOverrides) {
    const Tags t{i(70, 1),     r(52, 30.0),  s(1001, "ACAD"), s(1000, "DSTYLE"),   s(1002, "{"),
                 i(1070, 41),  r(1040, 2.5), s(1002, "}"),    s(1001, "PLINWARK"), s(1000, "ARCLEN"),
                 s(1002, "{"), r(1010, 3.0), r(1020, 4.0),    r(1030, 0.0),        s(1002, "}")};
    ent::Dimension d = an::dimension(t, UP);
    const plinwark_io::dxf_dimvars::HandleNames none;
    an::complete_dimension(t, d, {none, none, none});
    EXPECT_EQ(d.kind.kind, DK::ArcLength);
    expect_near(d.p15, {3.0, 4.0, 0.0});
    // An arc-length dimension takes no oblique angle.
    EXPECT_FALSE(d.marks.oblique.has_value());
    ASSERT_EQ(d.overrides.size(), 1u);
    EXPECT_TRUE(d.overrides.contains("arrowSize"));
}

// ------------------------------------------------- leaders and frames

TEST(LeaderReader, VerticesAndFlags) {
    const ent::Leader l = an::leader(
        Tags{r(10, 0.0), r(20, 0.0), r(30, 5.0), r(10, 2.0), r(20, 1.0), r(10, 9.0), i(71, 0), i(72, 1), s(3, "ISO")});
    ASSERT_EQ(l.vertices.size(), 2u);
    expect_near(l.vertices[0], {0.0, 0.0, 0.0});
    EXPECT_FALSE(l.arrow);
    EXPECT_TRUE(l.spline);
    EXPECT_EQ(l.style, "ISO");
    EXPECT_TRUE(an::leader(Tags{}).arrow);
}

TEST(ToleranceReader, DirectionAndText) {
    EXPECT_EQ(an::tolerance(Tags{r(11, 0.0), r(21, 0.0), r(31, 1.0)}).dir, (Vec3{1.0, 0.0, 0.0}));
    EXPECT_EQ(an::tolerance(Tags{r(11, 0.0), r(21, 2.0)}).dir, (Vec3{0.0, 2.0, 0.0}));
    const std::string long_text(5'000, 'x');
    EXPECT_EQ(an::tolerance(Tags{s(1, long_text)}).text.size(), 4'096u);
    // Characters, not bytes, are counted.
    std::string wide;
    for (int k = 0; k < 5'000; ++k) wide += "\xC3\xA9";
    EXPECT_EQ(an::tolerance(Tags{s(1, wide)}).text.size(), 2 * 4'096u);
}

// ---------------------------------------------------- block references

TEST(InsertReader, MirroredPlacementAndGrid) {
    const Tags t{s(2, "Door"), r(10, 2.0), r(20, 3.0), r(30, 0.0), r(41, 1.0), r(50, 30.0), r(44, 5.0)};
    const ent::Insert m = an::insert(t, DOWN);
    expect_near(m.insert, {-2.0, 3.0, 0.0});
    EXPECT_DOUBLE_EQ(m.scale.x, -1.0);
    EXPECT_NEAR(m.rotation, -PI / 6, 1e-12);
    EXPECT_DOUBLE_EQ(m.colSpacing, -5.0);
    EXPECT_EQ(m.block, "Door");
    // A tilt above a thousandth is not mirrored.
    const ent::Insert tilted = an::insert(t, Vec3{0.01, 0.0, -1.0});
    expect_near(tilted.insert, {2.0, 3.0, 0.0});

    struct Grid {
        std::int64_t value;
        std::uint32_t count;
    };
    for (const Grid g : {Grid{0, 1}, Grid{-3, 1}, Grid{4, 4}, Grid{20'000, 10'000}}) {
        EXPECT_EQ(an::insert(Tags{i(70, g.value)}, UP).cols, g.count) << g.value;
    }
    const ent::Insert plain = an::insert(Tags{r(41, 0.0)}, UP);
    EXPECT_EQ(plain.scale, (Vec3{0.0, 1.0, 1.0}));
    EXPECT_EQ(plain.rows, 1u);
}

// ------------------------------------------------------------ viewports

TEST(ViewportReader, StatusFlagsAndLists) {
    const ent::Viewport plain = an::viewport(Tags{});
    EXPECT_DOUBLE_EQ(plain.width, 1.0);
    EXPECT_DOUBLE_EQ(plain.viewHeight, 1.0);
    EXPECT_TRUE(plain.on);
    EXPECT_FALSE(plain.locked);
    EXPECT_FALSE(plain.clip.has_value());

    const ent::Viewport clipped = an::viewport(Tags{i(90, 16384 + 65536), s(340, "2A"), i(69, 40000)});
    EXPECT_TRUE(clipped.locked);
    ASSERT_TRUE(clipped.clip.has_value());
    EXPECT_EQ(clipped.clip->value, 0x2Au);
    EXPECT_EQ(clipped.id, 40000u);
    EXPECT_FALSE(an::viewport(Tags{i(90, 65536), s(340, "0")}).clip.has_value());
    EXPECT_FALSE(an::viewport(Tags{i(90, 131072)}).on);

    const ent::Viewport listed =
        an::viewport(Tags{s(1001, "PLINWARK"), s(1000, "VPCOLORS"), s(1002, "{"), s(1000, "A"), s(1000, "red"),
                          s(1000, "B"), s(1000, "no colour"), s(1000, "C"), s(1002, "}")});
    ASSERT_EQ(listed.layerColors.size(), 1u);
    EXPECT_EQ(listed.layerColors[0].first, "A");
}

// --------------------------------------------------------------- helices

TEST(HelixReader, Parameters) {
    const auto helix = [](Tags helix_part, Tags spline_part = {}) {
        Tags t{s(100, "AcDbEntity"), s(100, "AcDbSpline")};
        t.insert(t.end(), spline_part.begin(), spline_part.end());
        t.push_back(s(100, "AcDbHelix"));
        t.insert(t.end(), helix_part.begin(), helix_part.end());
        return an::helix(t);
    };
    const ent::Helix base = helix({r(10, 0.0), r(20, 0.0), r(30, 0.0), r(11, 5.0), r(21, 0.0), r(31, 0.0)});
    EXPECT_DOUBLE_EQ(base.baseRadius, 5.0);
    EXPECT_DOUBLE_EQ(base.startAngle, 0.0);
    EXPECT_TRUE(base.ccw);
    EXPECT_EQ(base.constrain, ent::HelixConstrain::Height);

    EXPECT_DOUBLE_EQ(helix({r(11, 5.0), r(40, -2.0)}).baseRadius, 5.0);
    EXPECT_DOUBLE_EQ(helix({r(42, 1.5), r(41, 4.0)}, {r(10, 0.0), r(20, 5.0), r(30, 10.0)}).height, 6.0);
    EXPECT_DOUBLE_EQ(helix({r(30, 2.0)}, {r(10, 0.0), r(20, 5.0), r(30, 10.0)}).height, 8.0);
    EXPECT_NEAR(helix({r(11, 0.0), r(21, -3.0)}).startAngle, 3 * PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(helix({r(41, 0.0)}).turns, 0.001);
    EXPECT_DOUBLE_EQ(helix({r(41, 1000.0)}).turns, 500.0);
    EXPECT_EQ(helix({i(280, 0)}).constrain, ent::HelixConstrain::TurnHeight);
    EXPECT_EQ(helix({i(280, 1)}).constrain, ent::HelixConstrain::Turns);
    EXPECT_EQ(helix({i(280, 7)}).constrain, ent::HelixConstrain::Height);
    EXPECT_FALSE(helix({i(290, 0)}).ccw);

    // Without the helix marker the end comes from the last control point.
    const ent::Helix bare = an::helix(Tags{r(10, 3.0), r(20, 4.0), r(30, 2.0)});
    EXPECT_DOUBLE_EQ(bare.turns, 1.0);
    EXPECT_DOUBLE_EQ(bare.topRadius, 5.0);
    EXPECT_DOUBLE_EQ(bare.height, 2.0);
}

// ---------------------------------------------------------------- hatches

Tags polyline_path(std::vector<std::array<double, 3>> vertices, bool bulges) {
    Tags t{i(92, 2 + 1), i(72, bulges ? 1 : 0), i(73, 1), i(93, static_cast<std::int64_t>(vertices.size()))};
    for (const auto& v : vertices) {
        t.push_back(r(10, v[0]));
        t.push_back(r(20, v[1]));
        if (v[2] != 0.0) t.push_back(r(42, v[2]));
    }
    t.push_back(i(97, 0));
    return t;
}

Tags hatch_record(std::int64_t paths, std::vector<Tags> path_tags, Tags tail = {}) {
    Tags t{s(2, "SOLID"), i(70, 1), i(71, 0), i(91, paths)};
    for (const auto& p : path_tags) t.insert(t.end(), p.begin(), p.end());
    t.push_back(i(75, 0));
    t.push_back(i(76, 1));
    t.insert(t.end(), tail.begin(), tail.end());
    return t;
}

TEST(HatchReader, PathsAndTheirFailures) {
    EXPECT_FALSE(plinwark_io::dxf_hatch::hatch(Tags{s(2, "SOLID")}).has_value());
    const auto none = plinwark_io::dxf_hatch::hatch(hatch_record(0, {}));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->loops.empty());
    EXPECT_TRUE(none->solid);
    EXPECT_FALSE(plinwark_io::dxf_hatch::hatch(hatch_record(2, {polyline_path({{0, 0, 0}, {1, 0, 0}}, false)})));

    const auto bulged = plinwark_io::dxf_hatch::hatch(hatch_record(1, {polyline_path({{0, 0, 1}, {1, 0, 0}}, true)}));
    ASSERT_TRUE(bulged.has_value());
    ASSERT_EQ(bulged->loops.size(), 1u);
    ASSERT_EQ(bulged->loops[0].vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(bulged->loops[0].vertices[0].bulge, 1.0);
    EXPECT_TRUE(bulged->loops[0].outer);
    // Without the bulge flag reading stops at the first 42.
    const auto flat = plinwark_io::dxf_hatch::hatch(hatch_record(1, {polyline_path({{0, 0, 1}, {1, 0, 0}}, false)}));
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->loops[0].vertices.size(), 1u);
    // A closing repeat of the first vertex is dropped.
    const auto closed = plinwark_io::dxf_hatch::hatch(
        hatch_record(1, {polyline_path({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, false)}));
    EXPECT_EQ(closed->loops[0].vertices.size(), 3u);
}

TEST(HatchReader, EdgePaths) {
    const auto line = [](double x1, double y1, double x2, double y2) {
        return Tags{i(72, 1), r(10, x1), r(20, y1), r(11, x2), r(21, y2)};
    };
    Tags square{i(92, 1), i(93, 4)};
    for (const Tags& l : {line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 1), line(0, 1, 0, 0)}) {
        square.insert(square.end(), l.begin(), l.end());
    }
    square.push_back(i(97, 0));
    const auto sq = plinwark_io::dxf_hatch::hatch(hatch_record(1, {square}));
    ASSERT_TRUE(sq.has_value());
    EXPECT_EQ(sq->loops[0].vertices.size(), 4u);

    const Tags circle{i(92, 0),   i(93, 1),   i(72, 2),     r(10, 0.0), r(20, 0.0),
                      r(40, 2.0), r(50, 0.0), r(51, 360.0), i(73, 1),   i(97, 0)};
    const auto full = plinwark_io::dxf_hatch::hatch(hatch_record(1, {circle}));
    ASSERT_TRUE(full.has_value());
    ASSERT_EQ(full->loops[0].vertices.size(), 2u);
    EXPECT_NEAR(full->loops[0].vertices[0].bulge, 1.0, 1e-12);
    EXPECT_NEAR(full->loops[0].vertices[1].bulge, 1.0, 1e-12);
    EXPECT_NEAR(full->loops[0].vertices[1].p.x, -2.0, 1e-12);

    const Tags clockwise{i(92, 0),   i(93, 1),   i(72, 2),    r(10, 0.0), r(20, 0.0),
                         r(40, 1.0), r(50, 0.0), r(51, 90.0), i(73, 0),   i(97, 0)};
    const auto cw = plinwark_io::dxf_hatch::hatch(hatch_record(1, {clockwise}));
    ASSERT_TRUE(cw.has_value());
    ASSERT_EQ(cw->loops[0].vertices.size(), 2u);
    EXPECT_NEAR(cw->loops[0].vertices[0].bulge, std::tan(-PI / 8), 1e-12);
    EXPECT_NEAR(cw->loops[0].vertices[1].p.y, -1.0, 1e-12);

    // Sources: a count of 2 keeps the first two valid handles ("0" is none).
    Tags sourced = circle;
    sourced.back() = i(97, 2);
    sourced.push_back(s(330, "0"));
    sourced.push_back(s(330, "2A"));
    sourced.push_back(s(330, "2B"));
    const auto src = plinwark_io::dxf_hatch::hatch(hatch_record(1, {sourced}));
    ASSERT_TRUE(src.has_value());
    ASSERT_EQ(src->loops[0].sources.size(), 2u);
    EXPECT_EQ(src->loops[0].sources[0].value, 0x2Au);
    EXPECT_EQ(src->loops[0].sources[1].value, 0x2Bu);
}

TEST(HatchReader, PatternLinesAndGradients) {
    Tags t = hatch_record(
        0, {}, {i(78, 1), r(53, 45.0), r(43, 0.0), r(44, 0.0), r(45, -4.4901280605), r(46, 4.4901280605), i(79, 0)});
    t[0] = s(2, "ansi31");
    t[1] = i(70, 0);
    t.push_back(r(41, 2.0));
    t.push_back(r(52, 0.0));
    const auto h = plinwark_io::dxf_hatch::hatch(t);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->pattern, "ANSI31");
    ASSERT_EQ(h->patternLines.size(), 1u);
    EXPECT_NEAR(h->patternLines[0].angle, 45.0, 1e-9);
    EXPECT_NEAR(h->patternLines[0].delta[0], 0.0, 1e-6);
    EXPECT_NEAR(h->patternLines[0].delta[1], 3.175, 1e-6);

    const auto g = plinwark_io::dxf_hatch::hatch(
        hatch_record(0, {}, {i(450, 1), i(463, 0), i(63, 5), i(421, 255), i(463, 1), i(63, 2)}));
    ASSERT_TRUE(g.has_value() && g->gradient.has_value());
    EXPECT_EQ(g->gradient->color1, plinwark_color::Color::true_color({0, 0, 255}));
    EXPECT_EQ(g->gradient->color2, plinwark_color::Color::index(2));

    const auto program = plinwark_io::dxf_hatch::hatch(
        hatch_record(0, {}, {s(1001, "PLINWARK"), s(1000, "GRADIENT"), s(1000, "CYLINDER")}));
    ASSERT_TRUE(program.has_value() && program->gradient.has_value());
    EXPECT_EQ(program->gradient->name, "CYLINDER");
    EXPECT_EQ(program->gradient->color1, plinwark_color::Color::index(5));
    EXPECT_EQ(program->gradient->color2, plinwark_color::Color::index(7));
}

TEST(HatchReader, DownwardExtrusionMirrors) {
    Tags t = hatch_record(1, {polyline_path({{1, 0, 0.5}, {2, 0, 0}, {2, 1, 0}}, true)});
    t.push_back(r(52, 30.0));
    t.push_back(r(230, -1.0));
    const auto got = plinwark_io::dxf_entity::entity("HATCH", t);
    ASSERT_TRUE(got.has_value());
    const auto* h = got->second.get_if<ent::KindId::Hatch>();
    ASSERT_NE(h, nullptr);
    EXPECT_DOUBLE_EQ(h->loops[0].vertices[0].p.x, -1.0);
    EXPECT_DOUBLE_EQ(h->loops[0].vertices[0].bulge, -0.5);
    EXPECT_NEAR(h->angle, 5 * PI / 6, 1e-12);
}

// ----------------------------------------------------------- multileaders

Tags mleader(Tags context, Tags top = {}) {
    Tags t{s(100, "AcDbEntity"), s(100, "AcDbMLeader"), s(300, "CONTEXT_DATA{")};
    t.insert(t.end(), context.begin(), context.end());
    t.push_back(s(301, "}"));
    t.insert(t.end(), top.begin(), top.end());
    return t;
}

Tags root(double cx, double cy, std::vector<std::pair<double, double>> line, std::optional<double> dogleg = {}) {
    Tags t{s(302, "LEADER{"), r(10, cx), r(20, cy), r(30, 0.0)};
    if (dogleg) t.push_back(r(40, *dogleg));
    t.push_back(s(304, "LEADER_LINE{"));
    for (const auto& [x, y] : line) {
        t.push_back(r(10, x));
        t.push_back(r(20, y));
        t.push_back(r(30, 0.0));
    }
    t.push_back(s(305, "}"));
    t.push_back(s(303, "}"));
    return t;
}

ent::MLeader assemble(const Tags& t) { return plinwark_io::dxf_mleader::assemble(plinwark_io::dxf_mleader::parse(t)); }

TEST(MLeaderReader, LeadersLandingAndDogleg) {
    Tags ctx = root(5, 5, {{0, 0}}, 2.5);
    const Tags second = root(7, 5, {{9, 0}});
    ctx.insert(ctx.end(), second.begin(), second.end());
    const ent::MLeader m = assemble(mleader(ctx));
    ASSERT_EQ(m.leaders.size(), 2u);
    EXPECT_EQ(m.leaders[0].size(), 1u);
    ASSERT_EQ(m.leaders[1].size(), 2u);
    expect_near(m.leaders[1][1], {7.0, 5.0, 0.0});
    expect_near(m.landing, {5.0, 5.0, 0.0});
    EXPECT_DOUBLE_EQ(m.dogleg, 2.5);
    EXPECT_DOUBLE_EQ(m.arrowSize, 0.18);

    EXPECT_TRUE(assemble(mleader(ctx, {i(170, 0)})).leaders.empty());
    EXPECT_DOUBLE_EQ(assemble(mleader(ctx, {i(170, 0)})).dogleg, 0.0);
    EXPECT_DOUBLE_EQ(assemble(mleader(ctx, {i(291, 0)})).dogleg, 0.0);
    EXPECT_DOUBLE_EQ(assemble(mleader(root(5, 5, {{0, 0}}, -1.0))).dogleg, 0.0);
    EXPECT_TRUE(assemble(mleader(ctx, {i(170, 2)})).spline);
    EXPECT_DOUBLE_EQ(assemble(mleader(Tags{r(140, 0.0)}, {r(42, 0.5)})).arrowSize, 0.5);
}

TEST(MLeaderReader, Contents) {
    // Content type 2 without 290: text.
    const ent::MLeader text = assemble(mleader(
        Tags{r(12, 1.0), r(22, 2.0), r(13, 0.0), r(23, 1.0), r(42, 3.0), s(304, "Hello"), r(41, 0.0)}, {i(172, 2)}));
    ASSERT_TRUE(text.text.has_value());
    EXPECT_FALSE(text.block.has_value());
    EXPECT_NEAR(text.text->rotation, PI / 2, 1e-12);
    EXPECT_EQ(text.text->contents, "Hello");
    EXPECT_DOUBLE_EQ(text.text->height, 0.18);

    // Content type 1 with 296 = 0: no block, no text.
    const ent::MLeader neither = assemble(mleader(Tags{i(296, 0)}, {i(172, 1)}));
    EXPECT_FALSE(neither.block.has_value());
    EXPECT_FALSE(neither.text.has_value());

    const ent::MLeader block = assemble(mleader(Tags{r(16, 0.0), r(26, 2.0), r(36, 0.0), i(296, 1)}));
    ASSERT_TRUE(block.block.has_value());
    EXPECT_EQ(block.block->scale, (Vec3{1.0, 2.0, 1.0}));

    // Left attachment 9, text right of the landing, text attachment 2.
    const ent::MLeader middle =
        assemble(mleader(Tags{r(10, 0.0), r(20, 0.0), r(12, 5.0), r(22, 0.0), i(171, 2), i(174, 9), i(290, 1)}));
    ASSERT_TRUE(middle.text.has_value());
    EXPECT_EQ(middle.text->attach, 5);
    // Text left of the landing with a right attachment 4: bottom row.
    const ent::MLeader bottom =
        assemble(mleader(Tags{r(10, 9.0), r(20, 0.0), r(12, 5.0), r(22, 0.0), i(175, 4), i(290, 1)}));
    EXPECT_EQ(bottom.text->attach, 7);
}

// ----------------------------------------------------------------- tables

TEST(TableReader, GridCellsAndProgramValues) {
    const Tags t{s(100, "AcDbTable"),
                 i(91, 3),
                 i(92, 2),
                 r(141, -1.0),
                 i(171, 1),
                 s(3, "ab"),
                 s(3, "cd"),
                 s(1, "ef"),
                 i(175, 2),
                 i(176, 1),
                 i(171, 1),
                 i(175, 1),
                 i(176, 1),
                 s(301, "CELL_VALUE"),
                 r(140, 0.5),
                 s(304, "ACVALUE_END")};
    const ent::Table table = plinwark_io::dxf_table::read_entity(t);
    EXPECT_EQ(table.rowHeights, (std::vector<double>{0.27, 0.27, 0.27}));
    EXPECT_EQ(table.colWidths, (std::vector<double>{2.5, 2.5}));
    ASSERT_EQ(table.cells.size(), 3u);
    EXPECT_EQ(table.cells[0][0].text, "abcdef");
    EXPECT_EQ(table.cells[0][0].merged, (std::pair<std::uint32_t, std::uint32_t>{1, 2}));
    EXPECT_FALSE(table.cells[0][1].merged.has_value());
    EXPECT_FALSE(table.cells[0][1].textHeight.has_value());
    // No program marker: a first cell spanning every column is a title.
    EXPECT_TRUE(table.title);
    EXPECT_DOUBLE_EQ(table.textHeight, 0.0);

    const ent::Table huge = plinwark_io::dxf_table::read_entity(Tags{i(91, 200), i(92, 200), i(171, 1)});
    EXPECT_TRUE(huge.cells.empty());

    const ent::Table ours = plinwark_io::dxf_table::read_entity(
        Tags{i(91, 1), i(92, 1), s(1001, "PLINWARK"), s(1000, "TABLE"), i(1070, 1), r(1040, 0.25), s(1000, "Mine")});
    EXPECT_TRUE(ours.title);
    EXPECT_FALSE(ours.header);
    EXPECT_DOUBLE_EQ(ours.textHeight, 0.25);
    EXPECT_EQ(ours.style, "Mine");
}

// ----------------------------------------------------------------- images

TEST(ImageReader, EntityGroups) {
    const ent::Image im = plinwark_io::dxf_image::read_entity(
        Tags{s(100, "AcDbRasterImage"), r(10, 1.0), r(11, 0.5), r(22, 0.5), r(13, 640.0), r(23, 480.0), i(70, 70000),
             i(281, 120), i(71, 1), r(14, 0.0), r(24, 0.0), r(14, 1.0), r(24, 1.0), r(14, 2.0), r(24, 2.0)});
    EXPECT_EQ(im.display, 7);
    EXPECT_EQ(im.brightness, 100);
    EXPECT_EQ(im.clip.size(), 2u);
    EXPECT_EQ(im.size.x, 640.0);
    EXPECT_TRUE(im.path.empty());
}

// ------------------------------------------------------------- multilines

TEST(MLineReader, ElementsAndCuts) {
    const Tags t{
        s(100, "AcDbMline"), s(2, "WALL"), r(40, 2.0), i(70, 1),    i(71, 2 + 4), r(11, 0.0), r(21, 0.0), r(31, 0.0),
        r(12, 1.0),          r(22, 0.0),   r(32, 0.0), r(13, 0.0),  r(23, 1.0),   r(33, 0.0), i(74, 2),   r(41, 1.0),
        r(41, 0.0),          i(75, 0),     i(74, 4),   r(41, -1.0), r(41, 0.5),   r(41, 1.0), r(41, 2.0), i(75, 0),
        r(11, 4.0),          r(21, 0.0),   r(31, 0.0)};
    const ent::MLine ml = plinwark_io::dxf_mline::read_entity(t);
    EXPECT_EQ(ml.style, "WALL");
    EXPECT_EQ(ml.justification, ent::MLineJust::Zero);
    EXPECT_TRUE(ml.closed);
    EXPECT_TRUE(ml.noStartCaps);
    ASSERT_EQ(ml.def.elements.size(), 2u);
    EXPECT_DOUBLE_EQ(ml.def.elements[0].offset, 0.5);
    EXPECT_DOUBLE_EQ(ml.def.elements[1].offset, -0.5);
    ASSERT_EQ(ml.vertices.size(), 2u);
    // Element 1: a gap from the start to 0.5, then one from 1.5 to 2.5.
    ASSERT_EQ(ml.vertices[0].cuts.size(), 2u);
    EXPECT_EQ(ml.vertices[0].cuts[0], (ent::MLineCut{1, 0.0, 0.5}));
    EXPECT_EQ(ml.vertices[0].cuts[1], (ent::MLineCut{1, 1.5, 2.5}));

    const ent::MLine empty = plinwark_io::dxf_mline::read_entity(Tags{});
    EXPECT_TRUE(empty.vertices.empty());
    ASSERT_EQ(empty.def.elements.size(), 1u);
    EXPECT_DOUBLE_EQ(empty.def.elements[0].offset, 0.0);
    EXPECT_EQ(empty.style, "STANDARD");
}

}  // namespace
