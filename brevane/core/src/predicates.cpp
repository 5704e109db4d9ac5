#include "brevane_core/predicates.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace brevane_core::predicates {

namespace {

constexpr double EPSILON = 0x1p-53;
// Error bounds of the plain floating-point evaluations (relative to the
// permanent of the determinant): when the computed value exceeds the bound
// in magnitude its sign is certain.
constexpr double ORIENT_BOUND = (3.0 + 16.0 * EPSILON) * EPSILON;
constexpr double INCIRCLE_BOUND = (10.0 + 96.0 * EPSILON) * EPSILON;

// An expansion: doubles of increasing magnitude, pairwise non-overlapping,
// whose exact sum is the value. Zero components are left out. The
// capacity is fixed so that the exact path never touches the heap: the
// in-circle determinant needs at most 1536 components.
template <std::size_t N>
struct Expansion {
    std::array<double, N> v;
    std::size_t n = 0;
    double sign() const { return n == 0 ? 0.0 : v[n - 1]; }
};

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

Expansion<2> difference(double a, double b) {
    const double x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    const double y = (a - av) + (bv - b);
    Expansion<2> e;
    if (y != 0.0) e.v[e.n++] = y;
    if (x != 0.0) e.v[e.n++] = x;
    return e;
}

// h = e + f: the components merged by magnitude and summed with
// error-free additions; h must hold elen + flen components.
std::size_t sum(const double* e, std::size_t elen, const double* f, std::size_t flen, double* h) {
    std::size_t i = 0, j = 0, k = 0;
    auto next = [&]() {
        if (j >= flen || (i < elen && std::fabs(e[i]) < std::fabs(f[j]))) return e[i++];
        return f[j++];
    };
    if (elen + flen == 0) return 0;
    double q = next();
    while (i < elen || j < flen) {
        double total = 0.0, err = 0.0;
        two_sum(q, next(), total, err);
        if (err != 0.0) h[k++] = err;
        q = total;
    }
    if (q != 0.0 || k == 0) h[k++] = q;
    if (k == 1 && h[0] == 0.0) k = 0;
    return k;
}

// e * b, at most 2 A components.
template <std::size_t A>
Expansion<2 * A> scale(const Expansion<A>& e, double b) {
    Expansion<2 * A> h;
    if (b == 0.0) return h;
    std::array<double, 2 * A + 2> scratch;
    for (std::size_t i = 0; i < e.n; ++i) {
        double x = 0.0, y = 0.0;
        two_product(e.v[i], b, x, y);
        double product[2];
        std::size_t m = 0;
        if (y != 0.0) product[m++] = y;
        if (x != 0.0) product[m++] = x;
        h.n = sum(h.v.data(), h.n, product, m, scratch.data());
        std::copy(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(h.n), h.v.begin());
    }
    return h;
}

template <std::size_t A, std::size_t B>
Expansion<A + B> add(const Expansion<A>& e, const Expansion<B>& f) {
    Expansion<A + B> h;
    h.n = sum(e.v.data(), e.n, f.v.data(), f.n, h.v.data());
    return h;
}

template <std::size_t A>
Expansion<A> negate(Expansion<A> e) {
    for (std::size_t i = 0; i < e.n; ++i) e.v[i] = -e.v[i];
    return e;
}

template <std::size_t A, std::size_t B>
Expansion<2 * A * B> multiply(const Expansion<A>& e, const Expansion<B>& f) {
    Expansion<2 * A * B> h;
    std::array<double, 2 * A * B> next;
    for (std::size_t i = 0; i < f.n; ++i) {
        const Expansion<2 * A> term = scale(e, f.v[i]);
        h.n = sum(h.v.data(), h.n, term.v.data(), term.n, next.data());
        std::copy(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(h.n), h.v.begin());
    }
    return h;
}

double orient2d_exact(const Point2& a, const Point2& b, const Point2& c) {
    const auto acx = difference(a[0], c[0]), acy = difference(a[1], c[1]);
    const auto bcx = difference(b[0], c[0]), bcy = difference(b[1], c[1]);
    return add(multiply(acx, bcy), negate(multiply(acy, bcx))).sign();
}

double incircle_exact(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
    const auto adx = difference(a[0], d[0]), ady = difference(a[1], d[1]);
    const auto bdx = difference(b[0], d[0]), bdy = difference(b[1], d[1]);
    const auto cdx = difference(c[0], d[0]), cdy = difference(c[1], d[1]);
    const auto alift = add(multiply(adx, adx), multiply(ady, ady));
    const auto blift = add(multiply(bdx, bdx), multiply(bdy, bdy));
    const auto clift = add(multiply(cdx, cdx), multiply(cdy, cdy));
    const auto bc = add(multiply(bdx, cdy), negate(multiply(cdx, bdy)));
    const auto ca = add(multiply(cdx, ady), negate(multiply(adx, cdy)));
    const auto ab = add(multiply(adx, bdy), negate(multiply(bdx, ady)));
    return add(add(multiply(alift, bc), multiply(blift, ca)), multiply(clift, ab)).sign();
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
