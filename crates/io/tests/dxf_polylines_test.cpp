#include "dxf_polylines.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "corpus.hpp"
#include "dxf_entities.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_polylines_test {

namespace {

using io_test::i;
using io_test::r;
using io_test::s;

using namespace plinwark_io::dxf_polylines;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Face3d;
using plinwark_doc::entity::KindId;
using plinwark_doc::entity::LwPolyline;
using plinwark_doc::entity::Polyline3d;
using plinwark_dxf::Value;
using plinwark_geom::Vec3;
using Tags = std::vector<Tag>;
using Records = std::vector<Section>;

Section vertex(double x, double y, double z, Tags extra = {}) {
    Tags t{r(10, x), r(20, y), r(30, z)};
    t.insert(t.end(), extra.begin(), extra.end());
    return Section{"VERTEX", std::move(t)};
}
Section face_record(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    return Section{"VERTEX", {i(70, 128), i(71, a), i(72, b), i(73, c), i(74, d)}};
}
Section seqend() { return Section{"SEQEND", {}}; }
Section line() { return Section{"LINE", {r(10, 0.0), r(11, 1.0)}}; }

// Runs the reader over `run`, which follows the POLYLINE record at index 0.
struct Read {
    std::optional<PolylineRun> result;
    std::size_t cursor = 0;
    std::uint64_t skipped = 0;
};
Read read(const Tags& head, Records run, const Common& common = {}) {
    run.insert(run.begin(), Section{"POLYLINE", head});
    Read out;
    out.cursor = 1;
    out.result = polyline(head, plinwark_dxf::views(run), out.cursor, common, out.skipped);
    return out;
}

const LwPolyline& lw(const Read& rd) {
    static const LwPolyline none;
    const auto* p = rd.result ? rd.result->kind.get_if<KindId::LwPolyline>() : nullptr;
    if (p == nullptr) {
        ADD_FAILURE() << "not a 2D polyline";
        return none;
    }
    return *p;
}

// All faces of a mesh result, the POLYLINE's own first.
std::vector<Face3d> faces(const Read& rd) {
    if (!rd.result) return {};
    const auto* f = rd.result->kind.get_if<KindId::Face3d>();
    if (f == nullptr) {
        ADD_FAILURE() << "not a face";
        return {};
    }
    std::vector<Face3d> all{*f};
    all.insert(all.end(), rd.result->further_faces.begin(), rd.result->further_faces.end());
    return all;
}

void expect_near(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// ------------------------------------------------------------ 2D polylines

TEST(Polyline2d, ReadsVerticesConsumesSeqendAndMirrorsDownwardExtrusion) {
    const Records run{vertex(1.0, 2.0, 9.0, {r(42, 0.5), r(40, 0.25), r(41, 0.75)}), vertex(3.0, 4.0, 0.0),
                      vertex(-5.0, 6.0, 0.0, {r(42, -1.0)}), seqend(), line()};
    struct Case {
        double ext_z;
        double s;
    };
    for (const Case c : {Case{1.0, 1.0}, Case{-1.0, -1.0}}) {
        Common common;
        common.set_extrusion(Vec3{0.0, 0.0, c.ext_z});
        const Read rd = read({i(70, 0)}, run, common);
        EXPECT_EQ(rd.cursor, 5u) << "the SEQEND is consumed, the LINE is not";
        EXPECT_EQ(rd.skipped, 0u);
        ASSERT_TRUE(rd.result.has_value());
        EXPECT_TRUE(rd.result->further_faces.empty());
        const LwPolyline& pl = lw(rd);
        ASSERT_EQ(pl.vertices.size(), 3u);
        EXPECT_EQ(pl.vertices[0], (plinwark_geom::PolyVertex{{1.0 * c.s, 2.0}, 0.5 * c.s, 0.25, 0.75}));
        EXPECT_EQ(pl.vertices[1], (plinwark_geom::PolyVertex{{3.0 * c.s, 4.0}, 0.0, 0.0, 0.0}));
        EXPECT_EQ(pl.vertices[2], (plinwark_geom::PolyVertex{{-5.0 * c.s, 6.0}, -1.0 * c.s, 0.0, 0.0}));
        EXPECT_FALSE(pl.closed);
        EXPECT_FALSE(pl.plinegen);
    }
}

TEST(Polyline2d, HeadGroups) {
    struct Case {
        Tags head;
        double const_width;
        double elevation;
        bool closed;
        bool plinegen;
    };
    const Case cases[] = {
        {{r(40, 2.0), r(41, 3.0)}, 2.0, 0.0, false, false},
        {{r(40, -1.0), r(41, 5.0)}, 0.0, 0.0, false, false},
        {{r(40, 4.0)}, 0.0, 0.0, false, false},  // absent 41 counts as 0
        {{i(70, 1 + 128), r(30, 7.5), r(40, 1.5), r(41, 1.5)}, 1.5, 7.5, true, true},
        {{i(70, 2 + 4), s(40, "nan")}, 0.0, 0.0, false, false},
    };
    for (const Case& c : cases) {
        const Read rd = read(c.head, {vertex(0.0, 0.0, 0.0), seqend()});
        const LwPolyline& pl = lw(rd);
        EXPECT_EQ(pl.const_width, c.const_width);
        EXPECT_EQ(pl.elevation, c.elevation);
        EXPECT_EQ(pl.closed, c.closed);
        EXPECT_EQ(pl.plinegen, c.plinegen);
    }
}

TEST(Polyline2d, VertexFlagsChooseWhatIsKept) {
    // A spline frame control point (16) is left out; a curve-fit vertex (1),
    // a spline vertex (8) and a vertex without flags are kept.
    const Read rd = read({i(70, 4)}, {vertex(1.0, 0.0, 0.0, {i(70, 1)}), vertex(2.0, 0.0, 0.0, {i(70, 16)}),
                                      vertex(3.0, 0.0, 0.0, {i(70, 8)}), vertex(4.0, 0.0, 0.0), seqend()});
    const LwPolyline& pl = lw(rd);
    ASSERT_EQ(pl.vertices.size(), 3u);
    EXPECT_EQ(pl.vertices[0].p.x, 1.0);
    EXPECT_EQ(pl.vertices[1].p.x, 3.0);
    EXPECT_EQ(pl.vertices[2].p.x, 4.0);
    EXPECT_EQ(rd.cursor, 6u);
}

TEST(Polyline2d, RunEndsAtTheFirstOtherRecord) {
    // Directly followed by a LINE: an empty polyline, the LINE untouched.
    const Read a = read({}, {line(), seqend()});
    EXPECT_TRUE(lw(a).vertices.empty());
    EXPECT_EQ(a.cursor, 1u);
    // At the end of the list.
    const Read b = read({}, {});
    EXPECT_TRUE(lw(b).vertices.empty());
    EXPECT_EQ(b.cursor, 1u);
    // Type names are matched byte for byte: "vertex" and "seqend" end the run.
    const Read c = read({}, {vertex(1.0, 1.0, 0.0), Section{"vertex", {}}});
    EXPECT_EQ(lw(c).vertices.size(), 1u);
    EXPECT_EQ(c.cursor, 2u);
    const Read d = read({}, {vertex(1.0, 1.0, 0.0), Section{"seqend", {}}});
    EXPECT_EQ(d.cursor, 2u);
    // Unreadable vertex values count as 0.
    const Read e = read({}, {Section{"VERTEX", {s(10, "x"), r(20, std::numeric_limits<double>::infinity())}}});
    ASSERT_EQ(lw(e).vertices.size(), 1u);
    EXPECT_EQ(lw(e).vertices[0], plinwark_geom::PolyVertex{});
}

// ------------------------------------------------------------ 3D polylines

TEST(Polyline3dRun, KeepsZAndClosedFlag) {
    Common down;
    down.set_extrusion(Vec3{0.0, 0.0, -1.0});
    const Read rd = read({i(70, 8 + 1)},
                         {vertex(1.0, 2.0, 3.0, {i(70, 32)}), vertex(-4.0, 5.0, -6.0, {i(70, 32)}), seqend()}, down);
    ASSERT_TRUE(rd.result.has_value());
    const auto* p = rd.result->kind.get_if<KindId::Polyline3d>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, (Polyline3d{{Vec3{1.0, 2.0, 3.0}, Vec3{-4.0, 5.0, -6.0}}, true}));
    EXPECT_EQ(rd.cursor, 4u);
}

// ------------------------------------------------------------ polyface meshes

Records four_mesh_vertices() {
    Records run;
    for (int k = 1; k <= 4; ++k) run.push_back(vertex(k, 10.0 * k, 100.0 * k, {i(70, 192)}));
    return run;
}
Vec3 v(int k) { return Vec3{1.0 * k, 10.0 * k, 100.0 * k}; }

TEST(Polyface, FacesFromIndexedVertices) {
    struct Case {
        std::array<std::int64_t, 4> idx;
        std::array<Vec3, 4> corners;
        std::uint8_t hidden;
    };
    const Case cases[] = {
        // A triangle: the fourth corner repeats the third and its edge
        // follows the visibility of the third edge.
        {{1, 2, -3, 0}, {v(1), v(2), v(3), v(3)}, 12},
        {{1, -2, 3, 0}, {v(1), v(2), v(3), v(3)}, 2},
        // Zeros are skipped, the corner number counts taken corners only.
        {{-1, 0, 2, -3}, {v(1), v(2), v(3), v(3)}, 1 | 4 | 8},
        {{-4, 3, 2, -1}, {v(4), v(3), v(2), v(1)}, 1 | 8},
    };
    for (const Case& c : cases) {
        Records run = four_mesh_vertices();
        run.push_back(face_record(c.idx[0], c.idx[1], c.idx[2], c.idx[3]));
        run.push_back(seqend());
        const Read rd = read({i(70, 64)}, run);
        const auto all = faces(rd);
        ASSERT_EQ(all.size(), 1u) << c.idx[0];
        EXPECT_EQ(all[0].corners, c.corners);
        EXPECT_EQ(all[0].hidden_edges, c.hidden);
        EXPECT_EQ(rd.skipped, 0u);
        EXPECT_EQ(rd.cursor, run.size() + 1);
    }
}

TEST(Polyface, UnusableFaceRecordsAreDropped) {
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
    // Out of range (also past the vertex count by one, and the most negative
    // index), or fewer than three corners.
    for (const auto& idx :
         {std::array<std::int64_t, 4>{1, 2, 9, 0}, {1, 2, 3, 5}, {1, 2, MIN, 3}, {1, 2, 0, 0}, {0, 0, 0, 0}}) {
        Records run = four_mesh_vertices();
        run.push_back(face_record(idx[0], idx[1], idx[2], idx[3]));
        run.push_back(seqend());
        const Read alone = read({i(70, 64)}, run);
        EXPECT_FALSE(alone.result.has_value()) << idx[2];
        EXPECT_EQ(alone.skipped, 1u);
        EXPECT_EQ(alone.cursor, run.size() + 1);

        // Next to a usable face only the bad record goes, without a count.
        run.insert(run.end() - 1, face_record(2, 3, 4, 0));
        const Read mixed = read({i(70, 64)}, run);
        const auto all = faces(mixed);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].corners[0], v(2));
        EXPECT_EQ(mixed.skipped, 0u);
    }
}

