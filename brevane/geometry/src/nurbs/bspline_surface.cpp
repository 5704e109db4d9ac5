#include "brevane_geometry/nurbs/bspline_surface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brevane_core/newton.hpp"
#include "brevane_core/rational.hpp"
#include "brevane_core/tolerance.hpp"
#include "brevane_traits/algo/surface.hpp"

namespace brevane_geometry::nurbs {

using brevane_core::Point3;
using brevane_core::Vector3;
using brevane_core::Vector4;

template <std::size_t N>
Result<BsplineSurface<N>> BsplineSurface<N>::try_new(std::pair<KnotVector, KnotVector> knots,
                                                     std::vector<std::vector<Point>> points) {
    if (points.empty() || points[0].empty()) return errors::err(Error::Kind::EmptyControlPoints);
    const std::size_t nu = points.size(), nv = points[0].size();
    if (knots.first.size() <= nu) return errors::err(Error::too_short_knot_vector(knots.first.size(), nu));
    if (knots.second.size() <= nv) return errors::err(Error::too_short_knot_vector(knots.second.size(), nv));
    if (!(std::abs(knots.first.range_length()) > brevane_core::TOLERANCE) ||
        !(std::abs(knots.second.range_length()) > brevane_core::TOLERANCE))
        return errors::err(Error::Kind::ZeroRange);
    for (const auto& row : points)
        if (row.size() != nv) return errors::err(Error::Kind::IrregularControlPoints);
    return new_unchecked(std::move(knots), std::move(points));
}

template <std::size_t N>
typename BsplineSurface<N>::Point BsplineSurface<N>::combine_basis(const BasisWindow& wu, const BasisWindow& wv) const {
    Point total{};
    const std::size_t nu = control_points_.size();
    for (std::size_t i = 0; i < wu.values.size() && wu.start + i < nu; ++i) {
        const auto& row = control_points_[wu.start + i];
        Point partial{};
        for (std::size_t j = 0; j < wv.values.size() && wv.start + j < row.size(); ++j)
            partial += row[wv.start + j] * (wv.values[j] * wu.values[i]);
        total += partial;
    }
    return total;
}

template <std::size_t N>
typename BsplineSurface<N>::Point BsplineSurface<N>::derivative_mn(std::size_t m, std::size_t n, double u,
                                                                   double v) const {
    Point nan;
    nan.c.fill(std::numeric_limits<double>::quiet_NaN());
    if (control_points_.empty() || control_points_[0].empty() || knot_vecs_.first.empty() || knot_vecs_.second.empty())
        return nan;
    const auto& ku = knot_vecs_.first;
    const auto& kv = knot_vecs_.second;
    const bool du = ku.front() == ku.back(), dv = kv.front() == kv.back();
    if (du && dv) return (m == 0 && n == 0) ? control_points_[0][0] : Point{};
    if (du) {
        if (m != 0) return Point{};
        BasisWindow w;
        if (!kv.basis_into(degree_v(), n, v, w)) return nan;
        Point s{};
        const auto& row = control_points_[0];
        for (std::size_t j = 0; j < w.values.size() && w.start + j < row.size(); ++j)
            s += row[w.start + j] * w.values[j];
        return s;
    }
    if (dv) {
        if (n != 0) return Point{};
        BasisWindow w;
        if (!ku.basis_into(degree_u(), m, u, w)) return nan;
        Point s{};
        for (std::size_t i = 0; i < w.values.size() && w.start + i < control_points_.size(); ++i)
            s += control_points_[w.start + i][0] * w.values[i];
        return s;
    }
    BasisWindow wu, wv;
    if (!ku.basis_into(degree_u(), m, u, wu) || !kv.basis_into(degree_v(), n, v, wv)) return nan;
    return combine_basis(wu, wv);
}

template <std::size_t N>
brevane_core::Result<brevane_core::derivatives::SurfaceDerivatives<typename BsplineSurface<N>::Point>>
BsplineSurface<N>::derivatives(std::size_t k, double u, double v) const {
    if (k >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
    brevane_core::derivatives::SurfaceDerivatives<Point> r;
    r.max_order = k;
    for (std::size_t i = 0; i <= k; ++i)
        for (std::size_t j = 0; i + j <= k; ++j) r.at(i, j) = derivative_mn(i, j, u, v);
    return r;
}

template <std::size_t N>
UvRange BsplineSurface<N>::parameter_range() const {
    const auto& ku = knot_vecs_.first;
    const auto& kv = knot_vecs_.second;
    return {{ku[degree_u()], ku[control_points_.size()]}, {kv[degree_v()], kv[control_points_[0].size()]}};
}

template <std::size_t N>
void BsplineSurface<N>::swap_axes() {
    std::swap(knot_vecs_.first, knot_vecs_.second);
    if (control_points_.empty()) return;
    const std::size_t nu = control_points_.size(), nv = control_points_[0].size();
    std::vector<std::vector<Point>> t(nv);
    for (auto& row : t) row.reserve(nu);
    for (const auto& row : control_points_)
        for (std::size_t j = 0; j < std::min(row.size(), nv); ++j) t[j].push_back(row[j]);
    control_points_ = std::move(t);
}

Vector3 normal(const BsplineSurface<3>& s, double u, double v) {
    const Vector3 n = brevane_core::cross(s.derivative_u(u, v), s.derivative_v(u, v));
    return n / brevane_core::norm(n);
}

void transform_by(BsplineSurface<3>& s, const brevane_core::Matrix4& m) {
    auto pts = s.control_points();
    for (auto& row : pts)
        for (auto& p : row) p = brevane_core::transform_point(m, p);
    s = BsplineSurface<3>::new_unchecked(s.knot_vecs(), std::move(pts));
}

namespace {
template <std::size_t N>
brevane_core::Result<void> normalize(BsplineCurve<N>& c) {
    const auto& k = c.knot_vec();
    if (k.empty() || !(std::abs(k.range_length()) > brevane_core::TOLERANCE))
        return brevane_core::fault("This knot vector consists single value.");
    const double a = 1.0 / (k.back() - k.front());
    if (!(a > 0)) return brevane_core::fault("This knot vector consists single value.");
    const double b = k.front() / (k.back() - k.front());
    std::vector<double> ks = k.values();
    for (auto& x : ks) x = x * a - b;
    c = BsplineCurve<N>::new_unchecked(KnotVector(std::move(ks)), c.control_points());
    return {};
}
}  // namespace

template <std::size_t N>
brevane_core::Result<BsplineSurface<N>> homotopy(BsplineCurve<N> c0, BsplineCurve<N> c1) {
    while (c0.degree() < c1.degree())
        if (auto r = c0.elevate_degree(); !r) return std::unexpected(r.error());
    while (c1.degree() < c0.degree())
        if (auto r = c1.elevate_degree(); !r) return std::unexpected(r.error());
    if (auto r = normalize(c0); !r) return std::unexpected(r.error());
    if (auto r = normalize(c1); !r) return std::unexpected(r.error());
    for (std::size_t k = 0; k < c0.knot_vec().size(); ++k) {
        const double a = c0.knot_vec()[k];
        if (k >= c1.knot_vec().size()) break;
        const double b = c1.knot_vec()[k];
        if (std::abs(a - 1.0) <= 1e-12 && std::abs(b - 1.0) <= 1e-12) break;
        if (a - b > brevane_core::TOLERANCE) {
            c0.add_knot(b);
        } else if (b - a > brevane_core::TOLERANCE) {
            c1.add_knot(a);
        }
    }
    while (c0.knot_vec().size() < c1.knot_vec().size()) c0.add_knot(1.0);
    while (c1.knot_vec().size() < c0.knot_vec().size()) c1.add_knot(1.0);
    auto rows = homotopy_rows(c0, c1);
    if (!rows) return std::unexpected(rows.error());
    return BsplineSurface<N>::new_unchecked({c0.knot_vec(), KnotVector({0, 0, 1, 1})}, std::move(*rows));
}

template brevane_core::Result<BsplineSurface<3>> homotopy<3>(BsplineCurve<3>, BsplineCurve<3>);
template brevane_core::Result<BsplineSurface<4>> homotopy<4>(BsplineCurve<4>, BsplineCurve<4>);

std::vector<std::vector<Vector4>> homogeneous_derivative_table(const BsplineSurface<4>& s, std::size_t m, std::size_t n,
                                                               double u, double v) {
    std::vector<std::vector<Vector4>> rows(m + 1);
    for (std::size_t i = 0; i <= m; ++i) {
        rows[i].resize(n + 1);
        for (std::size_t j = 0; j <= n; ++j) rows[i][j] = s.derivative_mn(i, j, u, v);
    }
    return rows;
}

// ---- NURBS surface ----

Point3 NurbsSurface::evaluate(double u, double v) const { return brevane_core::to_point(surface_.evaluate(u, v)); }

Vector3 NurbsSurface::derivative_u(double u, double v) const {
    const std::array<Vector4, 2> h{surface_.derivative_mn(0, 0, u, v), surface_.derivative_mn(1, 0, u, v)};
    return brevane_core::rational::rational_derivative<4>(h);
}
Vector3 NurbsSurface::derivative_v(double u, double v) const {
    const std::array<Vector4, 2> h{surface_.derivative_mn(0, 0, u, v), surface_.derivative_mn(0, 1, u, v)};
    return brevane_core::rational::rational_derivative<4>(h);
}
Vector3 NurbsSurface::derivative_uu(double u, double v) const {
    const std::array<Vector4, 3> h{surface_.derivative_mn(0, 0, u, v), surface_.derivative_mn(1, 0, u, v),
                                   surface_.derivative_mn(2, 0, u, v)};
    return brevane_core::rational::rational_derivative<4>(h);
}
Vector3 NurbsSurface::derivative_vv(double u, double v) const {
    const std::array<Vector4, 3> h{surface_.derivative_mn(0, 0, u, v), surface_.derivative_mn(0, 1, u, v),
                                   surface_.derivative_mn(0, 2, u, v)};
    return brevane_core::rational::rational_derivative<4>(h);
}
Vector3 NurbsSurface::derivative_uv(double u, double v) const { return derivative_mn(1, 1, u, v); }

namespace {
// Rows of a fixed 8×8 block, viewed as m + 1 rows of n + 1 entries.
struct BlockRows {
    const std::array<std::array<Vector4, 8>, 8>* block;
    std::size_t rows, cols;
    std::size_t size() const { return rows; }
    std::span<const Vector4> operator[](std::size_t i) const { return {(*block)[i].data(), cols}; }
};
}  // namespace

Vector3 NurbsSurface::derivative_mn(std::size_t m, std::size_t n, double u, double v) const {
    if (m < 7 && n < 7) {
        std::array<std::array<Vector4, 8>, 8> block{};
        for (std::size_t i = 0; i <= m; ++i)
            for (std::size_t j = 0; j <= n; ++j) block[i][j] = surface_.derivative_mn(i, j, u, v);
        return *brevane_core::rational::multi_rational_derivative<4>(BlockRows{&block, m + 1, n + 1});
    }
    return *brevane_core::rational::multi_rational_derivative<4>(homogeneous_derivative_table(surface_, m, n, u, v));
}

Vector3 NurbsSurface::normal(double u, double v) const {
    auto cross_at = [&](double a, double b) { return brevane_core::cross(derivative_u(a, b), derivative_v(a, b)); };
    const Vector3 n = cross_at(u, v);
    if (brevane_core::norm2(n) > 1e-12) return n / brevane_core::norm(n);
    const auto& ku = surface_.knot_vecs().first;
    const auto& kv = surface_.knot_vecs().second;
    Vector3 sum{};
    int count = 0;
    for (auto [du, dv] : {std::pair{1e-4, 0.0}, {-1e-4, 0.0}, {0.0, 1e-4}, {0.0, -1e-4}}) {
        const double pu = std::clamp(u + du, ku.front(), ku.back());
        const double pv = std::clamp(v + dv, kv.front(), kv.back());
        if (std::abs(pu - u) < 5e-5 && std::abs(pv - v) < 5e-5) continue;
        const Vector3 c = cross_at(pu, pv);
        if (brevane_core::norm2(c) > 1e-12) {
            sum += c / brevane_core::norm(c);
            ++count;
        }
    }
    if (count == 0) return brevane_core::vec3(0, 0, 1);
    const Vector3 avg = sum / static_cast<double>(count);
    return avg / brevane_core::norm(avg);
}

std::pair<double, double> NurbsSurface::presearch_separable(const Point3& p, UvRange range) const {
    const auto& ku = surface_.knot_vecs().first;
    const auto& kv = surface_.knot_vecs().second;
    if (ku.front() == ku.back() || kv.front() == kv.back())
        return brevane_traits::algo::surface::presearch(*this, p, range, 50);
    brevane_traits::algo::surface::PRESEARCH_NODES_TOTAL.fetch_add(2601, std::memory_order_seq_cst);
    const auto [ur, vr] = range;
    auto sampled = sample_basis_windows(kv, surface_.degree_v(), 50, vr.first, vr.second, 0, 50);
    if (!sampled) return {0.0, 0.0};
    const auto& wv = *sampled;
    std::pair<double, double> best{0.0, 0.0};
    double min = std::numeric_limits<double>::infinity();
    BasisWindow wu;
    for (std::size_t i = 0; i <= 50; ++i) {
        const double pi = static_cast<double>(i) / 50.0;
        const double u = pi * ur.second + (1.0 - pi) * ur.first;
        (void)ku.basis_into(surface_.degree_u(), 0, u, wu);
        for (std::size_t j = 0; j <= 50; ++j) {
            const Vector4 h = surface_.combine_basis(wu, wv[j]);
            const double dx = p[0] - h[0] / h[3], dy = p[1] - h[1] / h[3], dz = p[2] - h[2] / h[3];
            const double d = dx * dx + dy * dy + dz * dz;
            if (d < min) {
                min = d;
                const double pj = static_cast<double>(j) / 50.0;
                best = {u, (1.0 - pj) * vr.first + pj * vr.second};
            }
        }
    }
    return best;
}

namespace {
using brevane_traits::algo::surface::SearchNearestParameterVector;
using brevane_traits::algo::surface::SearchParameterVector;
using brevane_traits::algo::surface::SurfaceJet;

template <class S>
SurfaceJet jet1(const S& s, double u, double v) {
    return {brevane_core::Point3(s.evaluate(u, v)), s.derivative_u(u, v), s.derivative_v(u, v), {}, {}, {}};
}
template <class S>
SurfaceJet jet2(const S& s, double u, double v) {
    return {brevane_core::Point3(s.evaluate(u, v)),
            s.derivative_u(u, v),
            s.derivative_v(u, v),
            s.derivative_uu(u, v),
            s.derivative_uv(u, v),
            s.derivative_vv(u, v)};
}

// The same jet of a polynomial surface from three basis windows per
// direction and one pass over the control points they cover, where the
// six separate derivatives would compute twelve windows and six passes.
// Surfaces degenerate in a direction, or whose windows differ in place,
// take the general path.
SurfaceJet jet2(const BsplineSurface<3>& s, double u, double v) {
    const auto& ku = s.knot_vecs().first;
    const auto& kv = s.knot_vecs().second;
    const auto& cps = s.control_points();
    if (cps.empty() || cps[0].empty() || ku.empty() || kv.empty() || ku.front() == ku.back() || kv.front() == kv.back())
        return jet2<BsplineSurface<3>>(s, u, v);
    std::array<BasisWindow, 3> wu, wv;
    for (std::size_t k = 0; k < 3; ++k)
        if (!ku.basis_into(s.degree_u(), k, u, wu[k]) || !kv.basis_into(s.degree_v(), k, v, wv[k]))
            return jet2<BsplineSurface<3>>(s, u, v);
    for (std::size_t k = 1; k < 3; ++k)
        if (wu[k].start != wu[0].start || wu[k].values.size() != wu[0].values.size() || wv[k].start != wv[0].start ||
            wv[k].values.size() != wv[0].values.size())
            return jet2<BsplineSurface<3>>(s, u, v);
    Vector3 s00{}, s10{}, s01{}, s20{}, s11{}, s02{};
    for (std::size_t i = 0; i < wu[0].values.size() && wu[0].start + i < cps.size(); ++i) {
        const auto& row = cps[wu[0].start + i];
        Vector3 p0{}, p1{}, p2{};
        for (std::size_t j = 0; j < wv[0].values.size() && wv[0].start + j < row.size(); ++j) {
            const Vector3 c = row[wv[0].start + j];
            p0 += c * wv[0].values[j];
            p1 += c * wv[1].values[j];
            p2 += c * wv[2].values[j];
        }
        s00 += p0 * wu[0].values[i];
        s10 += p0 * wu[1].values[i];
        s20 += p0 * wu[2].values[i];
        s01 += p1 * wu[0].values[i];
        s11 += p1 * wu[1].values[i];
        s02 += p2 * wu[0].values[i];
    }
    return {brevane_core::Point3(s00), s10, s01, s20, s11, s02};
}

template <class S>
std::optional<std::pair<double, double>> invert(const S& s, const Point3& p, std::pair<double, double> start,
                                                std::size_t trials) {
    auto r = brevane_core::newton::solve(
        [&](const brevane_core::Vector2& x) { return SearchParameterVector::subs(jet1(s, x[0], x[1]), p); },
        brevane_core::vec2(start.first, start.second), trials);
    if (!r) return std::nullopt;
    if (!brevane_core::near(Point3(s.evaluate((*r)[0], (*r)[1])), p)) return std::nullopt;
    return std::pair{(*r)[0], (*r)[1]};
}

template <class S>
std::optional<std::pair<double, double>> nearest(const S& s, const Point3& p, std::pair<double, double> start,
                                                 std::size_t trials) {
    auto r = brevane_core::newton::solve(
        [&](const brevane_core::Vector3& x) {
            return SearchNearestParameterVector::subs(jet2(s, x[0], x[1]), p, x[2]);
        },
        brevane_core::vec3(start.first, start.second, 0.0), trials);
    if (!r) return std::nullopt;
    return std::pair{(*r)[0], (*r)[1]};
}
}  // namespace

std::optional<std::pair<double, double>> search_parameter(const BsplineSurface<3>& s, const Point3& p, Hint2 hint,
                                                          std::size_t trials) {
    const auto start = hint ? *hint : brevane_traits::algo::surface::presearch(s, p, s.parameter_range(), 50);
    return invert(s, p, start, trials);
}
std::optional<std::pair<double, double>> search_parameter(const NurbsSurface& s, const Point3& p, Hint2 hint,
                                                          std::size_t trials) {
    const auto start = hint ? *hint : s.presearch_separable(p, s.parameter_range());
    return invert(s, p, start, trials);
}
std::optional<std::pair<double, double>> search_nearest_parameter(const BsplineSurface<3>& s, const Point3& p,
                                                                  Hint2 hint, std::size_t trials) {
    const auto start = hint ? *hint : brevane_traits::algo::surface::presearch(s, p, s.parameter_range(), 50);
    return nearest(s, p, start, trials);
}
std::optional<std::pair<double, double>> search_nearest_parameter(const NurbsSurface& s, const Point3& p, Hint2 hint,
                                                                  std::size_t trials) {
    const auto start = hint ? *hint : s.presearch_separable(p, s.parameter_range());
    return nearest(s, p, start, trials);
}

brevane_core::Result<brevane_core::derivatives::SurfaceDerivatives<Vector3>> NurbsSurface::derivatives(std::size_t k,
                                                                                                       double u,
                                                                                                       double v) const {
    if (k >= brevane_core::derivatives::CAPACITY) return brevane_core::fault("too long iterator");
    brevane_core::derivatives::SurfaceDerivatives<Vector3> r;
    r.max_order = k;
    for (std::size_t i = 0; i <= k; ++i)
        for (std::size_t j = 0; i + j <= k; ++j) r.at(i, j) = derivative_mn(i, j, u, v);
    return r;
}

namespace {
template <class C>
bool include_curve(const BsplineSurface<3>& s, const C& curve, const Point3& start) {
    auto found = search_parameter(s, start, std::nullopt, 100);
    if (!found) return false;
    const auto& ku = s.knot_vecs().first;
    const auto& kv = s.knot_vecs().second;
    const auto knots = curve.knot_vec().to_single_multi().first;
    const std::size_t p = curve.degree();
    auto inside = [](double x, const KnotVector& k) {
        return k.front() - brevane_core::TOLERANCE <= x &&
               x - k.front() <= (k.back() - k.front()) + brevane_core::TOLERANCE;
    };
    auto [u, v] = *found;
    for (std::size_t span = 1; span < knots.size(); ++span)
        for (std::size_t j = 1; j <= 6 * p; ++j) {
            const double t_ratio = static_cast<double>(j) / static_cast<double>(6 * p);
            const double t = knots[span - 1] * (1.0 - t_ratio) + knots[span] * t_ratio;
            const Point3 q = curve.evaluate(t);
            auto r = brevane_core::newton::solve(
                [&](const brevane_core::Vector2& x) { return SearchParameterVector::subs(jet1(s, x[0], x[1]), q); },
                brevane_core::vec2(u, v), 100);
            if (!r) return false;
            if (!brevane_core::near(s.evaluate((*r)[0], (*r)[1]), q)) return false;
            if (!inside((*r)[0], ku) || !inside((*r)[1], kv)) return false;
            u = (*r)[0];
            v = (*r)[1];
        }
    return true;
}
}  // namespace

bool include(const BsplineSurface<3>& s, const BsplineCurve<3>& curve) {
    const auto& k = curve.knot_vec();
    const Point3 start = k.front() == k.back() ? curve.control_point(0) : curve.evaluate(k[curve.degree()]);
    return include_curve(s, curve, start);
}

bool include(const BsplineSurface<3>& s, const NurbsCurve<4>& curve) {
    const auto& k = curve.knot_vec();
    const Point3 start =
        k.front() == k.back() ? brevane_core::to_point(curve.control_points()[0]) : curve.evaluate(k.front());
    return include_curve(s, curve, start);
}

template class BsplineSurface<3>;
template class BsplineSurface<4>;

}  // namespace brevane_geometry::nurbs
