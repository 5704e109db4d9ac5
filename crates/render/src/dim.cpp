#include "plinwark_render/dim.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_fonts/mtext.hpp"

namespace plinwark_render::dim {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.141592653589793;

bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

// The pieces of one polyline outside the circle, segment by segment.
std::vector<std::vector<Vec2>> outside(const std::vector<Vec2>& line, Vec2 c, double r) {
    std::vector<std::vector<Vec2>> pieces;
    const auto keep = [&](Vec2 a, Vec2 b) {
        if (std::hypot(b.x - a.x, b.y - a.y) <= 1e-12) return;
        if (!pieces.empty() && pieces.back().back().x == a.x && pieces.back().back().y == a.y) {
            pieces.back().push_back(b);
        } else {
            pieces.push_back({a, b});
        }
    };
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Vec2 w = line[i - 1];
        const Vec2 v = line[i];
        const Vec2 d{v.x - w.x, v.y - w.y};
        const Vec2 e{w.x - c.x, w.y - c.y};
        const double a = d.x * d.x + d.y * d.y;
        const double b = 2.0 * (d.x * e.x + d.y * e.y);
        const double cc = e.x * e.x + e.y * e.y - r * r;
        const double disc = b * b - 4.0 * a * cc;
        if (a < 1e-24 || disc <= 0.0) {
            keep(w, v);
            continue;
        }
        const double root = std::sqrt(disc);
        const double t1 = (-b + root) / (2.0 * a);
        const double t0 = (-b - root) / (2.0 * a);
        if (t1 <= 0.0 || t0 >= 1.0) {
            keep(w, v);
            continue;
        }
        if (t0 > 0.0) keep(w, {w.x + t0 * d.x, w.y + t0 * d.y});
        if (t1 < 1.0) keep({w.x + t1 * d.x, w.y + t1 * d.y}, v);
    }
    return pieces;
}

}  // namespace

void DimGeometry::dim(std::vector<Vec2> polyline) {
    if (polyline.size() < 2) return;
    lines.push_back(std::move(polyline));
    line_kinds.push_back(DIM_LINE);
}

void DimGeometry::ext(std::vector<Vec2> polyline) {
    if (polyline.size() < 2) return;
    lines.push_back(std::move(polyline));
    line_kinds.push_back(EXT_LINE);
}

void DimGeometry::ext_n(std::optional<std::vector<Vec2>> polyline, bool second) {
    if (!polyline || polyline->size() < 2) return;
    if (second) ext2_lines.push_back(lines.size());
    lines.push_back(std::move(*polyline));
    line_kinds.push_back(EXT_LINE);
}

void DimGeometry::cut(std::uint8_t which, Vec2 center, double radius) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !finite_positive(radius)) return;
    std::vector<std::vector<Vec2>> new_lines;
    std::vector<std::uint8_t> new_kinds;
    std::vector<std::size_t> new_ext2;
    const std::size_t n = std::min(lines.size(), line_kinds.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t kind = line_kinds[i];
        const bool second = std::find(ext2_lines.begin(), ext2_lines.end(), i) != ext2_lines.end();
        std::vector<std::vector<Vec2>> pieces;
        if (which == 2 || (which & 1) == kind) {
            pieces = outside(lines[i], center, radius);
        } else {
            pieces.push_back(std::move(lines[i]));
        }
        for (auto& piece : pieces) {
            if (second) new_ext2.push_back(new_lines.size());
            new_lines.push_back(std::move(piece));
            new_kinds.push_back(kind);
        }
    }
    lines = std::move(new_lines);
    line_kinds = std::move(new_kinds);
    ext2_lines = std::move(new_ext2);
}

double norm_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, TWO_PI);
    if (r < 0.0) r += TWO_PI;
    return r >= TWO_PI ? 0.0 : r;
}

double readable_angle(double a) {
    const double n = norm_angle(norm_angle(a));
    if (n > 1.5707963277948966 && n <= 4.71238898138469) return n - PI;
    return n;
}

Vec2 unit_dir(Vec2 v) {
    const double len = std::hypot(v.x, v.y);
    if (!(len > 1e-9)) return {0.0, 0.0};
    return {v.x / len, v.y / len};
}

Vec2 unit_dir(Vec2 v, Vec2 fallback) {
    const Vec2 u = unit_dir(v);
    if ((u.x == 0.0 && u.y == 0.0) || !std::isfinite(u.x) || !std::isfinite(u.y)) return fallback;
    return u;
}

