#pragma once
// The model behind in-place multiline-text editing: plain text in which
// every character keeps its own format and every paragraph its own
// paragraph properties, built by edits only and turned into multiline-text
// contents with inline formatting codes when the user accepts.
//
// Positions count characters (Unicode scalar values), not bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_fonts/mtext/para.hpp"

namespace plinwark_engine::mtext_edit {

using plinwark_fonts::mtext::para::ListStyle;
using plinwark_fonts::mtext::para::ParaProps;
using plinwark_fonts::mtext::para::TabKind;

// Longest plain text, in characters.
inline constexpr std::size_t MAX_CHARS = 100'000;
// Most line feeds (paragraphs less one).
inline constexpr std::size_t MAX_LINE_FEEDS = 19'999;
// Most tab stops of one paragraph.
inline constexpr std::size_t MAX_TAB_STOPS = 64;
// Largest tab position and list indent.
inline constexpr double MAX_POSITION = 1'000'000.0;
// The first character of the placeholders for raw codes (U+E000 + i stands
// for raw code i) and the last one.
inline constexpr char32_t FIRST_PLACEHOLDER = 0xE000;
inline constexpr char32_t LAST_PLACEHOLDER = 0xE3E7;

// A colour override: an index or a true colour.
struct ColorIndex {
    std::uint16_t index = 0;
    friend bool operator==(const ColorIndex&, const ColorIndex&) = default;
};
struct TrueColor {
    std::uint32_t value = 0;
    friend bool operator==(const TrueColor&, const TrueColor&) = default;
};

// The format of one character.
struct CharFmt {
    std::optional<double> height;
    std::optional<std::string> font;
    std::optional<std::variant<ColorIndex, TrueColor>> color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;

    friend bool operator==(const CharFmt&, const CharFmt&) = default;

    // Whether anything is overridden.
    [[nodiscard]] bool any() const { return height || font || color || bold || italic || underline || overline; }
};

class Formatted {
public:
    // Empty text, one paragraph with default properties, default font Arial.
    Formatted();

    // Replaces the plain text (UTF-8); characters the edit inserts take
    // `insert`. False, with nothing changed, for a text over the limits.
    bool set_text(std::string_view text, const CharFmt& insert);
    // The half-open range of paragraphs the character range touches.
    [[nodiscard]] std::pair<std::size_t, std::size_t> paras_of(std::size_t start, std::size_t end) const;
    // Adds a tab stop to every paragraph the range touches.
    void add_tab(std::size_t start, std::size_t end, TabKind kind, double position);
    // Turns the paragraphs the range touches into list items.
    void make_list(std::size_t start, std::size_t end, ListStyle style, double indent);
    // Sets the font of every character of the range.
    void edit(std::size_t start, std::size_t end, std::string_view font);
    // The multiline-text contents with formatting codes.
    [[nodiscard]] std::string to_contents() const;

    // The plain text as UTF-8.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] const std::u32string& chars() const { return text_; }
    [[nodiscard]] const std::vector<CharFmt>& formats() const { return formats_; }
    [[nodiscard]] std::vector<CharFmt>& formats_mut() { return formats_; }
    [[nodiscard]] const std::vector<ParaProps>& paragraphs() const { return paras_; }
    [[nodiscard]] std::vector<ParaProps>& paragraphs_mut() { return paras_; }
    [[nodiscard]] std::vector<std::string>& raw_codes() { return raw_; }
    [[nodiscard]] const std::string& default_font() const { return default_font_; }
    void set_default_font(std::string font) { default_font_ = std::move(font); }

private:
    std::u32string text_;
    std::vector<CharFmt> formats_;
    std::vector<ParaProps> paras_;
    std::vector<std::string> raw_;
    std::string default_font_ = "Arial";
};

}  // namespace plinwark_engine::mtext_edit
