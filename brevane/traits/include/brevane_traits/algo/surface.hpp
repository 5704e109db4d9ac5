#pragma once
// Generic searches and divisions on surfaces: the Newton systems of point
// inversion and nearest point, the grid presearch and the budgeted
// adaptive division of a parameter rectangle.

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "brevane_core/content_hash.hpp"
#include "brevane_core/fault.hpp"
#include "brevane_core/newton.hpp"
#include "brevane_core/vec.hpp"

namespace brevane_traits::algo::surface {

using brevane_core::Matrix2;
using brevane_core::Matrix3;
using brevane_core::Point3;
using brevane_core::Result;
using brevane_core::Vector2;
using brevane_core::Vector3;

// A surface's point and derivatives up to order two at one (u, v).
struct SurfaceJet {
    Point3 s;
    Vector3 su, sv;
    Vector3 suu, suv, svv;
};

// The jet of a surface carried by a 4×4 transform: the inner surface is
// read at (u, v) when `orientation` is set and at (v, u) when it is clear
// (its derivatives exchanged with the parameters); the point is mapped as a
// homogeneous point, every derivative as a direction, never divided.
template <class InnerJet>
SurfaceJet processor_jet(InnerJet&& inner, const brevane_core::Matrix4& m, bool orientation, double u, double v) {
    const SurfaceJet j = orientation ? inner(u, v) : inner(v, u);
    auto dir = [&](const Vector3& d) { return brevane_core::transform_vector(m, d); };
    SurfaceJet r;
    r.s = brevane_core::transform_point(m, j.s);
    if (orientation) {
        r.su = dir(j.su);
        r.sv = dir(j.sv);
        r.suu = dir(j.suu);
        r.svv = dir(j.svv);
    } else {
        r.su = dir(j.sv);
        r.sv = dir(j.su);
        r.suu = dir(j.svv);
        r.svv = dir(j.suu);
    }
    r.suv = dir(j.suv);
    return r;
}

// Point inversion: with D = S − P, value (S_u·D, S_v·D) and the Gram matrix
// of the tangents as Jacobian.
struct SearchParameterVector {
    static brevane_core::newton::NewtonEval<Vector2> subs(const SurfaceJet& j, const Point3& p) {
        using brevane_core::dot;
        const Vector3 d = j.s - p;
        Matrix2 m;
        m.cols[0] = brevane_core::vec2(dot(j.su, j.su), dot(j.su, j.sv));
        m.cols[1] = brevane_core::vec2(dot(j.su, j.sv), dot(j.sv, j.sv));
        return {brevane_core::vec2(dot(d, j.su), dot(d, j.sv)), m};
    }
};

// Nearest point: unknowns (u, v, t), value S − P + t·N with N = S_u × S_v.
struct SearchNearestParameterVector {
    static brevane_core::newton::NewtonEval<Vector3> subs(const SurfaceJet& j, const Point3& p, double t) {
        using brevane_core::cross;
        const Vector3 n = cross(j.su, j.sv);
        Matrix3 m;
        m.cols[0] = j.su + (cross(j.suu, j.sv) + cross(j.su, j.suv)) * t;
        m.cols[1] = j.sv + (cross(j.suv, j.sv) + cross(j.su, j.svv)) * t;
        m.cols[2] = n;
        return {j.s - p + n * t, m};
    }
};

// Process-wide count of presearch grid nodes.
inline std::atomic<std::uint64_t> PRESEARCH_NODES_TOTAL{0};

// The grid node nearest the point over (n + 1)² nodes, u outer, v inner;
// (0, 0) when no distance is below +∞.
template <class S>
std::pair<double, double> presearch(const S& surface, const Point3& point,
                                    std::pair<std::pair<double, double>, std::pair<double, double>> range,
                                    std::size_t division) {
    const auto [ur, vr] = range;
    const double n = static_cast<double>(division);
    std::pair<double, double> best{0.0, 0.0};
    double min = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i <= division; ++i) {
        const double pi = static_cast<double>(i) / n;
        const double u = pi * ur.second + (1.0 - pi) * ur.first;
        for (std::size_t j = 0; j <= division; ++j) {
            const double pj = static_cast<double>(j) / n;
            const double v = pj * vr.second + (1.0 - pj) * vr.first;
            const double d = brevane_core::norm2(surface.evaluate(u, v) - point);
            if (d < min) {
                min = d;
                best = {u, v};
            }
        }
    }
    PRESEARCH_NODES_TOTAL.fetch_add(static_cast<std::uint64_t>((division + 1) * (division + 1)),
                                    std::memory_order_seq_cst);
    return best;
}

