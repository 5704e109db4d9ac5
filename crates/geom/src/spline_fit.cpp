#include "plinwark_geom/spline_fit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "plinwark_geom/spline.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_geom::spline_fit {

std::string_view name(KnotParam k) noexcept {
    switch (k) {
        case KnotParam::Chord:
            return "Chord";
        case KnotParam::SqrtChord:
            return "SqrtChord";
        case KnotParam::Uniform:
            return "Uniform";
    }
    return "Chord";
}

std::optional<KnotParam> parse_knot_param(std::string_view text) {
    const std::string t = plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(text));
    if (t == "0" || t == "c" || t == "chord") return KnotParam::Chord;
    if (t == "1" || t == "s" || t == "sqrt" || t == "squareroot" || t == "square root" || t == "centripetal")
        return KnotParam::SqrtChord;
    if (t == "2" || t == "u" || t == "uniform") return KnotParam::Uniform;
    return std::nullopt;
}

namespace {

// A usable tangent direction: kept only when finite and longer than 1e-12,
// then scaled to unit length. Lengths in (1e-12, 1e-9] give the zero vector,
// the same way every other unit-vector computation treats them.
std::optional<Vec2> clean_tangent(const std::optional<Vec2>& t) {
    if (!t) return std::nullopt;
    if (!std::isfinite(t->x) || !std::isfinite(t->y)) return std::nullopt;
    const double len = std::hypot(t->x, t->y);
    if (!(len > 1e-12)) return std::nullopt;
    if (len > 1e-9) return Vec2{t->x / len, t->y / len};
    return Vec2{};
}

}  // namespace

FitOptions FitOptions::sanitized() const {
    FitOptions out = *this;
    out.start_tangent = clean_tangent(start_tangent);
    out.end_tangent = clean_tangent(end_tangent);
    // Written as a comparison rather than std::max so that -0 also becomes +0.
    out.tolerance = std::isfinite(tolerance) && tolerance > 0.0 ? tolerance : 0.0;
    return out;
}

namespace {

bool same_tangent(const std::optional<Vec2>& a, const std::optional<Vec2>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->x == b->x && a->y == b->y);
}

}  // namespace

bool operator==(const FitOptions& a, const FitOptions& b) noexcept {
    return a.knots == b.knots && same_tangent(a.start_tangent, b.start_tangent) &&
           same_tangent(a.end_tangent, b.end_tangent) && a.tolerance == b.tolerance;
}

// ---------------------------------------------------------------------------
// Parametrisation and knot vectors.

namespace {

// How far the parameter advances over a chord of length d. The bound is
// written as a comparison so that a NaN distance also gives 1e-12.
double increment(KnotParam kind, double d) {
    switch (kind) {
        case KnotParam::Chord:
            return d > 1e-12 ? d : 1e-12;
        case KnotParam::SqrtChord: {
            const double r = std::sqrt(d);
            return r > 1e-12 ? r : 1e-12;
        }
        case KnotParam::Uniform:
            return 1.0;
    }
    return 1.0;
}

}  // namespace

std::vector<double> params(std::span<const Vec2> points, KnotParam kind, bool closed) {
    const std::size_t n = points.size();
    if (n == 0) return {};
    const std::size_t m = closed ? n + 1 : n;
    std::vector<double> t(m, 0.0);
    for (std::size_t i = 1; i < m; ++i) {
        const Vec2 d = points[i % n] - points[i - 1];
        t[i] = t[i - 1] + increment(kind, std::hypot(d.x, d.y));
    }
    const double last = t[m - 1] > 1e-300 ? t[m - 1] : 1e-300;
    for (double& v : t) v /= last;
    return t;
}

