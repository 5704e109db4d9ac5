// Rectangle clips, polygon clean-up, boundary polygons and clip regions.

#include "plinwark_render/clip.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "plinwark_geom/curve.hpp"
#include "plinwark_render/fill.hpp"

namespace plinwark_render::clip {

namespace {

constexpr double SAME_POINT = 1e-12;
constexpr double MIN_AREA = 1e-18;
constexpr double MIN_DIR = 1e-300;
constexpr double CLOSED_GAP = 1e-9;
constexpr std::size_t MAX_BOUNDARY_VERTICES = 1'000'000;
constexpr std::size_t MAX_BOUNDARY_SPLINE = 100'000;

bool usable(const Bounds2& r) { return r.max.x >= r.min.x && r.max.y >= r.min.y; }
bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool inside(const Bounds2& r, Vec2 p) { return r.min.x <= p.x && p.x <= r.max.x && r.min.y <= p.y && p.y <= r.max.y; }
double dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Half of each bound added when they have opposite signs, else the lower
// bound plus half the extent: no overflow either way.
double mid(double lo, double hi) {
    if ((lo < 0.0) != (hi < 0.0)) return lo / 2.0 + hi / 2.0;
    return lo + (hi - lo) / 2.0;
}

// One axis of the parametric clip; false when the interval empties.
bool clip_axis(double p, double d, double lo, double hi, double& t0, double& t1) {
    if (d == 0.0) return lo <= p && p <= hi;
    const double a = (lo - p) / d;
    const double b = (hi - p) / d;
    const double enter = d > 0.0 ? a : b;
    const double leave = d > 0.0 ? b : a;
    if (enter > t1) return false;
    t0 = std::max(t0, enter);
    if (leave < t0) return false;
    t1 = std::min(t1, leave);
    return true;
}

Bounds2 finite_box(const Vec2* p, std::size_t n) { return Bounds2::from_points(std::span<const Vec2>(p, n)); }

bool overlap(const Bounds2& a, const Bounds2& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// One Sutherland–Hodgman pass against an axis side; `axis` 0 tests x, 1 y;
// `keep_above` keeps coordinates at or above `v`, else at or below.
std::vector<Vec2> clip_side(const std::vector<Vec2>& ring, int axis, double v, bool keep_above) {
    std::vector<Vec2> out;
    out.reserve(ring.size() + 4);
    auto coord = [axis](Vec2 p) { return axis == 0 ? p.x : p.y; };
    auto in = [&](Vec2 p) { return keep_above ? coord(p) >= v : coord(p) <= v; };
    auto cross_at = [&](Vec2 a, Vec2 b) {
        double s = (v - coord(a)) / (coord(b) - coord(a));
        if (!std::isfinite(s)) s = 0.0;
        s = std::clamp(s, 0.0, 1.0);
        return a + (b - a) * s;
    };
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = ring[i];
        const Vec2 b = ring[(i + 1) % n];
        const bool ia = in(a);
        const bool ib = in(b);
        if (ia && ib) {
            out.push_back(b);
        } else if (ia) {
            out.push_back(cross_at(a, b));
        } else if (ib) {
            out.push_back(cross_at(a, b));
            out.push_back(b);
        }
    }
    return out;
}

void fan(const std::vector<Vec2>& ring, std::vector<Vec2>& out) {
    for (std::size_t k = 1; k + 1 < ring.size(); ++k) {
        out.push_back(ring[0]);
        out.push_back(ring[k]);
        out.push_back(ring[k + 1]);
    }
}

// Tolerance-driven segment count of a circle, at most 4096.
std::size_t circle_segments(double r) {
    if (r <= 1e-9) return 1;
    const double tol = std::min(r, std::max(0.002 * r, 1e-6 * r));
    const double a = std::acos(std::clamp(1.0 - tol / r, -1.0, 1.0));
    double n = 2.0 * a > 1e-6 ? std::ceil(2.0 * std::numbers::pi / (2.0 * a)) : 4096.0;
    n = std::clamp(n, 1.0, 4096.0);
    return static_cast<std::size_t>(n);
}

double box_tolerance(const Bounds2& b) {
    if (b.is_empty()) return 1e-9;
    return std::max(0.001 * std::max(b.max.x - b.min.x, b.max.y - b.min.y), 1e-9);
}

}  // namespace

std::optional<std::pair<double, double>> clip_params(const Bounds2& rect, Vec2 p, Vec2 d, double t0, double t1) {
    if (!clip_axis(p.x, d.x, rect.min.x, rect.max.x, t0, t1)) return std::nullopt;
    if (!clip_axis(p.y, d.y, rect.min.y, rect.max.y, t0, t1)) return std::nullopt;
    if (!std::isfinite(t0) || !std::isfinite(t1) || !(t0 <= t1)) return std::nullopt;
    return std::pair{t0, t1};
}

std::optional<std::pair<Vec2, Vec2>> clip_infinite(const Bounds2& rect, Vec2 origin, Vec2 direction, bool ray) {
    if (!usable(rect) || !finite(origin) || !finite(direction)) return std::nullopt;
    if (direction.x == 0.0 && direction.y == 0.0) return std::nullopt;
    const double w = rect.max.x - rect.min.x;
    const double h = rect.max.y - rect.min.y;
    const Vec2 c{mid(rect.min.x, rect.max.x), mid(rect.min.y, rect.max.y)};
    const double reach = 2.0 * (w + h + dist(origin, c)) / std::max(direction.len(), MIN_DIR);
    const auto t = clip_params(rect, origin, direction, ray ? 0.0 : -reach, reach);
    if (!t) return std::nullopt;
    return std::pair{origin + direction * t->first, origin + direction * t->second};
}

std::vector<std::vector<Vec2>> clip_polyline(const std::vector<Vec2>& points, const Bounds2& rect) {
    std::vector<std::vector<Vec2>> out;
    if (!usable(rect) || points.size() < 2) return out;
    if (std::all_of(points.begin(), points.end(), [&](Vec2 p) { return inside(rect, p); })) {
        out.push_back(points);
        return out;
    }
    std::vector<Vec2> piece;
    auto close = [&] {
        if (piece.size() >= 2) out.push_back(std::move(piece));
        piece.clear();
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[i + 1];
        const auto t = finite(a) && finite(b) ? clip_params(rect, a, b - a, 0.0, 1.0) : std::nullopt;
        if (!t) {
            close();
            continue;
        }
        const Vec2 p0 = a + (b - a) * t->first;
        const Vec2 p1 = a + (b - a) * t->second;
        if (piece.empty()) {
            piece.push_back(p0);
        } else if (dist(piece.back(), p0) > SAME_POINT) {
            close();
            piece.push_back(p0);
        }
        piece.push_back(p1);
        if (dist(p1, b) > SAME_POINT) close();
    }
    close();
    return out;
}

std::vector<Vec2> clip_polygon(const std::vector<Vec2>& points, const Bounds2& rect) {
    if (!usable(rect) || points.empty()) return {};
    std::vector<Vec2> ring = clip_side(points, 0, rect.min.x, true);
    if (ring.empty()) return ring;
    ring = clip_side(ring, 0, rect.max.x, false);
    if (ring.empty()) return ring;
    ring = clip_side(ring, 1, rect.min.y, true);
    if (ring.empty()) return ring;
    return clip_side(ring, 1, rect.max.y, false);
}

std::vector<Vec2> clip_triangles(const std::vector<Vec2>& points, const Bounds2& rect) {
    std::vector<Vec2> out;
    if (points.size() < 3 || !usable(rect)) return out;
    for (std::size_t i = 0; i + 3 <= points.size(); i += 3) {
        const Vec2* t = &points[i];
        if (inside(rect, t[0]) && inside(rect, t[1]) && inside(rect, t[2])) {
            out.insert(out.end(), t, t + 3);
            continue;
        }
        const auto ring = clip_polygon({t[0], t[1], t[2]}, rect);
        if (ring.size() >= 3) fan(ring, out);
    }
    return out;
}

std::optional<std::vector<Vec2>> clean_polygon(std::vector<Vec2> points) {
    const std::size_t n = points.size();
    const std::size_t step = n > MAX_CLEAN_POINTS ? (n + MAX_CLEAN_POINTS - 1) / MAX_CLEAN_POINTS : 1;
    std::vector<Vec2> kept;
    kept.reserve(std::min(n, MAX_CLEAN_POINTS));
    for (std::size_t i = 0; i < n; i += step) {
        const Vec2 p = points[i];
        if (!finite(p)) continue;
        if (!kept.empty() && dist(kept.back(), p) <= SAME_POINT) continue;
        kept.push_back(p);
    }
    while (kept.size() >= 2 && dist(kept.back(), kept.front()) <= SAME_POINT) kept.pop_back();
    if (kept.size() < 3) return std::nullopt;
    const Bounds2 box = finite_box(kept.data(), kept.size());
    if (box.max.x - box.min.x <= SAME_POINT || box.max.y - box.min.y <= SAME_POINT) return std::nullopt;
    double twice = 0.0;
    for (std::size_t i = 1; i + 1 < kept.size(); ++i) twice += (kept[i] - kept[0]).cross(kept[i + 1] - kept[0]);
    if (std::abs(twice) / 2.0 <= MIN_AREA) return std::nullopt;
    return kept;
}

std::optional<std::vector<Vec2>> boundary_polygon(const plinwark_doc::entity::EntityKind& entity) {
    using plinwark_doc::entity::KindId;
    std::vector<Vec2> pts;
    switch (entity.id()) {
        case KindId::Circle: {
            const auto& c = *entity.get_if<KindId::Circle>();
            const double r = c.radius;
            if (!std::isfinite(r) || !(r > 0.0)) return std::nullopt;
            const std::size_t n = circle_segments(r);
            pts.reserve(n + 1);
            for (std::size_t i = 0; i <= n; ++i) {
                const double a = static_cast<double>(i) * 2.0 * std::numbers::pi / static_cast<double>(n);
                pts.push_back(Vec2{c.center.x + r * std::cos(a), c.center.y + r * std::sin(a)});
            }
            break;
        }
        case KindId::Ellipse: {
            const auto& e = *entity.get_if<KindId::Ellipse>();
            const double sweep = e.end - e.start;
            if (std::isfinite(sweep)) {
                const double two_pi = 2.0 * std::numbers::pi;
                double m = std::fmod(sweep, two_pi);
                if (m < 0.0) m += two_pi;
                const bool full = m >= two_pi || m <= 1e-9 || std::abs(m - two_pi) <= 1e-9;
                if (!full) return std::nullopt;
            }
            const double a = std::hypot(e.major.x, e.major.y);
            if (!std::isfinite(a) || !(a > 0.0) || !std::isfinite(e.ratio) || !(e.ratio > 0.0)) return std::nullopt;
            const plinwark_geom::curve::Ellipse pe{
                {e.center.x, e.center.y}, {e.major.x, e.major.y}, e.ratio, e.start, e.end};
            pe.tessellate(pts, std::min(e.ratio, 1.0) * a * 0.002);
            break;
        }
        case KindId::LwPolyline: {
            const auto& pl = *entity.get_if<KindId::LwPolyline>();
            const auto& v = pl.vertices;
            if (v.size() > MAX_BOUNDARY_VERTICES || v.empty()) return std::nullopt;
            if (!pl.closed && dist(v.front().p, v.back().p) > CLOSED_GAP) return std::nullopt;
            plinwark_geom::curve::Polyline poly{v, true};
            pts = poly.tessellate(box_tolerance(poly.bounds()));
            break;
        }
        case KindId::Polyline3d: {
            const auto& pl = *entity.get_if<KindId::Polyline3d>();
            const auto& v = pl.points;
            if (v.empty()) return std::nullopt;
            if (!pl.closed && std::hypot(v.front().x - v.back().x, v.front().y - v.back().y) > CLOSED_GAP)
                return std::nullopt;
            const std::size_t n = std::min(v.size(), MAX_BOUNDARY_VERTICES);
            pts.reserve(n);
            for (std::size_t i = 0; i < n; ++i) pts.push_back(Vec2{v[i].x, v[i].y});
            break;
        }
        case KindId::Spline: {
            const auto& s = *entity.get_if<KindId::Spline>();
            if (s.control.size() > MAX_BOUNDARY_SPLINE || s.knots.size() > MAX_BOUNDARY_SPLINE) return std::nullopt;
            pts = s.tessellate(box_tolerance(finite_box(s.control.data(), s.control.size())));
            if (!s.closed && (pts.empty() || dist(pts.front(), pts.back()) > CLOSED_GAP)) return std::nullopt;
            break;
        }
        default:
            return std::nullopt;
    }
    return clean_polygon(std::move(pts));
}

std::size_t PolyClip::band_of(double y) const {
    const double q = (y - bounds.min.y) / band_height;
    if (!(q > 0.0) || !std::isfinite(q)) return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(std::floor(q)), CLIP_BANDS - 1);
}

