#include "plinwark_fonts/shaped.hpp"

#include "utf8.hpp"

namespace plinwark_fonts {

void Shaped::push_glyph(std::vector<Polyline> contours, std::optional<TextGlyph> glyph) {
    if (glyph) {
        glyph->outline = outlines.size();
        glyphs.push_back(std::move(*glyph));
    }
    outlines.push_back(std::move(contours));
}

void Shaped::extend(Shaped&& other) {
    const std::size_t base = outlines.size();
    for (TextGlyph& g : other.glyphs) {
        g.outline += base;
        glyphs.push_back(std::move(g));
    }
    lines.insert(lines.end(), std::make_move_iterator(other.lines.begin()), std::make_move_iterator(other.lines.end()));
    outlines.insert(outlines.end(), std::make_move_iterator(other.outlines.begin()),
                    std::make_move_iterator(other.outlines.end()));
    other.glyphs.clear();
    other.lines.clear();
    other.outlines.clear();
}

std::vector<DecodedChar> decode_controls(std::string_view text) {
    const std::u32string chars = detail::to_chars(text);
    std::vector<DecodedChar> out;
    out.reserve(text.size());
    bool underline = false;
    bool overline = false;
    const std::size_t n = chars.size();
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = chars[i];
        if (c == U'%' && i + 1 < n && chars[i + 1] == U'%') {
            char32_t code = i + 2 < n ? chars[i + 2] : U' ';
            if (code >= U'A' && code <= U'Z') code = code - U'A' + U'a';
            switch (code) {
                case U'%':
                    out.push_back({U'%', underline, overline});
                    i += 3;
                    continue;
                case U'c':
                    out.push_back({0x2300, underline, overline});
                    i += 3;
                    continue;
                case U'd':
                    out.push_back({0x00B0, underline, overline});
                    i += 3;
                    continue;
                case U'p':
                    out.push_back({0x00B1, underline, overline});
                    i += 3;
                    continue;
                case U'u':
                    underline = !underline;
                    i += 3;
                    continue;
                case U'o':
                    overline = !overline;
                    i += 3;
                    continue;
                default:
                    break;
            }
            if (code >= U'0' && code <= U'9') {
                char32_t value = 0;
                std::size_t j = i + 2;
                while (j < n && j < i + 5 && chars[j] >= U'0' && chars[j] <= U'9') {
                    value = value * 10 + (chars[j] - U'0');
                    ++j;
                }
                out.push_back({value, underline, overline});
                i = j;
                continue;
            }
            out.push_back({U'%', underline, overline});
            ++i;
            continue;
        }
        out.push_back({c, underline, overline});
        ++i;
    }
    return out;
}

std::vector<Polyline> decorations(const std::vector<DecorSpan>& spans, double height) {
    std::vector<Polyline> out;
    auto pass = [&](bool DecorSpan::*flag, double y) {
        bool open = false;
        double start = 0.0;
        double end = 0.0;
        for (const DecorSpan& s : spans) {
            if (s.*flag) {
                if (!open) {
                    open = true;
                    start = s.start;
                }
                end = s.end;
            } else if (open) {
                out.push_back({Vec2{start, y}, Vec2{end, y}});
                open = false;
            }
        }
        if (open) out.push_back({Vec2{start, y}, Vec2{end, y}});
    };
    pass(&DecorSpan::underline, -0.2 * height);
    pass(&DecorSpan::overline, 1.2 * height);
    return out;
}

void missing_glyph_box(std::vector<Polyline>& lines, double x, double height, double unit) {
    const double r = x + 4.0 * unit;
    lines.push_back({Vec2{x, 0.0}, Vec2{r, 0.0}, Vec2{r, height}, Vec2{x, height}, Vec2{x, 0.0}});
}

}  // namespace plinwark_fonts
