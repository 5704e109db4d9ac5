#include "brevane_meshing/tessellation/triangulation/boundary/periodic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevane_meshing::tessellation::triangulation::boundary::periodic {

namespace {

constexpr double EPS = 1e-6;
constexpr double THREE_QUARTERS = 4.71238898038469;

using brevane_traits::traits::curve::BoundKind;

// Minimum and maximum that pass over NaN.
struct Span {
    double lo = std::numeric_limits<double>::quiet_NaN();
    double hi = std::numeric_limits<double>::quiet_NaN();
    void take(double x) {
        if (std::isnan(x)) return;
        if (std::isnan(lo) || x < lo) lo = x;
        if (std::isnan(hi) || x > hi) hi = x;
    }
    double width() const { return hi - lo; }
};

// Which axes may be periodic, in the order they are tested.
std::vector<int> periodic_axes(const Surface& surface) {
    switch (surface.v.index()) {
        case 3:
            return {std::get<3>(surface.v).orientation ? 1 : 0};
        case 5:
            return {std::get<5>(surface.v).orientation ? 1 : 0};
        case 6:
            return {0, 1};
        default:
            return {};
    }
}

bool closed(const Polyline& p) {
    return std::fabs(p.front().uv[0] - p.back().uv[0]) <= EPS && std::fabs(p.front().uv[1] - p.back().uv[1]) <= EPS;
}

std::optional<FullSpan> full_span(const Polyline& points, const Surface& surface) {
    for (const int axis : periodic_axes(surface)) {
        Span a, o;
        for (const auto& p : points) {
            a.take(p.uv[axis]);
            o.take(p.uv[1 - axis]);
        }
        if (a.width() + EPS >= THREE_QUARTERS && o.width() <= EPS) return FullSpan{axis, PERIOD};
    }
    return std::nullopt;
}

SurfacePoint with_axis(const SurfacePoint& p, int axis, double value, const Surface& surface) {
    SurfacePoint q = p;
    q.uv[axis] = value;
    q.point = surface.evaluate(q.uv[0], q.uv[1]);
    return q;
}

double positive_mod(double a, double m) {
    const double r = std::fmod(a, m);
    return r < 0.0 ? r + m : r;
}

double derivative_norm(const Surface& surface, int axis, double u, double v) {
    return brevane_core::norm(axis == 0 ? surface.derivative_u(u, v) : surface.derivative_v(u, v));
}

}  // namespace

SurfaceAxisRange surface_axis_range(const Surface& surface, int axis) {
    const auto range = surface.parameter_range();
    const auto& r = axis == 0 ? range.u : range.v;
    SurfaceAxisRange out;
    out.bounded = r.start.kind != BoundKind::Unbounded && r.end.kind != BoundKind::Unbounded;
    out.min = r.start.value;
    out.max = r.end.value;
    const auto axes = periodic_axes(surface);
    out.periodic = std::find(axes.begin(), axes.end(), axis) != axes.end();
    return out;
}

std::optional<FullSpan> periodic_axis_full_span(const Polyline& points, const Surface& surface) {
    if (points.size() < 4 || !closed(points)) return std::nullopt;
    return full_span(points, surface);
}

std::optional<FullSpan> periodic_open_axis_full_span(const Polyline& points, const Surface& surface) {
    if (points.size() < 2) return std::nullopt;
    return full_span(points, surface);
}

