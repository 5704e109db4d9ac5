#pragma once

// Font bytes for tests: files of the Debian font packages, and copies with
// chosen bytes changed.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_fonts/ttf/face.hpp"

namespace plinwark_fonts::testing {

inline constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* AMIRI = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
inline constexpr const char* NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t be32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}
inline void put_be32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

// Offset of a table in a single-face file, or 0.
inline std::size_t table_offset(const std::vector<std::uint8_t>& b, std::string_view tag,
                                std::size_t* length = nullptr) {
    const std::size_t count = (b[4] << 8) | b[5];
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t rec = 12 + i * 16;
        if (std::string_view(reinterpret_cast<const char*>(&b[rec]), 4) == tag) {
            if (length != nullptr) *length = be32_at(b, rec + 12);
            return be32_at(b, rec + 8);
        }
    }
    return 0;
}

// Renames a table of a single-face file (its directory tag), hiding it.
inline void rename_table(std::vector<std::uint8_t>& b, std::string_view tag, std::string_view to) {
    const std::size_t count = (b[4] << 8) | b[5];
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t rec = 12 + i * 16;
        if (std::string_view(reinterpret_cast<const char*>(&b[rec]), 4) == tag) {
            for (std::size_t k = 0; k < 4; ++k) b[rec + k] = static_cast<std::uint8_t>(to[k]);
        }
    }
}

}  // namespace plinwark_fonts::testing
