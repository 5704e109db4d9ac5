#include "dxf_entities.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include "corpus.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_entities_test {

namespace {

using io_test::i;
using io_test::r;
using io_test::s;

using namespace plinwark_io::dxf_entities;
using plinwark_color::Color;
using plinwark_color::Rgb;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::LwPolyline;
using plinwark_doc::entity::Region;
using plinwark_doc::entity::Spline;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using plinwark_geom::PolyVertex;
using Lw = plinwark_doc::entity::Lineweight;
using Tr = plinwark_doc::entity::Transparency;
using Tags = std::vector<Tag>;

constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180.0;
const Vec3 UP{0.0, 0.0, 1.0};
const Vec3 DOWN{0.0, 0.0, -1.0};

void expect_near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

void expect_near(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

// ------------------------------------------------------------ common

TEST(Common, AbsentGroupsGiveTheDefaults) {
    const Common c = common(Tags{});
    EXPECT_EQ(c, Common{});
    EXPECT_EQ(c.layer, "0");
    EXPECT_EQ(c.linetype, "ByLayer");
}

TEST(Common, ReadsLayerAndLinetypeUntrimmed) {
    const Common c = common(Tags{s(8, " Walls "), s(6, "DASHED"), s(8, "other"), r(39, 2.5)});
    EXPECT_EQ(c.layer, " Walls ");
    EXPECT_EQ(c.linetype, "DASHED");
    EXPECT_EQ(c.thickness(), 2.5);
}

TEST(Common, Colors) {
    struct Case {
        Tags tags;
        Color expected;
    };
    const Case cases[] = {
        {{i(62, 256)}, Color::by_layer()},
        {{i(62, 0)}, Color::by_block()},
        {{i(62, -5)}, Color::by_layer()},
        {{i(62, 7)}, Color::index(7)},
        {{i(62, 65536 + 5)}, Color::index(5)},  // only the low 16 bits count
        {{i(62, -65536)}, Color::by_layer()},   // negative wins over a zero low half
        {{i(62, 3), i(420, 16744448)}, Color::true_color(Rgb{255, 128, 0})},
        {{i(420, 0x0A0B0C)}, Color::true_color(Rgb{10, 11, 12})},
    };
    for (const Case& c : cases) EXPECT_EQ(common(c.tags).color, c.expected) << c.tags.front().value.as_str();
}

TEST(Common, Lineweights) {
    struct Case {
        std::int64_t value;
        Lw expected;
    };
    const Case cases[] = {
        {211, Lw::width(211)}, {212, Lw::by_layer()}, {0, Lw::width(0)},   {-3, Lw::default_width()},
        {-2, Lw::by_block()},  {-1, Lw::by_layer()},  {25, Lw::width(25)},
    };
    for (const Case& c : cases) EXPECT_EQ(common(Tags{i(370, c.value)}).lineweight, c.expected) << c.value;
}

TEST(Common, Transparencies) {
    struct Case {
        std::int64_t value;
        Tr expected;
    };
    const Case cases[] = {
        {0x02000000, Tr::percentage(90)},  // alpha 0 would be 100 percent; capped
        {0x020000FF, Tr::percentage(0)},  {0x0200007F, Tr::percentage(50)},
        {0x01000000, Tr::by_block()},     {0, Tr::by_layer()},
    };
    for (const Case& c : cases) EXPECT_EQ(common(Tags{i(440, c.value)}).transparency, c.expected) << c.value;
}

TEST(Common, ScaleVisibilityAndExtrusion) {
    EXPECT_EQ(common(Tags{r(48, 0.0)}).ltscale, 1.0);
    EXPECT_EQ(common(Tags{r(48, -2.0)}).ltscale, 1.0);
    EXPECT_EQ(common(Tags{s(48, "nonsense")}).ltscale, 1.0);
    EXPECT_EQ(common(Tags{r(48, 0.5)}).ltscale, 0.5);
    EXPECT_TRUE(common(Tags{i(60, 2)}).visible);
    EXPECT_FALSE(common(Tags{i(60, 1)}).visible);
    expect_near(common(Tags{r(230, -1.0)}).extrusion(), {0.0, 0.0, -1.0});
    expect_near(common(Tags{r(210, 1.0)}).extrusion(), {1.0, 0.0, 1.0});
}

// --------------------------------------------------------- readings

TEST(Readings, PointsPairInFileOrderAndDropTheExcess) {
    const Tags tags{r(10, 1.0), r(10, 2.0), r(20, 5.0), r(10, 3.0), r(20, 6.0)};
    const auto pts = points_of(tags, 10);
    ASSERT_EQ(pts.size(), 2u);
    expect_near(pts[0], {1.0, 5.0});
    expect_near(pts[1], {2.0, 6.0});
    expect_near(point_of(Tags{r(20, 4.0), r(10, 3.0), r(10, 9.0)}, 10), {3.0, 4.0, 0.0});
}

// ---------------------------------------------------- line-work kinds

TEST(LineWork, LinePointAndRaysAreTakenAsWritten) {
    const Tags tags{r(10, 1), r(20, 2), r(30, 3), r(11, 4), r(21, 5), r(31, 6), r(50, 90.0)};
    const auto l = line(tags);
    expect_near(l.a, {1, 2, 3});
    expect_near(l.b, {4, 5, 6});
    const auto p = point(tags);
    expect_near(p.p, {1, 2, 3});
    EXPECT_NEAR(p.angle, PI / 2, 1e-12);
    const auto rl = ray_line(tags);
    expect_near(rl.base, {1, 2, 3});
    expect_near(rl.dir, {4, 5, 6});
}

TEST(LineWork, Circles) {
    EXPECT_EQ(circle(Tags{r(40, -2.0)}, UP).radius, 2.0);
    EXPECT_EQ(circle(Tags{}, UP).radius, 1.0);
    // An extrusion this close to +Z leaves the centre untouched.
    const auto c = circle(Tags{r(10, 3.0), r(20, 4.0), r(30, 5.0)}, {0.0, 0.0, 1.0 + 1e-13});
    EXPECT_EQ(c.center, (Vec3{3.0, 4.0, 5.0}));
    expect_near(circle(Tags{r(10, 3.0), r(20, 4.0)}, DOWN).center, {-3.0, 4.0, 0.0});
}

TEST(LineWork, Arcs) {
    const auto full = arc(Tags{r(40, 2.0)}, UP);
    EXPECT_EQ(full.start, 0.0);
    EXPECT_NEAR(full.end, 2 * PI, 1e-12);

    const auto down = arc(Tags{r(10, 5.0), r(20, 1.0), r(50, 0.0), r(51, 90.0)}, DOWN);
    EXPECT_NEAR(down.start, PI / 2, 1e-12);
    EXPECT_NEAR(down.end, PI, 1e-12);
    expect_near(down.center, {-5.0, 1.0, 0.0});

    const auto wide = arc(Tags{r(50, 400.0), r(51, 10.0)}, UP);
    EXPECT_NEAR(wide.start, 400.0 * DEG, 1e-12);
    EXPECT_NEAR(wide.end, 10.0 * DEG, 1e-12);
}

TEST(LineWork, Ellipses) {
    EXPECT_EQ(ellipse(Tags{r(40, 0.0)}, UP).ratio, 1e-9);
    EXPECT_EQ(ellipse(Tags{r(40, 3.0)}, UP).ratio, 1.0);
    EXPECT_EQ(ellipse(Tags{}, UP).ratio, 1.0);

    const auto full = ellipse(Tags{r(41, 0.0), r(42, 2 * PI)}, DOWN);
    EXPECT_EQ(full.start, 0.0);
    EXPECT_EQ(full.end, 2 * PI);

    const auto part = ellipse(Tags{r(10, 4.0), r(11, 2.0), r(41, 0.5), r(42, 1.5)}, DOWN);
    EXPECT_NEAR(part.start, 2 * PI - 1.5, 1e-12);
    EXPECT_NEAR(part.end, 2 * PI - 0.5, 1e-12);
    expect_near(part.center, {4.0, 0.0, 0.0});  // world coordinates, not mirrored
    expect_near(part.major, {2.0, 0.0, 0.0});

    const auto up = ellipse(Tags{r(41, 0.5), r(42, 1.5)}, UP);
    EXPECT_EQ(up.start, 0.5);
    EXPECT_EQ(up.end, 1.5);
}

TEST(LineWork, SolidsAndFaces) {
    const Tags tri{r(10, 1), r(20, 1), r(11, 2), r(21, 1), r(12, 2), r(22, 2), i(70, 0x1F3)};
    const auto sol = solid(tri, UP);
    expect_near(sol.corners[3], {2, 2, 0});
    expect_near(sol.corners[2], {2, 2, 0});
    const auto face = face3d(tri);
    expect_near(face.corners[3], {0, 0, 0});
    EXPECT_EQ(face.hidden_edges, 0xF3);

    const auto mirrored = solid(Tags{r(10, 1), r(11, 2), r(12, 3), r(13, 4), r(23, 5)}, DOWN);
    expect_near(mirrored.corners[0], {-1, 0, 0});
    expect_near(mirrored.corners[3], {-4, 5, 0});
}

TEST(LineWork, WipeoutPlacesClipVerticesThroughThePixelFrame) {
    const Tags tags{r(10, 10),   r(20, 10),   r(11, 4),   r(21, 0),   r(12, 0), r(22, 2),
                    r(14, -0.5), r(24, -0.5), r(14, 0.5), r(24, 0.5), i(71, 1)};
    const auto w = wipeout(tags);
    ASSERT_EQ(w.boundary.size(), 2u);
    expect_near(w.boundary[0], {10, 12});
    expect_near(w.boundary[1], {14, 10});
}

// ------------------------------------------------ lightweight polylines

LwPolyline as_polyline(const std::optional<EntityKind>& k) {
    EXPECT_TRUE(k.has_value());
    EXPECT_TRUE(std::holds_alternative<LwPolyline>(*k));
    return std::get<LwPolyline>(*k);
}

Region as_region(const std::optional<EntityKind>& k) {
    EXPECT_TRUE(k.has_value());
    EXPECT_TRUE(std::holds_alternative<Region>(*k));
    return std::get<Region>(*k);
}

TEST(LwPolylines, VerticesFlagsAndWidths) {
    const Tags tags{i(70, 129), r(20, 9),   r(42, 9),   r(43, 0.25), r(38, 3.0), r(10, 1),
                    r(40, 0.1), r(41, 0.2), r(42, 0.5), r(10, 2),    r(20, 7),   s(20, "x")};
    const auto& pl = as_polyline(lw_polyline(tags, UP));
    ASSERT_EQ(pl.vertices.size(), 2u);
    EXPECT_EQ(pl.vertices[0], (PolyVertex{{1, 0}, 0.5, 0.1, 0.2}));
    EXPECT_EQ(pl.vertices[1], (PolyVertex{{2, 0}, 0.0, 0.0, 0.0}));  // unreadable y reads 0
    EXPECT_TRUE(pl.closed);
    EXPECT_TRUE(pl.plinegen);
    EXPECT_EQ(pl.const_width, 0.25);
    EXPECT_EQ(pl.elevation, 3.0);

    const auto& two = as_polyline(lw_polyline(Tags{i(70, 2)}, UP));
    EXPECT_FALSE(two.closed);
    EXPECT_FALSE(two.plinegen);
    EXPECT_TRUE(two.vertices.empty());
}

TEST(LwPolylines, DownwardExtrusionMirrors) {
    const auto& pl = as_polyline(lw_polyline(Tags{r(10, 3), r(20, 4), r(42, 1)}, DOWN));
    ASSERT_EQ(pl.vertices.size(), 1u);
    EXPECT_EQ(pl.vertices[0].p, (Vec2{-3, 4}));
    EXPECT_EQ(pl.vertices[0].bulge, -1.0);
}

Tags with_xdata(Tags tags, const Tags& group) {
    tags.push_back(s(1001, "PLINWARK"));
    tags.insert(tags.end(), group.begin(), group.end());
    return tags;
}

const Tags SQUARE{r(10, 0), r(20, 0), r(10, 4), r(20, 0), r(10, 4), r(20, 4), r(10, 0), r(20, 4)};

TEST(LwPolylines, RegionMarkers) {
    EXPECT_FALSE(lw_polyline(with_xdata(SQUARE, {s(1000, " REGIONPART ")}), UP).has_value());
    EXPECT_FALSE(lw_polyline(with_xdata(SQUARE, {s(1000, "REGION"), s(1000, "REGIONPART")}), UP).has_value());
    // Markers in another letter case, or under another application, are not ours.
    as_polyline(lw_polyline(with_xdata(SQUARE, {s(1000, "region")}), UP));
    Tags other = SQUARE;
    other.push_back(s(1001, "OTHERAPP"));
    other.push_back(s(1000, "REGION"));
    as_polyline(lw_polyline(other, UP));
}

TEST(LwPolylines, RegionWithHoleAndDegenerateLoop) {
    const Tags group{s(1000, "REGION"), s(1002, "{"), i(1070, 1), s(1000, "LOOP"), i(1070, 0),  r(1010, 1),
                     r(1020, 1),        r(1010, 2),   r(1020, 1), r(1040, 0.5),    r(1010, 2),  r(1020, 2),
                     s(1000, " LOOP "), i(1070, 1),   r(1010, 9), r(1020, 9),      s(1002, "}")};
    const auto& region = as_region(lw_polyline(with_xdata(SQUARE, group), UP));
    ASSERT_EQ(region.loops.size(), 2u);
    EXPECT_TRUE(region.loops[0].outer);
    EXPECT_EQ(region.loops[0].vertices.size(), 4u);
    EXPECT_TRUE(region.loops[0].sources.empty());
    EXPECT_FALSE(region.loops[1].outer);
    ASSERT_EQ(region.loops[1].vertices.size(), 3u);
    EXPECT_EQ(region.loops[1].vertices[1], (PolyVertex{{2, 1}, 0.5, 0.0, 0.0}));
}

TEST(LwPolylines, RegionFirstLoopRules) {
    // One vertex and no further loop: the first loop is too short and goes.
    EXPECT_TRUE(as_region(lw_polyline(with_xdata(Tags{r(10, 1), r(20, 1)}, {s(1000, "REGION")}), UP)).loops.empty());

    // No 1070 in the list: the first loop is outer; the first loop is taken
    // after mirroring.
    const auto& mirrored = as_region(lw_polyline(with_xdata(SQUARE, {s(1000, "REGION")}), DOWN));
    ASSERT_EQ(mirrored.loops.size(), 1u);
    EXPECT_TRUE(mirrored.loops[0].outer);
    EXPECT_EQ(mirrored.loops[0].vertices[1].p, (Vec2{-4, 0}));
}

// ------------------------------------------------------------- splines

TEST(Splines, Degree) {
    struct Case {
        std::optional<std::int64_t> group;
        std::size_t expected;
    };
    const Case cases[] = {{std::nullopt, 3}, {0, 1}, {-4, 1}, {1, 1}, {2, 2}, {10, 10}, {25, 10}};
    for (const Case& c : cases) {
        Tags tags;
        if (c.group) tags.push_back(i(71, *c.group));
        EXPECT_EQ(spline(tags).degree, c.expected);
    }
}

Tags control_tags(int n, double z = 0.0) {
    Tags tags;
    for (int k = 0; k < n; ++k) {
        tags.push_back(r(10, k));
        tags.push_back(r(20, k % 2));
        tags.push_back(r(30, z));
    }
    return tags;
}

TEST(Splines, ConsistentControlFormIsKept) {
    Tags tags = control_tags(4, 7.0);
    tags.push_back(i(71, 3));
    tags.push_back(i(70, 1));
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) tags.push_back(r(40, k));
    tags.push_back(r(41, 2.0));  // a short weight list is not checked
    const Spline sp = spline(tags);
    EXPECT_EQ(sp.degree, 3u);
    EXPECT_EQ(sp.knots.size(), 8u);
    ASSERT_EQ(sp.control.size(), 4u);
    EXPECT_EQ(sp.control[3], (Vec2{3, 1}));  // z dropped
    EXPECT_EQ(sp.weights, std::vector<double>{2.0});
    EXPECT_TRUE(sp.closed);
}

TEST(Splines, InconsistentControlFormFallsBack) {
    // Seven knots for four control points of degree 3, with two fit points.
    Tags fitted = control_tags(4);
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) fitted.push_back(r(40, k));
    for (double v : {0.0, 5.0}) {
        fitted.push_back(r(11, v));
        fitted.push_back(r(21, v));
    }
    const Spline fit = spline(fitted);
    const std::vector<Vec2> fit_points{{0, 0}, {5, 5}};
    EXPECT_EQ(fit, Spline::fit_with(fit_points, false, plinwark_geom::spline_fit::FitOptions{}));

