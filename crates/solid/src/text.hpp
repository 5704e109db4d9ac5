#pragma once
// Number texts of the knife sentences.

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace plinwark_solid::text {

// `v` with `decimals` decimals, then trailing zeros and a trailing point
// removed (2.50 gives 2.5, 3.00 gives 3).
inline std::string trimmed(double v, int decimals) {
    std::string s = fmt::format("{:.{}f}", v, decimals);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

// The shortest decimal text that reads back to the same value, never in
// exponent form.
inline std::string shortest(double v) {
    std::string s = fmt::format("{}", v);
    if (s.find_first_of("eE") == std::string::npos) {
        if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
        return s;
    }
    // Exponent form: write enough fixed decimals to read back exactly.
    for (int d = 0; d <= 340; ++d) {
        std::string f = fmt::format("{:.{}f}", v, d);
        if (std::stod(f) == v) return f;
    }
    return s;
}

// A feature identity of 1 to 256 bytes without C0 controls, DEL or C1
// controls (encoded C2 80 to C2 9F).
inline bool valid_feature_id(std::string_view id) {
    if (id.empty() || id.size() > 256) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const auto b = static_cast<unsigned char>(id[i]);
        if (b < 0x20 || b == 0x7F) return false;
        if (b == 0xC2 && i + 1 < id.size()) {
            const auto next = static_cast<unsigned char>(id[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return false;
        }
    }
    return true;
}

}  // namespace plinwark_solid::text
