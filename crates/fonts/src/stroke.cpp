#include "plinwark_fonts/stroke.hpp"

#include "common.hpp"
#include "plinwark_fonts/complex.hpp"
#include "plinwark_fonts/ttf.hpp"

namespace plinwark_fonts {

namespace stroke {

namespace {
// Rows: a -2, b -1, c 0 (baseline), g 4 (x-height), i 6 (cap height).
constexpr std::string_view ZERO = "1c0d0h1i3i4h4d3c1c";
constexpr std::string_view SLASHED_ZERO = "1c0d0h1i3i4h4d3c1c 0c4i";
}  // namespace

std::optional<Glyph> glyph(char32_t ch) {
    switch (ch) {
        case U' ':
            return Glyph{2.4, ""};
        case U'!':
            return Glyph{1, "0i0e 0c0d"};
        case U'"':
            return Glyph{2, "0i0g 2i2g"};
        case U'#':
            return Glyph{4, "1c2i 2c3i 0e4e 0g4g"};
        case U'$':
            return Glyph{4, "4h3i1i0h0g1f3f4e4d3c1c0d 2i2c"};
        case U'%':
            return Glyph{4, "0h0i1i1h0h 3c3d4d4c3c 0c4i"};
        case U'&':
            return Glyph{4, "4c1h1i2i3h3g0e0d1c3c4e"};
        case U'\'':
            return Glyph{1, "0i0g"};
        case U'(':
            return Glyph{2, "2i1h0g0e1d2c"};
        case U')':
            return Glyph{2, "0i1h2g2e1d0c"};
        case U'*':
            return Glyph{4, "2d2h 0e4g 0g4e"};
        case U'+':
            return Glyph{4, "2d2h 0f4f"};
        case U',':
            return Glyph{1, "0d0b"};
        case U'-':
            return Glyph{4, "1f3f"};
        case U'.':
            return Glyph{1, "0c0d"};
        case U'/':
            return Glyph{4, "0c4i"};
        case U'0':
            return Glyph{4, ZERO};
        case U'1':
            return Glyph{4, "1h2i2c 1c3c"};
        case U'2':
            return Glyph{4, "0h1i3i4h4g0c4c"};
        case U'3':
            return Glyph{4, "0h1i3i4h4g3f1f 3f4e4d3c1c0d"};
        case U'4':
            return Glyph{4, "3c3i0e4e"};
        case U'5':
            return Glyph{4, "4i0i0f3f4e4d3c0c"};
        case U'6':
            return Glyph{4, "4h3i1i0h0d1c3c4d4e3f0f"};
        case U'7':
            return Glyph{4, "0i4i1c"};
        case U'8':
            return Glyph{4, "1f0g0h1i3i4h4g3f1f0e0d1c3c4d4e3f"};
        case U'9':
            return Glyph{4, "0d1c3c4d4h3i1i0h0g1f4f"};
        case U':':
            return Glyph{1, "0c0d 0f0g"};
        case U';':
            return Glyph{1, "0d0b 0f0g"};
        case U'<':
            return Glyph{4, "4h0f4d"};
        case U'=':
            return Glyph{4, "0e4e 0g4g"};
        case U'>':
            return Glyph{4, "0h4f0d"};
        case U'?':
            return Glyph{4, "0h1i3i4h4g2f2e 2c2d"};
        case U'@':
            return Glyph{4, "3e2d1e1f2g3f3d4d4h3i1i0h0d1c3c"};
        case U'A':
            return Glyph{4, "0c2i4c 1f3f"};
        case U'B':
            return Glyph{4, "0c0i3i4h4g3f0f 3f4e4d3c0c"};
        case U'C':
            return Glyph{4, "4h3i1i0h0d1c3c4d"};
        case U'D':
            return Glyph{4, "0c0i3i4h4d3c0c"};
        case U'E':
            return Glyph{4, "4i0i0c4c 0f3f"};
        case U'F':
            return Glyph{4, "4i0i0c 0f3f"};
        case U'G':
            return Glyph{4, "4h3i1i0h0d1c3c4d4f2f"};
        case U'H':
            return Glyph{4, "0c0i 4c4i 0f4f"};
        case U'I':
            return Glyph{2, "0i2i 1i1c 0c2c"};
        case U'J':
            return Glyph{4, "4i4d3c1c0d"};
        case U'K':
            return Glyph{4, "0c0i 4i0e 1f4c"};
        case U'L':
            return Glyph{4, "0i0c4c"};
        case U'M':
            return Glyph{4, "0c0i2f4i4c"};
        case U'N':
            return Glyph{4, "0c0i4c4i"};
        case U'O':
            return Glyph{4, ZERO};
        case U'P':
            return Glyph{4, "0c0i3i4h4g3f0f"};
        case U'Q':
            return Glyph{4, "1c0d0h1i3i4h4d3c1c 2e4c"};
        case U'R':
            return Glyph{4, "0c0i3i4h4g3f0f 2f4c"};
        case U'S':
            return Glyph{4, "4h3i1i0h0g1f3f4e4d3c1c0d"};
        case U'T':
            return Glyph{4, "0i4i 2i2c"};
        case U'U':
            return Glyph{4, "0i0d1c3c4d4i"};
        case U'V':
            return Glyph{4, "0i2c4i"};
        case U'W':
            return Glyph{4, "0i1c2f3c4i"};
        case U'X':
            return Glyph{4, "0c4i 0i4c"};
        case U'Y':
            return Glyph{4, "0i2f4i 2f2c"};
        case U'Z':
            return Glyph{4, "0i4i0c4c"};
        case U'[':
            return Glyph{2, "2i0i0c2c"};
        case U'\\':
            return Glyph{4, "0i4c"};
        case U']':
            return Glyph{2, "0i2i2c0c"};
        case U'^':
            return Glyph{4, "0f2i4f"};
        case U'_':
            return Glyph{4, "0b4b"};
        case U'`':
            return Glyph{1, "0i1h"};
        case U'a':
            return Glyph{4, "4g4c 4f3g1g0f0d1c3c4d"};
        case U'b':
            return Glyph{4, "0i0c 0d1c3c4d4f3g1g0f"};
        case U'c':
            return Glyph{4, "4f3g1g0f0d1c3c4d"};
        case U'd':
            return Glyph{4, "4i4c 4f3g1g0f0d1c3c4d"};
        case U'e':
            return Glyph{4, "0e4e4f3g1g0f0d1c3c4d"};
        case U'f':
            return Glyph{3, "3i2i1h1c 0g3g"};
        case U'g':
            return Glyph{4, "4g4b3a1a0b 4f3g1g0f0d1c3c4d"};
        case U'h':
            return Glyph{4, "0i0c 0f1g3g4f4c"};
        case U'i':
            return Glyph{1, "0c0g 0h0i"};
        case U'j':
            return Glyph{2, "2g2b1a0a 2h2i"};
        case U'k':
            return Glyph{4, "0i0c 4g0d 1e4c"};
        case U'l':
            return Glyph{2, "0i1i1d2c"};
        case U'm':
            return Glyph{4, "0c0g 0f1g2f2c 2f3g4f4c"};
        case U'n':
            return Glyph{4, "0c0g 0f1g3g4f4c"};
        case U'o':
            return Glyph{4, "1c0d0f1g3g4f4d3c1c"};
        case U'p':
            return Glyph{4, "0g0a 0f1g3g4f4d3c1c0d"};
        case U'q':
            return Glyph{4, "4g4a 4f3g1g0f0d1c3c4d"};
        case U'r':
            return Glyph{3, "0c0g 0e2g3g"};
        case U's':
            return Glyph{4, "4f3g1g0f1e3e4d3c1c0d"};
        case U't':
            return Glyph{3, "1i1d2c3c 0g3g"};
        case U'u':
            return Glyph{4, "0g0d1c3c4d 4g4c"};
        case U'v':
            return Glyph{4, "0g2c4g"};
        case U'w':
            return Glyph{4, "0g1c2e3c4g"};
        case U'x':
            return Glyph{4, "0c4g 0g4c"};
        case U'y':
            return Glyph{4, "0g2c 4g1a0a"};
        case U'z':
            return Glyph{4, "0g4g0c4c"};
        case U'{':
            return Glyph{2, "2i1h1g0f1e1d2c"};
        case U'|':
            return Glyph{1, "0i0a"};
        case U'}':
            return Glyph{2, "0i1h1g2f1e1d0c"};
        case U'~':
            return Glyph{4, "0e1f3e4f"};
        case 0x00B0:
            return Glyph{2, "1i0h1g2h1i"};
        case 0x00B1:
            return Glyph{4, "2d2h 0f4f 0c4c"};
        case 0x00D8:
        case 0x00F8:
        case 0x2300:
            return Glyph{4, SLASHED_ZERO};
        case 0x2022:
            return Glyph{2, "1d0e1f2e1d 0e2e 1d1f"};
        default:
            return std::nullopt;
    }
}

}  // namespace stroke

void draw_stroke_glyph(std::vector<Polyline>& lines, std::string_view strokes, double x, double u, double w, double s) {
    std::size_t start = 0;
    while (start <= strokes.size()) {
        std::size_t end = strokes.find(' ', start);
        if (end == std::string_view::npos) end = strokes.size();
        const std::string_view piece = strokes.substr(start, end - start);
        Polyline pts;
        for (std::size_t i = 0; i + 1 < piece.size() + 1; i += 2) {
            if (i + 2 > piece.size()) break;
            const char c = piece[i];
            const char r = piece[i + 1];
            if (c < '0' || r < 'a') continue;
            const double gx = c - '0';
            const double gy = (r - 'a') - 2;
            pts.emplace_back(x + gx * u * w + s * gy * u, gy * u);
        }
        if (pts.size() == 1) pts.push_back(pts.front() + Vec2{0.2 * u, 0.0});
        lines.push_back(std::move(pts));
        start = end + 1;
    }
}

bool is_wide_east_asian(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

double stroke_fallback_metrics(char32_t ch, double cap_height, double height) {
    return is_wide_east_asian(ch) ? height / 1000.0 : height / cap_height;
}

Shaped shape_stroke(std::string_view text, double height, double width_factor, double oblique) {
    const double h = detail::sanitize_height(height);
    const double w = detail::sanitize_width(width_factor);
    if (complex::is_complex(text)) {
        if (auto run = complex::shape(std::nullopt, text, h, w, oblique)) return std::move(*run);
    }
    const double u = h / 6.0;
    const double s = detail::slant_of(oblique);
    const double g = stroke::GAP * u * w;

    Shaped run;
    double x = 0.0;
    double trailing = 0.0;
    bool under_open = false;
    bool over_open = false;
    double under_start = 0.0;
    double over_start = 0.0;
    for (const DecodedChar& d : decode_controls(text)) {
        if (is_invisible_format(d.ch)) continue;
        double a = 0.0;
        if (const auto sg = stroke::glyph(d.ch)) {
            a = h * (sg->advance + stroke::GAP) / 6.0;
            draw_stroke_glyph(run.lines, sg->strokes, x, u, w, s);
            trailing = g;
        } else if (is_white_space(d.ch)) {
            a = h * 4.0 / 6.0;
            trailing = g;
        } else if (const auto o = ttf::fallback_glyph(d.ch)) {
            const bool wide = is_wide_east_asian(d.ch);
            const double k = stroke_fallback_metrics(d.ch, (*o)->cap_height, h);
            const double y0 = wide ? 0.12 * h : 0.0;
            auto contours = ttf::place_glyph_at(**o, x, y0, k, w, s);
            if (!contours.empty()) {
                run.push_glyph(std::move(contours), ttf::text_glyph_at(**o, d.ch, x + s * y0, y0, k, w, s));
            }
            a = k * (*o)->advance;
            trailing = 0.0;
        } else {
            a = h * 5.6 / 6.0;
            missing_glyph_box(run.lines, x, h, u * w);
            trailing = g;
        }
        if (d.underline && !under_open) {
            under_open = true;
            under_start = x;
        } else if (!d.underline && under_open) {
            run.lines.push_back({Vec2{under_start, -0.2 * h}, Vec2{x, -0.2 * h}});
            under_open = false;
        }
        if (d.overline && !over_open) {
            over_open = true;
            over_start = x;
        } else if (!d.overline && over_open) {
            run.lines.push_back({Vec2{over_start, 1.2 * h}, Vec2{x, 1.2 * h}});
            over_open = false;
        }
        x += a * w;
    }
    const double width = std::max(x - trailing, 0.0);
    if (under_open) run.lines.push_back({Vec2{under_start, -0.2 * h}, Vec2{width, -0.2 * h}});
    if (over_open) run.lines.push_back({Vec2{over_start, 1.2 * h}, Vec2{width, 1.2 * h}});
    run.advance = width;
    return run;
}

}  // namespace plinwark_fonts
