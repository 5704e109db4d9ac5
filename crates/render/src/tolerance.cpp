#include "plinwark_render/tolerance.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_geom/curve.hpp"

namespace plinwark_render::tolerance {

namespace {

using plinwark_geom::Vec2;
using Prim = plinwark_doc::entity::GdtPrim;

constexpr double TWO_PI = 6.283185307179586;
constexpr std::size_t MAX_SEGMENTS = 4096;

double norm(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, TWO_PI);
    if (r < 0.0) r += TWO_PI;
    return r >= TWO_PI || !std::isfinite(r) ? 0.0 : r;
}

std::vector<Vec2> ring(Vec2 c, double radius, double t) {
    // A radius that is not finite collapses onto the centre rather than
    // putting NaN points into the display list.
    const double r = std::isfinite(radius) ? std::fabs(radius) : 0.0;
    std::size_t n = 1;
    if (std::isfinite(r) && r > 1e-9) {
        const double e = std::isnan(t) ? r * 1e-6 : std::max(r * 1e-6, t);
        const double phi = std::acos(std::clamp(1.0 - std::min(r, e) / r, -1.0, 1.0));
        if (2.0 * phi <= 1e-6) {
            n = MAX_SEGMENTS;
        } else {
            const double count = std::ceil(TWO_PI / (2.0 * phi));
            n = static_cast<std::size_t>(std::clamp(count, 1.0, static_cast<double>(MAX_SEGMENTS)));
        }
    }
    std::vector<Vec2> out;
    out.reserve(n + 1);
    for (std::size_t k = 0; k <= n; ++k) {
        const double a = TWO_PI * static_cast<double>(k) / static_cast<double>(n);
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

}  // namespace

std::vector<Vec2> gdt_points(const Prim& prim, double t) {
    if (const auto* pl = std::get_if<Prim::Polyline>(&prim.shape)) return pl->points;
    if (const auto* tri = std::get_if<Prim::Triangle>(&prim.shape)) return {tri->a, tri->b, tri->c};
    if (const auto* c = std::get_if<Prim::Circle>(&prim.shape)) return ring(c->center, c->radius, t);
    const auto& a = std::get<Prim::Arc>(prim.shape);
    std::vector<Vec2> out;
    plinwark_geom::curve::Arc{a.center, std::fabs(a.radius), norm(a.start), norm(a.end)}.tessellate(out, t);
    return out;
}

}  // namespace plinwark_render::tolerance
