#include "brevane_meshing/tessellation/triangulation/boundary/loops.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brevane_meshing/tessellation/triangulation/boundary/periodic.hpp"

namespace brevane_meshing::tessellation::triangulation::boundary {

namespace {

constexpr double EPS = 1e-6;
constexpr double CLOSED_PIECE = 0.001;
// Coordinates this small are inserted as zero.
constexpr double FLUSH = 1.793662034335766e-43;

using brevane_traits::traits::curve::BoundKind;

double frac(double x) { return x - std::floor(x); }
double cross2(const Point2& a, const Point2& b) { return a[0] * b[1] - a[1] * b[0]; }
double dist2(const Point2& a, const Point2& b) {
    const double du = a[0] - b[0], dv = a[1] - b[1];
    return du * du + dv * dv;
}

struct Range4 {
    double umin, umax, vmin, vmax;
};

std::optional<Range4> bounded_range(const Surface& surface) {
    const auto r = surface.parameter_range();
    for (const auto* b : {&r.u.start, &r.u.end, &r.v.start, &r.v.end}) {
        if (b->kind == BoundKind::Unbounded) return std::nullopt;
    }
    return Range4{r.u.start.value, r.u.end.value, r.v.start.value, r.v.end.value};
}

Point2 p2(double u, double v) { return Point2{{u, v}}; }

}  // namespace

void Box2::take(const Point2& p) {
    for (int k = 0; k < 2; ++k) {
        if (p[k] < min[k]) min[k] = p[k];
        if (p[k] > max[k]) max[k] = p[k];
    }
}

double signed_area(const Polyline& loop) {
    const std::size_t n = loop.size();
    if (n < 2) return 0.0;
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2& a = loop[i].uv;
        const Point2& b = loop[(i + 1) % n].uv;
        s += (b[1] - a[1]) * (a[0] + b[0]);
    }
    return s;
}

void normalize_closed_loop_winding(std::vector<Polyline>& loops) {
    if (loops.empty()) return;
    std::vector<double> areas;
    for (const auto& l : loops) areas.push_back(signed_area(l));
    std::size_t outer = 0;
    for (std::size_t i = 1; i < loops.size(); ++i) {
        const double a = std::fabs(areas[i]), b = std::fabs(areas[outer]);
        if (std::isnan(a) || (!std::isnan(b) && a >= b)) outer = i;
    }
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].empty()) continue;
        const bool reverse = i == outer ? !(areas[i] > 0.0) : areas[i] > 0.0;
        if (reverse) std::reverse(loops[i].begin(), loops[i].end());
    }
}

void normalize_range(Polyline& piece, int axis, double min, double max) {
    if (piece.empty()) return;
    const double width = max - min;
    const double k = std::floor((std::min(piece.front().uv[axis], piece.back().uv[axis]) + EPS - min) / width);
    for (auto& p : piece) p.uv[axis] -= k * width;
    const double first = piece.front().uv[axis];
    std::optional<std::size_t> j;
    for (std::size_t i = 1; i < piece.size(); ++i) {
        const double x = piece[i].uv[axis];
        if ((first < max && x > max) || (first > max && x < max)) {
            j = i;
            break;
        }
    }
    if (!j) return;
    Polyline head(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(*j) + 1);
    Polyline tail(piece.begin() + static_cast<std::ptrdiff_t>(*j), piece.end());
    if (head.back().uv[axis] > head.front().uv[axis]) {
        for (auto& p : tail) p.uv[axis] -= width;
    } else {
        for (auto& p : head) p.uv[axis] -= width;
    }
    piece = std::move(tail);
    piece.insert(piece.end(), head.begin(), head.end());
}

void align_periodic_open_pair(const Polyline& first, Polyline& second, int axis, double period) {
    int best_k = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int k = -4; k <= 4; ++k) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (const auto& p : first) {
            lo = std::min(lo, p.uv[axis]);
            hi = std::max(hi, p.uv[axis]);
        }
        for (const auto& p : second) {
            lo = std::min(lo, p.uv[axis] + k * period);
            hi = std::max(hi, p.uv[axis] + k * period);
        }
        if (hi - lo < best) {
            best = hi - lo;
            best_k = k;
        }
    }
    for (auto& p : second) p.uv[axis] += best_k * period;
}

