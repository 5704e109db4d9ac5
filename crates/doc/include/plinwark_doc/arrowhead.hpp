#pragma once
// The built-in arrowheads of dimensions and leaders: the 20 kinds, the block
// names that stand for them in drawings, and their shapes as plain geometry
// scaled to the arrow size. The renderer draws these shapes; the DXF writer
// fills the arrowhead blocks of a file with them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "plinwark_geom/vec.hpp"

namespace plinwark_doc {

// One arrowhead kind, one byte.
struct Arrowhead {
    enum Kind : std::uint8_t {
        ClosedFilled,
        ClosedBlank,
        Closed,
        Dot,
        DotSmall,
        DotBlank,
        Oblique,
        ArchTick,
        Open,
        Open90,
        Open30,
        Origin,
        Origin2,
        Small,
        BoxFilled,
        BoxBlank,
        DatumFilled,
        DatumBlank,
        Integral,
        None,
    };
    static constexpr int COUNT = 20;

    Kind kind = ClosedFilled;

    constexpr Arrowhead() = default;
    constexpr Arrowhead(Kind k) : kind(k) {}  // NOLINT(google-explicit-constructor)

    // The kind a block name stands for: trimmed, leading underscores skipped,
    // only ASCII letters and digits kept, lower-cased, then looked up. Never
    // fails: an unknown name gives ClosedFilled.
    [[nodiscard]] static Arrowhead parse(std::string_view name);

    // The block name that stands for this kind in drawings ("_ClosedFilled", ...).
    [[nodiscard]] std::string_view block_name() const;

    friend constexpr bool operator==(Arrowhead, Arrowhead) = default;
};

// Arrow geometry: polylines to stroke, and consecutive filled triangles.
struct ArrowGeom {
    std::vector<std::vector<plinwark_geom::Vec2>> lines;
    std::vector<plinwark_geom::Vec2> tris;
};

// The arrowhead with its tip at `tip`, pointing along `dir` (a unit vector,
// not normalized here) with the body behind the tip, `size` long.
[[nodiscard]] ArrowGeom arrowhead(Arrowhead kind, plinwark_geom::Vec2 tip, plinwark_geom::Vec2 dir, double size);

// A filled disc as a fan of 24 triangles (72 points).
[[nodiscard]] std::vector<plinwark_geom::Vec2> disc(plinwark_geom::Vec2 center, double radius);

}  // namespace plinwark_doc
