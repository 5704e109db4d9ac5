#include "brevane_core/predicates.hpp"

#include <cmath>
#include <vector>

namespace brevane_core::predicates {

namespace {

constexpr double EPSILON = 0x1p-53;
// Error bounds of the plain floating-point evaluations (relative to the
// permanent of the determinant): when the computed value exceeds the bound
// in magnitude its sign is certain.
constexpr double ORIENT_BOUND = (3.0 + 16.0 * EPSILON) * EPSILON;
constexpr double INCIRCLE_BOUND = (10.0 + 96.0 * EPSILON) * EPSILON;

// An expansion: doubles of increasing magnitude, pairwise non-overlapping,
// whose exact sum is the value. Zero components are left out.
using Expansion = std::vector<double>;

void two_sum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

void two_product(double a, double b, double& x, double& y) {
    x = a * b;
    y = std::fma(a, b, -x);
}

Expansion from_difference(double a, double b) {
    const double x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    const double y = (a - av) + (bv - b);
    Expansion e;
    if (y != 0.0) e.push_back(y);
    if (x != 0.0) e.push_back(x);
    return e;
}

// The sum of two expansions, components merged by magnitude and summed with
// error-free additions.
Expansion add(const Expansion& e, const Expansion& f) {
    Expansion h;
    h.reserve(e.size() + f.size());
    double q = 0.0;
    bool started = false;
    std::size_t i = 0, j = 0;
    auto next = [&]() {
        if (j >= f.size() || (i < e.size() && std::fabs(e[i]) < std::fabs(f[j]))) return e[i++];
        return f[j++];
    };
    while (i < e.size() || j < f.size()) {
        const double g = next();
        if (!started) {
            q = g;
            started = true;
            continue;
        }
        double sum = 0.0, err = 0.0;
        two_sum(q, g, sum, err);
        if (err != 0.0) h.push_back(err);
        q = sum;
    }
    if (started && (q != 0.0 || h.empty())) h.push_back(q);
    if (h.size() == 1 && h[0] == 0.0) h.clear();
    return h;
}

Expansion negate(Expansion e) {
    for (double& v : e) v = -v;
    return e;
}

Expansion scale(const Expansion& e, double b) {
    Expansion h;
    if (b == 0.0) return h;
    for (const double c : e) {
        double x = 0.0, y = 0.0;
        two_product(c, b, x, y);
        Expansion term;
        if (y != 0.0) term.push_back(y);
        if (x != 0.0) term.push_back(x);
        h = add(h, term);
    }
    return h;
}

Expansion multiply(const Expansion& e, const Expansion& f) {
    Expansion h;
    for (const double c : f) h = add(h, scale(e, c));
    return h;
}

double sign_of(const Expansion& e) { return e.empty() ? 0.0 : e.back(); }

double orient2d_exact(const Point2& a, const Point2& b, const Point2& c) {
    const Expansion acx = from_difference(a[0], c[0]);
    const Expansion acy = from_difference(a[1], c[1]);
    const Expansion bcx = from_difference(b[0], c[0]);
    const Expansion bcy = from_difference(b[1], c[1]);
    return sign_of(add(multiply(acx, bcy), negate(multiply(acy, bcx))));
}

double incircle_exact(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
    const Expansion adx = from_difference(a[0], d[0]), ady = from_difference(a[1], d[1]);
    const Expansion bdx = from_difference(b[0], d[0]), bdy = from_difference(b[1], d[1]);
    const Expansion cdx = from_difference(c[0], d[0]), cdy = from_difference(c[1], d[1]);
    const Expansion alift = add(multiply(adx, adx), multiply(ady, ady));
    const Expansion blift = add(multiply(bdx, bdx), multiply(bdy, bdy));
    const Expansion clift = add(multiply(cdx, cdx), multiply(cdy, cdy));
    const Expansion bc = add(multiply(bdx, cdy), negate(multiply(cdx, bdy)));
    const Expansion ca = add(multiply(cdx, ady), negate(multiply(adx, cdy)));
    const Expansion ab = add(multiply(adx, bdy), negate(multiply(bdx, ady)));
    return sign_of(add(add(multiply(alift, bc), multiply(blift, ca)), multiply(clift, ab)));
}

}  // namespace

std::optional<double> admit_coordinate(double value) {
    if (!std::isfinite(value) || std::fabs(value) > MAX_COORDINATE) return std::nullopt;
    if (std::fabs(value) < MIN_COORDINATE) return 0.0;
    return value;
}

double orient2d(const Point2& a, const Point2& b, const Point2& c) {
    const double left = (a[0] - c[0]) * (b[1] - c[1]);
    const double right = (a[1] - c[1]) * (b[0] - c[0]);
    const double det = left - right;
    const double bound = ORIENT_BOUND * (std::fabs(left) + std::fabs(right));
    if (det > bound || -det > bound) return det;
    return orient2d_exact(a, b, c);
}

double incircle(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
    const double adx = a[0] - d[0], ady = a[1] - d[1];
    const double bdx = b[0] - d[0], bdy = b[1] - d[1];
    const double cdx = c[0] - d[0], cdy = c[1] - d[1];
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = INCIRCLE_BOUND * permanent;
    if (det > bound || -det > bound) return det;
    return incircle_exact(a, b, c, d);
}

}  // namespace brevane_core::predicates
