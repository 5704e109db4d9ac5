// The polyline command's arc and length questions.

#include "cmd/pline_opts.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cmd/curves.hpp"

namespace plinwark_engine::cmd::pline_opts {

namespace {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};

}  // namespace

std::string PlineAsk::message() const {
    return std::visit(Overload{
                          [](const AngleFirst&) { return "Specify included angle"; },
                          [](const AngleEnd&) { return "Specify endpoint of arc"; },
                          [](const AngleCenter&) { return "Specify center point of arc"; },
                          [](const AngleRadius&) { return "Specify radius of arc"; },
                          [](const ChordDirection&) { return "Specify direction of chord for arc"; },
                          [](const Center&) { return "Specify center point of arc"; },
                          [](const CenterEnd&) { return "Specify endpoint of arc"; },
                          [](const CenterAngle&) { return "Specify included angle"; },
                          [](const CenterChord&) { return "Specify length of chord"; },
                          [](const Direction&) { return "Specify the tangent direction for the start point of arc"; },
                          [](const DirectionEnd&) { return "Specify endpoint of the arc"; },
                          [](const Radius&) { return "Specify radius of arc"; },
                          [](const RadiusEnd&) { return "Specify endpoint of arc"; },
                          [](const RadiusAngle&) { return "Specify included angle"; },
                          [](const SecondPoint&) { return "Specify second point on arc"; },
                          [](const ThirdPoint&) { return "Specify end point of arc"; },
                          [](const LineLength&) { return "Specify length of line"; },
                      },
                      q);
}

std::vector<std::string_view> PlineAsk::keywords() const {
    if (std::holds_alternative<AngleEnd>(q)) return {"CEnter", "Radius"};
    if (std::holds_alternative<CenterEnd>(q)) return {"Angle", "Length"};
    if (std::holds_alternative<RadiusEnd>(q)) return {"Angle"};
    return {};
}

bool PlineAsk::angle_only() const {
    return std::holds_alternative<AngleFirst>(q) || std::holds_alternative<CenterAngle>(q) ||
           std::holds_alternative<RadiusAngle>(q);
}

bool PlineAsk::point_or_number() const {
    return std::holds_alternative<AngleRadius>(q) || std::holds_alternative<ChordDirection>(q) ||
           std::holds_alternative<CenterChord>(q) || std::holds_alternative<Direction>(q) ||
           std::holds_alternative<Radius>(q) || std::holds_alternative<LineLength>(q);
}

std::optional<std::pair<Vec2, double>> PlineAsk::segment_at(Vec2 s, Vec2 t, Vec2 p) const {
    std::optional<Arc> arc;
    if (const auto* a = std::get_if<AngleEnd>(&q)) {
        arc = curves::arc_sea(s, p, a->angle);
    } else if (const auto* a = std::get_if<AngleCenter>(&q)) {
        arc = curves::arc_sca(s, p, a->angle);
    } else if (const auto* a = std::get_if<ChordDirection>(&q)) {
        const double chord = 2.0 * a->radius * std::sin(std::abs(a->angle) / 2.0);
        const double dir = curves::norm_angle(std::atan2(p.y - s.y, p.x - s.x));
        const Vec2 e = s + Vec2{std::cos(dir), std::sin(dir)} * chord;
        arc = curves::arc_sea(s, e, a->angle);
    } else if (const auto* a = std::get_if<CenterEnd>(&q)) {
        if ((p - a->center).len() <= 1e-12 || (s - a->center).len() <= 1e-12) return std::nullopt;
        const double from = curves::norm_angle(std::atan2(s.y - a->center.y, s.x - a->center.x));
        const double to = curves::norm_angle(std::atan2(p.y - a->center.y, p.x - a->center.x));
        arc = Arc{a->center, (s - a->center).len(), from, to};
    } else if (const auto* a = std::get_if<DirectionEnd>(&q)) {
        arc = curves::arc_sed(s, p, a->direction);
    } else if (const auto* a = std::get_if<RadiusEnd>(&q)) {
        arc = curves::arc_ser(s, p, a->radius);
    } else if (const auto* a = std::get_if<ThirdPoint>(&q)) {
        arc = Arc::from_3_points(s, a->second, p);
    } else if (std::holds_alternative<LineLength>(q)) {
        return std::pair{s + t * (p - s).len(), 0.0};
    }
    if (!arc) return std::nullopt;
    return arc_segment(*arc, s);
}

std::optional<std::pair<Vec2, double>> arc_segment(const Arc& arc, Vec2 s) {
    const double sweep = curves::full_sweep(arc.start_angle, arc.end_angle);
    if (sweep >= 6.283185306179586) return std::nullopt;
    const double tol = std::max(arc.radius, 1.0) * 1e-6;
    const Vec2 a = arc.point_at(arc.start_angle);
    const Vec2 b = arc.point_at(arc.end_angle);
    if ((a - s).len() <= tol) return std::pair{b, std::tan(sweep / 4.0)};
    if ((b - s).len() <= tol) return std::pair{a, -std::tan(sweep / 4.0)};
    return std::nullopt;
}

EngineError other(std::string text) { return EngineError::message(std::move(text)); }

}  // namespace plinwark_engine::cmd::pline_opts
