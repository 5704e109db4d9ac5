#pragma once
// Small fixed-size vectors and column-major square matrices of doubles.
// A homogeneous point is a vector whose last component is the weight.

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "brevane_core/tolerance.hpp"

namespace brevane_core {

template <std::size_t N>
struct Vec {
    std::array<double, N> c{};

    static constexpr std::size_t DIM = N;

    constexpr double& operator[](std::size_t i) { return c[i]; }
    constexpr double operator[](std::size_t i) const { return c[i]; }
    constexpr double x() const { return c[0]; }
    constexpr double y() const { return c[1]; }
    constexpr double z() const requires(N >= 3) { return c[2]; }
    constexpr double w() const requires(N >= 4) { return c[3]; }

    constexpr Vec& operator+=(const Vec& o) {
        for (std::size_t i = 0; i < N; ++i) c[i] += o.c[i];
        return *this;
    }
    constexpr Vec& operator-=(const Vec& o) {
        for (std::size_t i = 0; i < N; ++i) c[i] -= o.c[i];
        return *this;
    }
    constexpr Vec& operator*=(double s) {
        for (std::size_t i = 0; i < N; ++i) c[i] *= s;
        return *this;
    }
    constexpr Vec& operator/=(double s) {
        for (std::size_t i = 0; i < N; ++i) c[i] /= s;
        return *this;
    }
    friend constexpr Vec operator+(Vec a, const Vec& b) { return a += b; }
    friend constexpr Vec operator-(Vec a, const Vec& b) { return a -= b; }
    friend constexpr Vec operator*(Vec a, double s) { return a *= s; }
    friend constexpr Vec operator*(double s, Vec a) { return a *= s; }
    friend constexpr Vec operator/(Vec a, double s) { return a /= s; }
    friend constexpr Vec operator-(Vec a) {
        for (auto& v : a.c) v = -v;
        return a;
    }
    friend constexpr bool operator==(const Vec&, const Vec&) = default;
};

using Vector2 = Vec<2>;
using Vector3 = Vec<3>;
using Vector4 = Vec<4>;
using Point2 = Vec<2>;
using Point3 = Vec<3>;

inline constexpr Vector2 vec2(double x, double y) { return {{x, y}}; }
inline constexpr Vector3 vec3(double x, double y, double z) { return {{x, y, z}}; }
inline constexpr Vector4 vec4(double x, double y, double z, double w) { return {{x, y, z, w}}; }

template <std::size_t N>
constexpr double dot(const Vec<N>& a, const Vec<N>& b) {
    double s = 0.0;
    for (std::size_t i = 0; i < N; ++i) s += a.c[i] * b.c[i];
    return s;
}
template <std::size_t N>
constexpr double norm2(const Vec<N>& a) {
    return dot(a, a);
}
template <std::size_t N>
inline double norm(const Vec<N>& a) {
    return std::sqrt(norm2(a));
}
inline constexpr Vector3 cross(const Vector3& a, const Vector3& b) {
    return {{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
}

// Every coordinate within TOLERANCE.
template <std::size_t N>
bool near(const Vec<N>& a, const Vec<N>& b) {
    for (std::size_t i = 0; i < N; ++i)
        if (!near(a.c[i], b.c[i])) return false;
    return true;
}

// The leading components of a homogeneous vector, and their projection.
template <std::size_t N>
constexpr Vec<N - 1> truncate(const Vec<N>& h) {
    Vec<N - 1> r;
    for (std::size_t i = 0; i + 1 < N; ++i) r.c[i] = h.c[i];
    return r;
}
template <std::size_t N>
constexpr double weight(const Vec<N>& h) {
    return h.c[N - 1];
}
template <std::size_t N>
constexpr Vec<N - 1> to_point(const Vec<N>& h) {
    return truncate(h) / weight(h);
}
template <std::size_t N>
constexpr Vec<N + 1> extend(const Vec<N>& p, double w) {
    Vec<N + 1> r;
    for (std::size_t i = 0; i < N; ++i) r.c[i] = p.c[i];
    r.c[N] = w;
    return r;
}
// (x·w, ..., w) of a point and weight.
template <std::size_t N>
constexpr Vec<N + 1> to_homogeneous(const Vec<N>& p, double w) {
    return extend(p * w, w);
}

// Square matrix stored by columns: cols[j] is column j.
template <std::size_t N>
struct Mat {
    std::array<Vec<N>, N> cols{};

    static constexpr Mat identity() {
        Mat m;
        for (std::size_t i = 0; i < N; ++i) m.cols[i].c[i] = 1.0;
        return m;
    }
    // Entry at row r, column c.
    constexpr double at(std::size_t r, std::size_t c) const { return cols[c].c[r]; }
    constexpr double& at(std::size_t r, std::size_t c) { return cols[c].c[r]; }

    friend constexpr Vec<N> operator*(const Mat& m, const Vec<N>& v) {
        Vec<N> r;
        for (std::size_t j = 0; j < N; ++j) r += m.cols[j] * v.c[j];
        return r;
    }
    friend constexpr Mat operator*(const Mat& a, const Mat& b) {
        Mat r;
        for (std::size_t j = 0; j < N; ++j) r.cols[j] = a * b.cols[j];
        return r;
    }
    friend constexpr bool operator==(const Mat&, const Mat&) = default;
};

using Matrix2 = Mat<2>;
using Matrix3 = Mat<3>;
using Matrix4 = Mat<4>;

template <std::size_t N>
double determinant(const Mat<N>& m);
// Adjugate over determinant; none exactly when the determinant is 0.0.
template <std::size_t N>
std::optional<Mat<N>> inverse(const Mat<N>& m);

extern template double determinant<2>(const Mat<2>&);
extern template double determinant<3>(const Mat<3>&);
extern template double determinant<4>(const Mat<4>&);
extern template std::optional<Mat<2>> inverse<2>(const Mat<2>&);
extern template std::optional<Mat<3>> inverse<3>(const Mat<3>&);
extern template std::optional<Mat<4>> inverse<4>(const Mat<4>&);

template <std::size_t N>
constexpr Mat<N> transpose(const Mat<N>& m) {
    Mat<N> r;
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) r.at(i, j) = m.at(j, i);
    return r;
}

// M = K·A·N with K orthogonal, A diagonal with positive entries and N upper
// triangular with a unit diagonal, by Gram-Schmidt on the columns of M in
// order: A holds the lengths of the orthogonalised columns. None when a
// column depends on the earlier ones (a remainder of squared length 0 or
// less), that is when M is singular.
struct Iwasawa {
    Matrix4 k, a, n;
};
std::optional<Iwasawa> iwasawa_decomposition(const Mat<4>& m);

// A 4×4 transform applied to a point (homogeneous, divided by the fourth
// component) and to a direction (never divided).
inline Point3 transform_point(const Matrix4& m, const Point3& p) { return to_point(m * extend(p, 1.0)); }
inline Vector3 transform_vector(const Matrix4& m, const Vector3& v) { return truncate(m * extend(v, 0.0)); }

}  // namespace brevane_core