TEST(Polyface, SeveralFacesKeepTheirOrderAndMeshWinsOverOtherFlags) {
    Records run = four_mesh_vertices();
    run.push_back(face_record(1, 2, 3, 0));
    run.push_back(face_record(2, 3, 4, 0));
    run.push_back(face_record(4, 3, 2, 1));
    const Read rd = read({i(70, 64 + 16 + 8)}, run);
    ASSERT_TRUE(rd.result.has_value());
    ASSERT_EQ(rd.result->further_faces.size(), 2u);
    const auto all = faces(rd);
    EXPECT_EQ(all[0].corners[0], v(1));
    EXPECT_EQ(all[1].corners[0], v(2));
    EXPECT_EQ(all[2].corners[0], v(4));
    // Without face records nothing is left.
    const Read none = read({i(70, 64)}, four_mesh_vertices());
    EXPECT_FALSE(none.result.has_value());
    EXPECT_EQ(none.skipped, 1u);
}

// ------------------------------------------------------------ polygon meshes

// Vertex k of a polygon mesh lies at (k, 0, 0).
Records grid(int count) {
    Records run;
    for (int k = 0; k < count; ++k) run.push_back(vertex(k, 0.0, 0.0, {i(70, 64)}));
    run.push_back(seqend());
    return run;
}

