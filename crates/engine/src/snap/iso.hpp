#pragma once
// Isometric drafting: parsing the isometric plane and the ortho constraint
// (rectangular, or along the two axes of the current isometric plane).

#include <optional>
#include <string_view>

#include "plinwark_engine/settings.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::snap::iso {

using plinwark_engine::IsoPlane;
using plinwark_geom::Vec2;

// The axis angles of the isometric planes, radians counter-clockwise from
// the x axis: 30, 90 and 150 degrees.
inline constexpr double AXIS_30 = 0.5235987755982988;
inline constexpr double AXIS_90 = 1.5707963267948966;
inline constexpr double AXIS_150 = 2.6179938779914944;

// The plane a typed word names: trimmed, ASCII lower-cased, any non-empty
// prefix of "left", "top" or "right" (tried in that order). None otherwise.
[[nodiscard]] std::optional<IsoPlane> parse_plane(std::string_view text);

// The stored form: "left", "top" or "right".
[[nodiscard]] std::string_view plane_name(IsoPlane plane);

// The target `to` held to the horizontal or vertical through `from` (the
// nearer one, a tie horizontal), or, with isometric drafting on, to the
// nearer axis of the current isometric plane through `from`.
[[nodiscard]] Vec2 constrain(const Settings& settings, Vec2 from, Vec2 to);

}  // namespace plinwark_engine::snap::iso
