#include "brevane_geometry/nurbs/knot_vector.hpp"

#include <algorithm>
#include <cmath>

#include "brevane_core/tolerance.hpp"

namespace brevane_geometry::nurbs {

using brevane_core::near;

std::vector<double> BasisWindow::to_full_values() const {
    std::vector<double> r(full_len, 0.0);
    for (std::size_t i = 0; i < values.size() && start + i < full_len; ++i) r[start + i] = values[i];
    return r;
}

KnotVector KnotVector::bezier_knot(std::size_t degree) {
    std::vector<double> k(degree + 1, 0.0);
    k.resize(2 * degree + 2, 1.0);
    return KnotVector(std::move(k));
}

KnotVector KnotVector::uniform_knot(std::size_t degree, std::size_t division) {
    std::vector<double> k(degree + 1, 0.0);
    for (std::size_t i = 1; i < division; ++i) k.push_back(static_cast<double>(i) / static_cast<double>(division));
    k.resize(k.size() + degree + 1, 1.0);
    return KnotVector(std::move(k));
}

brevane_core::Result<KnotVector> KnotVector::from_values(std::vector<double> values) {
    for (double v : values)
        if (std::isnan(v)) return brevane_core::fault("a knot must be a number");
    std::sort(values.begin(), values.end());
    return KnotVector(std::move(values));
}

Result<KnotVector> KnotVector::try_from_sorted(std::vector<double> values) {
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        if (values[i] > values[i + 1]) return errors::err(Error::Kind::NotSortedVector);
    return KnotVector(std::move(values));
}

std::optional<std::size_t> KnotVector::floor_index(double t) const {
    for (std::size_t i = k_.size(); i-- > 0;)
        if (k_[i] <= t) return i;
    return std::nullopt;
}

std::size_t KnotVector::exact_multiplicity(std::size_t i) const {
    return static_cast<std::size_t>(std::count(k_.begin(), k_.end(), k_[i]));
}

std::size_t KnotVector::near_multiplicity(double x) const {
    return static_cast<std::size_t>(std::count_if(k_.begin(), k_.end(), [&](double k) { return near(k, x); }));
}

bool KnotVector::is_clamped_for(std::size_t degree) const {
    if (k_.empty()) return false;
    return near_multiplicity(k_.front()) > degree && near_multiplicity(k_.back()) > degree;
}

std::pair<std::vector<double>, std::vector<std::size_t>> KnotVector::to_single_multi() const {
    std::vector<double> knots;
    std::vector<std::size_t> mults;
    for (std::size_t i = 0; i < k_.size(); ++i) {
        if (i > 0 && near(k_[i], k_[i - 1])) {
            knots.back() = k_[i];
            ++mults.back();
        } else {
            knots.push_back(k_[i]);
            mults.push_back(1);
        }
    }
    return {knots, mults};
}

std::size_t KnotVector::insert(double x) {
    const auto f = floor_index(x);
    const std::size_t idx = f ? *f + 1 : 0;
    k_.insert(k_.begin() + static_cast<long>(idx), x);
    return idx;
}

void KnotVector::invert() {
    if (k_.empty()) return;
    const double s = k_.front() + k_.back();
    std::vector<double> r(k_.size());
    for (std::size_t i = 0; i < k_.size(); ++i) r[i] = s - k_[k_.size() - 1 - i];
    k_ = std::move(r);
}

Result<void> KnotVector::try_concat(const KnotVector& other, std::size_t degree) {
    if (!is_clamped_for(degree) || !other.is_clamped_for(degree)) return errors::err(Error::Kind::NotClampedKnotVector);
    const double b = k_.back(), f = other.k_.front();
    if (b > f || !near(b, f)) return errors::err(Error::different_back_front(b, f));
    k_.resize(k_.size() - (degree + 1));
    k_.insert(k_.end(), other.k_.begin(), other.k_.end());
    return {};
}

namespace {
double recip(double d) { return d == 0.0 ? 0.0 : 1.0 / d; }
}  // namespace

Result<void> KnotVector::basis_into(std::size_t p, std::size_t r, double t, BasisWindow& out) const {
    const auto& u = k_;
    if (u.empty()) return errors::err(Error::too_large_degree(0, p));
    const long m = static_cast<long>(u.size()) - 1;
    if (u[0] == u[static_cast<std::size_t>(m)]) return errors::err(Error::Kind::ZeroRange);
    const long lp = static_cast<long>(p);
    if (m < lp) return errors::err(Error::too_large_degree(u.size(), p));
    if (p < r) {
        out.start = 0;
        out.values.resize(0);
        out.full_len = static_cast<std::size_t>(m - lp);
        return {};
    }
    long k;
    if (auto f = floor_index(t)) {
        k = static_cast<long>(*f);
    } else {
        k = static_cast<long>(*floor_index(u[0]));
    }
    if (k == m) {
        long c = static_cast<long>(std::count(u.begin(), u.end(), u[static_cast<std::size_t>(m)]));
        k = std::max(m - c, 0L);
    }
    const long start = k > lp ? k - lp : 0;
    SmallValues& n = out.values;
    n.resize(p + 2);
    auto at = [&](long i) -> double& { return n[static_cast<std::size_t>(i - start)]; };
    auto knot = [&](long i) { return u[static_cast<std::size_t>(i)]; };
    at(k) = 1.0;
    for (long j = 1; j <= lp - static_cast<long>(r); ++j) {
        const long lo = j > k ? 0 : k - j;
        const long hi = std::min(m - j - 1, k);
        if (m - j - 1 < lo) continue;
        double kk = (t - knot(lo)) * recip(knot(lo + j) - knot(lo));
        for (long i = lo; i <= hi; ++i) {
            const double mm = (knot(i + j + 1) - t) * recip(knot(i + j + 1) - knot(i + 1));
            at(i) = at(i + 1) * mm + kk * at(i);
            kk = 1.0 - mm;
        }
    }
    for (long q = lp - static_cast<long>(r) + 1; q <= lp && r >= 1; ++q) {
        const long lo = q > k ? 0 : k - q;
        const long hi = std::min(m - q - 1, k);
        if (m - q - 1 < lo) continue;
        double a = recip(knot(lo + q) - knot(lo));
        for (long i = lo; i <= hi; ++i) {
            const double b = recip(knot(i + q + 1) - knot(i + 1));
            at(i) = (a * at(i) - at(i + 1) * b) * static_cast<double>(q);
            a = b;
        }
    }
    out.start = static_cast<std::size_t>(start);
    out.full_len = static_cast<std::size_t>(m - lp);
    n.truncate(static_cast<std::size_t>(std::min(m - lp - start, lp + 1)));
    return {};
}

Result<BasisWindow> KnotVector::try_bspline_basis_functions(std::size_t degree, std::size_t order, double t) const {
    BasisWindow w;
    auto r = basis_into(degree, order, t, w);
    if (!r) return std::unexpected(r.error());
    return w;
}

BasisWindow KnotVector::bspline_basis_functions(std::size_t degree, std::size_t order, double t) const {
    BasisWindow w;
    (void)basis_into(degree, order, t, w);
    return w;
}

Result<std::vector<BasisWindow>> sample_basis_windows(const KnotVector& k, std::size_t p, std::size_t n, double t0,
                                                      double t1, std::size_t first, std::size_t last) {
    std::vector<BasisWindow> out;
    out.reserve(last >= first ? last - first + 1 : 0);
    for (std::size_t i = first; i <= last; ++i) {
        const double s = static_cast<double>(i) / static_cast<double>(n);
        out.emplace_back();
        if (auto r = k.basis_into(p, 0, (1 - s) * t0 + s * t1, out.back()); !r) return std::unexpected(r.error());
    }
    return out;
}

}  // namespace brevane_geometry::nurbs
