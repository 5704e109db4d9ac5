#include "plinwark_render/point.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plinwark_render::point {

Figure figure(long long mode, double size, Vec2 c, double angle, double tolerance) {
    Figure f;
    const long long base = mode & 31;
    const double h = size / 2.0;
    if (!(std::isfinite(h) && h > 0.0)) {
        f.dot = base != 1;
        return f;
    }
    if (!std::isfinite(angle)) angle = 0.0;
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    auto R = [&](double x, double y) { return c + Vec2{x * ca - y * sa, x * sa + y * ca}; };
    switch (base) {
        case 1:
            break;
        case 2:
            f.polylines.push_back({R(-h, 0), R(h, 0)});
            f.polylines.push_back({R(0, -h), R(0, h)});
            break;
        case 3:
            f.polylines.push_back({R(-h, -h), R(h, h)});
            f.polylines.push_back({R(-h, h), R(h, -h)});
            break;
        case 4:
            f.polylines.push_back({c, R(0, h)});
            break;
        default:
            f.dot = true;
            break;
    }
    if ((mode & 32) != 0) {
        long long n = 1;
        if (h > 1e-9) {
            const double t = std::isnan(tolerance) ? 1e-4 * h : std::min(h, std::max(tolerance, 1e-4 * h));
            const double a = std::acos(std::clamp(1.0 - t / h, -1.0, 1.0));
            n = 2.0 * a > 1e-6 ? static_cast<long long>(std::ceil(2.0 * std::numbers::pi / (2.0 * a))) : 4096;
            n = std::clamp(n, 1LL, 4096LL);
        }
        std::vector<Vec2> circle;
        circle.reserve(static_cast<std::size_t>(n) + 1);
        for (long long i = 0; i <= n; ++i) {
            const double th = static_cast<double>(i) * 2.0 * std::numbers::pi / static_cast<double>(n);
            circle.push_back(c + Vec2{h * std::cos(th), h * std::sin(th)});
        }
        f.polylines.push_back(std::move(circle));
    }
    if ((mode & 64) != 0) f.polylines.push_back({R(-h, -h), R(h, -h), R(h, h), R(-h, h), R(-h, -h)});
    return f;
}

}  // namespace plinwark_render::point