struct DivisionBudget {
    std::size_t remaining = 0;
    bool exhausted = false;
};

struct SurfaceDivision {
    std::vector<double> us, vs;
    std::size_t cells_used = 0;
    bool exhausted = false;
};

// One refinement pass, repeated while a list grows; each pass is charged
// its whole cell count before any cell is tested.
template <class S>
void sub_parameter_division(const S& surface, std::vector<double>& us, std::vector<double>& vs, std::size_t trials,
                            DivisionBudget& budget, double tol) {
    while (true) {
        if (trials == 0) {
            budget.exhausted = true;
            return;
        }
        const std::size_t cells = (us.size() - 1) * (vs.size() - 1);
        if (budget.remaining < cells) {
            budget.exhausted = true;
            return;
        }
        budget.remaining -= cells;
        std::vector<bool> umark(us.size() - 1, false), vmark(vs.size() - 1, false);
        for (std::size_t i = 0; i + 1 < us.size(); ++i) {
            const double ua = us[i], ub = us[i + 1];
            for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
                if (umark[i] && vmark[j]) continue;
                const double va = vs[j], vb = vs[j + 1];
                const Point3 pm = surface.evaluate((ua + ub) * 0.5, (va + vb) * 0.5);
                const auto h = brevane_core::hash::HashGen::hash2(pm);
                const double p = h[0] * 0.2 - 0.1 + 0.5;
                const double q = h[1] * 0.2 - 0.1 + 0.5;
                const Point3 pin = surface.evaluate(p * ub + (1.0 - p) * ua, q * vb + (1.0 - q) * va);
                const Point3 s00 = surface.evaluate(ua, va);
                const Point3 s01 = surface.evaluate(ua, vb);
                const Point3 s10 = surface.evaluate(ub, va);
                const Point3 s11 = surface.evaluate(ub, vb);
                const Point3 b =
                    s11 * (p * q) + s10 * (p * (1.0 - q)) + s01 * ((1.0 - p) * q) + s00 * ((1.0 - p) * (1.0 - q));
                if (!(brevane_core::norm2(b - pin) > tol * tol)) continue;
                const Point3 m0 = s00 + (s01 - s00) * 0.5, m1 = s10 + (s11 - s10) * 0.5;
                const Point3 n0 = s00 + (s10 - s00) * 0.5, n1 = s01 + (s11 - s01) * 0.5;
                const double du = brevane_core::norm(pin - m0) + brevane_core::norm(pin - m1);
                const double dv = brevane_core::norm(pin - n0) + brevane_core::norm(pin - n1);
                if (du > 2.0 * dv) {
                    umark[i] = true;
                } else if (dv > 2.0 * du) {
                    vmark[j] = true;
                } else {
                    umark[i] = true;
                    vmark[j] = true;
                }
            }
        }
        auto refine = [](const std::vector<double>& list, const std::vector<bool>& marks) {
            std::vector<double> out{list[0]};
            for (std::size_t k = 0; k + 1 < list.size(); ++k) {
                if (marks[k]) out.push_back((list[k] + list[k + 1]) * 0.5);
                out.push_back(list[k + 1]);
            }
            return out;
        };
        std::vector<double> nu = refine(us, umark), nv = refine(vs, vmark);
        if (nu.size() == us.size() && nv.size() == vs.size()) return;
        us = std::move(nu);
        vs = std::move(nv);
        --trials;
    }
}

template <class S>
Result<SurfaceDivision> parameter_division_with_budget(
    const S& surface, std::pair<std::pair<double, double>, std::pair<double, double>> range, double tol,
    std::size_t budget) {
    if (!(tol >= brevane_core::TOLERANCE)) return brevane_core::fault("tolerance must be no less than 1e-6");
    SurfaceDivision r;
    r.us = {range.first.first, range.first.second};
    r.vs = {range.second.first, range.second.second};
    DivisionBudget b{budget, false};
    sub_parameter_division(surface, r.us, r.vs, 100, b, tol);
    r.cells_used = budget - b.remaining;
    r.exhausted = b.exhausted;
    return r;
}

}  // namespace brevane_traits::algo::surface