    // Decreasing knots, no fit points, three control points.
    Tags decreasing = control_tags(3);
    decreasing.push_back(i(71, 2));
    for (double k : {1.0, 1.0, 1.0, 0.0, 0.0, 0.0}) decreasing.push_back(r(40, k));
    const Spline clamped = spline(decreasing);
    EXPECT_EQ(clamped, Spline::from_control({{0, 0}, {1, 1}, {2, 0}}, 2));
    EXPECT_TRUE(clamped.is_valid());

    // A single control point and nothing else: kept as read.
    const Spline single = spline(control_tags(1));
    EXPECT_EQ(single.control.size(), 1u);
    EXPECT_EQ(single.degree, 3u);
    EXPECT_FALSE(single.is_valid());
}

TEST(Splines, TangentsAndTolerance) {
    const Spline sp = spline(Tags{r(12, 1.0), r(13, 0.0), r(23, 3.0), r(44, -1.0)});
    ASSERT_TRUE(sp.fit_opts.start_tangent.has_value());
    expect_near(*sp.fit_opts.start_tangent, {1.0, 0.0});
    ASSERT_TRUE(sp.fit_opts.end_tangent.has_value());
    expect_near(*sp.fit_opts.end_tangent, {0.0, 1.0});
    EXPECT_EQ(sp.fit_opts.tolerance, 0.0);
    EXPECT_FALSE(spline(Tags{}).fit_opts.start_tangent.has_value());
}