InterpKnots interp_knots(std::span<const double> params, bool start_derivative, bool end_derivative) {
    const std::size_t total = params.size() + (start_derivative ? 1 : 0) + (end_derivative ? 1 : 0);
    const std::size_t p = std::clamp<std::size_t>(total > 0 ? total - 1 : 0, 1, 3);

    // The averaging list: the parameters, with an end written twice when
    // that end has a derivative (and so an extra control point).
    std::vector<double> e;
    e.reserve(params.size() + 2);
    if (!params.empty() && start_derivative) e.push_back(params.front());
    e.insert(e.end(), params.begin(), params.end());
    if (!params.empty() && end_derivative) e.push_back(params.back());

    InterpKnots out;
    out.degree = p;
    out.knots.reserve(total + p + 1);
    out.knots.insert(out.knots.end(), p + 1, 0.0);
    for (std::size_t j = 1; j + p + 1 <= total; ++j) {
        double sum = 0.0;
        for (std::size_t k = j; k < j + p && k < e.size(); ++k) sum += e[k];
        out.knots.push_back(sum / static_cast<double>(p));
    }
    out.knots.insert(out.knots.end(), p + 1, 1.0);
    return out;
}

std::vector<double> periodic_knots(std::span<const double> params, std::size_t n, std::size_t p) {
    const auto period = static_cast<std::int64_t>(n == 0 ? 1 : n);
    const std::size_t count = n + 2 * p + 1;
    std::vector<double> knots;
    knots.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t k = static_cast<std::int64_t>(i) - static_cast<std::int64_t>(p);
        // Floor division and the non-negative remainder.
        std::int64_t q = k / period;
        std::int64_t r = k % period;
        if (r < 0) {
            r += period;
            --q;
        }
        const auto idx = static_cast<std::size_t>(r);
        knots.push_back(static_cast<double>(q) + (idx < params.size() ? params[idx] : 0.0));
    }
    return knots;
}

std::vector<double> lsq_knots(std::span<const double> params, std::size_t c, std::size_t p) {
    const std::size_t big_n = params.size();
    const std::size_t q = c >= p ? c - p : 0;
    const double d = static_cast<double>(big_n) / static_cast<double>(std::max<std::size_t>(q, 1));
    const std::size_t max_i = std::max<std::size_t>(big_n > 0 ? big_n - 1 : 0, 1);

    std::vector<double> knots;
    knots.reserve(c + p + 1);
    knots.insert(knots.end(), p + 1, 0.0);
    for (std::size_t j = 1; j < q; ++j) {
        const double x = static_cast<double>(j) * d;
        std::size_t i = x > 0.0 ? static_cast<std::size_t>(std::floor(x)) : 0;
        i = i == 0 ? 1 : std::min(i, max_i);
        const double alpha = x - static_cast<double>(i);
        const double before = i - 1 < big_n ? params[i - 1] : 0.0;
        const double after = i < big_n ? params[i] : 1.0;
        knots.push_back((1.0 - alpha) * before + alpha * after);
    }
    knots.insert(knots.end(), p + 1, 1.0);
    return knots;
}

}  // namespace plinwark_geom::spline_fit

// ---------------------------------------------------------------------------
// Members of Spline that belong to fitting.

namespace plinwark_geom::spline {

namespace {

using spline_fit::KnotParam;

// Two knot lists match when they have the same length and each pair differs
// by less than 1e-6.
bool knots_match(std::span<const double> a, std::span<const double> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) < 1e-6)) return false;
    return true;
}

// Whether every inner parameter lies strictly within 1e-6 of some knot. The
// knots are sorted once so that each parameter needs only its two nearest
// neighbours, keeping long fit-point lists from costing a quadratic scan.
bool inner_params_on_knots(std::span<const double> params, std::span<const double> sorted_knots) {
    for (std::size_t i = 1; i + 1 < params.size(); ++i) {
        const double v = params[i];
        const auto it = std::lower_bound(sorted_knots.begin(), sorted_knots.end(), v);
        bool near = false;
        if (it != sorted_knots.end() && std::fabs(*it - v) < 1e-6) near = true;
        if (!near && it != sorted_knots.begin() && std::fabs(*std::prev(it) - v) < 1e-6) near = true;
        if (!near) return false;
    }
    return true;
}

}  // namespace

