#include "plinwark_solid/placement.hpp"

#include <cmath>
#include <numbers>

namespace plinwark_solid::placement {

namespace {

constexpr double LIMIT = 1e12;

bool bounded(double v) { return std::isfinite(v) && std::fabs(v) <= LIMIT; }
bool within_mm(double v) { return std::isfinite(v) && std::fabs(v) <= 1'000'000.0; }

using M3 = std::array<std::array<double, 3>, 3>;

M3 linear(const Placement& p) {
    M3 a{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = p.matrix[r][c];
    return a;
}

// Sine and cosine of an angle in degrees, exact at the quarter turns.
std::pair<double, double> sin_cos(double degrees) {
    double reduced = std::fmod(degrees, 360.0);
    if (reduced < 0.0) reduced += 360.0;
    if (reduced == 0.0) return {0.0, 1.0};
    if (reduced == 90.0) return {1.0, 0.0};
    if (reduced == 180.0) return {0.0, -1.0};
    if (reduced == 270.0) return {-1.0, 0.0};
    const double rad = degrees * std::numbers::pi / 180.0;
    return {std::sin(rad), std::cos(rad)};
}

}  // namespace

double Placement::determinant(const Placement& p) {
    const M3 a = linear(p);
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

Check Placement::validate(const Placement& p) {
    for (const auto& row : p.matrix)
        for (double v : row)
            if (!bounded(v)) return refuse("Placement must contain finite affine components within ±1e12");
    const double d = determinant(p);
    if (d == 0.0 || !std::isfinite(d)) return refuse("Placement must be invertible");
    const M3 a = linear(p);
    // The adjugate (transposed cofactors) divided by the determinant.
    M3 inv{};
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / d;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / d;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / d;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / d;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / d;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / d;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / d;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / d;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / d;
    const double t[3] = {p.matrix[0][3], p.matrix[1][3], p.matrix[2][3]};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            if (!bounded(inv[r][c])) return refuse("Placement inverse exceeds numeric limits");
        const double it = -(inv[r][0] * t[0] + inv[r][1] * t[1] + inv[r][2] * t[2]);
        if (!bounded(it)) return refuse("Placement inverse translation exceeds numeric limits");
    }
    double na = 0.0;
    double ni = 0.0;
    for (int r = 0; r < 3; ++r) {
        na = std::max(na, std::fabs(a[r][0]) + std::fabs(a[r][1]) + std::fabs(a[r][2]));
        ni = std::max(ni, std::fabs(inv[r][0]) + std::fabs(inv[r][1]) + std::fabs(inv[r][2]));
    }
    if (na * ni > LIMIT) return refuse("Placement is too ill-conditioned");
    return {};
}

SolidResult<Placement> Placement::from_transform(const Transform& t) {
    for (double v : t.translation)
        if (!within_mm(v)) return refuse(COORDINATE_MESSAGE);
    for (double v : t.rotation)
        if (!within_mm(v)) return refuse(COORDINATE_MESSAGE);
    for (double v : t.pivot) PLINWARK_SOLID_TRY(coordinate(v));
    for (double v : t.scale)
        if (!(std::isfinite(v) && v >= 0.0001 && v <= 10'000.0))
            return refuse("Scale factors must be positive and between 0.0001 and 10,000");
    const auto [sx, cx] = sin_cos(t.rotation[0]);
    const auto [sy, cy] = sin_cos(t.rotation[1]);
    const auto [sz, cz] = sin_cos(t.rotation[2]);
    const M3 r{{{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                {-sy, cy * sx, cy * cx}}};
    Placement out;
    const auto& piv = t.pivot;
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) out.matrix[row][c] = r[row][c] * t.scale[c];
        const double ap = out.matrix[row][0] * piv[0] + out.matrix[row][1] * piv[1] + out.matrix[row][2] * piv[2];
        out.matrix[row][3] = t.translation[row] + piv[row] - ap;
    }
    PLINWARK_SOLID_TRY(validate(out));
    return out;
}

SolidResult<Placement> Placement::followed_by(const Placement& first, const Placement& then) {
    PLINWARK_SOLID_TRY(validate(first));
    PLINWARK_SOLID_TRY(validate(then));
    Placement out;
    const auto& a = first.matrix;
    const auto& b = then.matrix;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double v = b[r][0] * a[0][c] + b[r][1] * a[1][c] + b[r][2] * a[2][c];
            if (c == 3) v += b[r][3];
            out.matrix[r][c] = v;
        }
    }
    PLINWARK_SOLID_TRY(validate(out));
    return out;
}

SolidResult<std::array<double, 3>> Placement::transform_point(const Placement& p, std::array<double, 3> pt) {
    PLINWARK_SOLID_TRY(validate(p));
    for (double v : pt)
        if (!within_mm(v)) return refuse(COORDINATE_MESSAGE);
    std::array<double, 3> out{};
    for (int r = 0; r < 3; ++r) {
        const auto& m = p.matrix[r];
        out[r] = m[0] * pt[0] + m[1] * pt[1] + m[2] * pt[2] + m[3];
    }
    if (!within_mm(out[0]) || !within_mm(out[1])) return refuse(COORDINATE_MESSAGE);
    PLINWARK_SOLID_TRY(coordinate(out[2]));
    return out;
}

}  // namespace plinwark_solid::placement
