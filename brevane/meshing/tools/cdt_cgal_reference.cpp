// Writes brevane/meshing/tests/data/cdt_cgal_reference.txt: random points
// with random non-crossing constraints, triangulated by CGAL's constrained
// Delaunay triangulation. In general position the constrained Delaunay
// triangulation is unique, so the test compares our triangle set with
// CGAL's. CGAL (libcgal-dev, GPL) is used only here, never by the build;
// the table is checked in. Build and run by hand:
//
//   g++ -std=c++17 -O2 brevane/meshing/tools/cdt_cgal_reference.cpp -o /tmp/cdt_ref -lgmp -lmpfr
//   /tmp/cdt_ref > brevane/meshing/tests/data/cdt_cgal_reference.txt
//
// Lines:
//   case NAME POINTS CONSTRAINTS TRIANGLES
//   p X Y            (hexadecimal floats, in insertion order)
//   c A B            (constraint between point indices)
//   t A B C          (a triangle's point indices, ascending; triangles sorted)
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<unsigned, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

namespace {

// The generator the test uses for its own cases, so the same seed gives the
// same numbers here and there.
struct Lcg {
    std::uint64_t state;
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
};

bool crosses(const K::Point_2& a, const K::Point_2& b, const K::Point_2& c, const K::Point_2& d) {
    // Segments sharing an end may touch; any other contact counts.
    if (a == c || a == d || b == c || b == d) {
        return CGAL::collinear(a, b, c) && CGAL::collinear(a, b, d);
    }
    return CGAL::do_intersect(K::Segment_2(a, b), K::Segment_2(c, d));
}

void write_case(const char* name, std::uint64_t seed, unsigned count, unsigned tries, double reach) {
    Lcg rng{seed};
    std::vector<K::Point_2> points;
    for (unsigned i = 0; i < count; ++i) {
        const double x = rng.next(), y = rng.next();
        points.emplace_back(x, y);
    }
    std::vector<std::array<unsigned, 2>> constraints;
    for (unsigned k = 0; k < tries; ++k) {
        const auto a = static_cast<unsigned>(rng.next() * count);
        const auto b = static_cast<unsigned>(rng.next() * count);
        if (a == b || CGAL::squared_distance(points[a], points[b]) > reach * reach) continue;
        bool ok = true;
        for (const auto& c : constraints) ok = ok && !crosses(points[a], points[b], points[c[0]], points[c[1]]);
        // No other point on the segment (it would split the constraint).
        for (unsigned q = 0; q < count && ok; ++q) {
            if (q != a && q != b && CGAL::do_intersect(K::Segment_2(points[a], points[b]), points[q])) ok = false;
        }
        if (ok) constraints.push_back({a, b});
    }
    Cdt cdt;
    std::vector<Cdt::Vertex_handle> handles;
    for (unsigned i = 0; i < count; ++i) {
        handles.push_back(cdt.insert(points[i]));
        handles.back()->info() = i;
    }
    for (const auto& c : constraints) cdt.insert_constraint(handles[c[0]], handles[c[1]]);
    std::vector<std::array<unsigned, 3>> triangles;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        std::array<unsigned, 3> t{f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
        std::sort(t.begin(), t.end());
        triangles.push_back(t);
    }
    std::sort(triangles.begin(), triangles.end());
    std::printf("case %s %u %zu %zu\n", name, count, constraints.size(), triangles.size());
    for (const auto& p : points) std::printf("p %a %a\n", p.x(), p.y());
    for (const auto& c : constraints) std::printf("c %u %u\n", c[0], c[1]);
    for (const auto& t : triangles) std::printf("t %u %u %u\n", t[0], t[1], t[2]);
}

}  // namespace

int main() {
    write_case("sparse", 11, 120, 200, 0.3);
    write_case("dense", 12, 400, 600, 0.12);
    write_case("long", 13, 200, 400, 0.8);
    return 0;
}