// ------------------------------------------------------- real files

// The tags of the ENTITIES record with the given type and handle.
Tags entity_of(const std::string& path, std::string_view type, std::string_view handle) {
    const auto bytes = plinwark_support::fs::read_file(path, 64u << 20);
    EXPECT_TRUE(bytes.has_value()) << path;
    if (!bytes) return {};
    const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
    EXPECT_TRUE(tags.has_value()) << path;
    if (!tags) return {};
    for (const auto& sec : plinwark_dxf::sections(*tags)) {
        if (sec.name != "ENTITIES") continue;
        for (auto& rec : plinwark_dxf::records(sec.tags)) {
            if (rec.name != type) continue;
            for (const Tag& t : rec.tags) {
                if (t.code == 5 && t.str() == handle) return std::move(rec.tags);
            }
        }
    }
    ADD_FAILURE() << type << " " << handle << " not found in " << path;
    return {};
}

// Values as an independent reader reports them for this file.
const std::string EXAMPLE = CORPUS_DIR + "example_2000.dxf";

TEST(RealFile, ArcAndEllipse) {
    SKIP_WITHOUT_CORPUS();
    const Tags a = entity_of(EXAMPLE, "ARC", "90");
    const auto arc_ = arc(a, common(a).extrusion());
    expect_near(arc_.center, {1061.049489167742, 1142.369513054377, 0.0});
    EXPECT_NEAR(arc_.radius, 830.6389483702103, 1e-9);
    EXPECT_NEAR(arc_.start, 4.623770471193484, 1e-9);
    EXPECT_NEAR(arc_.end, 2.0471994875150337, 1e-9);

    const Tags e = entity_of(EXAMPLE, "ELLIPSE", "170");
    const auto el = ellipse(e, common(e).extrusion());
    expect_near(el.center, {3532.16682102557, 2904.260916516109, 0.0});
    expect_near(el.major, {-1220.865643219909, 355.8017603696389, 0.0});
    EXPECT_NEAR(el.ratio, 0.5120328285529597, 1e-9);
    EXPECT_NEAR(el.start, 0.0, 1e-9);
    EXPECT_NEAR(el.end, 6.283185307179586, 1e-9);
}

