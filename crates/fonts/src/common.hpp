#pragma once

// Input sanitising shared by the shapers.

#include <algorithm>
#include <cmath>

namespace plinwark_fonts::detail {

// A height that is not positive and finite counts as 1.
[[nodiscard]] inline double sanitize_height(double h) { return h > 0.0 && std::isfinite(h) ? h : 1.0; }

// A width factor that is not finite or within 1e-6 of 0 counts as 1; a
// negative factor is kept and mirrors the advance direction.
[[nodiscard]] inline double sanitize_width(double w) { return std::isfinite(w) && std::fabs(w) > 1e-6 ? w : 1.0; }

// The slant of an oblique angle: its tangent limited to [-10, 10].
[[nodiscard]] inline double slant_of(double oblique) {
    const double s = std::tan(oblique);
    if (std::isnan(s)) return s;
    return std::clamp(s, -10.0, 10.0);
}

}  // namespace plinwark_fonts::detail
