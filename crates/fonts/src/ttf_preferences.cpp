// The font preferences and how their texts are read.

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "plinwark_fonts/ttf.hpp"
#include "plinwark_support/unicode.hpp"
#include "utf8.hpp"

namespace plinwark_fonts::ttf {

namespace uni = plinwark_support::unicode;

namespace {

std::string first_chars(std::string_view s, std::size_t n) {
    const std::u32string chars = detail::to_chars(s);
    return detail::to_utf8(std::u32string_view(chars).substr(0, std::min(n, chars.size())));
}

std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || !uni::is_valid_utf8(v)) return {};
    return v;
}

}  // namespace

FontPreferences FontPreferences::from_environment() {
    FontPreferences p;
    p.set_font_alt(env_text("PLINWARK_FONTALT"));
    p.set_fallback_fonts(env_text("PLINWARK_FONTFALLBACK"));
    return p;
}

void FontPreferences::set_font_alt(std::string_view value) {
    const std::string_view t = uni::trim(value);
    font_alt = t == "." ? std::string() : first_chars(t, PREF_NAME_CHARS);
}

void FontPreferences::set_fallback_fonts(std::string_view value) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find_first_of(",;", start);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view piece = uni::trim(value.substr(start, end - start));
        if (piece != ".") {
            std::string cut = first_chars(piece, PREF_NAME_CHARS);
            if (!cut.empty() && out.size() < FALLBACK_NAMES_KEPT) out.push_back(std::move(cut));
        }
        start = end + 1;
    }
    fallback = std::move(out);
}

std::string FontPreferences::fallback_fonts() const {
    std::string out;
    for (const std::string& n : fallback) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

}  // namespace plinwark_fonts::ttf
