#include "plinwark_render/linetype_text.hpp"

#include <cmath>
#include <numbers>
#include <string_view>

#include "plinwark_fonts/place.hpp"
#include "plinwark_render/linetype.hpp"
#include "plinwark_render/text_entity.hpp"

namespace plinwark_render::linetype_text {

namespace {

bool blank(std::string_view s) {
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
    }
    return true;
}

double positive_or_one(double v) { return std::isfinite(v) && v > 0.0 ? v : 1.0; }

// The pattern's text elements, shaped at the origin with their final height.
std::vector<Element> elements(const plinwark_doc::Drawing& d, const plinwark_doc::tables::Linetype& lt, double s) {
    std::vector<Element> out;
    double sum = 0.0;
    for (const auto& e : lt.pattern) {
        sum += s * std::abs(e.length);
        if (!e.text || blank(*e.text)) continue;
        const auto style = text_style(d, e.style ? std::string_view(*e.style) : std::string_view("Standard"));
        const double height = positive_or_one(style.height) * positive_or_one(e.scale) * s;
        if (!(std::isfinite(height) && height > 0.0)) continue;
        plinwark_fonts::TextParams p;
        p.height = height;
        p.width_factor = positive_or_one(style.widthFactor);
        p.oblique = std::isfinite(style.oblique) ? style.oblique : 0.0;
        p.backwards = style.backwards;
        p.upside_down = style.upsideDown;
        const auto font = plinwark_fonts::TextFont::resolve(style.font);
        Element el;
        el.shaped = plinwark_fonts::place(font, *e.text, p).shaped;
        el.at = sum;
        el.rotation = std::isfinite(e.rotation) ? e.rotation : 0.0;
        el.offset = std::isfinite(e.offset.x) && std::isfinite(e.offset.y) ? e.offset * s : Vec2{0.0, 0.0};
        el.absolute = e.absolute;
        out.push_back(std::move(el));
    }
    return out;
}

}  // namespace

std::vector<plinwark_fonts::Shaped> texts(const plinwark_doc::Drawing& d, const std::vector<Vec2>& points,
                                          const plinwark_doc::tables::Linetype& lt, double scale, double min_period) {
    std::vector<plinwark_fonts::Shaped> out;
    if (points.size() < 2) return out;
    bool any = false;
    for (const auto& e : lt.pattern) any = any || (e.text && !blank(*e.text));
    if (!any) return out;

    const double s = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
    double h = 0.0;
    for (const auto& e : lt.pattern) h += std::abs(e.length);
    h *= s;
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) length += (points[i] - points[i - 1]).len();
    if (!(std::isfinite(h) && h > 1e-12) || length / h > linetype::MAX_PERIODS || min_period > h ||
        !std::isfinite(length)) {
        return out;
    }

    const std::vector<Element> els = elements(d, lt, s);
    if (els.empty()) return out;

    // One forward walk over the segments for all periods: segment k runs
    // from points[k] to points[k + 1] and starts `acc` along the path.
    const std::size_t last = points.size() - 2;
    std::size_t k = 0;
    double acc = 0.0;
    for (double base = 0.0; base <= length; base += h) {
        for (const Element& e : els) {
            const double S = base + e.at;
            if (S > length + 1e-9 || out.size() >= MAX_TEXTS) return out;
            double seg = 0.0;
            for (;;) {
                seg = (points[k + 1] - points[k]).len();
                if (seg <= 1e-15) {
                    if (k == last) return out;
                    ++k;
                    continue;
                }
                if (acc + seg >= S || k == last) break;
                acc += seg;
                ++k;
            }
            const Vec2 P = points[k];
            const Vec2 dir = (points[k + 1] - P) / seg;
            const Vec2 normal{-dir.y, dir.x};
            const Vec2 anchor = P + dir * (S - acc) + dir * e.offset.x + normal * e.offset.y;
            double angle = e.rotation;
            if (!e.absolute) {
                double a = std::atan2(dir.y, dir.x);
                if (a < 0.0) a += 2.0 * std::numbers::pi;
                if (!std::isfinite(a)) a = 0.0;
                angle += a;
            }
            const double c = std::cos(angle);
            const double sn = std::sin(angle);
            plinwark_fonts::Shaped run = e.shaped;
            run.map([&](Vec2 q) { return Vec2{anchor.x + q.x * c - q.y * sn, anchor.y + q.x * sn + q.y * c}; });
            out.push_back(std::move(run));
        }
    }
    return out;
}

}  // namespace plinwark_render::linetype_text