DimSizes dim_sizes(const plinwark_doc::tables::DimStyle& st, const DimTextFont& font, double drawing_scale) {
    DimSizes z;
    z.scale = finite_positive(st.scale) ? st.scale : finite_positive(drawing_scale) ? drawing_scale : 1.0;
    const double s = z.scale;
    z.arrow = st.arrowSize * s;
    z.text_height = font.height > 0.0 ? font.height : st.textHeight * s;
    z.gap = std::fabs(st.textGap) * s;
    z.tick = st.tickSize * s;
    z.width_factor = finite_positive(font.width_factor) ? font.width_factor : 1.0;
    z.ext_offset = st.extOffset * s;
    z.ext_extend = st.extExtend * s;
    if (st.fixedExt) {
        const double fl = st.fixedExtLength * s;
        if (std::isfinite(fl) && fl >= 0.0) z.fixed_ext = fl;
    }
    z.arrow1 = Arrowhead::parse(st.arrowBlock1.empty() ? st.arrowBlock : st.arrowBlock1);
    z.arrow2 = Arrowhead::parse(st.arrowBlock2.empty() ? st.arrowBlock : st.arrowBlock2);
    z.font = font;
    return z;
}

double place_arrow(DimGeometry& g, const DimSizes& z, Arrowhead kind, Vec2 tip, Vec2 d) {
    if (z.ticks()) {
        if (d.x < -1e-12 || (std::fabs(d.x) <= 1e-12 && d.y < 0.0)) d = {-d.x, -d.y};
        const Vec2 t = unit_dir({d.x - d.y, d.x + d.y});
        const Vec2 u{t.x * z.tick, t.y * z.tick};
        g.dim({{tip.x - u.x, tip.y - u.y}, {tip.x + u.x, tip.y + u.y}});
        return 0.0;
    }
    ArrowGeom a = arrowhead(kind, tip, d, z.arrow);
    for (auto& line : a.lines) g.dim(std::move(line));
    for (std::size_t i = 0; i + 3 <= a.tris.size(); i += 3)
        g.fills.push_back({a.tris[i], a.tris[i + 1], a.tris[i + 2]});
    switch (kind.kind) {
        case Arrowhead::ClosedBlank:
        case Arrowhead::DatumBlank:
            return z.arrow;
        case Arrowhead::DotBlank:
        case Arrowhead::BoxBlank:
            return z.arrow / 4.0;
        case Arrowhead::Origin:
        case Arrowhead::Origin2:
            return z.arrow / 2.0;
        default:
            return 0.0;
    }
}

double arrow_length(const DimSizes& z) {
    const auto zero_width = [](Arrowhead k) {
        return k == Arrowhead::Oblique || k == Arrowhead::ArchTick || k == Arrowhead::Integral || k == Arrowhead::None;
    };
    if (z.ticks() || (zero_width(z.arrow1) && zero_width(z.arrow2))) return 0.0;
    return z.arrow;
}

void ext_line(DimGeometry& g, const DimSizes& z, Vec2 o, Vec2 f, bool second) {
    const double len = std::hypot(f.x - o.x, f.y - o.y);
    if (!(len >= 1e-12)) return;
    const Vec2 e{(f.x - o.x) / len, (f.y - o.y) / len};
    Vec2 start{o.x + e.x * z.ext_offset, o.y + e.y * z.ext_offset};
    if (z.fixed_ext && len - z.ext_offset > *z.fixed_ext) {
        start = {f.x - e.x * *z.fixed_ext, f.y - e.y * *z.fixed_ext};
    }
    const Vec2 end{f.x + e.x * z.ext_extend, f.y + e.y * z.ext_extend};
    g.ext_n(std::vector<Vec2>{start, end}, second);
}

TextSize measure_text(std::string_view content, const DimSizes& z) {
    if (content.empty()) return {};
    plinwark_fonts::mtext::MTextParams p;
    p.insert = {0.0, 0.0};
    p.height = z.text_height;
    p.width = 0.0;
    p.rotation = 0.0;
    p.line_spacing = 1.0;
    p.font = z.font.font;
    p.width_factor = z.width_factor;
    p.oblique = z.font.oblique;
    p.attach = 5;
    const auto layout = plinwark_fonts::mtext::layout_mtext_with(content, p);
    if (layout.bounds.is_empty()) return {};
    return {layout.bounds.max.x - layout.bounds.min.x, layout.bounds.max.y - layout.bounds.min.y};
}

}  // namespace plinwark_render::dim