void compact_periodic_closed_loop(Polyline& loop, const Surface& surface) {
    if (loop.size() < 4 || !closed(loop) || periodic_axis_full_span(loop, surface)) return;
    for (int axis = 0; axis < 2; ++axis) {
        const SurfaceAxisRange r = surface_axis_range(surface, axis);
        if (!r.periodic) continue;
        const std::size_t n = loop.size();
        Span span;
        bool jump = false;
        for (std::size_t i = 0; i < n; ++i) {
            span.take(loop[i].uv[axis]);
            if (i + 1 < n && std::fabs(loop[i + 1].uv[axis] - loop[i].uv[axis]) > r.period * 0.5) jump = true;
        }
        if (!jump && span.width() <= r.period + EPS) continue;
        const std::size_t m = n - 1;
        const AxisBounds bounds{r.bounded, r.min, r.max};
        std::optional<Polyline> best;
        double best_span = 0.0;
        for (std::size_t s = 0; s < m; ++s) {
            Polyline candidate;
            candidate.reserve(m + 1);
            bool ok = true;
            double previous = 0.0;
            Span cs;
            for (std::size_t k = 0; k < m && ok; ++k) {
                const SurfacePoint& p = loop[(s + k) % m];
                const auto value = normalize_axis(k != 0, true, bounds, p.uv[axis], previous, r.period);
                if (!value) {
                    ok = false;
                    break;
                }
                previous = *value;
                cs.take(*value);
                candidate.push_back(with_axis(p, axis, *value, surface));
            }
            if (!ok) continue;
            const double w = cs.width();
            // Smallest span first; a NaN span never beats a number and on a
            // tie the earlier start stays.
            const bool better = !best || (std::isnan(best_span) ? !std::isnan(w) : w < best_span);
            if (better) {
                best = std::move(candidate);
                best_span = w;
            }
        }
        if (best && best_span <= r.period + EPS) {
            best->push_back(best->front());
            loop = std::move(*best);
        }
    }
}

Polyline open_periodic_closed_loop(Polyline loop, const Surface& surface, int axis, double period) {
    if (!loop.empty()) loop.pop_back();
    const std::size_t m = loop.size();
    if (m == 0) return loop;
    std::optional<std::size_t> jump;
    double largest = 0.0;
    for (std::size_t i = 0; i + 1 < m; ++i) {
        const double d = std::fabs(loop[i + 1].uv[axis] - loop[i].uv[axis]);
        if (d > period / 2.0 && (!jump || d > largest)) {
            jump = i;
            largest = d;
        }
    }
    const SurfaceAxisRange r = surface_axis_range(surface, axis);
    if (!jump) {
        const AxisBounds bounds{r.bounded, r.min, r.max};
        for (std::size_t i = 1; i < m; ++i) {
            if (const auto v = normalize_axis(true, true, bounds, loop[i].uv[axis], loop[i - 1].uv[axis], period)) {
                loop[i].uv[axis] = *v;
            }
        }
        const double first = loop.front().uv[axis], last = loop.back().uv[axis];
        if (period > std::fabs(last - first) + EPS) {
            loop.push_back(with_axis(loop.front(), axis, first + (last >= first ? period : -period), surface));
        }
        return loop;
    }
    const std::size_t i = *jump;
    const double a = loop[i].uv[axis], b = loop[i + 1].uv[axis];
    const double d = b - a;
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double offset = r.bounded ? r.min : 0.0;
    double start = std::floor((lo - offset) / period) * period + offset;
    while (hi > start + period + EPS) start += period;
    const double end = start + period;
    Polyline out;
    out.reserve(m + 2);
    out.push_back(with_axis(loop[i + 1], axis, d > 0.0 ? end : start, surface));
    for (std::size_t k = i + 1; k < m; ++k) out.push_back(loop[k]);
    for (std::size_t k = 0; k <= i; ++k) out.push_back(loop[k]);
    out.push_back(with_axis(loop[i], axis, d > 0.0 ? start : end, surface));
    return out;
}

bool align_full_period_curve_to_axis(Polyline& curve, const Surface& surface, int axis, double period, double start,
                                     int direction) {
    if (curve.size() < 2) return false;
    const int own = curve.front().uv[axis] > curve.back().uv[axis] ? -1 : 1;
    if (own != direction) std::reverse(curve.begin(), curve.end());
    const SurfacePoint f = curve.front();
    const double end = start + period * direction;
    Polyline body(curve.begin(), curve.end() - 1);
    for (auto& p : body) {
        const double value = p.uv[axis];
        p.uv[axis] =
            direction > 0 ? start + positive_mod(value - start, period) : start - positive_mod(start - value, period);
    }
    std::stable_sort(body.begin(), body.end(), [&](const SurfacePoint& x, const SurfacePoint& y) {
        return direction > 0 ? x.uv[axis] < y.uv[axis] : x.uv[axis] > y.uv[axis];
    });
    Polyline out;
    out.reserve(body.size() + 2);
    out.push_back(with_axis(f, axis, start, surface));
    for (const auto& p : body) {
        if (std::fabs(p.uv[axis] - start) > EPS && std::fabs(p.uv[axis] - end) > EPS) out.push_back(p);
    }
    out.push_back(with_axis(f, axis, end, surface));
    curve = std::move(out);
    return true;
}

