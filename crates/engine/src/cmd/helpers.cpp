// Vertex lists of regular polygons and rectangles.

#include "cmd/helpers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cmd/curves.hpp"

namespace plinwark_engine::cmd::helpers {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
// tan(22.5 degrees): a counter-clockwise quarter arc.
constexpr double QUARTER_BULGE = 0.4142135623730951;

std::uint64_t clamp_sides(std::uint64_t sides) { return std::clamp(sides, MIN_SIDES, MAX_SIDES); }

PolyVertex at(Vec2 p, double bulge = 0.0) { return PolyVertex{p, bulge, 0.0, 0.0}; }

}  // namespace

std::vector<PolyVertex> polygon_vertices(std::uint64_t sides, bool inscribed, Vec2 center, Vec2 reference) {
    const std::uint64_t n = clamp_sides(sides);
    const Vec2 d = reference - center;
    double r = d.len();
    double a = curves::norm_angle(std::atan2(d.y, d.x));
    const double step = TAU / static_cast<double>(n);
    if (!inscribed) {
        r /= std::cos(step / 2.0);
        a -= step / 2.0;
    }
    std::vector<PolyVertex> out;
    out.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        const double t = a + static_cast<double>(i) * step;
        out.push_back(at({center.x + r * std::cos(t), center.y + r * std::sin(t)}));
    }
    return out;
}

std::vector<PolyVertex> polygon_from_edge(std::uint64_t sides, Vec2 a, Vec2 b) {
    const std::uint64_t n = clamp_sides(sides);
    const double len = (b - a).len();
    double angle = curves::norm_angle(std::atan2(b.y - a.y, b.x - a.x));
    const double step = TAU / static_cast<double>(n);
    std::vector<PolyVertex> out{at(a), at(b)};
    out.reserve(n);
    for (std::uint64_t i = 2; i < n; ++i) {
        angle += step;
        out.push_back(at(out.back().p + Vec2{std::cos(angle), std::sin(angle)} * len));
    }
    return out;
}

std::vector<PolyVertex> rect_with_corners(Vec2 a, Vec2 b, double f, double c1, double c2) {
    const auto pick = [](double u, double v) { return std::isnan(u) ? v : u; };
    const Vec2 lo{std::min(pick(a.x, b.x), b.x), std::min(pick(a.y, b.y), b.y)};
    const Vec2 hi{std::max(pick(a.x, b.x), b.x), std::max(pick(a.y, b.y), b.y)};
    const double w = hi.x - lo.x;
    const double h = hi.y - lo.y;
    if (f > 0.0 && std::min(w, h) + 1e-12 >= 2.0 * f) {
        return {at({lo.x + f, lo.y}), at({hi.x - f, lo.y}, QUARTER_BULGE),
                at({hi.x, lo.y + f}), at({hi.x, hi.y - f}, QUARTER_BULGE),
                at({hi.x - f, hi.y}), at({lo.x + f, hi.y}, QUARTER_BULGE),
                at({lo.x, hi.y - f}), at({lo.x, lo.y + f}, QUARTER_BULGE)};
    }
    if (c1 > 0.0 && c2 > 0.0 && w + 1e-12 >= 2.0 * c1 && h + 1e-12 >= 2.0 * c2) {
        return {at({lo.x + c1, lo.y}), at({hi.x - c1, lo.y}), at({hi.x, lo.y + c2}), at({hi.x, hi.y - c2}),
                at({hi.x - c1, hi.y}), at({lo.x + c1, hi.y}), at({lo.x, hi.y - c2}), at({lo.x, lo.y + c2})};
    }
    return {at(lo), at({hi.x, lo.y}), at(hi), at({lo.x, hi.y})};
}

}  // namespace plinwark_engine::cmd::helpers
