#include "plinwark_render/pen.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace plinwark_render::pen {

namespace {

constexpr double SQRT_HALF = 0.7071067811865476;

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Vec2 unit_or_zero(Vec2 v) {
    const double l = v.len();
    return l > 1e-9 ? v / l : Vec2{};
}

// Appends a counter-clockwise triangle unless it is degenerate.
void tri(std::vector<Vec2>& out, Vec2 a, Vec2 b, Vec2 c) {
    const double cr = (b - a).cross(c - a);
    if (!std::isfinite(cr) || std::abs(cr) <= 1e-300) return;
    if (cr > 0) {
        out.insert(out.end(), {a, b, c});
    } else {
        out.insert(out.end(), {a, c, b});
    }
}

struct Family {
    Vec2 normal;
    double spacing = 0.0;
    double width = 0.0;
    std::optional<Vec2> normal2;
    bool alternate = false;
};

std::vector<Family> families(std::uint8_t fill, double u) {
    const double r = SQRT_HALF;
    switch (fill) {
        case 2:
            return {{{1, 0}, u / 2, u / 2, Vec2{0, 1}, true}};
        case 3:
            return {{{0, 1}, u, u / 5, std::nullopt, false}, {{1, 0}, u, u / 5, std::nullopt, false}};
        case 4:
            return {{{r, r}, 0.7 * u, 0.35 * u, Vec2{r, -r}, false}};
        case 5:
            return {{{0, 1}, u, u / 3, std::nullopt, false}};
        case 6:
            return {{{r, r}, u, u / 3, std::nullopt, false}};
        case 7:
            return {{{r, -r}, u, u / 3, std::nullopt, false}};
        case 8:
            return {{{1, 0}, u / 2, u / 5, Vec2{0, 1}, false}};
        case 9:
            return {{{1, 0}, u, u / 3, std::nullopt, false}};
        default:
            return {};
    }
}

// Keeps the part of the polygon where n·p >= v (above) or n·p <= v.
std::vector<Vec2> half_plane(const std::vector<Vec2>& poly, Vec2 n, double v, bool above) {
    std::vector<Vec2> out;
    const std::size_t m = poly.size();
    for (std::size_t i = 0; i < m; ++i) {
        const Vec2 a = poly[i];
        const Vec2 b = poly[(i + 1) % m];
        const double da = above ? n.dot(a) - v : v - n.dot(a);
        const double db = above ? n.dot(b) - v : v - n.dot(b);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

std::vector<Vec2> band(const std::vector<Vec2>& poly, Vec2 n, double lo, double hi) {
    auto p = half_plane(poly, n, lo, true);
    if (p.size() < 3) return {};
    return half_plane(p, n, hi, false);
}

void fan(std::vector<Vec2>& out, const std::vector<Vec2>& poly) {
    if (poly.size() <= 2) return;
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) tri(out, poly[0], poly[k], poly[k + 1]);
}

// Stripe index range [lo, hi] of a triangle on a normal.
bool stripe_range(const Vec2* t, Vec2 n, double spacing, double& lo, double& hi) {
    const double a = n.dot(t[0]);
    const double b = n.dot(t[1]);
    const double c = n.dot(t[2]);
    lo = std::floor(std::min({a, b, c}) / spacing) - 1.0;
    hi = std::floor(std::max({a, b, c}) / spacing);
    return std::isfinite(lo) && std::isfinite(hi);
}

}  // namespace

void round_fan(std::vector<Vec2>& out, Vec2 c, double r, Vec2 from, Vec2 to) {
    const double a0 = std::atan2(from.y, from.x);
    double sweep = std::atan2(to.y, to.x) - a0;
    if (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
    if (sweep < -std::numbers::pi) sweep += 2 * std::numbers::pi;
    const auto n = static_cast<int>(std::clamp(std::ceil(std::abs(sweep) / std::numbers::pi * 12.0), 1.0, 24.0));
    Vec2 prev = c + Vec2{r * std::cos(a0), r * std::sin(a0)};
    for (int i = 1; i <= n; ++i) {
        const double a = a0 + i * sweep / n;
        const Vec2 next = c + Vec2{r * std::cos(a), r * std::sin(a)};
        tri(out, c, prev, next);
        prev = next;
    }
}

void cap(std::vector<Vec2>& out, std::uint8_t end, Vec2 p, Vec2 d, double hw) {
    const Vec2 n{-d.y, d.x};
    const Vec2 l = p + n * hw;
    const Vec2 r = p - n * hw;
    switch (end) {
        case 1:
            return;
        case 2:
            tri(out, l, r, r + d * hw);
            tri(out, l, r + d * hw, l + d * hw);
            return;
        case 4:
            tri(out, l, r, p + d * hw);
            return;
        default: {
            // Half a turn clockwise from n through d to -n.
            const double a0 = std::atan2(n.y, n.x);
            const int steps = 12;
            Vec2 prev = l;
            for (int i = 1; i <= steps; ++i) {
                const double a = a0 - i * std::numbers::pi / steps;
                const Vec2 next = p + Vec2{hw * std::cos(a), hw * std::sin(a)};
                tri(out, p, prev, next);
                prev = next;
            }
            return;
        }
    }
}

std::vector<Vec2> stroke(const std::vector<Vec2>& points, std::uint8_t end, std::uint8_t join, double hw) {
    std::vector<Vec2> out;
    if (!std::isfinite(hw) || !(hw > 0) || points.empty()) return out;
    const double tol = 1e-9 * hw;
    std::vector<Vec2> pts;
    for (Vec2 p : points) {
        if (!finite(p)) continue;
        if (!pts.empty() && (p - pts.back()).len() <= tol) continue;
        pts.push_back(p);
    }
    const std::size_t g = pts.size();
    if (g == 0) return out;
    if (g == 1) {
        cap(out, end, pts[0], {1, 0}, hw);
        cap(out, end, pts[0], {-1, 0}, hw);
        return out;
    }
    bool closed = false;
    if (g >= 3 && (pts.front() - pts.back()).len() <= tol) {
        closed = true;
        pts.pop_back();
    }
    const std::size_t n = pts.size();
    const std::size_t segs = closed ? n : n - 1;
    for (std::size_t i = 0; i < segs; ++i) {
        const Vec2 a = pts[i];
        const Vec2 b = pts[(i + 1) % n];
        const double l = (b - a).len();
        const Vec2 nrm = l > 1e-9 ? Vec2{-(b - a).y, (b - a).x} * (hw / l) : Vec2{};
        tri(out, a + nrm, a - nrm, b - nrm);
        tri(out, a + nrm, b - nrm, b + nrm);
    }
    const std::size_t first = closed ? 0 : 1;
    const std::size_t last = closed ? n : n - 1;
    for (std::size_t i = first; i < last; ++i) {
        const Vec2 c = pts[i];
        const Vec2 prev = pts[(i + n - 1) % n];
        const Vec2 next = pts[(i + 1) % n];
        const Vec2 u = unit_or_zero(c - prev);
        const Vec2 v = unit_or_zero(next - c);
        const double cr = u.cross(v);
        if (std::abs(cr) <= 1e-12 && u.dot(v) > 0) continue;
        const double s = cr > 0 ? -hw : hw;
        const Vec2 a = Vec2{-u.y, u.x} * s;
        const Vec2 b = Vec2{-v.y, v.x} * s;
        const Vec2 p1 = c + a;
        const Vec2 p2 = c + b;
        const double ml = (a + b).len();
        const Vec2 m = ml > 1e-9 ? (a + b) / ml : Vec2{};
        const double k = a.dot(m) / hw;
        const double ratio = k > 1e-9 ? 1.0 / k : std::numeric_limits<double>::infinity();
        switch (join) {
            case 1:
                if (ratio <= 10) {
                    const Vec2 mp = c + m * (ratio * hw);
                    tri(out, c, p1, mp);
                    tri(out, c, mp, p2);
                } else {
                    tri(out, c, p1, p2);
                }
                break;
            case 2:
                tri(out, c, p1, p2);
                break;
            case 4:
                tri(out, c, p1, p2);
                tri(out, p1, p2, c + m * hw);
                break;
            default:
                if ((a + b).len() <= 1e-12 * hw) {
                    // A reversal: the half-disc on the side u points to.
                    const Vec2 from = a;
                    const double a0 = std::atan2(from.y, from.x);
                    const double ua = std::atan2(u.y, u.x);
                    double diff = ua - a0;
                    while (diff > std::numbers::pi) diff -= 2 * std::numbers::pi;
                    while (diff < -std::numbers::pi) diff += 2 * std::numbers::pi;
                    const double sweep = diff >= 0 ? std::numbers::pi : -std::numbers::pi;
                    Vec2 pp = c + from;
                    for (int st = 1; st <= 12; ++st) {
                        const double an = a0 + st * sweep / 12;
                        const Vec2 q = c + Vec2{hw * std::cos(an), hw * std::sin(an)};
                        tri(out, c, pp, q);
                        pp = q;
                    }
                } else {
                    round_fan(out, c, hw, a, b);
                }
                break;
        }
    }
    if (!closed) {
        cap(out, end, pts[0], unit_or_zero(pts[0] - pts[1]), hw);
        cap(out, end, pts[n - 1], unit_or_zero(pts[n - 1] - pts[n - 2]), hw);
    }
    return out;
}

std::optional<std::vector<Vec2>> pattern(const std::vector<Vec2>& tris, std::uint8_t fill, std::uint64_t& budget,
                                         double unit) {
    if (!std::isfinite(unit) || !(unit > 0)) return std::nullopt;
    const auto fams = families(fill, unit);
    std::vector<Vec2> out;
    for (std::size_t i = 0; i + 3 <= tris.size(); i += 3) {
        Vec2 t[3] = {tris[i], tris[i + 1], tris[i + 2]};
        if (!finite(t[0]) || !finite(t[1]) || !finite(t[2])) continue;
        if ((t[1] - t[0]).cross(t[2] - t[0]) < 0) std::swap(t[1], t[2]);
        const std::vector<Vec2> poly{t[0], t[1], t[2]};
        for (const Family& f : fams) {
            double klo = 0;
            double khi = 0;
            if (!stripe_range(t, f.normal, f.spacing, klo, khi)) return std::nullopt;
            double jlo = 0;
            double jhi = 0;
            if (f.normal2 && !stripe_range(t, *f.normal2, f.spacing, jlo, jhi)) return std::nullopt;
            const double cells = (khi - klo + 1) * (f.normal2 ? jhi - jlo + 1 : 1.0);
            if (!std::isfinite(cells) || cells > static_cast<double>(budget)) return std::nullopt;
            budget -= static_cast<std::uint64_t>(cells);
            for (double k = klo; k <= khi; k += 1) {
                const auto stripe = band(poly, f.normal, k * f.spacing, k * f.spacing + f.width);
                if (stripe.size() <= 2) continue;
                if (!f.normal2) {
                    fan(out, stripe);
                    continue;
                }
                for (double j = jlo; j <= jhi; j += 1) {
                    if (f.alternate && std::fmod(std::abs(k + j), 2.0) == 1.0) continue;
                    fan(out, band(stripe, *f.normal2, j * f.spacing, j * f.spacing + f.width));
                }
            }
        }
    }
    return out;
}

void apply(DisplayList& list, double mm_per_unit) {
    std::vector<PenStyle> pens = std::move(list.pen_styles);
    list.pen_styles.clear();
    if (!std::isfinite(mm_per_unit) || !(mm_per_unit > 0)) return;
    std::uint64_t budget = MAX_PATTERN_CELLS;
    const std::size_t n = std::min(pens.size(), list.items.size());
    for (std::size_t i = 0; i < n; ++i) {
        const PenStyle ps = pens[i];
        DrawItem& item = list.items[i];
        std::optional<std::vector<Vec2>> made;
        if (item.kind == DrawKind::Polyline) {
            if ((ps.end == 0 && ps.join == 0) || !(item.width > 0.25f)) continue;
            const std::uint64_t end = static_cast<std::uint64_t>(item.start) + item.count;
            if (end > list.points.size()) continue;
            if (list.vertex_count() + 78 * std::uint64_t{item.count} + 144 > MAX_LIST_VERTICES) {
                list.truncated = true;
                return;
            }
            const std::vector<Vec2> pts(list.points.begin() + item.start,
                                        list.points.begin() + static_cast<std::ptrdiff_t>(end));
            made = stroke(pts, ps.end, ps.join, static_cast<double>(item.width) * 0.5 / mm_per_unit);
        } else if (item.kind == DrawKind::Fill) {
            if (ps.fill < 2) continue;
            const std::uint64_t end = static_cast<std::uint64_t>(item.start) + item.count;
            if (end > list.tri_points.size()) continue;
            const std::vector<Vec2> tris(list.tri_points.begin() + item.start,
                                         list.tri_points.begin() + static_cast<std::ptrdiff_t>(end));
            made = pattern(tris, ps.fill, budget, 1.0 / mm_per_unit);
            if (!made) continue;
        } else {
            continue;
        }
        if (list.vertex_count() + made->size() > MAX_LIST_VERTICES) {
            list.truncated = true;
            return;
        }
        const std::uint64_t start = list.tri_points.size();
        if (start + made->size() > UINT32_MAX) continue;
        list.tri_points.insert(list.tri_points.end(), made->begin(), made->end());
        item.kind = DrawKind::Fill;
        item.start = static_cast<std::uint32_t>(start);
        item.count = static_cast<std::uint32_t>(made->size());
        item.width = 0.0f;
    }
}

}  // namespace plinwark_render::pen