bool align_full_period_open_pair(Polyline& first, Polyline& second, const Surface& surface) {
    const auto a = periodic_open_axis_full_span(first, surface);
    const auto b = periodic_open_axis_full_span(second, surface);
    if (!a || !b || a->first != b->first || std::fabs(a->second - b->second) > EPS) return false;
    const int axis = a->first;
    const double period = a->second;
    const int direction = first.front().uv[axis] > first.back().uv[axis] ? -1 : 1;
    const bool ok1 = align_full_period_curve_to_axis(first, surface, axis, period, first.front().uv[axis], direction);
    const bool ok2 = align_full_period_curve_to_axis(second, surface, axis, period, first.back().uv[axis], -direction);
    return ok1 && ok2;
}

std::optional<double> singular_periodic_other_parameter(const Polyline& curve, const Surface& surface, int axis) {
    if (curve.empty()) return std::nullopt;
    const int other = 1 - axis;
    double mean = 0.0;
    for (const auto& p : curve) mean += p.uv[other];
    mean /= static_cast<double>(curve.size());
    auto at = [&](double o) {
        Point2 q = curve.front().uv;
        q[other] = o;
        return derivative_norm(surface, axis, q[0], q[1]);
    };
    const double d0 = at(mean);
    if (!std::isfinite(d0)) return std::nullopt;
    if (d0 <= EPS) return mean;
    const SurfaceAxisRange r = surface_axis_range(surface, other);
    const double extent = std::fabs(r.max - r.min);
    const double w = r.bounded && std::isfinite(extent) && extent > EPS ? extent : 1.0;
    struct Trial {
        double residual, distance, value;
    };
    auto trial = [&](double h) -> std::optional<Trial> {
        const double f1 = at(mean + h);
        if (!std::isfinite(f1)) return std::nullopt;
        const double slope = (f1 - d0) / h;
        if (std::fabs(slope) <= EPS) return std::nullopt;
        const double estimate = mean - d0 / slope;
        const double f2 = at(estimate);
        if (!std::isfinite(f2) || !std::isfinite(estimate)) return std::nullopt;
        if (f2 <= std::max(d0 * 1e-6, 1e-6)) return Trial{f2, std::fabs(estimate - mean), estimate};
        return std::nullopt;
    };
    const auto minus = trial(-w);
    const auto plus = trial(w);
    if (!minus && !plus) return std::nullopt;
    if (!minus) return plus->value;
    if (!plus) return minus->value;
    if (plus->residual < minus->residual || (plus->residual == minus->residual && plus->distance < minus->distance)) {
        return plus->value;
    }
    return minus->value;
}

std::optional<Polyline> close_open_periodic_curve_to_singular(Polyline curve, const Surface& surface, int axis,
                                                              PointCache& cache, double tolerance) {
    const auto e = singular_periodic_other_parameter(curve, surface, axis);
    if (!e) return std::nullopt;
    const int other = 1 - axis;
    const Point2 f = curve.front().uv, l = curve.back().uv;
    Point2 f2 = f, l2 = l;
    f2[other] = *e;
    l2[other] = *e;
    const Polyline a = polyline_on_surface(surface, l, l2, cache, tolerance);
    const Polyline b = polyline_on_surface(surface, l2, f2, cache, tolerance);
    const Polyline c = polyline_on_surface(surface, f2, f, cache, tolerance);
    return connect_edges({&curve, &a, &b, &c});
}

}  // namespace brevane_meshing::tessellation::triangulation::boundary::periodic