PolyBoundary PolyBoundary::make(std::vector<projection::PolyBoundaryPiece> pieces, const Surface& surface,
                                double tolerance) {
    std::vector<Polyline> closed, open;
    PointCache cache;
    for (auto& piece : pieces) {
        Polyline& p = piece.points;
        periodic::compact_periodic_closed_loop(p, surface);
        if (const auto span = periodic::periodic_axis_full_span(p, surface)) {
            open.push_back(periodic::open_periodic_closed_loop(std::move(p), surface, span->first, span->second));
            continue;
        }
        if (p.empty()) continue;
        const double d = std::sqrt(dist2(p.front().uv, p.back().uv));
        if (d < CLOSED_PIECE) {
            p.pop_back();
            closed.push_back(std::move(p));
        } else {
            open.push_back(std::move(p));
        }
    }
    std::erase_if(open, [](const Polyline& p) { return p.size() < 2; });
    std::erase_if(closed, [](const Polyline& p) { return p.size() < 2; });
    auto line = [&](const Point2& a, const Point2& b) { return polyline_on_surface(surface, a, b, cache, tolerance); };
    if (open.size() == 1) {
        Polyline& piece = open.front();
        bool done = false;
        if (const auto span = periodic::periodic_open_axis_full_span(piece, surface)) {
            if (auto loop =
                    periodic::close_open_periodic_curve_to_singular(piece, surface, span->first, cache, tolerance)) {
                closed.push_back(std::move(*loop));
                done = true;
            }
        }
        const auto range = bounded_range(surface);
        if (!done && range) {
            const auto [umin, umax, vmin, vmax] = *range;
            const Point2 f = piece.front().uv, l = piece.back().uv;
            std::optional<std::pair<Point2, Point2>> corners;
            if (f[0] < l[0] - EPS) {
                normalize_range(piece, 0, umin, umax);
                corners = std::pair{p2(umax, vmax), p2(umin, vmax)};
            } else if (l[0] < f[0] - EPS) {
                normalize_range(piece, 0, umin, umax);
                corners = std::pair{p2(umin, vmin), p2(umax, vmin)};
            } else if (f[1] < l[1] - EPS) {
                normalize_range(piece, 1, vmin, vmax);
                corners = std::pair{p2(umin, vmax), p2(umin, vmin)};
            } else if (l[1] < f[1] - EPS) {
                normalize_range(piece, 1, vmin, vmax);
                corners = std::pair{p2(umax, vmin), p2(umax, vmax)};
            }
            if (corners) {
                const Point2 c1 = surface_point_with_cache(surface, cache, corners->first).uv;
                const Point2 c2 = surface_point_with_cache(surface, cache, corners->second).uv;
                const Polyline a = line(piece.back().uv, c1), b = line(c1, c2), c = line(c2, piece.front().uv);
                closed.push_back(connect_edges({&a, &b, &c, &piece}));
            }
        }
    } else if (open.size() == 2) {
        Polyline& a = open[0];
        Polyline& b = open[1];
        if (!periodic::align_full_period_open_pair(a, b, surface)) {
            const auto range = surface.parameter_range();
            auto advances = [](const Polyline& p, int axis) {
                return std::fabs(p.front().uv[axis] - p.back().uv[axis]) > EPS;
            };
            for (int axis = 0; axis < 2; ++axis) {
                if (!(advances(a, axis) && advances(b, axis))) continue;
                const auto r = periodic::surface_axis_range(surface, axis);
                const auto& pr = axis == 0 ? range.u : range.v;
                if (r.periodic) {
                    align_periodic_open_pair(a, b, axis, PERIOD);
                } else if (pr.start.kind != BoundKind::Unbounded && pr.end.kind != BoundKind::Unbounded) {
                    normalize_range(a, axis, pr.start.value, pr.end.value);
                    normalize_range(b, axis, pr.start.value, pr.end.value);
                }
                break;
            }
        }
        const double keep = dist2(a.back().uv, b.front().uv) + dist2(b.back().uv, a.front().uv);
        const double turn = dist2(a.back().uv, b.back().uv) + dist2(b.front().uv, a.front().uv);
        if (turn + EPS < keep) std::reverse(b.begin(), b.end());
        const Polyline j1 = line(a.back().uv, b.front().uv), j2 = line(b.back().uv, a.front().uv);
        closed.push_back(connect_edges({&a, &j1, &b, &j2}));
    }
    if (closed.size() == 1 && signed_area(closed.front()) <= 0.0) {
        std::reverse(closed.front().begin(), closed.front().end());
    }
    const bool has_outer =
        std::any_of(closed.begin(), closed.end(), [](const Polyline& l) { return signed_area(l) > 0.0; });
    if (!has_outer) {
        if (const auto range = bounded_range(surface)) {
            const auto [umin, umax, vmin, vmax] = *range;
            const Point2 c00 = surface_point_with_cache(surface, cache, p2(umin, vmin)).uv;
            const Point2 c10 = surface_point_with_cache(surface, cache, p2(umax, vmin)).uv;
            const Point2 c11 = surface_point_with_cache(surface, cache, p2(umax, vmax)).uv;
            const Point2 c01 = surface_point_with_cache(surface, cache, p2(umin, vmax)).uv;
            const Polyline s0 = line(c00, c10), s1 = line(c10, c11), s2 = line(c11, c01), s3 = line(c01, c00);
            closed.push_back(connect_edges({&s0, &s1, &s2, &s3}));
        }
    }
    normalize_closed_loop_winding(closed);
    PolyBoundary out;
    for (const auto& l : closed) {
        for (const auto& p : l) out.box.take(p.uv);
    }
    out.loops = std::move(closed);
    return out;
}