TEST(PolygonMesh, SizeRulesAndFaceCounts) {
    struct Case {
        Tags head;
        int vertices;
        std::optional<std::size_t> faces;
    };
    const Case cases[] = {
        {{i(70, 16), i(71, 3), i(72, 4)}, 12, 6},
        {{i(70, 16 + 1 + 32), i(71, 3), i(72, 4)}, 12, 12},
        {{i(70, 16 + 1), i(71, 3), i(72, 4)}, 12, 9},
        {{i(70, 16 + 32), i(71, 3), i(72, 4)}, 12, 8},
        {{i(70, 16), i(71, 3), i(72, 4)}, 10, std::nullopt},
        {{i(70, 16), i(71, 3), i(72, 4)}, 14, 6},
        {{i(70, 16), i(71, 2), i(72, 2), i(73, 3), i(74, 3)}, 9, 4},
        {{i(70, 16), i(71, 1), i(72, 4)}, 4, std::nullopt},
        {{i(70, 16), i(71, -3), i(72, -4)}, 12, std::nullopt},
        {{i(70, 16), i(72, 4)}, 12, std::nullopt},
        {{i(70, 16), i(73, 3), i(74, 4)}, 12, 6},
        {{i(70, 16), i(73, 3), i(74, 4)}, 13, std::nullopt},  // the fallback reads 71 and 72 only
        {{i(70, 16), i(71, std::int64_t{1} << 33), i(72, std::int64_t{1} << 33)}, 4, std::nullopt},
        {{i(70, 16), i(71, 0x7fffffffffffffff), i(72, 4)}, 4, std::nullopt},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const Read rd = read(c.head, grid(c.vertices));
        EXPECT_EQ(rd.cursor, static_cast<std::size_t>(c.vertices) + 2) << k;
        if (!c.faces) {
            EXPECT_FALSE(rd.result.has_value()) << k;
            EXPECT_EQ(rd.skipped, 1u) << k;
            continue;
        }
        EXPECT_EQ(faces(rd).size(), *c.faces) << k;
        EXPECT_EQ(rd.skipped, 0u) << k;
    }
}

