#pragma once
// Processed geometry: a curve or surface carried by a matrix into the
// model, possibly reversed. Orientation false exchanges a surface's two
// parameters and runs a curve backwards over the same interval. The
// operations read the entity and map what it answers; the entity itself is
// never moved.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "brevane_core/newton.hpp"
#include "brevane_geometry/decorators/common.hpp"

namespace brevane_geometry::decorators {

// A curve restricted to a parameter interval; for the unit conics the
// curve carries no data.
template <class C>
struct TrimmedCurve {
    C curve;
    std::pair<double, double> range{0.0, 1.0};

    auto evaluate(double t) const { return curve.evaluate(t); }
    auto derivative_n(std::size_t k, double t) const { return curve.derivative_n(k, t); }
    std::pair<double, double> range_tuple() const { return range; }
    ParameterRange parameter_range() const { return closed_range(range.first, range.second); }
    friend bool operator==(const TrimmedCurve&, const TrimmedCurve&) = default;
};

template <class E, class M>
struct Processor {
    E entity;
    M transform = M::identity();
    bool orientation = true;

    // ---- placement ----
    void invert() { orientation = !orientation; }
    Processor inverse() const {
        Processor p = *this;
        p.invert();
        return p;
    }
    // The new matrix is T·M: T acts after the existing transform.
    void transform_by(const M& t) { transform = t * transform; }
    Processor transformed(const M& t) const {
        Processor p = *this;
        p.transform_by(t);
        return p;
    }

    // ---- surfaces (4×4) ----
    Uv sigma(double u, double v) const { return orientation ? Uv{u, v} : Uv{v, u}; }