std::optional<PolyClip> PolyClip::make(std::vector<Vec2> raw) {
    auto cleaned = clean_polygon(std::move(raw));
    if (!cleaned) return std::nullopt;
    PolyClip c;
    c.points = std::move(*cleaned);
    c.bounds = finite_box(c.points.data(), c.points.size());
    c.band_height = (c.bounds.max.y - c.bounds.min.y) / static_cast<double>(CLIP_BANDS);
    const std::size_t n = c.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = c.points[i];
        const Vec2 q = c.points[(i + 1) % n];
        const std::size_t lo = c.band_of(std::min(p.y, q.y));
        const std::size_t hi = c.band_of(std::max(p.y, q.y));
        for (std::size_t b = lo; b <= hi; ++b) c.bands[b].push_back(static_cast<std::uint32_t>(i));
    }
    const auto tris = fill::triangulate_evenodd({c.points});
    for (std::size_t i = 0; i + 3 <= tris.size(); i += 3) {
        const Bounds2 box = finite_box(&tris[i], 3);
        if (!(box.max.x - box.min.x > 0.0) || !(box.max.y - box.min.y > 0.0)) continue;
        c.triangles.push_back(Triangle{{tris[i], tris[i + 1], tris[i + 2]}, box});
    }
    return c;
}

