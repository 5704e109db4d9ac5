#pragma once

// Shaping of text that holds right-to-left characters: bidi ordering, one
// segment per drawing source (the face, a fallback face, the stroke font or
// missing-glyph boxes), OpenType shaping of face segments and Arabic
// presentation forms for faces that cannot join letters.

#include <optional>
#include <string_view>

#include "plinwark_fonts/shaped.hpp"

namespace plinwark_fonts::complex {

inline constexpr std::size_t MAX_CHARS = 10'000;

// True when a character of the raw text has the bidirectional class AL, R,
// RLE, RLI or RLO.
[[nodiscard]] bool is_complex(std::string_view text);

// The visual line, left to right; none when the decoded text is empty or
// longer than 10,000 characters. `font` is absent for the stroke font. The
// result never carries glyph records.
[[nodiscard]] std::optional<Shaped> shape(const std::optional<TextFont>& font, std::string_view text, double height,
                                          double width_factor, double oblique);

}  // namespace plinwark_fonts::complex
