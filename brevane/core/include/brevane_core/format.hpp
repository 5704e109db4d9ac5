#pragma once
// Number and vector texts shared by the kernel's messages.

#include <string>

#include "brevane_core/vec.hpp"

namespace brevane_core::format {

// Shortest decimal that reads back to the same double, never with an
// exponent, without ".0" for whole numbers (1e-7 → "0.0000001").
std::string display_f64(double v);
// Debugging form: whole numbers keep ".0"; magnitudes of 1e16 or more, or
// non-zero below 1e-4, use exponent notation ("1e-7").
std::string debug_f64(double v);
// "[x, y, z]" with the debugging form of each coordinate.
template <std::size_t N>
std::string debug(const Vec<N>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < N; ++i) {
        if (i) s += ", ";
        s += debug_f64(v[i]);
    }
    return s + "]";
}

}  // namespace brevane_core::format