bool PolyClip::contains(Vec2 p) const {
    if (!finite(p) || !inside(bounds, p)) return false;
    const std::size_t n = points.size();
    bool odd = false;
    for (std::uint32_t i : bands[band_of(p.y)]) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % n];
        if ((a.y > p.y) == (b.y > p.y)) continue;
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) odd = !odd;
    }
    return odd;
}

std::vector<double> PolyClip::crossings(Vec2 a, Vec2 b) const {
    std::vector<double> ts;
    const Vec2 d = b - a;
    const std::size_t n = points.size();
    const std::size_t lo = band_of(std::min(a.y, b.y));
    const std::size_t hi = band_of(std::max(a.y, b.y));
    for (std::size_t band = lo; band <= hi; ++band) {
        for (std::uint32_t i : bands[band]) {
            const Vec2 p = points[i];
            const Vec2 e = points[(i + 1) % n] - p;
            const double den = d.x * e.y - d.y * e.x;
            if (std::abs(den) < MIN_DIR) continue;
            const Vec2 w = p - a;
            const double t = (w.x * e.y - w.y * e.x) / den;
            const double s = (w.x * d.y - w.y * d.x) / den;
            if (t > 0.0 && t < 1.0 && s >= -SAME_POINT && s <= 1.0 + SAME_POINT) ts.push_back(t);
        }
    }
    // Stable, in the total order of doubles (no NaN reaches here).
    std::stable_sort(ts.begin(), ts.end());
    std::vector<double> out;
    out.reserve(ts.size());
    for (double t : ts)
        if (out.empty() || std::abs(t - out.back()) > SAME_POINT) out.push_back(t);
    return out;
}

