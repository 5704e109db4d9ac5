#include "brevane_meshing/tessellation/triangulation/boundary/projection_debug.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "brevane_meshing/tessellation/triangulation/boundary/periodic.hpp"
#include "brevane_meshing/tessellation/triangulation/boundary/projection.hpp"

namespace brevane_meshing::tessellation::triangulation::boundary::projection_debug {

namespace {
thread_local std::size_t CURRENT_FACE = NO_FACE;
}  // namespace

void set_projection_debug_face(std::size_t face) { CURRENT_FACE = face; }

std::string projection_debug_face() { return CURRENT_FACE == NO_FACE ? "?" : std::to_string(CURRENT_FACE); }

bool projection_debug_enabled() { return std::getenv("BV_DEBUG_BOUNDARY_PROJECTION") != nullptr; }

void report_projection_outcome(std::string_view name, bool ok) {
    if (!projection_debug_enabled()) return;
    fmt::print(stderr, "BPROJ_OUTCOME face={} attempt={} ok={}\n", projection_debug_face(), name, ok);
}

void report_projection_rescue(std::string_view attempt, std::size_t vertex, std::size_t count, double u, double v,
                              double residual, double tolerance) {
    if (!projection_debug_enabled()) return;
    fmt::print(stderr,
               "BPROJ_RESCUE face={} attempt={} vertex={}/{} uv=({:.9f},{:.9f}) residual={:.9f} tolerance={:.9f}\n",
               projection_debug_face(), attempt, vertex, count, u, v, residual, tolerance);
}

namespace {

using brevane_core::Point2;
using brevane_core::Point3;
using brevane_modeling::geometry::Surface;

// Fixed notation with the given decimals; "NaN" and "inf" as such.
std::string num(double x, int decimals = 9) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    return fmt::format("{:.{}f}", x, decimals);
}

std::string uv_text(std::optional<Point2> p) {
    if (!p) return "none";
    return "(" + num((*p)[0]) + "," + num((*p)[1]) + ")";
}

std::string range_text(const periodic::SurfaceAxisRange& r) {
    if (!r.bounded) return "none";
    return "[" + num(r.min) + "," + num(r.max) + "]";
}

// A nearest-point Newton run from (u, v, 0), at most 100 iterations.
std::string newton_text(const Surface& surface, const Point3& point, double u, double v) {
    const auto solved = projection::nearest_parameter_newton(surface, point, u, v);
    if (!solved) return "diverged";
    const double d = brevane_core::norm(point - surface.evaluate((*solved)[0], (*solved)[1]));
    return "uv=(" + num((*solved)[0]) + "," + num((*solved)[1]) + ") dist=" + num(d);
}

}  // namespace

std::tuple<double, double, double> sampled_nearest(const Surface& surface, const Point3& point, double u0, double u1,
                                                   double v0, double v1) {
    double bu = u0, bv = v0, best = std::numeric_limits<double>::infinity();
    auto consider = [&](double u, double v) {
        const double d = brevane_core::norm2(surface.evaluate(u, v) - point);
        if (d < best) {
            best = d;
            bu = u;
            bv = v;
        }
    };
    for (int i = 0; i <= 96; ++i) {
        for (int j = 0; j <= 96; ++j) consider(i * (u1 - u0) / 96 + u0, j * (v1 - v0) / 96 + v0);
    }
    double hu = (u1 - u0) / 96, hv = (v1 - v0) / 96;
    for (int pass = 0; pass < 60; ++pass) {
        const double cu = bu, cv = bv;
        for (int a = -2; a <= 2; ++a) {
            for (int b = -2; b <= 2; ++b) consider(std::clamp(cu + a * hu, u0, u1), std::clamp(cv + b * hv, v0, v1));
        }
        hu /= 2;
        hv /= 2;
    }
    return {bu, bv, std::sqrt(best)};
}

void report_projection_failure(const Surface& surface, std::string_view attempt, std::size_t start, std::size_t step,
                               std::size_t count, const Point3& point, std::optional<Point2> prev,
                               std::optional<Point2> raw) {
    if (!projection_debug_enabled()) return;
    const std::size_t vertex = count == 0 ? 0 : (start + step) % count;
    const auto ur = periodic::surface_axis_range(surface, 0);
    const auto vr = periodic::surface_axis_range(surface, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double residual = nan, du = nan, dv = nan;
    std::string distance = "prev=none";
    if (prev) {
        const double u = (*prev)[0], v = (*prev)[1];
        residual = brevane_core::norm(point - surface.evaluate(u, v));
        du = brevane_core::norm(surface.derivative_u(u, v));
        dv = brevane_core::norm(surface.derivative_v(u, v));
        auto ends = [](const periodic::SurfaceAxisRange& r, double x) {
            if (!r.bounded) return std::pair<std::string, std::string>{"none", "none"};
            return std::pair{num(std::fabs(x - r.min)), num(std::fabs(x - r.max))};
        };
        const auto [a, b] = ends(ur, u);
        const auto [c, d] = ends(vr, v);
        distance = fmt::format("d_u_lo={} d_u_hi={} d_v_lo={} d_v_hi={}", a, b, c, d);
    }
    std::string near = "near=unbounded-domain";
    if (ur.bounded && vr.bounded) {
        const auto [nu, nv, nd] = sampled_nearest(surface, point, ur.min, ur.max, vr.min, vr.max);
        const bool at_u = std::fabs(nu - ur.min) < 1e-9 || std::fabs(nu - ur.max) < 1e-9;
        const bool at_v = std::fabs(nv - vr.min) < 1e-9 || std::fabs(nv - vr.max) < 1e-9;
        const double wu = ur.max - ur.min, wv = vr.max - vr.min;
        const auto [wu0, wv0, wd] = sampled_nearest(surface, point, ur.min - wu, ur.max + wu, vr.min - wv, vr.max + wv);
        near =
            fmt::format("near_uv=({},{}) near_dist={} near_at_u_edge={} near_at_v_edge={} wide_uv=({},{}) wide_dist={}",
                        num(nu), num(nv), num(nd), at_u, at_v, num(wu0), num(wv0), num(wd));
    }
    const double mu = ur.bounded ? (ur.min + ur.max) / 2 : 0.0;
    const double mv = vr.bounded ? (vr.min + vr.max) / 2 : 0.0;
    const std::string hint =
        prev ? newton_text(surface, point, (*prev)[0], (*prev)[1]) : newton_text(surface, point, mu, mv);
    const std::string mid = newton_text(surface, point, mu, mv);
    fmt::print(stderr,
               "BPROJ_FAIL face={} attempt={} start={} vertex={}/{} stage={} point=({},{},{}) prev_uv={} raw_uv={} "
               "urange={} vrange={} period_u={} period_v={} residual={} |du|={} |dv|={} |point|={} {} {} "
               "snp_hint[{}] snp_mid[{}] surface=brevane_modeling::geometry::surface::Surface\n",
               projection_debug_face(), attempt, start, vertex, count, raw ? "normalize-rejected" : "solver-none",
               num(point[0]), num(point[1]), num(point[2]), uv_text(prev), uv_text(raw), range_text(ur), range_text(vr),
               ur.periodic ? "6.283185307" : "none", vr.periodic ? "6.283185307" : "none", num(residual), num(du),
               num(dv), num(brevane_core::norm(point), 6), distance, near, hint, mid);
}

}  // namespace brevane_meshing::tessellation::triangulation::boundary::projection_debug