TEST(PolygonMesh, FaceCornersWalkRowsAndWrapWhenClosed) {
    const Read rd = read({i(70, 16 + 1 + 32), i(71, 3), i(72, 4)}, grid(14));
    const auto all = faces(rd);
    ASSERT_EQ(all.size(), 12u);
    const auto corners = [](double a, double b, double c, double d) {
        return std::array<Vec3, 4>{Vec3{a, 0, 0}, Vec3{b, 0, 0}, Vec3{c, 0, 0}, Vec3{d, 0, 0}};
    };
    // V(r, c) = r * 4 + c; corners V(r, c-1), V(r, c), V(r+1, c), V(r+1, c-1).
    EXPECT_EQ(all[0].corners, corners(0, 1, 5, 4));
    EXPECT_EQ(all[3].corners, corners(3, 0, 4, 7));    // column 4 stands for column 0
    EXPECT_EQ(all[4].corners, corners(4, 5, 9, 8));    // second row
    EXPECT_EQ(all[11].corners, corners(11, 8, 0, 3));  // the last row joins the first
    for (const Face3d& f : all) EXPECT_EQ(f.hidden_edges, 0);
}

TEST(PolylineCounter, SaturatesAtItsLargestValue) {
    Records run{seqend()};
    run.insert(run.begin(), Section{"POLYLINE", {i(70, 64)}});
    std::size_t cursor = 1;
    std::uint64_t skipped = std::numeric_limits<std::uint64_t>::max();
    EXPECT_FALSE(polyline(run[0].tags, plinwark_dxf::views(run), cursor, Common{}, skipped).has_value());
    EXPECT_EQ(skipped, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(cursor, 2u);
}

// ------------------------------------------------------------ real files

// Reads the POLYLINE with the given handle from the file's ENTITIES section.
Read corpus_polyline(const std::string& file, std::string_view handle) {
    Read out;
    const auto bytes = plinwark_support::fs::read_file(CORPUS_DIR + file, 64u << 20);
    EXPECT_TRUE(bytes.has_value()) << file;
    if (!bytes) return out;
    const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
    EXPECT_TRUE(tags.has_value()) << file;
    if (!tags) return out;
    for (const auto& sec : plinwark_dxf::sections(*tags)) {
        if (sec.name != "ENTITIES") continue;
        const auto recs = plinwark_dxf::records(sec.tags);
        for (std::size_t k = 0; k < recs.size(); ++k) {
            if (recs[k].name != "POLYLINE") continue;
            bool match = false;
            for (const Tag& t : recs[k].tags) match = match || (t.code == 5 && t.str() == handle);
            if (!match) continue;
            out.cursor = k + 1;
            const Common common = plinwark_io::dxf_entities::common(recs[k].tags);
            out.result = polyline(recs[k].tags, plinwark_dxf::views(recs), out.cursor, common, out.skipped);
            EXPECT_EQ(recs[out.cursor - 1].name, "SEQEND");
            return out;
        }
    }
    ADD_FAILURE() << "POLYLINE " << handle << " not found in " << file;
    return out;
}

// Values as an independent reader reports them for example_r12.dxf.
TEST(PolylineRealFile, OpenPolyline2d) {
    SKIP_WITHOUT_CORPUS();
    const Read rd = corpus_polyline("example_r12.dxf", "8D");
    const LwPolyline& pl = lw(rd);
    const std::array<std::array<double, 2>, 7> expected{{{571.6812651496753, 1289.727758628673},
                                                         {950.4337964778983, 1016.513309439171},
                                                         {797.0517376842868, 941.8483272855899},
                                                         {600.4080708725392, 989.0051576564304},
                                                         {478.4890027274623, 1142.264860760166},
                                                         {918.970809952963, 1130.475653167456},
                                                         {571.6812651496753, 1289.727758628673}}};
    ASSERT_EQ(pl.vertices.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(pl.vertices[k].p.x, expected[k][0], 1e-9);
        EXPECT_NEAR(pl.vertices[k].p.y, expected[k][1], 1e-9);
        EXPECT_EQ(pl.vertices[k].bulge, 0.0);
    }
    EXPECT_FALSE(pl.closed);
    EXPECT_EQ(pl.elevation, 0.0);
}

TEST(PolylineRealFile, ClosedPolyline3d) {
    SKIP_WITHOUT_CORPUS();
    const Read rd = corpus_polyline("example_r12.dxf", "41A");
    ASSERT_TRUE(rd.result.has_value());
    const auto* p = rd.result->kind.get_if<KindId::Polyline3d>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->closed);
    const std::array<Vec3, 4> expected{
        Vec3{1945.931684777708, 4029.762227574174, 0.0}, Vec3{2263.008982973159, 4198.776713909552, 0.0},
        Vec3{4263.008982973159, 5198.776713909552, 5.0}, Vec3{3869.533843413767, 4177.649923262783, 0.0}};
    ASSERT_EQ(p->points.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) expect_near(p->points[k], expected[k]);
}

TEST(PolylineRealFile, PolyfaceKeepsOnlyFacesWithThreeCorners) {
    SKIP_WITHOUT_CORPUS();
    // Of its three face records, two name fewer than three corners.
    const Read rd = corpus_polyline("example_r12.dxf", "4E4");
    const auto all = faces(rd);
    ASSERT_EQ(all.size(), 1u);
    const std::array<Vec3, 4> expected{
        Vec3{7589.907311657487, 3459.338235466486, 0.0}, Vec3{7315.107033387947, 4135.396288248833, 0.0},
        Vec3{7568.76887194431, 4241.030348923501, 0.0}, Vec3{8033.815529131098, 4304.41082830463, 0.0}};
    for (std::size_t k = 0; k < 4; ++k) expect_near(all[0].corners[k], expected[k]);
    EXPECT_EQ(all[0].hidden_edges, 0);
    EXPECT_EQ(rd.skipped, 0u);
}

}  // namespace

}  // namespace dxf_polylines_test