std::vector<std::vector<Vec2>> PolyClip::clip_polyline(const std::vector<Vec2>& pts) const {
    std::vector<std::vector<Vec2>> out;
    if (pts.size() < 2) return out;
    std::vector<Vec2> piece;
    auto emit = [&] {
        if (piece.size() >= 2) out.push_back(std::move(piece));
        piece.clear();
    };
    std::vector<std::pair<Vec2, Vec2>> subs;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec2 a = pts[i];
        const Vec2 b = pts[i + 1];
        subs.clear();
        if (finite(a) && finite(b) && !bounds.is_empty() && clip_params(bounds, a, b - a, 0.0, 1.0)) {
            std::vector<double> ts{0.0};
            const auto cs = crossings(a, b);
            ts.insert(ts.end(), cs.begin(), cs.end());
            ts.push_back(1.0);
            double u = ts[0];
            for (std::size_t k = 1; k < ts.size(); ++k) {
                const double v = ts[k];
                if (v - u > SAME_POINT && contains(a + (b - a) * ((u + v) / 2.0)))
                    subs.emplace_back(a + (b - a) * u, a + (b - a) * v);
                u = v;
            }
        }
        if (subs.empty()) {
            emit();
            continue;
        }
        for (const auto& [p, q] : subs) {
            if (!piece.empty() && dist(piece.back(), p) <= SAME_POINT) {
                piece.push_back(q);
            } else {
                emit();
                piece = {p, q};
            }
        }
    }
    emit();
    return out;
}