TEST(RealFile, PolylineAndWipeout) {
    SKIP_WITHOUT_CORPUS();
    const Tags p = entity_of(EXAMPLE, "LWPOLYLINE", "156");
    const auto& pl = as_polyline(lw_polyline(p, common(p).extrusion()));
    ASSERT_EQ(pl.vertices.size(), 25u);
    EXPECT_TRUE(pl.closed);
    expect_near(pl.vertices[0].p, {-1099.847117679494, 919.4023138299});
    EXPECT_NEAR(pl.vertices[0].bulge, -0.52056705, 1e-9);
    expect_near(pl.vertices[24].p, {-1099.846072974359, 855.5662241288205});

    const auto w = wipeout(entity_of(EXAMPLE, "WIPEOUT", "258"));
    ASSERT_EQ(w.boundary.size(), 13u);
    expect_near(w.boundary[0], {4248.106762980881, 358.6031648147904});
    expect_near(w.boundary[3], {3565.8455845231215, 147.0358624645229});
    expect_near(w.boundary[11], {3611.6304666747014, 350.592890133324});
}

TEST(RealFile, Spline) {
    SKIP_WITHOUT_CORPUS();
    const Spline sp = spline(entity_of(EXAMPLE, "SPLINE", "16E"));
    EXPECT_EQ(sp.degree, 3u);
    const std::vector<Vec2> control{{-1160.70828949499, 1466.29959801825},   {-1278.733898858219, 1381.536363400083},
                                    {-393.9544459252916, 1231.131526494542}, {-1793.156271927829, 719.5692228288901},
                                    {-936.5505143705686, 1967.430418368798}, {-1656.363244849998, 1879.620298503901},
                                    {-1444.406509911975, 1581.117926364117}, {-1449.606128933269, 1436.943592467027}};
    const std::vector<double> knots{0.0,
                                    0.0,
                                    0.0,
                                    0.0,
                                    435.9284960592313,
                                    936.0853402063389,
                                    1812.54329403786,
                                    2010.593961861958,
                                    2443.398157005357,
                                    2443.398157005357,
                                    2443.398157005357,
                                    2443.398157005357};
    ASSERT_EQ(sp.control.size(), control.size());
    for (std::size_t k = 0; k < control.size(); ++k) expect_near(sp.control[k], control[k]);
    ASSERT_EQ(sp.knots.size(), knots.size());
    for (std::size_t k = 0; k < knots.size(); ++k) EXPECT_NEAR(sp.knots[k], knots[k], 1e-9);
    ASSERT_EQ(sp.fit.size(), 6u);
    expect_near(sp.fit[1], {-803.2584206390579, 1216.773557430618});
    EXPECT_FALSE(sp.closed);
    EXPECT_TRUE(sp.weights.empty());
}

}  // namespace

}  // namespace dxf_entities_test
