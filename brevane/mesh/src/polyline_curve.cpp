#include "brevane_mesh/polyline_curve.hpp"

#include <cmath>
#include <numbers>

#include "brevane_geometry/records.hpp"

namespace brevane_mesh {

using brevane_core::Point2;
using brevane_core::Vector2;

namespace {

double frac(double v) { return v - std::floor(v); }
double cross2(const Vector2& a, const Vector2& b) { return a[0] * b[1] - a[1] * b[0]; }
bool near_zero(const Vector2& a) {
    return std::abs(a[0]) <= brevane_core::TOLERANCE && std::abs(a[1]) <= brevane_core::TOLERANCE;
}

}  // namespace

bool include(const PolylineCurve<Point2>& polygon, const Point2& c) {
    const auto& pts = polygon.points();
    for (const auto& p : pts)
        if (brevane_core::near(p, c)) return true;
    if (pts.empty()) return false;
    const double fx = frac(220.6786200836378 * std::sin(61.909685033545934 * c[0] + 8.436303256302796));
    const double fy = frac(220.6786200836378 * std::sin(61.909685033545934 * c[1] + 8.436303256302796));
    const double r = frac(81.49907289737997 * std::sin(68.94807014710901 * fy + 9.784225605373198 * fx));
    const double angle = 2.0 * std::numbers::pi * r;
    const Vector2 dir = brevane_core::vec2(std::cos(angle), std::sin(angle));
    int sum = 0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const Vector2 a = pts[k] - c;
        const Vector2 b = pts[(k + 1) % pts.size()] - c;
        if (near_zero(a)) return true;
        const double w = cross2(dir, a), v = cross2(dir, b);
        const double s = cross2(a, b) / (v - w);
        if (std::abs(s) <= brevane_core::TOLERANCE && w * v < 0.0) return true;
        if (s > 0.0) {
            if (w <= 0.0 && 0.0 < v) sum += 1;
            if (v < 0.0 && 0.0 <= w) sum -= 1;
        }
    }
    return sum > 0;
}

template <class P>
plinwark_support::json::Value to_json(const PolylineCurve<P>& c) {
    auto a = plinwark_support::json::Value::array();
    for (const auto& p : c.points()) a.push(brevane_geometry::records::to_json(p));
    return a;
}

template <class P>
brevane_core::Result<PolylineCurve<P>> polyline_from_json(const plinwark_support::json::Value& v) {
    auto items = brevane_geometry::records::array_of(v);
    if (!items) return std::unexpected(items.error());
    std::vector<P> pts;
    for (const auto* e : *items) {
        auto p = brevane_geometry::records::vec_from_json<P::DIM>(*e);
        if (!p) return std::unexpected(p.error());
        pts.push_back(*p);
    }
    return PolylineCurve<P>(std::move(pts));
}

template plinwark_support::json::Value to_json(const PolylineCurve<brevane_core::Point2>&);
template plinwark_support::json::Value to_json(const PolylineCurve<brevane_core::Point3>&);
template brevane_core::Result<PolylineCurve<brevane_core::Point2>> polyline_from_json(
    const plinwark_support::json::Value&);
template brevane_core::Result<PolylineCurve<brevane_core::Point3>> polyline_from_json(
    const plinwark_support::json::Value&);

}  // namespace brevane_mesh
