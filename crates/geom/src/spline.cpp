#include "plinwark_geom/spline.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace plinwark_geom::spline {

namespace {

// Cap on the halvings of the span search, so that a malformed knot vector
// cannot loop forever.
constexpr int MAX_SPAN_HALVINGS = 200;
// Segment count bounds of the tessellation.
constexpr double MIN_TESS_STEPS = 8.0;
constexpr double MAX_TESS_STEPS = 2000.0;
constexpr std::size_t MAX_TESS_SEGMENTS = 4000;

}  // namespace

Spline Spline::from_control(std::vector<Vec2> control, std::size_t degree) {
    const std::size_t n = control.size();
    const std::size_t p = degree == 0 ? 1 : std::min(degree, std::max<std::size_t>(n > 0 ? n - 1 : 0, 1));
    const std::size_t e = n >= p + 1 ? n - p - 1 : 0;

    Spline s;
    s.degree = p;
    s.knots.reserve(2 * (p + 1) + e);
    s.knots.insert(s.knots.end(), p + 1, 0.0);
    for (std::size_t i = 1; i <= e; ++i) s.knots.push_back(static_cast<double>(i) / static_cast<double>(e + 1));
    s.knots.insert(s.knots.end(), p + 1, 1.0);
    s.control = std::move(control);
    return s;
}

bool Spline::is_valid() const {
    const std::size_t n = control.size();
    if (degree < 1 || n <= degree || knots.size() != n + degree + 1) return false;
    for (std::size_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1])) return false;
    return true;
}

