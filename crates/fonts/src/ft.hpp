#pragma once

// FreeType faces opened from shared font bytes. Each thread has its own
// FreeType library and a small cache of open faces; a FtFace handle keeps its
// face (and the bytes under it) alive while the caller uses it.

#include <cstdint>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "plinwark_fonts/ttf/face.hpp"

namespace plinwark_fonts::detail {

struct FtFaceBox {
    ttf::FontData data;  // keeps the memory FreeType reads from alive
    std::uint32_t index = 0;
    FT_Face face = nullptr;
    ~FtFaceBox();
};

using FtFace = std::shared_ptr<FtFaceBox>;

// Opens face `index` of `data` (served from this thread's cache when recently
// opened); null when FreeType cannot open it.
[[nodiscard]] FtFace open_face(const ttf::FontData& data, std::uint32_t index);

// Units per em of an open face, never 0.
[[nodiscard]] inline double units_per_em(const FtFaceBox& f) {
    return f.face->units_per_EM == 0 ? 1.0 : static_cast<double>(f.face->units_per_EM);
}

// The glyph index of a character through the face's Unicode character map;
// 0 when the face has no usable map or the character is not mapped.
[[nodiscard]] std::uint32_t char_index(const FtFaceBox& f, char32_t ch);

}  // namespace plinwark_fonts::detail
