#include "brevane_meshing/tessellation/triangulation/boundary/projection.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "brevane_core/newton.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/periodic.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/projection_debug.hpp"
#include "brevane_traits/algo/surface.hpp"

namespace brevane_meshing::tessellation::triangulation::boundary::projection {

namespace {

constexpr double EPS = 1e-6;

using brevane_traits::traits::curve::BoundKind;
using brevane_traits::traits::curve::ParameterRange;

AxisBounds bounds_of(const ParameterRange& r) {
    return {r.start.kind != BoundKind::Unbounded && r.end.kind != BoundKind::Unbounded, r.start.value, r.end.value};
}

bool all_small(const brevane_core::Vector3& d) {
    return std::fabs(d[0]) <= EPS && std::fabs(d[1]) <= EPS && std::fabs(d[2]) <= EPS;
}

std::optional<Point2> to_point(std::optional<std::pair<double, double>> uv) {
    if (!uv) return std::nullopt;
    return Point2{{uv->first, uv->second}};
}

std::optional<std::pair<double, double>> to_pair(std::optional<Point2> p) {
    if (!p) return std::nullopt;
    return std::pair{(*p)[0], (*p)[1]};
}

struct Walk {
    const Surface& surface;
    const std::vector<Point3>& vertices;
    const SearchFunction& search;
    double tolerance;

    // One attempt from `start`, over every vertex and back to the start.
    std::optional<Polyline> attempt(std::string_view label, std::size_t start, std::optional<Point2> seed) const {
        const std::size_t n = vertices.size();
        const auto range = surface.parameter_range();
        const AxisBounds ub = bounds_of(range.u);
        Polyline out;
        out.reserve(n + 2);
        std::optional<Point2> ref;
        for (std::size_t i = 0; i <= n; ++i) {
            const Point3& p = vertices[(start + i) % n];
            std::optional<Point2> candidate = (i == 0 && seed) ? seed : search(surface, p, ref);
            if (!candidate && ref) {
                // A pole: the whole parameter line u = bound maps to p.
                const double vr = (*ref)[1];
                if (ub.bounded) {
                    for (const double ue : {ub.lower, ub.upper}) {
                        const Point3 a = surface.evaluate(ue, vr);
                        const Point3 b = surface.evaluate(ue, vr + 1.0);
                        if (all_small(a - b) && brevane_core::norm2(a - p) < EPS) {
                            candidate = Point2{{ue, vr}};
                            break;
                        }
                    }
                }
                if (!candidate) {
                    candidate = verified_footpoint(surface, p, *ref, tolerance);
                    if (candidate) {
                        const double residual =
                            brevane_core::norm(p - surface.evaluate((*candidate)[0], (*candidate)[1]));
                        projection_debug::report_projection_rescue(label, (start + i) % n, n, (*candidate)[0],
                                                                   (*candidate)[1], residual, tolerance);
                    }
                }
            }
            if (!candidate) {
                projection_debug::report_projection_failure(surface, label, start, i, n, p, ref, std::nullopt);
                return std::nullopt;
            }
            const auto uv = PolyBoundaryPiece::normalize_uv(surface, ref, (*candidate)[0], (*candidate)[1]);
            if (!uv) {
                projection_debug::report_projection_failure(surface, label, start, i, n, p, ref, candidate);
                return std::nullopt;
            }
            if (ref) {
                const Point2 r = *ref;
                if (std::fabs(r[0] - (*uv)[0]) > EPS && all_small(surface.derivative_u(r[0], r[1]))) {
                    out.push_back({Point2{{(*uv)[0], r[1]}}, p});
                } else if (std::fabs(r[1] - (*uv)[1]) > EPS && all_small(surface.derivative_v(r[0], r[1]))) {
                    out.push_back({Point2{{r[0], (*uv)[1]}}, p});
                }
            }
            out.push_back({*uv, p});
            ref = uv;
        }
        return out;
    }