Spline Spline::fit_with(std::span<const Vec2> points, bool closed, const spline_fit::FitOptions& options) {
    const spline_fit::FitOptions opts = options.sanitized();

    std::optional<Spline> result;
    if (points.size() <= spline_fit::MAX_KINK_POINTS) result = spline_fit::kinked_fit(points, closed, opts);
    if (!result) {
        // Without corners (or with too many points to look for them) the
        // duplicates are only removed.
        const std::vector<Vec2> kept = spline_fit::kinks(points, false).points;
        if (closed) {
            result = spline_fit::closed_fit(kept, opts.knots, opts.tolerance);
        } else {
            result = spline_fit::open_fit(kept, opts);
            if (kept.size() != points.size()) result->fit.assign(points.begin(), points.end());
        }
    }

    result->fit_opts = opts;
    if (closed) {
        result->fit_opts.start_tangent.reset();
        result->fit_opts.end_tangent.reset();
    }
    return std::move(*result);
}

KnotParam Spline::infer_knot_param() const {
    if (fit.size() < 3) return fit_opts.knots;

    const std::size_t k_count = knots.size();
    const std::size_t p = degree;
    const std::size_t c = control.size();
    if (p >= k_count || c >= k_count) return KnotParam::Chord;
    const double start = knots[p];
    const double span = knots[c] - start;
    if (!std::isfinite(span) || span <= 1e-300) return KnotParam::Chord;

    std::vector<double> u(k_count);
    for (std::size_t i = 0; i < k_count; ++i) u[i] = (knots[i] - start) / span;

    // NaN knots never lie near a parameter; leave them out of the search.
    std::vector<double> sorted_u;
    sorted_u.reserve(k_count);
    for (double v : u)
        if (!std::isnan(v)) sorted_u.push_back(v);
    std::sort(sorted_u.begin(), sorted_u.end());

    // A closed curve's fit points without a repeated closing point.
    std::span<const Vec2> distinct = fit;
    if (closed && distinct.size() > 3) {
        const Vec2 d = distinct.back() - distinct.front();
        if (std::hypot(d.x, d.y) <= 1e-12) distinct = distinct.first(distinct.size() - 1);
    }

    for (KnotParam kind : {KnotParam::Chord, KnotParam::SqrtChord, KnotParam::Uniform}) {
        if (closed) {
            const std::vector<double> t = spline_fit::params(distinct, kind, true);
            if (knots_match(spline_fit::periodic_knots(t, distinct.size(), p), u)) return kind;
        }
        const std::vector<double> t = spline_fit::params(fit, kind, closed);
        if (!closed) {
            const auto ik =
                spline_fit::interp_knots(t, fit_opts.start_tangent.has_value(), fit_opts.end_tangent.has_value());
            if (knots_match(ik.knots, u)) return kind;
            if (p < c && c < t.size() && knots_match(spline_fit::lsq_knots(t, c, p), u)) return kind;
        }
        if (t.size() > 2 && inner_params_on_knots(t, sorted_u)) return kind;
    }
    return KnotParam::Chord;
}

namespace {

// A tangent carried through the linear part of a transform, as a unit
// vector; removed when the transform collapses it.
std::optional<Vec2> map_tangent(const std::optional<Vec2>& t, const Mat3& m) {
    if (!t) return std::nullopt;
    const Vec2 v = m.apply_vector(*t);
    const double len = std::hypot(v.x, v.y);
    const Vec2 unit = len > 1e-9 ? v / len : Vec2{};
    if (std::hypot(unit.x, unit.y) > 0.5) return unit;
    return std::nullopt;
}

}  // namespace

void Spline::transform(const Mat3& m) {
    for (Vec2& p : control) p = m.apply_point(p);
    for (Vec2& p : fit) p = m.apply_point(p);
    fit_opts.start_tangent = map_tangent(fit_opts.start_tangent, m);
    fit_opts.end_tangent = map_tangent(fit_opts.end_tangent, m);
}

}  // namespace plinwark_geom::spline
