#pragma once

// Bidirectional text: embedding levels and visual runs (Unicode Bidirectional
// Algorithm), and the Arabic joining types, contextual forms and presentation
// forms used when a face cannot join letters itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace plinwark_fonts::bidi {

// Paragraph direction: 0 left-to-right, 1 right-to-left, 2 from the first
// strong character (left-to-right when there is none).
inline constexpr std::uint8_t DIR_LTR = 0;
inline constexpr std::uint8_t DIR_RTL = 1;
inline constexpr std::uint8_t DIR_AUTO = 2;

// A maximal run of one embedding level, characters [start, end).
struct VisualRun {
    std::size_t start = 0;
    std::size_t end = 0;
    bool rtl = false;
    friend bool operator==(const VisualRun&, const VisualRun&) = default;
};

// One embedding level per character of the UTF-8 text, in logical order,
// after the line rules (trailing white space back to the paragraph level).
[[nodiscard]] std::vector<std::uint8_t> char_levels(std::string_view text, std::uint8_t direction);

// The level runs of the characters taken as one line, in visual order.
[[nodiscard]] std::vector<VisualRun> visual_runs(std::u32string_view chars, std::uint8_t direction);

// L2 of the bidirectional algorithm: the visual order of items with these
// levels (indices into `levels`, left to right).
[[nodiscard]] std::vector<std::size_t> reorder_by_levels(const std::vector<std::uint8_t>& levels);

// Bidirectional class tests.
[[nodiscard]] bool is_rtl_class(char32_t ch);   // AL, R, RLE, RLI, RLO
[[nodiscard]] bool is_strong_rtl(char32_t ch);  // R, AL
[[nodiscard]] bool is_strong_ltr(char32_t ch);  // L
[[nodiscard]] bool is_nsm(char32_t ch);         // NSM

// Joining types.
inline constexpr std::uint8_t JOIN_U = 0;
inline constexpr std::uint8_t JOIN_R = 1;
inline constexpr std::uint8_t JOIN_D = 2;
inline constexpr std::uint8_t JOIN_C = 3;
inline constexpr std::uint8_t JOIN_T = 4;

// Contextual forms.
inline constexpr std::uint8_t FORM_ISOLATED = 0;
inline constexpr std::uint8_t FORM_FINAL = 1;
inline constexpr std::uint8_t FORM_INITIAL = 2;
inline constexpr std::uint8_t FORM_MEDIAL = 3;
inline constexpr std::uint8_t FORM_NONE = 4;

[[nodiscard]] std::uint8_t joining_type(char32_t ch);
[[nodiscard]] std::vector<std::uint8_t> joining_forms(std::u32string_view chars);
[[nodiscard]] std::optional<char32_t> presentation_form(char32_t ch, std::uint8_t form);

}  // namespace plinwark_fonts::bidi
