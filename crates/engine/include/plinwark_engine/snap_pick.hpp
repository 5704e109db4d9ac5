#pragma once
// A deferred tangent or perpendicular object-snap pick: the geometry of the
// picked object, taken before the other end of the line is known. The snap
// module builds and resolves these; prompts and inputs only carry them.

#include <cstdint>
#include <variant>

#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::snap {

using plinwark_geom::Vec2;

// Snap kind bits carried by a deferred pick.
inline constexpr std::uint32_t PERPENDICULAR = 128;
inline constexpr std::uint32_t TANGENT = 256;

// A picked circle (or arc): its centre and radius, the hint (the point of
// the curve nearest to where the user picked) and the kind, TANGENT or
// PERPENDICULAR.
struct DeferredCircle {
    double radius = 0.0;
    Vec2 centre;
    Vec2 hint;
    std::uint32_t kind = TANGENT;

    friend bool operator==(const DeferredCircle&, const DeferredCircle&) = default;
};

// A picked straight segment: its two ends, the hint and the kind (always
// PERPENDICULAR).
struct DeferredLine {
    Vec2 start;
    Vec2 end;
    Vec2 hint;
    std::uint32_t kind = PERPENDICULAR;

    friend bool operator==(const DeferredLine&, const DeferredLine&) = default;
};

// Compared member by member as floating-point numbers: a NaN coordinate
// never compares equal.
using DeferredSnap = std::variant<DeferredCircle, DeferredLine>;

}  // namespace plinwark_engine::snap
