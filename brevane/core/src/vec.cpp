#include "brevane_core/vec.hpp"

namespace brevane_core {

namespace {

// Determinant of the (N-1)×(N-1) minor without row r and column c.
template <std::size_t N>
double minor_det(const Mat<N>& m, std::size_t r, std::size_t c) {
    Mat<N - 1> s;
    for (std::size_t j = 0, jj = 0; j < N; ++j) {
        if (j == c) continue;
        for (std::size_t i = 0, ii = 0; i < N; ++i) {
            if (i == r) continue;
            s.at(ii++, jj) = m.at(i, j);
        }
        ++jj;
    }
    return determinant(s);
}

}  // namespace

template <>
double determinant<1>(const Mat<1>& m) {
    return m.at(0, 0);
}

template <std::size_t N>
double determinant(const Mat<N>& m) {
    if constexpr (N == 2) {
        return m.at(0, 0) * m.at(1, 1) - m.at(1, 0) * m.at(0, 1);
    } else {
        double d = 0.0;
        for (std::size_t c = 0; c < N; ++c) {
            double cof = minor_det(m, 0, c);
            d += (c % 2 == 0 ? 1.0 : -1.0) * m.at(0, c) * cof;
        }
        return d;
    }
}

namespace {

// The 4×4 inverse from the twelve 2×2 determinants of its column pairs
// (Laplace expansion by complementary minors).
std::optional<Mat<4>> inverse4(const Mat<4>& m) {
    auto a = [&](std::size_t r, std::size_t c) { return m.at(r, c); };
    const double s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const double s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const double s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const double s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const double s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const double s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const double c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const double c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const double c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const double c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const double c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const double c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det == 0.0) return std::nullopt;
    const double k = 1.0 / det;
    Mat<4> r;
    r.at(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k;
    r.at(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k;
    r.at(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k;
    r.at(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k;
    r.at(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k;
    r.at(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k;
    r.at(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k;
    r.at(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k;
    r.at(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k;
    r.at(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k;
    r.at(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k;
    r.at(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k;
    r.at(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k;
    r.at(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k;
    r.at(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k;
    r.at(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k;
    return r;
}

}  // namespace

template <std::size_t N>
std::optional<Mat<N>> inverse(const Mat<N>& m) {
    if constexpr (N == 4) return inverse4(m);
    const double det = determinant(m);
    if (det == 0.0) return std::nullopt;
    Mat<N> r;
    if constexpr (N == 2) {
        const double a = m.at(0, 0), b = m.at(1, 0), c = m.at(0, 1), d = m.at(1, 1);
        r.cols[0] = vec2(d / det, -b / det);
        r.cols[1] = vec2(-c / det, a / det);
    } else {
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = 0; j < N; ++j) {
                // inverse(i, j) = cofactor(j, i) / det
                const double cof = ((i + j) % 2 == 0 ? 1.0 : -1.0) * minor_det(m, j, i);
                r.at(i, j) = cof / det;
            }
    }
    return r;
}

std::optional<Iwasawa> iwasawa_decomposition(const Mat<4>& m) {
    Iwasawa r;
    r.n = Mat<4>::identity();
    for (std::size_t j = 0; j < 4; ++j) {
        Vec<4> rem = m.cols[j];
        for (std::size_t i = 0; i < j; ++i) {
            const double c = dot(m.cols[j], r.k.cols[i]);
            rem -= r.k.cols[i] * c;
            r.n.at(i, j) = c / r.a.at(i, i);
        }
        const double len2 = norm2(rem);
        if (!(len2 > 0.0)) return std::nullopt;
        const double len = std::sqrt(len2);
        r.a.at(j, j) = len;
        r.k.cols[j] = rem / len;
    }
    return r;
}

template double determinant<2>(const Mat<2>&);
template double determinant<3>(const Mat<3>&);
template double determinant<4>(const Mat<4>&);
template std::optional<Mat<2>> inverse<2>(const Mat<2>&);
template std::optional<Mat<3>> inverse<3>(const Mat<3>&);
template std::optional<Mat<4>> inverse<4>(const Mat<4>&);

}  // namespace brevane_core
