// Linear (rotated) and aligned dimensions: measuring direction, extension
// lines, fit of text and arrows, text placement, then the dimension line,
// arrowheads, outside stubs, leader to moved text and jog.

#include <algorithm>
#include <cmath>
#include <limits>

#include "dim_kinds.hpp"

namespace plinwark_render::dim {

namespace {

namespace ent = plinwark_doc::entity;
using plinwark_doc::tables::DimStyle;

constexpr double HALF_MAX = 8.988465674311579e307;

double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 xy(plinwark_geom::Vec3 p) { return {p.x, p.y}; }
bool finite(plinwark_geom::Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The midpoint without overflow for huge coordinates.
double mid1(double a, double b) {
    if (std::fabs(a) <= HALF_MAX && std::fabs(b) <= HALF_MAX) return (a + b) / 2.0;
    return a / 2.0 + b / 2.0;
}
Vec2 midpoint(Vec2 a, Vec2 b) { return {mid1(a.x, b.x), mid1(a.y, b.y)}; }

}  // namespace

void detail::linear_aligned(DimGeometry& g, const ent::Dimension& dm, const DimStyle& st, const DimSizes& z) {
    const double s = z.scale;
    const double asz = z.arrow;
    const double gap = z.gap;
    const double th = z.text_height;
    const Vec2 p13 = xy(dm.p13);
    const Vec2 p14 = xy(dm.p14);
    const Vec2 defpt = xy(dm.defpt);
    const bool user_pos = dm.userTextPos;

    // 1. Measuring direction.
    Vec2 m = dm.kind.kind == ent::DimKind::Kind::Linear ? Vec2{std::cos(dm.kind.rotation), std::sin(dm.kind.rotation)}
                                                        : unit_dir(sub(p14, p13));
    m = unit_dir(m, {1.0, 0.0});

    // 2. Ends of the dimension line.
    const auto end_of = [&](Vec2 pi) {
        if (dm.marks.oblique) {
            const double ox = std::cos(*dm.marks.oblique);
            const double oy = std::sin(*dm.marks.oblique);
            const double k = ox * m.y - oy * m.x;
            if (std::isfinite(ox) && std::isfinite(oy) && std::fabs(k) > 1e-6) {
                const double t = (m.y * (defpt.x - pi.x) - m.x * (defpt.y - pi.y)) / k;
                return Vec2{pi.x + ox * t, pi.y + oy * t};
            }
        }
        return add(defpt, mul(m, dot(m, sub(pi, defpt))));
    };
    const Vec2 dl1 = end_of(p13);
    const Vec2 dl2 = end_of(p14);

    // 3. Measured value and text.
    g.measurement = std::fabs(dot(m, sub(p14, p13)));
    g.text = linear_text(dm, st, "", g.measurement);

    // 4. Extension lines.
    if (!st.suppressExt1) ext_line(g, z, p13, dl1, false);
    if (!st.suppressExt2) ext_line(g, z, p14, dl2, true);

    // 5.-7. Direction, length, text size, arrow space.
    const Vec2 d = unit_dir(sub(dl2, dl1), m);
    const double len = std::hypot(dl2.x - dl1.x, dl2.y - dl1.y);
    const TextSize ts = measure_text(g.text, z);
    const double w = ts.w;
    const double h = ts.h;
    const bool has_text = w > 0.0;
    const double al = arrow_length(z);
    const bool tick_like = al == 0.0;
    const bool arrows_fit = tick_like || len > 2.0 * asz + 1e-9;

    // 8.-10. Angles, vertical position, room needed.
    const double va = readable_angle(std::atan2(d.y, d.x));
    const double ai = st.textInsideHorizontal ? 0.0 : va;
    const double ao = st.textOutsideHorizontal ? 0.0 : va;
    const double tvp = st.textAbove == 0 && std::isfinite(st.textVerticalPos) ? st.textVerticalPos : 0.0;
    const bool in_line = st.textAbove == 0 && std::fabs(tvp) < 0.7;
    const double need = 2.0 * (half_extent(w, h, ai, d) + (in_line ? gap : 0.0));

    // 11. Fit.
    bool arrows_inside = false;
    bool text_outside = false;
    double ta = ai;
    if (st.textJust >= 3 || user_pos || !has_text) {
        arrows_inside = arrows_fit;
    } else if (len >= need + 2.0 * al) {
        arrows_inside = true;
    } else if (st.textInside) {
    } else if (st.fit == 0) {
        text_outside = true;
        ta = ao;
    } else if (st.fit == 1) {
        if (len < need) {
            text_outside = true;
            ta = ao;
        }
    } else if (st.fit == 2) {
        arrows_inside = arrows_fit;
        text_outside = true;
        ta = ao;
    } else if (arrows_fit || len < need) {
        arrows_inside = arrows_fit;
        text_outside = true;
        ta = ao;
    }

    // 12.-13. Text angle and centre on the line.
    g.text_angle = ta;
    const double cr = half_extent(w, h, ta, d);
    Vec2 p;
    if (text_outside) {
        const double big = std::isnan(asz) ? z.tick : std::max(asz, z.tick);
        p = add(dl2, mul(d, 2.0 * big + gap + cr));
    } else if (st.textJust == 1) {
        p = add(dl1, mul(d, al + gap + cr + asz));
    } else if (st.textJust == 2) {
        p = sub(dl2, mul(d, al + gap + cr + asz));
    } else {
        p = midpoint(dl1, dl2);
    }

    // 14. Up normal and away normal.
    Vec2 mp = m;
    if (std::fabs(ta) < 1e-12 && std::fabs(m.x) > 1e-9) {
        mp = m.x > 0.0 ? m : mul(m, -1.0);
    } else if (std::fabs(ta) < 1e-12) {
        mp = m.y > 0.0 ? m : mul(m, -1.0);
    } else {
        mp = dot({std::cos(ta), std::sin(ta)}, m) >= 0.0 ? m : mul(m, -1.0);
    }
    const Vec2 n{-mp.y, mp.x};
    const double side = m.x * (defpt.y - p13.y) - m.y * (defpt.x - p13.x);
    const Vec2 q = side >= 0.0 ? Vec2{-m.y, m.x} : Vec2{m.y, -m.x};

    // 15. Vertical offset.
    Vec2 o;
    switch (st.textAbove) {
        case 0:
            o = mul(n, tvp * th);
            break;
        case 2:
            o = mul(q, gap + half_extent(w, h, ta, q));
            break;
        case 4:
            o = mul(n, -(gap + half_extent(w, h, ta, n)));
            break;
        default:
            o = mul(n, gap + half_extent(w, h, ta, n));
            break;
    }

    // 16. Text position.
    if (user_pos) {
        // Stays at textMid.
    } else if (st.textJust >= 3 && has_text) {
        const Vec2 f = st.textJust == 3 ? dl1 : dl2;
        const Vec2 origin = st.textJust == 3 ? p13 : p14;
        Vec2 e = unit_dir(sub(f, origin));
        if (e.x == 0.0 && e.y == 0.0) e = q;
        g.text_angle = readable_angle(std::atan2(e.y, e.x));
        const Vec2 along = st.textJust == 3 ? mul(d, -1.0) : d;
        g.text_pos = add(add(f, mul(e, st.extExtend * s + gap + w / 2.0)), mul(along, gap + h / 2.0));
    } else {
        g.text_pos = add(p, o);
    }

    // Second half: the dimension line and what hangs on it.
    const double dle = tick_like ? st.dimLineExtend * s : 0.0;
    const double inf = std::numeric_limits<double>::infinity();
    const double lo = st.suppressDim1 ? len / 2.0 : -inf;
    const double hi = st.suppressDim2 ? len / 2.0 : inf;
    const double stub = 2.0 * asz;

    const auto clipped_piece = [&](Vec2 a_pt, Vec2 b_pt) {
        const double ta_ = dot(d, sub(a_pt, dl1));
        const double tb_ = dot(d, sub(b_pt, dl1));
        const double a = std::max(std::min(ta_, tb_), lo);
        const double b = std::min(std::max(ta_, tb_), hi);
        if (b > a + 1e-12) g.dim({add(dl1, mul(d, a)), add(dl1, mul(d, b))});
    };
    const bool breaks = in_line && has_text && !text_outside && st.textJust <= 2 && !user_pos;
    const auto dim_line_piece = [&](Vec2 a_pt, Vec2 b_pt) {
        if (!breaks) {
            clipped_piece(a_pt, b_pt);
            return;
        }
        const double u = half_extent(w, h, g.text_angle, d) + gap;
        const double c = dot(d, sub(p, dl1));
        const double ta_ = dot(d, sub(a_pt, dl1));
        const double tb_ = dot(d, sub(b_pt, dl1));
        if (c - u > ta_ + 1e-9) clipped_piece(a_pt, add(dl1, mul(d, c - u)));
        if (c + u < tb_ - 1e-9) clipped_piece(add(dl1, mul(d, c + u)), b_pt);
    };

    const Vec2 back = mul(d, -1.0);
    if (arrows_inside) {
        const double trim1 = st.suppressDim1 ? 0.0 : place_arrow(g, z, z.arrow1, dl1, back);
        const double trim2 = st.suppressDim2 ? 0.0 : place_arrow(g, z, z.arrow2, dl2, d);
        dim_line_piece(add(sub(dl1, mul(d, dle)), mul(d, trim1)), sub(add(dl2, mul(d, dle)), mul(d, trim2)));
    } else {
        if (!st.suppressOutsideArrows) {
            if (!st.suppressDim1) place_arrow(g, z, z.arrow1, dl1, d);
            if (!st.suppressDim2) place_arrow(g, z, z.arrow2, dl2, back);
            clipped_piece(sub(dl1, mul(d, stub)), dl1);
            clipped_piece(dl2, add(dl2, mul(d, stub)));
        }
        if (st.forceLineInside) dim_line_piece(dl1, dl2);
    }

    if (text_outside) {
        const Vec2 qend = arrows_inside || st.suppressOutsideArrows ? dl2 : add(dl2, mul(d, stub));
        const double k = dot(d, sub(p, qend)) - cr - gap;
        if (k > 0.0) clipped_piece(qend, add(qend, mul(d, k)));
    }

    if (user_pos && st.textMove == 1 && has_text) {
        const Vec2 mid = midpoint(dl1, dl2);
        const Vec2 tp = g.text_pos;
        if (std::fabs(m.x * (tp.y - mid.y) - m.y * (tp.x - mid.x)) > h / 2.0 + gap + 1e-9) {
            Vec2 x{std::cos(ta), std::sin(ta)};
            if (dot(x, sub(mid, tp)) < 0.0) x = mul(x, -1.0);
            g.dim({mid, add(tp, mul(x, w / 2.0 + gap))});
        }
    }

    if (dm.marks.jogLine) {
        const Vec2 jl = xy(*dm.marks.jogLine);
        const Vec2 j = add(dl1, mul(d, dot(d, sub(jl, dl1))));
        if (std::isfinite(j.x) && std::isfinite(j.y) && 1.5 * th > 0.0) {
            const double a = 0.75 * th;
            g.cut(0, j, a);
            const Vec2 nn{-m.y, m.x};
            g.dim({sub(j, mul(d, a)), add(sub(j, mul(d, a / 4.0)), mul(nn, a)),
                   sub(add(j, mul(d, a / 4.0)), mul(nn, a)), add(j, mul(d, a))});
        }
    }
}

DimGeometry dimension_geometry_with(const ent::Dimension& dimension, const DimStyle& style, const DimTextFont& font,
                                    double drawing_scale) {
    const DimStyle st = style.with_overrides(dimension.overrides);
    const DimSizes z = dim_sizes(st, font, drawing_scale);
    DimGeometry g;
    g.text_height = z.text_height;
    g.text_pos = xy(dimension.textMid);
    using K = ent::DimKind::Kind;
    const auto ok = [](plinwark_geom::Vec3 p) { return finite(p); };
    // A definition point that is not finite would spread NaN into every
    // vertex: such a dimension gets no geometry beyond its entry values.
    const bool text_ok = !dimension.userTextPos || ok(dimension.textMid);
    switch (dimension.kind.kind) {
        case K::Linear:
        case K::Aligned:
            if (ok(dimension.defpt) && ok(dimension.p13) && ok(dimension.p14)) {
                detail::linear_aligned(g, dimension, st, z);
            }
            break;
        case K::Radius:
        case K::Diameter:
            if (!ok(dimension.defpt) || !ok(dimension.p15) || !text_ok) break;
            if (dimension.kind.kind == K::Radius && dimension.marks.jogged) {
                if (ok(dimension.marks.jogged->center) && ok(dimension.marks.jogged->jog)) {
                    detail::jogged_radius(g, dimension, st, z);
                }
            } else {
                detail::radial(g, dimension, st, z, dimension.kind.kind == K::Diameter);
            }
            break;
        case K::Angular:
        case K::Angular3P:
            if (ok(dimension.defpt) && ok(dimension.p13) && ok(dimension.p14) && ok(dimension.p15) &&
                (dimension.kind.kind != K::Angular || ok(dimension.p16)) && text_ok) {
                detail::angular(g, dimension, st, z);
            }
            break;
        case K::ArcLength:
            if (ok(dimension.defpt) && ok(dimension.p13) && ok(dimension.p14) && ok(dimension.p15) && text_ok) {
                detail::arc_length(g, dimension, st, z);
            }
            break;
        case K::Ordinate:
            if (ok(dimension.defpt) && ok(dimension.p13) && ok(dimension.p14)) detail::ordinate(g, dimension, st, z);
            break;
        default:
            break;
    }
    detail::finish(g, dimension, z);
    return g;
}

}  // namespace plinwark_render::dim