std::vector<Vec2> PolyClip::clip_triangles(const std::vector<Vec2>& pts) const {
    std::vector<Vec2> out;
    if (pts.size() < 3 || bounds.is_empty()) return out;
    std::vector<Vec2> ring;
    std::vector<Vec2> next;
    for (std::size_t i = 0; i + 3 <= pts.size(); i += 3) {
        const Vec2* t = &pts[i];
        const Bounds2 tb = finite_box(t, 3);
        if (tb.is_empty() || !overlap(tb, bounds)) continue;
        if (contains(t[0]) && contains(t[1]) && contains(t[2]) && crossings(t[0], t[1]).empty() &&
            crossings(t[1], t[2]).empty() && crossings(t[2], t[0]).empty()) {
            out.insert(out.end(), t, t + 3);
            continue;
        }
        for (const Triangle& c : triangles) {
            if (!overlap(c.bounds, tb)) continue;
            const auto& cp = c.points;
            std::array<std::pair<Vec2, Vec2>, 3> edges;
            if ((cp[1] - cp[0]).cross(cp[2] - cp[0]) < 0.0)
                edges = {{{cp[1], cp[0]}, {cp[2], cp[1]}, {cp[0], cp[2]}}};
            else
                edges = {{{cp[0], cp[1]}, {cp[1], cp[2]}, {cp[2], cp[0]}}};
            ring.assign(t, t + 3);
            for (const auto& [s, e] : edges) {
                const Vec2 u = e - s;
                next.clear();
                const std::size_t m = ring.size();
                for (std::size_t k = 0; k < m; ++k) {
                    const Vec2 a = ring[k];
                    const Vec2 b = ring[(k + 1) % m];
                    const double da = u.cross(a - s);
                    const double db = u.cross(b - s);
                    if (da >= 0.0) next.push_back(a);
                    if ((da >= 0.0) != (db >= 0.0)) {
                        const double f = da / (da - db);
                        if (std::isfinite(f)) next.push_back(a + (b - a) * f);
                    }
                }
                ring.swap(next);
                if (ring.size() < 3) break;
            }
            if (ring.size() >= 3) fan(ring, out);
            if (out.size() > MAX_REGION_CLIP_POINTS) return out;
        }
    }
    return out;
}

}  // namespace plinwark_render::clip

