#include "snap/iso.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::snap::iso {

std::optional<IsoPlane> parse_plane(std::string_view text) {
    const std::string w = plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(text));
    if (w.empty()) return std::nullopt;
    constexpr std::pair<std::string_view, IsoPlane> planes[] = {
        {"left", IsoPlane::Left}, {"top", IsoPlane::Top}, {"right", IsoPlane::Right}};
    for (const auto& [name, plane] : planes) {
        if (name.starts_with(w)) return plane;
    }
    return std::nullopt;
}

std::string_view plane_name(IsoPlane plane) {
    switch (plane) {
        case IsoPlane::Left:
            return "left";
        case IsoPlane::Top:
            return "top";
        case IsoPlane::Right:
            return "right";
    }
    return "left";
}

Vec2 constrain(const Settings& settings, Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    if (!settings.isodraft) {
        if (std::abs(d.x) >= std::abs(d.y)) return {to.x, from.y};
        return {from.x, to.y};
    }
    double a1 = AXIS_150;
    double a2 = AXIS_90;
    if (settings.isoplane == IsoPlane::Top) a2 = AXIS_30;
    if (settings.isoplane == IsoPlane::Right) {
        a1 = AXIS_90;
        a2 = AXIS_30;
    }
    const Vec2 e1{std::cos(a1), std::sin(a1)};
    const Vec2 e2{std::cos(a2), std::sin(a2)};
    const double p1 = d.dot(e1);
    const double p2 = d.dot(e2);
    const bool first = std::abs(p1) > std::abs(p2) || std::isnan(p2);
    const Vec2 out = first ? from + e1 * p1 : from + e2 * p2;
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) return to;
    return out;
}

}  // namespace plinwark_engine::snap::iso