std::size_t find_span(std::size_t n, std::size_t p, std::span<const double> knots, double t) {
    // Knots past the end of the list read as 0 below and 1 above, which keeps
    // the search defined on a list that is too short.
    auto lower = [&](std::size_t i) { return i < knots.size() ? knots[i] : 0.0; };
    auto upper = [&](std::size_t i) { return i < knots.size() ? knots[i] : 1.0; };

    if (t >= lower(n)) {
        // The domain end belongs to the last span of non-zero length: with
        // a knot repeated at the end (as after inserting one there) span
        // n - 1 is empty and would evaluate every basis function to zero.
        std::size_t s = n - 1;
        while (s > p && !(lower(s) < lower(s + 1))) --s;
        return s;
    }
    std::size_t low = p;
    std::size_t high = n;
    std::size_t mid = (low + high) / 2;
    for (int k = 0; k < MAX_SPAN_HALVINGS && (t < lower(mid) || t >= upper(mid + 1)); ++k) {
        if (t < lower(mid))
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

std::vector<double> basis(std::size_t span, std::size_t p, std::span<const double> knots, double t) {
    // Out-of-range indices never occur for a valid spline; a negative index
    // reads knot 0 and one past the end reads 0.
    auto knot = [&](std::ptrdiff_t i) {
        const std::size_t k = i < 0 ? 0 : static_cast<std::size_t>(i);
        return k < knots.size() ? knots[k] : 0.0;
    };
    const auto sp = static_cast<std::ptrdiff_t>(span);

    std::vector<double> n(p + 1, 0.0);
    std::vector<double> left(p + 1, 0.0);
    std::vector<double> right(p + 1, 0.0);
    n[0] = 1.0;
    for (std::size_t j = 1; j <= p; ++j) {
        const auto sj = static_cast<std::ptrdiff_t>(j);
        left[j] = t - knot(sp + 1 - sj);
        right[j] = knot(sp + sj) - t;
        double saved = 0.0;
        for (std::size_t r = 0; r < j; ++r) {
            const double d = right[r + 1] + left[j - r];
            const double temp = std::fabs(d) > 1e-300 ? n[r] / d : 0.0;
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
    return n;
}

Vec2 Spline::eval(double t) const {
    if (!is_valid()) return control.empty() ? Vec2{} : control.front();

    const std::size_t n = control.size();
    const std::size_t p = degree;
    const double lo = knots[p];
    const double hi = knots[n];
    // Clamp without std::clamp so that a NaN parameter stays NaN.
    if (t < lo) t = lo;
    if (t > hi) t = hi;

    const std::size_t span = find_span(n, p, knots, t);
    const std::vector<double> nb = basis(span, p, knots, t);

    Vec2 a{};
    double w_sum = 0.0;
    for (std::size_t k = 0; k <= p; ++k) {
        const std::size_t i = span - p + k;
        if (i >= n) continue;
        const double w = i < weights.size() ? weights[i] : 1.0;
        const double c = w * nb[k];
        a += control[i] * c;
        w_sum += c;
    }
    if (std::fabs(w_sum) > 1e-300) return a / w_sum;
    return a;
}

std::vector<Vec2> Spline::tessellate(double tol) const {
    if (!is_valid()) return control;

    const std::size_t n = control.size();
    const std::size_t p = degree;

    double polygon = 0.0;
    for (std::size_t i = 1; i < n; ++i)
        polygon += std::hypot(control[i].x - control[i - 1].x, control[i].y - control[i - 1].y);

    // A zero, negative, tiny or NaN tolerance counts as 1e-9.
    const double eff_tol = tol > 1e-9 ? tol : 1e-9;
    double m = 2.0 * std::sqrt(polygon / eff_tol);
    // Clamp by comparisons so that NaN passes through; a NaN count then
    // becomes zero segments and the single NaN parameter below.
    if (m < MIN_TESS_STEPS) m = MIN_TESS_STEPS;
    if (m > MAX_TESS_STEPS) m = MAX_TESS_STEPS;
    const std::size_t steps = std::isnan(m) ? 0 : static_cast<std::size_t>(m);

    const std::size_t segments =
        steps != 0 && p > MAX_TESS_SEGMENTS / steps ? MAX_TESS_SEGMENTS : std::min(p * steps, MAX_TESS_SEGMENTS);

    const double lo = knots[p];
    const double hi = knots[n];
    const double s = static_cast<double>(segments);
    std::vector<Vec2> out;
    out.reserve(segments + 1);
    for (std::size_t i = 0; i <= segments; ++i) out.push_back(eval(static_cast<double>(i) * (hi - lo) / s + lo));
    return out;
}

namespace {

// Total order on magnitudes in which NaN is larger than every number and
// equal to itself.
bool magnitude_at_least(double a, double b) {
    if (std::isnan(a)) return true;
    if (std::isnan(b)) return false;
    return a >= b;
}

}  // namespace

std::optional<std::vector<double>> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t n = b.size();
    // A malformed matrix has no solution rather than reading out of bounds.
    if (a.size() < n) return std::nullopt;
    for (std::size_t r = 0; r < n; ++r)
        if (a[r].size() < n) return std::nullopt;

    for (std::size_t i = 0; i < n; ++i) {
        // Partial pivoting: the largest magnitude in the column, the last of
        // equal ones, NaN counting as the largest.
        std::size_t pivot = i;
        double best = std::fabs(a[i][i]);
        for (std::size_t r = i + 1; r < n; ++r) {
            const double mag = std::fabs(a[r][i]);
            if (magnitude_at_least(mag, best)) {
                pivot = r;
                best = mag;
            }
        }
        if (best < 1e-14) return std::nullopt;
        if (pivot != i) {
            std::swap(a[i], a[pivot]);
            std::swap(b[i], b[pivot]);
        }
        for (std::size_t r = i + 1; r < n; ++r) {
            const double f = a[r][i] / a[i][i];
            if (f == 0.0) continue;
            for (std::size_t c = i; c < n; ++c) a[r][c] -= f * a[i][c];
            b[r] -= f * b[i];
        }
    }

    std::vector<double> x(n, 0.0);
    for (std::size_t i = n; i-- > 0;) {
        double sum = 0.0;
        for (std::size_t c = i + 1; c < n; ++c) sum += a[i][c] * x[c];
        x[i] = (b[i] - sum) / a[i][i];
    }
    return x;
}

}  // namespace plinwark_geom::spline