    Point3 evaluate(double u, double v) const {
        const auto [a, b] = sigma(u, v);
        return map_point(transform, entity.evaluate(a, b));
    }
    Vector3 derivative_mn(std::size_t m, std::size_t n, double u, double v) const {
        if (m == 0 && n == 0) return evaluate(u, v);
        const auto [a, b] = sigma(u, v);
        const Vector3 d = orientation ? entity.derivative_mn(m, n, a, b) : entity.derivative_mn(n, m, a, b);
        return map_vector(transform, d);
    }
    Vector3 derivative_u(double u, double v) const { return derivative_mn(1, 0, u, v); }
    Vector3 derivative_v(double u, double v) const { return derivative_mn(0, 1, u, v); }
    Vector3 derivative_uu(double u, double v) const { return derivative_mn(2, 0, u, v); }
    Vector3 derivative_uv(double u, double v) const { return derivative_mn(1, 1, u, v); }
    Vector3 derivative_vv(double u, double v) const { return derivative_mn(0, 2, u, v); }
    Result<brevane_core::derivatives::SurfaceDerivatives<Vector3>> derivatives(std::size_t k, double u,
                                                                               double v) const {
        if (k >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
        brevane_core::derivatives::SurfaceDerivatives<Vector3> d;
        d.max_order = k;
        for (std::size_t i = 0; i <= k; ++i)
            for (std::size_t j = 0; i + j <= k; ++j) d.at(i, j) = derivative_mn(i, j, u, v);
        return d;
    }
    // A surface's two ranges, exchanged when reversed; a curve's interval.
    auto parameter_range() const {
        auto r = entity.parameter_range();
        if constexpr (std::is_same_v<decltype(r), SurfaceRange>) {
            if (!orientation) return SurfaceRange{r.v, r.u};
        }
        return r;
    }

    // The entity's normal (negated when reversed) carried by the inverse
    // transpose, over the determinant so that a mirroring matrix keeps the
    // normal on the side of S_u × S_v. Refused for a singular matrix.
    Result<Vector3> try_normal(double u, double v) const {
        const auto [a, b] = sigma(u, v);
        Vector3 n = entity.normal(a, b);
        if (!orientation) n = -n;
        const auto inv = brevane_core::inverse(brevane_core::transpose(transform));
        if (!inv) return brevane_core::fault("invalid transform");
        Vector3 r =
            brevane_core::truncate((*inv) * brevane_core::extend(n, 0.0)) / brevane_core::determinant(transform);
        return r / brevane_core::norm(r);
    }
    // The normal, or NaN in every component when the matrix is singular.
    Vector3 normal(double u, double v) const {
        auto n = try_normal(u, v);
        return n ? *n : nan_vec<3>();
    }

    // The entity's answer for the point mapped into its frame, with the
    // hint and the result in the processor's parameter order.
    std::optional<Uv> search_parameter(const Point3& p, UvHint hint, std::size_t trials) const {
        const auto inv = brevane_core::inverse(transform);
        if (!inv) return std::nullopt;
        const Point3 q = map_point(*inv, p);
        if (hint) hint = sigma(hint->first, hint->second);
        std::optional<Uv> r;
        if constexpr (requires { entity.search_parameter(q, hint, trials); })
            r = entity.search_parameter(q, hint, trials);
        else
            r = entity.search_parameter(q, hint);
        if (!r) return std::nullopt;
        return sigma(r->first, r->second);
    }

    // The entity's nearest parameters as the start of Newton on the
    // processed surface itself, so that a non-uniform scale finds the point
    // whose normal line passes through p.
    std::optional<Uv> search_nearest_parameter(const Point3& p, UvHint hint, std::size_t trials) const {
        const auto inv = brevane_core::inverse(transform);
        if (!inv) return std::nullopt;
        const Point3 q = map_point(*inv, p);
        if (hint) hint = sigma(hint->first, hint->second);
        std::optional<Uv> start;
        if constexpr (requires { entity.search_nearest_parameter(q, SurfaceHint::from(hint), trials); })
            start = entity.search_nearest_parameter(q, SurfaceHint::from(hint), trials);
        else if constexpr (requires { entity.search_nearest_parameter(q, hint, trials); })
            start = entity.search_nearest_parameter(q, hint, trials);
        else
            start = entity.search_nearest_parameter(q, hint);
        if (!start) return std::nullopt;
        const Uv s = sigma(start->first, start->second);
        return newton_nearest(p, s, trials);
    }

    std::optional<Uv> newton_nearest(const Point3& p, Uv start, std::size_t trials) const {
        using brevane_traits::algo::surface::SearchNearestParameterVector;
        auto f = [&](const Vector3& x) {
            return SearchNearestParameterVector::subs(surface_jet(*this, x[0], x[1]), p, x[2]);
        };
        auto r = brevane_core::newton::solve(f, brevane_core::vec3(start.first, start.second, 0.0), trials);
        if (!r) return std::nullopt;
        return Uv{(*r)[0], (*r)[1]};
    }

    // The largest stretch of the matrix: the largest of the first three
    // diagonal entries of A in M = K·A·N over the fourth.
    Result<double> scale() const {
        const auto d = brevane_core::iwasawa_decomposition(transform);
        if (!d) return brevane_core::fault("transform matrix must be invertible!");
        double m = std::fmax(std::fmax(std::abs(d->a.at(0, 0)), std::abs(d->a.at(1, 1))), std::abs(d->a.at(2, 2)));
        return m / std::abs(d->a.at(3, 3));
    }

    // The entity divided with the tolerance over the matrix's stretch, the
    // lists in the processor's parameter order.
    Result<std::pair<std::vector<double>, std::vector<double>>> parameter_division(
        std::pair<std::pair<double, double>, std::pair<double, double>> range, double tol) const {
        if (!orientation) std::swap(range.first, range.second);
        auto s = scale();
        if (!s) return std::unexpected(s.error());
        auto r = entity.parameter_division(range, tol / *s);
        if (!r) return std::unexpected(r.error());
        if (!orientation) std::swap(r->first, r->second);
        return *r;
    }

    // ---- curves (entity over an interval) ----
    double entity_parameter(double t) const {
        if (orientation) return t;
        const auto [t0, t1] = entity.range_tuple();
        return t0 + t1 - t;
    }
    auto evaluate(double t) const { return map_point(transform, entity.evaluate(entity_parameter(t))); }
    auto derivative_n(std::size_t k, double t) const {
        const double s = entity_parameter(t);
        if (k == 0) return map_point(transform, entity.evaluate(s));
        auto d = map_vector(transform, entity.derivative_n(k, s));
        return (!orientation && k % 2 == 1) ? -d : d;
    }
    auto derivative(double t) const { return derivative_n(1, t); }
    auto derivative_2(double t) const { return derivative_n(2, t); }
    std::pair<double, double> range_tuple() const { return entity.range_tuple(); }

    // Cuts a processed trimmed curve: the kept and the returned pieces trace
    // the same points in the same direction as before.
    Processor cut(double t) requires requires(E e) { e.range; }
    {
        Processor back = *this;
        const auto [t0, t1] = entity.range;
        if (orientation) {
            entity.range = {t0, t};
            back.entity.range = {t, t1};
        } else {
            const double h = t0 + t1 - t;
            entity.range = {h, t1};
            back.entity.range = {t0, h};
        }
        return back;
    }

    friend bool operator==(const Processor&, const Processor&) = default;
};

}  // namespace brevane_geometry::decorators
