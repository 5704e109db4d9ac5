#pragma once
// Isometric drafting: parsing the isometric plane and the ortho constraint
// (rectangular, or along the two axes of the current isometric plane).

#include <optional>
#include <string_view>

#include <cstdint>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/settings.hpp"
#include "plinwark_geom/bounds.hpp"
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

// The snap grid's base point and angle (radians) from the drawing's
// SNAPBASE and SNAPANG (degrees); (0, 0) and 0 when missing or unreadable.
struct GridFrame {
    Vec2 base;
    double angle = 0.0;
};
[[nodiscard]] GridFrame grid_frame(const plinwark_doc::Drawing& drawing);

// One line of the isometric grid as shown.
struct GridLine {
    Vec2 start;
    Vec2 end;
    bool major = false;

    friend bool operator==(const GridLine&, const GridLine&) = default;
};

// The lines of the isometric grid (along 30, 90 and 150 degrees turned by
// the angle) inside the view rectangle; every `major`-th line is major.
// Empty when more than 2,000 lines would be needed in one direction.
[[nodiscard]] std::vector<GridLine> grid_lines(const plinwark_geom::Bounds2& view, std::uint32_t major, double spacing,
                                               Vec2 base, double angle);

// The nearest point of the isometric lattice of the spacing; the point
// itself for an unusable spacing or a non-finite result.
[[nodiscard]] Vec2 lattice_snap(Vec2 p, double spacing, Vec2 base, double angle);

// With snap and isometric drafting on and polar snap off, the point on the
// isometric lattice (spacing snapunit.y) and the settings with snap mode
// switched off; otherwise both unchanged.
[[nodiscard]] std::pair<Vec2, Settings> grid_snap(const plinwark_doc::Drawing& drawing, const Settings& settings,
                                                  Vec2 p);

}  // namespace plinwark_engine::snap::iso
