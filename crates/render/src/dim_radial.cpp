// Radius, diameter, jogged radius and ordinate dimensions: the line along
// the radial direction with its arrowhead on the circle, the leader out to
// the text, the centre mark, the jog, and the ordinate leader.

#include <algorithm>
#include <cmath>

#include "dim_kinds.hpp"

namespace plinwark_render::dim::detail {

namespace {

constexpr double HALF_MAX = 8.988465674311579e307;

double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

double mid1(double a, double b) {
    if (std::fabs(a) <= HALF_MAX && std::fabs(b) <= HALF_MAX) return (a + b) / 2.0;
    return a / 2.0 + b / 2.0;
}

// Three arrow sizes out from the circle, for a leader without a user-placed text.
double leader_reach(const DimSizes& z) { return 3.0 * (std::isnan(z.arrow) ? z.tick : std::max(z.arrow, z.tick)); }

void center_mark(DimGeometry& g, const plinwark_doc::tables::DimStyle& st, const DimSizes& z, Vec2 c, double r) {
    if (st.centerMark == 0.0 || !std::isfinite(st.centerMark)) return;
    const double t = std::fabs(st.centerMark) * z.scale;
    g.ext({{c.x - t, c.y}, {c.x + t, c.y}});
    g.ext({{c.x, c.y - t}, {c.x, c.y + t}});
    if (st.centerMark < 0.0 && 2.0 * t < r) {
        g.ext({{c.x + 2 * t, c.y}, {c.x + r + t, c.y}});
        g.ext({{c.x - 2 * t, c.y}, {c.x - r - t, c.y}});
        g.ext({{c.x, c.y + 2 * t}, {c.x, c.y + r + t}});
        g.ext({{c.x, c.y - 2 * t}, {c.x, c.y - r - t}});
    }
}

}  // namespace

void radial(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z, bool diameter) {
    const Vec2 d10 = xy(dm.defpt);
    const Vec2 p15 = xy(dm.p15);
    const Vec2 c = diameter ? Vec2{mid1(d10.x, p15.x), mid1(d10.y, p15.y)} : d10;
    const double r = diameter ? dist(d10, p15) / 2.0 : dist(d10, p15);
    const Vec2 u = unit_dir(sub(p15, c), {1.0, 0.0});
    const Vec2 rp = add(c, mul(u, r));
    const Vec2 mid = xy(dm.textMid);
    const bool user = dm.userTextPos;

    g.measurement = diameter ? 2.0 * r : r;
    g.text = linear_text(dm, st, diameter ? "%%c" : "R", g.measurement);
    const TextSize ts = measure_text(g.text, z);
    const Vec2 s0 = diameter ? sub(c, mul(u, r)) : c;
    const Vec2 back = mul(u, -1.0);

    if (user && dist(mid, c) < r) {
        g.text_angle = st.textInsideHorizontal ? 0.0 : readable_angle(std::atan2(u.y, u.x));
        const double q = ts.w > 0.0 ? half_extent(ts.w, ts.h, g.text_angle, u) + z.gap : 0.0;
        const double p = dot(u, sub(mid, s0));
        if (diameter) {
            if (p - q > 0.0) g.dim({s0, add(s0, mul(u, p - q))});
            place_arrow(g, z, z.arrow1, s0, back);
        }
        if (dist(rp, s0) > p + q) g.dim({add(s0, mul(u, std::max(p + q, 0.0))), rp});
        place_arrow(g, z, z.arrow2, rp, u);
        return;
    }

    const Vec2 l = user ? mid : add(rp, mul(u, leader_reach(z)));
    if (st.forceLineInside) {
        g.dim({s0, rp});
        if (diameter) place_arrow(g, z, z.arrow1, s0, back);
    }
    g.dim({rp, l});
    place_arrow(g, z, z.arrow2, rp, u);
    if (st.textOutsideHorizontal) {
        g.text_angle = 0.0;
        const double sigma = u.x >= 0.0 ? 1.0 : -1.0;
        if (!user) g.text_pos = {l.x + sigma * (ts.w / 2.0 + z.gap), l.y};
    } else {
        g.text_angle = readable_angle(std::atan2(u.y, u.x));
        if (!user) g.text_pos = add(l, mul(u, ts.w / 2.0 + z.gap));
    }
    if (!st.forceLineInside && dist(l, c) >= r) center_mark(g, st, z, c, r);
}

void jogged_radius(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z) {
    const Vec2 c = xy(dm.defpt);
    const Vec2 p15 = xy(dm.p15);
    const double r = dist(c, p15);
    g.measurement = r;
    g.text = linear_text(dm, st, "R", r);
    if (!std::isfinite(r)) return;
    const TextSize ts = measure_text(g.text, z);
    constexpr double DEG = 3.141592653589793 / 180.0;
    const double theta = std::isfinite(st.jogAngle) ? std::clamp(st.jogAngle, 5.0, 90.0) * DEG : 0.7853981633974483;
    const double k = std::tan(theta);
    const Vec2 u = unit_dir(sub(p15, c), {1.0, 0.0});
    const Vec2 m = xy(dm.marks.jogged->center);
    const Vec2 j = xy(dm.marks.jogged->jog);
    const double v = u.x * (m.y - c.y) - u.y * (m.x - c.x);
    const double lambda = std::clamp(dot(u, sub(j, c)), 0.0, r);
    const double zz = std::fabs(v) / std::max(k, 1e-6) / 2.0;
    g.dim({p15, add(c, mul(u, lambda + zz)), add(add(c, mul(u, lambda - zz)), mul(Vec2{-u.y, u.x}, v)), m});
    place_arrow(g, z, z.arrow2, p15, u);
    const bool user = dm.userTextPos;
    const Vec2 l = user ? xy(dm.textMid) : add(p15, mul(u, leader_reach(z)));
    if (dist(l, c) > r) g.dim({p15, l});
    g.text_angle = st.textOutsideHorizontal ? 0.0 : readable_angle(std::atan2(u.y, u.x));
    if (!user) {
        Vec2 x{std::cos(g.text_angle), std::sin(g.text_angle)};
        if (dot(x, u) < 0.0) x = mul(x, -1.0);
        g.text_pos = add(l, mul(x, ts.w / 2.0 + z.gap));
    }
}

void ordinate(DimGeometry& g, const Dimension& dm, const DimStyle& st, const DimSizes& z) {
    const Vec2 origin = xy(dm.defpt);
    const Vec2 p13 = xy(dm.p13);
    const Vec2 p14 = xy(dm.p14);
    const bool x_type = dm.kind.x_type;
    g.measurement = x_type ? std::fabs(p13.x - origin.x) : std::fabs(p13.y - origin.y);
    g.text = linear_text(dm, st, "", g.measurement);
    const TextSize ts = measure_text(g.text, z);
    g.dim({p13, p14});
    if (x_type) g.text_angle = 1.5707963267948966;
    if (!dm.userTextPos) {
        Vec2 e = unit_dir(sub(p14, p13));
        if (e.x == 0.0 && e.y == 0.0) e = x_type ? Vec2{0.0, 1.0} : Vec2{1.0, 0.0};
        g.text_pos = add(p14, mul(e, ts.w / 2.0 + z.gap));
    }
}

}  // namespace plinwark_render::dim::detail
