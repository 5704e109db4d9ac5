#pragma once
// Admission rules of the stock extrusion, the straight sweep, the two lofts
// and the swedge cut. Each runs its steps in order and returns the first
// refusal; nothing is changed.

#include <span>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/feature.hpp"

namespace plinwark_solid {

Check validate_stock_feature(const Profile& profile, std::span<const Pocket> pockets, double z_mm, double height_mm);
Check validate_straight_sweep(const Profile& profile, const Point3& vector_mm, double z_mm);
Check validate_rect_loft(const RectLoft& loft);
Check validate_polygon_loft(const Profile& profile, const Pair& top_offset_mm, double z_mm, double height_mm,
                            double top_scale);
// The centre of the points' bounding box; refuses an empty list.
SolidResult<Point> polygon_loft_anchor(std::span<const Point> points);

// The identity, ends, length, width and depth of a swedge cut.
Check validate_swedge(const Swedge& swedge);
// Whether the swedge leaves at least 0.5 mm of steel in a blade of the given
// thickness.
Check check_swedge_wall(const Swedge& swedge, double thickness_mm);

}  // namespace plinwark_solid
