#pragma once

// The two font preferences: the alternate font used when a named font is
// missing (FONTALT) and the ordered list of fallback fonts tried first for a
// character the requested face cannot draw (FONTFALLBACK).
//
// A plain value: whoever keeps one guards it. The font database keeps the
// one its lookups consult (ttf::preferences); the engine keeps the one its
// system variables read and write and hands it to the database.

#include <string>
#include <string_view>
#include <vector>

namespace plinwark_fonts::ttf {

struct FontPreferences {
    // The alternate font's name; empty for none.
    std::string font_alt;
    // The fallback font names in the order they are tried.
    std::vector<std::string> fallback;

    // The preferences a run starts with: the alternate font from
    // PLINWARK_FONTALT and the list from PLINWARK_FONTFALLBACK, each set as
    // by the setters below; a variable that is not set or not valid UTF-8
    // counts as empty.
    [[nodiscard]] static FontPreferences from_environment();

    // Stores the trimmed name, at most 255 characters; "." means none.
    void set_font_alt(std::string_view value);
    // Stores the names separated by "," or ";", each trimmed and cut to 255
    // characters; empty pieces and "." are skipped, at most 16 are kept.
    void set_fallback_fonts(std::string_view value);
    // The fallback names joined by ", ".
    [[nodiscard]] std::string fallback_fonts() const;

    friend bool operator==(const FontPreferences&, const FontPreferences&) = default;
};

}  // namespace plinwark_fonts::ttf
