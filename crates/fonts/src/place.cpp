#include "plinwark_fonts/place.hpp"

#include <cmath>
#include <numbers>

#include "common.hpp"
#include "plinwark_fonts/complex.hpp"
#include "plinwark_fonts/stroke.hpp"
#include "plinwark_fonts/ttf.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_fonts {

namespace uni = plinwark_support::unicode;

TextFont TextFont::resolve(std::string_view name) {
    if (auto face = ttf::find(name)) return TextFont::of(*face);
    const std::string_view trimmed = uni::trim(name);
    if (trimmed.empty() || uni::eq_ignore_ascii_case(trimmed, "Plinwark Stroke")) return stroke();
    if (auto alt = ttf::find(ttf::font_alt())) return TextFont::of(*alt);
    return stroke();
}

double line_width(std::string_view text, double height, double width_factor) {
    if (complex::is_complex(text)) {
        if (auto run = complex::shape(std::nullopt, text, detail::sanitize_height(height),
                                      detail::sanitize_width(width_factor), 0.0)) {
            return run->advance;
        }
    }
    const double h = height;
    const double w = width_factor;
    double sum = 0.0;
    const auto chars = decode_controls(text);
    bool last_is_fallback = false;
    bool any = false;
    for (const DecodedChar& d : chars) {
        if (is_invisible_format(d.ch)) continue;
        any = true;
        last_is_fallback = false;
        if (const auto g = stroke::glyph(d.ch)) {
            sum += (g->advance + stroke::GAP) / 6.0 * h * w;
        } else if (is_white_space(d.ch)) {
            sum += 4.0 / 6.0 * h * w;
        } else if (const auto o = ttf::fallback_glyph(d.ch)) {
            sum += (*o)->advance * stroke_fallback_metrics(d.ch, (*o)->cap_height, h) * w;
            last_is_fallback = true;
        } else {
            sum += 5.6 / 6.0 * h * w;
        }
    }
    if (!any || !last_is_fallback) sum -= stroke::GAP / 6.0 * h * w;
    return sum < 0.0 ? 0.0 : sum;
}

Vec2 align_offset(HAlign h, VAlign v, double width, double height) {
    double dx = 0.0;
    if (h == HAlign::Center || h == HAlign::Middle) dx = -width / 2.0;
    if (h == HAlign::Right) dx = -width;
    double dy = 0.0;
    if (h == HAlign::Middle) {
        dy = -height / 2.0;
    } else {
        switch (v) {
            case VAlign::Baseline:
                break;
            case VAlign::Bottom:
                dy = height / 3.0;
                break;
            case VAlign::Middle:
                dy = -height / 2.0;
                break;
            case VAlign::Top:
                dy = -height;
                break;
        }
    }
    return {dx, dy};
}

PlacedText place(const TextFont& font, std::string_view text, const TextParams& p) {
    double h = p.height > 0.0 && std::isfinite(p.height) ? p.height : 1.0;
    double rotation = std::isfinite(p.rotation) ? p.rotation : 0.0;
    double wf = p.width_factor;
    const bool two_point = p.halign == HAlign::Aligned || p.halign == HAlign::Fit;
    if (two_point && p.align_pt) {
        const Vec2 d = *p.align_pt - p.insert;
        const double distance = d.len();
        double r = std::atan2(d.y, d.x);
        if (std::isfinite(r)) {
            r = std::fmod(r, 2.0 * std::numbers::pi);
            if (r < 0.0) r += 2.0 * std::numbers::pi;
        }
        rotation = std::isfinite(r) && r < 2.0 * std::numbers::pi ? r : 0.0;
        std::optional<double> natural;
        if (auto face = font.face()) natural = ttf::width(*face, text, h, wf);
        if (!natural) natural = line_width(text, h, wf);
        if (distance > 1e-12 && *natural > 1e-12) {
            const double ratio = distance / *natural;
            if (p.halign == HAlign::Aligned) {
                h *= ratio;
            } else {
                wf *= ratio;
            }
        }
    }

    std::optional<Shaped> shaped;
    if (auto face = font.face()) shaped = ttf::shape(*face, text, h, wf, p.oblique);
    if (!shaped) shaped = shape_stroke(text, h, wf, p.oblique);

    const Vec2 ref = at_align_point(p.halign, p.valign) && p.align_pt ? *p.align_pt : p.insert;
    const double w = shaped->advance;
    const Vec2 offset = align_offset(p.halign, p.valign, w, h);
    const double dx = offset.x;
    const double dy = offset.y;
    const double sx = p.backwards ? -1.0 : 1.0;
    const double sy = p.upside_down ? -1.0 : 1.0;
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    auto t = [&](Vec2 q) {
        const double x = (q.x + dx) * sx;
        const double y = (q.y + dy) * sy;
        return Vec2{ref.x + c * x - s * y, ref.y + s * x + c * y};
    };
    shaped->map(t);
    const auto bounds = plinwark_geom::Bounds2::from_points(
        {t(Vec2{0.0, -h / 3.0}), t(Vec2{w, -h / 3.0}), t(Vec2{w, h}), t(Vec2{0.0, h})});
    return PlacedText{std::move(*shaped), bounds};
}

}  // namespace plinwark_fonts
