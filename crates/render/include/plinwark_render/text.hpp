#pragma once
// Glyph meshes: a shaped glyph's outline filled into triangles at a level of
// detail that suits its size on the output, kept in a process-wide cache.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "plinwark_fonts/shaped.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_render::text {

using plinwark_geom::Vec2;

inline constexpr std::size_t MAX_OUTLINE_POINTS = 16'384;
inline constexpr double MAX_OUTLINE_COORD = 1'000'000.0;
inline constexpr std::size_t MAX_SIMPLIFY_WORK = 1'000'000;
inline constexpr std::size_t CACHE_MAX_ENTRIES = 8'192;
inline constexpr std::uint64_t CACHE_MAX_BYTES = 67'108'864;

struct Mesh {
    std::vector<Vec2> triangles;
    std::shared_ptr<const std::vector<std::vector<Vec2>>> contours;
};

// Exact (tag 0), Level n (tag 1: simplified at 2^n outline units) or Box
// (tag 2: the glyph's bounding rectangle).
struct MeshDetail {
    std::uint8_t tag = 0;
    std::int16_t level = 0;

    friend bool operator==(const MeshDetail& a, const MeshDetail& b) {
        return a.tag == b.tag && (a.tag != 1 || a.level == b.level);
    }
};

// The level of detail for a glyph mapped by `linear` (two columns) seen at
// `resolution` output units.
[[nodiscard]] MeshDetail detail_for(const double linear[4], double resolution);

// The mesh of a glyph, in outline units (1000 per em).
[[nodiscard]] std::shared_ptr<const Mesh> mesh(const plinwark_fonts::TextGlyph& glyph, const double linear[4],
                                               double resolution);

// Iterative Ramer-Douglas-Peucker simplification of a closed contour.
[[nodiscard]] std::vector<Vec2> simplify(const std::vector<Vec2>& points, double tolerance);

// The cache's current entry count and estimated size.
struct CacheStats {
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
};
[[nodiscard]] CacheStats cache_stats();
void clear_cache();

}  // namespace plinwark_render::text