namespace plinwark_render {

namespace {

// The item's vertices, empty when its range does not fit its buffer.
std::span<const Vec2> item_vertices(const DisplayList& list, const DrawItem& item) {
    const auto& buf = uses_tri_points(item.kind) ? list.tri_points : list.points;
    const std::uint64_t end = static_cast<std::uint64_t>(item.start) + item.count;
    if (end > buf.size()) return {};
    return {buf.data() + item.start, item.count};
}

// Room for `more` elements, growing at least geometrically.
template <class T>
void grow(std::vector<T>& v, std::size_t more) {
    const std::size_t need = v.size() + more;
    if (need > v.capacity()) v.reserve(std::max(need, 2 * v.capacity()));
}

bool in_rect(const Bounds2& r, Vec2 p) { return r.min.x <= p.x && p.x <= r.max.x && r.min.y <= p.y && p.y <= r.max.y; }

}  // namespace

void append_clipped(DisplayList& self, const DisplayList& other, const Clip& clip) {
    const Bounds2* rect = std::get_if<Bounds2>(&clip);
    const clip::PolyClip* region = rect ? nullptr : std::get<const clip::PolyClip*>(clip);
    if (!rect && !region) return;
    grow(self.items, other.items.size());
    grow(self.points, other.points.size());
    grow(self.tri_points, other.tri_points.size());
    for (const DrawItem& item : other.items) {
        if (self.truncated) break;
        const std::span<const Vec2> v = item_vertices(other, item);
        // Wholly inside the rectangle: copied as it is.
        const bool whole = rect && (item.kind == DrawKind::Polyline || uses_tri_points(item.kind)) &&
                           std::all_of(v.begin(), v.end(), [&](Vec2 p) { return in_rect(*rect, p); });
        switch (item.kind) {
            case DrawKind::Polyline: {
                if (whole) {
                    push_raw(self, item, DrawKind::Polyline, v);
                    break;
                }
                const std::vector<Vec2> pts(v.begin(), v.end());
                const auto pieces = rect ? clip::clip_polyline(pts, *rect) : region->clip_polyline(pts);
                for (const auto& piece : pieces) {
                    if (piece.size() < 2) continue;
                    if (self.vertex_count() + piece.size() > MAX_LIST_VERTICES) {
                        self.truncated = true;
                        continue;
                    }
                    push_raw(self, item, DrawKind::Polyline, piece);
                }
                break;
            }
            case DrawKind::Dot: {
                if (v.empty()) break;
                const Vec2 p = v[0];
                if (rect ? in_rect(*rect, p) : region->contains(p)) push_raw(self, item, DrawKind::Dot, v.first(1));
                break;
            }
            case DrawKind::Fill:
            case DrawKind::Mask: {
                if (whole) {
                    push_raw(self, item, item.kind, v.first(v.size() - v.size() % 3));
                    break;
                }
                const std::vector<Vec2> pts(v.begin(), v.end());
                const auto tris = rect ? clip::clip_triangles(pts, *rect) : region->clip_triangles(pts);
                push_raw(self, item, item.kind, tris);
                break;
            }
            default: {
                if (v.size() < 2) break;
                const Bounds2& box = rect ? *rect : region->bounds;
                const auto seg = clip::clip_infinite(box, v[0], v[1], item.kind == DrawKind::Ray);
                if (!seg) break;
                const Vec2 ends[2] = {seg->first, seg->second};
                if (rect) {
                    push_raw(self, item, DrawKind::Polyline, ends);
                } else {
                    for (const auto& piece : region->clip_polyline({seg->first, seg->second}))
                        push_raw(self, item, DrawKind::Polyline, piece);
                }
                break;
            }
        }
    }
    if (other.truncated) self.truncated = true;
}

}  // namespace plinwark_render
