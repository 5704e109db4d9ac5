#pragma once
// Factors between degrees and radians. Each is the double nearest to the
// exact ratio, so `d * DEG_TO_RAD` rounds the same as `d * (pi / 180)`.

#include <numbers>

namespace plinwark_support {

inline constexpr double DEG_TO_RAD = std::numbers::pi / 180.0;
inline constexpr double RAD_TO_DEG = 180.0 / std::numbers::pi;

}  // namespace plinwark_support