    // The candidate with the greatest |Su|² + |Sv|², the later on a tie.
    std::optional<std::pair<std::size_t, Point2>> seed(const std::vector<std::size_t>& candidates) const {
        std::optional<std::pair<std::size_t, Point2>> best;
        double best_score = 0.0;
        for (const std::size_t k : candidates) {
            const auto found = search(surface, vertices[k], std::nullopt);
            if (!found) continue;
            const auto uv = PolyBoundaryPiece::normalize_uv(surface, std::nullopt, (*found)[0], (*found)[1]);
            if (!uv) continue;
            const double score = brevane_core::norm2(surface.derivative_u((*uv)[0], (*uv)[1])) +
                                 brevane_core::norm2(surface.derivative_v((*uv)[0], (*uv)[1]));
            // Total order of doubles: NaN above every number.
            const bool better = !best || std::isnan(score) || (!std::isnan(best_score) && score >= best_score);
            if (better) {
                best = std::pair{k, *uv};
                best_score = score;
            }
        }
        return best;
    }
};

}  // namespace

SearchFunction search_parameter_sp(std::size_t trials) {
    return [trials](const Surface& s, const Point3& p, std::optional<Point2> hint) -> std::optional<Point2> {
        if (auto uv = s.search_parameter(p, to_pair(hint), trials)) return to_point(uv);
        return to_point(s.search_parameter(p, std::nullopt, trials));
    };
}

SearchFunction search_nearest_parameter_sp(std::size_t trials) {
    return [trials](const Surface& s, const Point3& p, std::optional<Point2> hint) -> std::optional<Point2> {
        if (auto uv = s.search_parameter(p, to_pair(hint), trials)) return to_point(uv);
        if (auto uv = s.search_parameter(p, std::nullopt, trials)) return to_point(uv);
        if (auto uv = s.search_nearest_parameter(p, to_pair(hint), trials)) return to_point(uv);
        return to_point(s.search_nearest_parameter(p, std::nullopt, trials));
    };
}

std::optional<Point2> PolyBoundaryPiece::normalize_uv(const Surface& surface, std::optional<Point2> reference, double u,
                                                      double v) {
    const auto range = surface.parameter_range();
    const bool pu = periodic::surface_axis_range(surface, 0).periodic;
    const bool pv = periodic::surface_axis_range(surface, 1).periodic;
    const bool has = reference.has_value();
    const auto nu = normalize_axis(has, pu, bounds_of(range.u), u, has ? (*reference)[0] : 0.0, PERIOD);
    const auto nv = normalize_axis(has, pv, bounds_of(range.v), v, has ? (*reference)[1] : 0.0, PERIOD);
    if (!nu || !nv) return std::nullopt;
    return Point2{{*nu, *nv}};
}

std::optional<brevane_core::Vector3> nearest_parameter_newton(const Surface& surface, const Point3& point, double u,
                                                              double v) {
    auto system = [&](const brevane_core::Vector3& x) {
        brevane_traits::algo::surface::SurfaceJet jet;
        jet.s = surface.evaluate(x[0], x[1]);
        jet.su = surface.derivative_u(x[0], x[1]);
        jet.sv = surface.derivative_v(x[0], x[1]);
        jet.suu = surface.derivative_uu(x[0], x[1]);
        jet.suv = surface.derivative_uv(x[0], x[1]);
        jet.svv = surface.derivative_vv(x[0], x[1]);
        return brevane_traits::algo::surface::SearchNearestParameterVector::subs(jet, point, x[2]);
    };
    const auto solved = brevane_core::newton::solve(system, brevane_core::vec3(u, v, 0.0), 100);
    if (!solved) return std::nullopt;
    return *solved;
}

std::optional<Point2> verified_footpoint(const Surface& surface, const Point3& point, const Point2& hint,
                                         double tolerance) {
    static const bool enabled = [] {
        const char* value = std::getenv("BV_MESH_VERIFIED_FOOTPOINT");
        return value == nullptr || std::strcmp(value, "0") != 0;
    }();
    if (!enabled) return std::nullopt;
    const auto solved = nearest_parameter_newton(surface, point, hint[0], hint[1]);
    if (!solved || !std::isfinite((*solved)[0]) || !std::isfinite((*solved)[1])) return std::nullopt;
    const Point3 at = surface.evaluate((*solved)[0], (*solved)[1]);
    if (!(brevane_core::norm(point - at) <= tolerance)) return std::nullopt;
    return Point2{{(*solved)[0], (*solved)[1]}};
}

std::optional<PolyBoundaryPiece> PolyBoundaryPiece::try_new(const Surface& surface, const PolylineWire& wire,
                                                            const SearchFunction& search, double tolerance) {
    std::vector<Point3> vertices;
    std::vector<std::size_t> edge_starts;
    for (const auto& edge : wire) {
        std::vector<Point3> points = edge.curve_handle().with([](const auto& c) { return c.points(); });
        if (!edge.orientation()) std::reverse(points.begin(), points.end());
        if (points.size() < 2) continue;
        edge_starts.push_back(vertices.size());
        vertices.insert(vertices.end(), points.begin(), points.end() - 1);
    }
    const std::size_t n = vertices.size();
    if (n == 0) return std::nullopt;
    const Walk walk{surface, vertices, search, tolerance};
    std::optional<Polyline> found = walk.attempt("head", 0, std::nullopt);
    if (!found) {
        std::vector<std::size_t> candidates;
        for (const std::size_t s : edge_starts) {
            if (s != 0) candidates.push_back(s);
        }
        if (const auto seed = walk.seed(candidates)) found = walk.attempt("edge-seed", seed->first, seed->second);
    }
    if (!found && n >= 2) {
        std::vector<std::size_t> candidates;
        for (std::size_t k = 1; k < n; ++k) candidates.push_back(k);
        if (const auto seed = walk.seed(candidates)) found = walk.attempt("brute-seed", seed->first, seed->second);
    }
    projection_debug::report_projection_outcome("ladder", found.has_value());
    if (!found) return std::nullopt;
    Polyline& w = *found;
    // Bring the piece's mean into the first period of a bounded periodic axis.
    const auto range = surface.parameter_range();
    for (int axis = 0; axis < 2; ++axis) {
        const AxisBounds b = bounds_of(axis == 0 ? range.u : range.v);
        if (!b.bounded || !periodic::surface_axis_range(surface, axis).periodic) continue;
        double mean = 0.0;
        for (const auto& p : w) mean += p.uv[axis];
        mean /= static_cast<double>(w.size());
        const double k = std::floor((mean - b.lower) / PERIOD) * PERIOD;
        for (auto& p : w) p.uv[axis] -= k;
    }
    const Point2 first = w.front().uv, last = w.back().uv;
    const bool apart = !(std::fabs(first[0] - last[0]) <= EPS) || !(std::fabs(first[1] - last[1]) <= EPS);
    if (apart &&
        (all_small(surface.derivative_u(last[0], last[1])) || all_small(surface.derivative_v(last[0], last[1])))) {
        w.push_back(w.front());
    }
    return PolyBoundaryPiece{std::move(w)};
}

}  // namespace brevane_meshing::tessellation::triangulation::boundary::projection
