// Angular, three-point angular and arc-length dimensions: the dimension
// arc, radial extension lines, arrows along the arc and the text at the
// middle of the arc.

#include <algorithm>
#include <cmath>

#include "dim_kinds.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_render/units.hpp"

namespace plinwark_render::dim::detail {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.141592653589793;

double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
double angle_of(Vec2 v) { return norm_angle(std::atan2(v.y, v.x)); }
Vec2 on_circle(Vec2 c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

// The clockwise (cw) or counter-clockwise tangent at p of the circle about c.
Vec2 tangent(Vec2 p, Vec2 c, bool cw) {
    const Vec2 v = sub(p, c);
    const double len = std::hypot(v.x, v.y);
    if (!(len > 1e-9)) return {0.0, 0.0};
    return cw ? Vec2{v.y / len, -v.x / len} : Vec2{-v.y / len, v.x / len};
}

void add_arc(DimGeometry& g, Vec2 c, double r, double start, double end) {
    std::vector<Vec2> pts;
    plinwark_geom::curve::Arc{c, r, start, end}.tessellate(pts, r * 0.001);
    g.dim(std::move(pts));
}

// Middle of the arc and the outward direction there.
struct Middle {
    Vec2 m;
    Vec2 u;
};
Middle middle(Vec2 c, double r, double start, double end) {
    const double sweep = norm_angle(end - start);
    const double am = start + (sweep <= 1e-9 ? PI : sweep / 2.0);
    const Vec2 m = on_circle(c, r, am);
    return {m, unit_dir(sub(m, c))};
}

}  // namespace

void angular(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z) {
    Vec2 c;
    Vec2 o1;
    Vec2 o2;
    Vec2 a;
    if (dm.kind.kind == plinwark_doc::entity::DimKind::Kind::Angular) {
        const Vec2 p13 = xy(dm.p13);
        const Vec2 p14 = xy(dm.p14);
        const Vec2 p10 = xy(dm.defpt);
        const Vec2 p15 = xy(dm.p15);
        const Vec2 e1 = sub(p14, p13);
        const Vec2 e2 = sub(p15, p10);
        const double k = cross(e1, e2);
        const double scale = std::hypot(e1.x, e1.y) * std::hypot(e2.x, e2.y);
        if (std::fabs(k) < std::max(scale, 1e-300) * 1e-14) {
            c = p14;
        } else {
            c = add(p13, mul(e1, cross(sub(p10, p13), e2) / k));
        }
        o1 = p14;
        o2 = p15;
        // A line's named point may be the vertex itself (two lines drawn
        // from a common point): its direction is then that of the line's
        // other point, not the angle of a zero vector.
        const double tol = 1e-9 * std::max({1.0, std::hypot(e1.x, e1.y), std::hypot(e2.x, e2.y)});
        if (dist(o1, c) <= tol) o1 = p13;
        if (dist(o2, c) <= tol) o2 = p10;
        a = xy(dm.p16);
    } else {
        c = xy(dm.p15);
        o1 = xy(dm.p13);
        o2 = xy(dm.p14);
        a = xy(dm.defpt);
    }

    // 1.-3. Radius, side measured, value.
    const double r = std::max(dist(a, c), 1e-9);
    const double a1 = angle_of(sub(o1, c));
    const double a2 = angle_of(sub(o2, c));
    const double aa = angle_of(sub(a, c));
    const double sweep = norm_angle(a2 - a1);
    const double k = norm_angle(aa - a1);
    const double limit = sweep > 1e-9 ? sweep + 1e-12 : 6.283185307180586;
    const bool from_first = k <= limit || TWO_PI - k < 1e-12;
    const double start = from_first ? a1 : a2;
    const double end = from_first ? a2 : a1;
    g.measurement = norm_angle(end - start);
    if (g.measurement <= 1e-9) g.measurement = TWO_PI;

    // 4. Text.
    const auto flags = static_cast<std::uint8_t>((st.angularZeroSuppression * 4) & 12);
    const std::string angle = units::format_angle(st.angularUnit, st.angularDecimals, flags, g.measurement);
    g.text = inspected(user_text(dm.text, angle), dm);

    // 5.-8. Arc, ends, extension lines, arrows.
    add_arc(g, c, r, start, end);
    const Vec2 s_pt = on_circle(c, r, start);
    const Vec2 t_pt = on_circle(c, r, end);
    const Vec2 ts = tangent(s_pt, c, true);
    const Vec2 tt = tangent(t_pt, c, false);
    const Vec2 x1 = from_first ? s_pt : t_pt;
    const Vec2 x2 = from_first ? t_pt : s_pt;
    const Vec2 t1 = from_first ? ts : tt;
    const Vec2 t2 = from_first ? tt : ts;
    const auto base = [&](Vec2 x, Vec2 o) { return add(c, mul(unit_dir(sub(x, c)), std::min(r, dist(o, c)))); };
    if (!st.suppressExt1) ext_line(g, z, base(x1, o1), x1, false);
    if (!st.suppressExt2) ext_line(g, z, base(x2, o2), x2, true);
    place_arrow(g, z, z.arrow1, x1, t1);
    place_arrow(g, z, z.arrow2, x2, t2);

    // 9.-11. Text at the middle of the arc.
    const TextSize size = measure_text(g.text, z);
    const Middle mid = middle(c, r, start, end);
    g.text_angle = st.textInsideHorizontal ? 0.0 : readable_angle(std::atan2(mid.u.x, -mid.u.y));
    if (!dm.userTextPos) {
        g.text_pos = add(mid.m, mul(mid.u, half_extent(size.w, size.h, g.text_angle, mid.u) + z.gap));
    }
}

void arc_length(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z) {
    const Vec2 c = xy(dm.p15);
    const Vec2 p13 = xy(dm.p13);
    const Vec2 p14 = xy(dm.p14);
    const double rm = dist(p13, c);
    const double r = std::max(dist(xy(dm.defpt), c), 1e-9);
    const double start = angle_of(sub(p13, c));
    const double end = angle_of(sub(p14, c));
    double sweep = norm_angle(end - start);
    if (sweep <= 1e-9) sweep = TWO_PI;
    g.measurement = rm * sweep;
    g.text = linear_text(dm, st, st.arcSymbol == 0 ? "\u2312" : "", g.measurement);

    add_arc(g, c, r, start, end);
    const Vec2 e1 = on_circle(c, r, start);
    const Vec2 e2 = on_circle(c, r, end);
    if (!st.suppressExt1) ext_line(g, z, p13, e1, false);
    if (!st.suppressExt2) ext_line(g, z, p14, e2, true);
    place_arrow(g, z, z.arrow1, e1, tangent(e1, c, true));
    place_arrow(g, z, z.arrow2, e2, tangent(e2, c, false));

    const Middle mid = middle(c, r, start, end);
    g.text_angle = st.textInsideHorizontal ? 0.0 : readable_angle(std::atan2(mid.u.x, -mid.u.y));
    const double th = z.text_height;
    if (!dm.userTextPos) g.text_pos = add(mid.m, mul(mid.u, th / 2.0 + z.gap));

    if (st.arcSymbol == 1) {
        const TextSize size = measure_text(g.text, z);
        const double ta = g.text_angle;
        const Vec2 x{std::cos(ta), std::sin(ta)};
        const Vec2 y{-std::sin(ta), std::cos(ta)};
        const double half = std::max(size.w / 2.0, th / 2.0);
        const Vec2 zc = add(g.text_pos, mul(y, size.h / 2.0 + z.gap / 2.0));
        std::vector<Vec2> symbol;
        symbol.reserve(13);
        for (int i = 0; i <= 12; ++i) {
            const double e = i / 6.0 - 1.0;
            symbol.push_back(add(add(zc, mul(x, e * half)), mul(y, std::sqrt(std::max(1.0 - e * e, 0.0)) * th * 0.35)));
        }
        g.dim(std::move(symbol));
    }
}

}  // namespace plinwark_render::dim::detail
