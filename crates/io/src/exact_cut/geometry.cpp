#include "plinwark_io/exact_cut/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace plinwark_io::exact_cut::geometry {

IoError bad(std::string_view message) {
    return IoError::message_of("Exact-cut current geometry: " + std::string(message));
}

std::expected<plinwark_solid::Point, IoError> point(double x, double y) {
    auto ok = [](double v) { return std::isfinite(v) && std::abs(v) <= 1'000'000.0; };
    if (!ok(x) || !ok(y))
        return std::unexpected(bad("coordinates must be finite physical millimetres within the native limit"));
    return plinwark_solid::Point{x, y};
}

std::expected<std::vector<plinwark_solid::CubicSpan>, IoError> spline(const plinwark_geom::spline::Spline& s) {
    if (!s.closed || s.degree != 3 || !s.weights.empty() || !s.fit.empty() || s.control.size() < 7)
        return std::unexpected(
            bad("only closed nonrational degree-3 control splines are supported; no fitting or periodic conversion"));
    const std::size_t n = s.control.size();
    if (n > 771 || (n - 1) % 3 != 0 || s.knots.size() != n + 4)
        return std::unexpected(bad("an exact cubic chain needs 2\u2013256 spans and its complete clamped knot vector"));
    const std::size_t spans = (n - 1) / 3;
    for (std::size_t k = 0; k < 4; ++k)
        if (s.knots[k] != 0.0)
            return std::unexpected(
                bad("spline knots must have end multiplicity 4 and integer-spaced interior multiplicity 3"));
    for (std::size_t j = 0; j < n; ++j) {
        const double want = static_cast<double>(std::min(spans, j / 3 + 1));
        if (s.knots[4 + j] != want)
            return std::unexpected(
                bad("spline knots must have end multiplicity 4 and integer-spaced interior multiplicity 3"));
    }
    if (s.control.front().x != s.control.back().x || s.control.front().y != s.control.back().y)
        return std::unexpected(bad("cubic chains must close exactly"));
    std::vector<plinwark_solid::CubicSpan> out;
    out.reserve(spans);
    for (std::size_t k = 0; k < spans; ++k) {
        const auto& a = s.control[3 * k];
        const auto& d = s.control[3 * k + 3];
        if (std::hypot(d.x - a.x, d.y - a.y) < 0.001)
            return std::unexpected(bad("cubic span chords must be at least 0.001 mm"));
        plinwark_solid::CubicSpan span;
        plinwark_solid::Point* slots[] = {&span.start, &span.control1, &span.control2, &span.end};
        for (std::size_t i = 0; i < 4; ++i) {
            auto p = point(s.control[3 * k + i].x, s.control[3 * k + i].y);
            if (!p) return std::unexpected(p.error());
            *slots[i] = *p;
        }
        out.push_back(span);
    }
    return out;
}

}  // namespace plinwark_io::exact_cut::geometry