bool PolyBoundary::include(const Point2& uv) const {
    const double u = uv[0], v = uv[1];
    if (u < box.min[0] || u > box.max[0] || v < box.min[1] || v > box.max[1]) return false;
    const double hu = 220.6786200836378 * std::sin(61.909685033545934 * u + 8.436303256302796);
    const double hv = 220.6786200836378 * std::sin(61.909685033545934 * v + 8.436303256302796);
    const double theta =
        6.283185307179586 *
        frac(81.49907289737997 * std::sin(68.94807014710901 * frac(hv) + 9.784225605373198 * frac(hu)));
    const Point2 d{{std::cos(theta), std::sin(theta)}};
    long winding = 0;
    for (const auto& loop : loops) {
        const std::size_t n = loop.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point2 a = loop[i].uv - uv;
            const Point2 b = loop[(i + 1) % n].uv - uv;
            const double s0 = cross2(d, a), s1 = cross2(d, b);
            const double t = cross2(a, b) / (s1 - s0);
            if (std::fabs(t) <= EPS && s0 * s1 < 0.0) return false;
            if (t > 0.0) {
                if (s0 <= 0.0 && s1 > 0.0) {
                    ++winding;
                } else if (s1 < 0.0 && s0 >= 0.0) {
                    --winding;
                }
            }
        }
    }
    return winding > 0;
}

std::pair<std::size_t, std::size_t> add_constraint_through_existing_vertices(
    cdt::Triangulation& triangulation, const std::vector<ExistingVertex>& existing, const ExistingVertex& a,
    const ExistingVertex& b) {
    std::size_t added = 0, skipped = 0;
    if (a.first == b.first) return {added, skipped};
    const Point2 pa = a.second;
    const Point2 d = b.second - pa;
    const double len2 = brevane_core::dot(d, d);
    std::vector<std::pair<double, cdt::VertexHandle>> on;
    if (len2 > EPS) {
        for (const auto& [h, q] : existing) {
            if (h == a.first || h == b.first) continue;
            const double t = brevane_core::dot(q - pa, d) / len2;
            if (!(t > 0.0 && t < 1.0)) continue;
            if (brevane_core::norm(q - (pa + d * t)) <= 1e-9) on.emplace_back(t, h);
        }
        std::stable_sort(on.begin(), on.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    }
    std::vector<cdt::VertexHandle> chain{a.first};
    for (const auto& [t, h] : on) chain.push_back(h);
    chain.push_back(b.first);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const cdt::VertexHandle m = chain[i], o = chain[i + 1];
        if (m == o) continue;
        if (!triangulation.can_add_constraint(m, o)) {
            ++skipped;
            continue;
        }
        const std::size_t k = triangulation.add_constraint(m, o).size();
        if (k >= 1) {
            added += k;
        } else {
            ++skipped;
        }
    }
    return {added, skipped};
}

InsertCounts PolyBoundary::insert_to(cdt::Triangulation& triangulation, BoundaryPointMap& map) const {
    InsertCounts counts;
    std::vector<std::vector<std::optional<cdt::VertexHandle>>> handles;
    for (const auto& loop : loops) {
        auto& hs = handles.emplace_back();
        for (const auto& p : loop) {
            Point2 uv = p.uv;
            for (int k = 0; k < 2; ++k) {
                if (std::fabs(uv[k]) < FLUSH) uv[k] = 0.0;
            }
            const auto h = triangulation.insert(uv);
            if (h) {
                hs.push_back(*h);
                map[*h] = p.point;
            } else {
                hs.push_back(std::nullopt);
            }
        }
    }
    std::vector<ExistingVertex> snapshot;
    snapshot.reserve(triangulation.num_vertices());
    for (cdt::VertexHandle h = 0; h < triangulation.num_vertices(); ++h) {
        snapshot.emplace_back(h, triangulation.vertex(h));
    }
    auto connect = [&](cdt::VertexHandle a, cdt::VertexHandle b) {
        if (a == b) return false;
        const auto [added, skipped] = add_constraint_through_existing_vertices(
            triangulation, snapshot, {a, triangulation.vertex(a)}, {b, triangulation.vertex(b)});
        counts.constraints += added;
        counts.skipped_constraints += skipped;
        return true;
    };
    for (const auto& h : handles) {
        const std::size_t n = h.size();
        if (n == 0) continue;
        const std::size_t second = n == 1 ? 0 : 1;
        bool pending = (h[0] && h[second]) ? !connect(*h[0], *h[second]) : false;
        std::size_t anchor = 0, prev = second;
        for (std::size_t step = 0; step + 1 < n; ++step) {
            const std::size_t cur = (prev + 1) % n;
            if (!h[cur]) {
                // Pending and anchor stay as they are.
            } else if (pending) {
                if (h[anchor]) pending = !connect(*h[anchor], *h[cur]);
            } else if (h[prev]) {
                if (!connect(*h[prev], *h[cur])) {
                    anchor = prev;
                    pending = true;
                }
            }
            prev = cur;
        }
    }
    counts.boundary_vertices = map.size();
    return counts;
}

}  // namespace brevane_meshing::tessellation::triangulation::boundary
