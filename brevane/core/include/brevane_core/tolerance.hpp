#pragma once
// The kernel's tolerance and the per-coordinate nearness test built on it.

#include <cmath>

namespace brevane_core {

inline constexpr double TOLERANCE = 1.0e-6;
inline constexpr double TOLERANCE2 = TOLERANCE * TOLERANCE;

// |a - b| <= TOLERANCE; a NaN is never near anything.
inline bool near(double a, double b) { return std::abs(a - b) <= TOLERANCE; }

}  // namespace brevane_core
