// libFuzzer entry point for the constrained Delaunay triangulation (see
// README.md). The faces of trimmed surfaces come from outside files, so the
// triangulation must take any coordinates: the input is read as a sequence
// of commands of 17 bytes, a tag byte and two doubles. Tag bit 0 clear
// inserts the point; set, it joins two earlier vertices, chosen by the two
// doubles' bit patterns, by a constraint when can_add_constraint allows.
//
// A refused point must come with a message; afterwards every face must run
// counter-clockwise, every directed edge must be used once and every edge
// reported as added must be a constraint.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "brevane_core/predicates.hpp"
#include "brevane_meshing/cdt.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brevane_meshing::cdt;
    Triangulation t;
    std::size_t constraints = 0;
    for (std::size_t at = 0; at + 17 <= size && at < 17 * 4096; at += 17) {
        double x = 0.0, y = 0.0;
        std::memcpy(&x, data + at + 1, 8);
        std::memcpy(&y, data + at + 9, 8);
        if ((data[at] & 1) == 0) {
            const auto h = t.insert(brevane_core::Point2{{x, y}});
            if (!h) check(!h.error().message().empty());
            continue;
        }
        if (t.num_vertices() < 2) continue;
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, &x, 8);
        std::memcpy(&b, &y, 8);
        const auto va = static_cast<VertexHandle>(a % t.num_vertices());
        const auto vb = static_cast<VertexHandle>(b % t.num_vertices());
        if (!t.can_add_constraint(va, vb)) continue;
        for (const auto& e : t.add_constraint(va, vb)) {
            ++constraints;
            if (t.num_faces() > 1) check(t.is_constraint_edge(e[0], e[1]));
        }
    }
    std::set<std::pair<VertexHandle, VertexHandle>> edges;
    for (const auto& f : t.inner_faces()) {
        check(brevane_core::predicates::orient2d(t.vertex(f[0]), t.vertex(f[1]), t.vertex(f[2])) > 0.0);
        for (int i = 0; i < 3; ++i) check(edges.emplace(f[i], f[(i + 1) % 3]).second);
    }
    (void)constraints;
    return 0;
}
