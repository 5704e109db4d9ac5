// The arc and circle variants, the continued arc, and their JSON forms.

#include "plinwark_engine/cmd/draw2/arcs.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "cmd/curves.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/sketch.hpp"
#include "plinwark_geom/curve.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;
using plinwark_geom::Arc;
using plinwark_geom::Circle;

constexpr double TAU = 2.0 * std::numbers::pi;

using SK = SlotKind;
constexpr std::string_view START = "Specify start point of arc";
constexpr std::string_view END = "Specify end point of arc";
constexpr std::string_view CENTER = "Specify center point of arc";
constexpr std::string_view ANGLE = "Specify included angle";
constexpr std::string_view CHORD = "Specify length of chord";

// The slots of every form, in the order of ArcV; a circle form of two
// slots leaves the third empty.
constexpr std::array<std::array<Slot, 3>, 14> SLOTS{{
    {{{START, SK::Point}, {"Specify second point of arc", SK::Point}, {END, SK::Point}}},
    {{{START, SK::Point}, {END, SK::Point}, {CENTER, SK::Point}}},
    {{{START, SK::Point}, {CENTER, SK::Point}, {END, SK::Point}}},
    {{{START, SK::Point}, {CENTER, SK::Point}, {ANGLE, SK::IncludedAngle, 2, 1}}},
    {{{START, SK::Point}, {CENTER, SK::Point}, {CHORD, SK::Distance, 1}}},
    {{{START, SK::Point}, {END, SK::Point}, {ANGLE, SK::Direction, 1}}},
    {{{START, SK::Point},
      {END, SK::Point},
      {"Specify tangent direction for the start point of arc", SK::Direction, 1}}},
    {{{START, SK::Point}, {END, SK::Point}, {"Specify radius of arc", SK::Distance, 2}}},
    {{{CENTER, SK::Point}, {START, SK::Point}, {END, SK::Point}}},
    {{{CENTER, SK::Point}, {START, SK::Point}, {ANGLE, SK::IncludedAngle, 1, 2}}},
    {{{CENTER, SK::Point}, {START, SK::Point}, {CHORD, SK::Distance, 2}}},
    {{{"Specify center point for circle", SK::Point}, {"Specify diameter of circle", SK::Distance, 1}, {}}},
    {{{"Specify first end point of circle's diameter", SK::Point},
      {"Specify second end point of circle's diameter", SK::Point},
      {}}},
    {{{"Specify first point on circle", SK::Point},
      {"Specify second point on circle", SK::Point},
      {"Specify third point on circle", SK::Point}}},
}};

// The keywords that switch a form after some values, in offer order.
struct Switch {
    ArcV from;
    std::size_t held;
    std::string_view keyword;
    ArcV to;
};
constexpr std::array<Switch, 10> SWITCHES{{
    {ArcV::ThreePoint, 0, "Center", ArcV::CenterStartEnd},
    {ArcV::ThreePoint, 1, "Center", ArcV::StartCenterEnd},
    {ArcV::ThreePoint, 1, "End", ArcV::StartEndCenter},
    {ArcV::StartEndCenter, 2, "Angle", ArcV::StartEndAngle},
    {ArcV::StartEndCenter, 2, "Direction", ArcV::StartEndDirection},
    {ArcV::StartEndCenter, 2, "Radius", ArcV::StartEndRadius},
    {ArcV::StartCenterEnd, 2, "Angle", ArcV::StartCenterAngle},
    {ArcV::StartCenterEnd, 2, "chord Length", ArcV::StartCenterLength},
    {ArcV::CenterStartEnd, 2, "Angle", ArcV::CenterStartAngle},
    {ArcV::CenterStartEnd, 2, "chord Length", ArcV::CenterStartLength},
}};

constexpr std::string_view INVALID_VALUES = "Invalid arc or circle for these values.";
constexpr std::string_view VALUE_REQUIRED = "Point or value required.";
constexpr std::string_view CONTINUE_PROMPT = "Specify end point of arc (hold Ctrl to switch direction)";
constexpr std::string_view NOTHING_TO_CONTINUE = "No line or arc to continue.";

ent::EntityKind arc_kind(const Arc& a) {
    return ent::EntityKind{ent::Arc{{a.center.x, a.center.y, 0.0}, a.radius, a.start_angle, a.end_angle}};
}

ent::EntityKind circle_kind(Vec2 c, double r) { return ent::EntityKind{ent::Circle{{c.x, c.y, 0.0}, r}}; }

ent::EntityKind line_kind(Vec2 a, Vec2 b) { return ent::EntityKind{ent::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}}; }

std::optional<ent::EntityKind> arc_if_ok(const std::optional<Arc>& a) {
    if (!a || !a->center.is_finite() || !std::isfinite(a->radius) || !(a->radius > 1e-12)) return std::nullopt;
    return arc_kind(*a);
}

const Vec2* point_at(std::span<const SlotValue> values, std::size_t one_based) {
    if (one_based == 0 || one_based > values.size()) return nullptr;
    return std::get_if<Vec2>(&values[one_based - 1]);
}

double angle_to(Vec2 from, Vec2 to) { return curves::norm_angle(std::atan2(to.y - from.y, to.x - from.x)); }

// The continued arc from `start` along `dir` to `end`.
std::optional<Arc> continued(const std::pair<Vec2, Vec2>& from, Vec2 end) {
    return curves::arc_sed(from.first, end, from.second);
}

std::optional<double> number(const Json& params, std::string_view key) {
    if (!params.is_object()) return std::nullopt;
    const Json* v = params.find(key);
    if (v == nullptr || !v->is_number()) return std::nullopt;
    const double d = v->as_double();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

}  // namespace

std::span<const Slot> slots(ArcV form) {
    const auto& all = SLOTS[static_cast<std::size_t>(form)];
    return {all.data(), form == ArcV::CenterDiameter || form == ArcV::TwoPoint ? 2U : 3U};
}

std::optional<ent::EntityKind> build(ArcV form, std::span<const SlotValue> v) {
    const std::span<const Slot> want = slots(form);
    if (v.size() != want.size()) return std::nullopt;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if ((want[i].kind == SK::Point) != std::holds_alternative<Vec2>(v[i])) return std::nullopt;
    }
    const auto p = [&](std::size_t i) { return std::get<Vec2>(v[i]); };
    const auto n = [&](std::size_t i) { return std::get<double>(v[i]); };
    switch (form) {
        case ArcV::ThreePoint:
            return arc_if_ok(Arc::from_3_points(p(0), p(1), p(2)));
        case ArcV::StartEndCenter:
            return arc_if_ok(Arc::from_start_center_end(p(0), p(2), p(1)));
        case ArcV::StartCenterEnd:
            return arc_if_ok(Arc::from_start_center_end(p(0), p(1), p(2)));
        case ArcV::CenterStartEnd:
            return arc_if_ok(Arc::from_start_center_end(p(1), p(0), p(2)));
        case ArcV::StartCenterAngle:
            return arc_if_ok(curves::arc_sca(p(0), p(1), n(2)));
        case ArcV::CenterStartAngle:
            return arc_if_ok(curves::arc_sca(p(1), p(0), n(2)));
        case ArcV::StartCenterLength:
            return arc_if_ok(curves::arc_scl(p(0), p(1), n(2)));
        case ArcV::CenterStartLength:
            return arc_if_ok(curves::arc_scl(p(1), p(0), n(2)));
        case ArcV::StartEndAngle:
            return arc_if_ok(curves::arc_sea(p(0), p(1), n(2)));
        case ArcV::StartEndDirection:
            return arc_if_ok(curves::arc_sed(p(0), p(1), {std::cos(n(2)), std::sin(n(2))}));
        case ArcV::StartEndRadius:
            return arc_if_ok(curves::arc_ser(p(0), p(1), n(2)));
        case ArcV::CenterDiameter: {
            const double d = std::abs(n(1));
            if (!std::isfinite(d) || !(d > 1e-12)) return std::nullopt;
            return circle_kind(p(0), d / 2.0);
        }
        case ArcV::TwoPoint: {
            const Circle c = Circle::from_2_points(p(0), p(1));
            if (!(c.radius > 1e-12)) return std::nullopt;
            return circle_kind(c.center, c.radius);
        }
        case ArcV::CircleThreePoint: {
            const std::optional<Circle> c = Circle::from_3_points(p(0), p(1), p(2));
            if (!c) return std::nullopt;
            return circle_kind(c->center, std::abs(c->radius));
        }
    }
    return std::nullopt;
}

// ---- SeqM

std::optional<SlotValue> SeqM::value_from_point(std::span<const SlotValue> values, const Slot& slot, Vec2 p) {
    switch (slot.kind) {
        case SK::Point:
            return p;
        case SK::Direction: {
            const Vec2* r = point_at(values, slot.r);
            if (r == nullptr) return std::nullopt;
            return angle_to(*r, p);
        }
        case SK::IncludedAngle: {
            const Vec2* c = point_at(values, slot.r);
            const Vec2* s = point_at(values, slot.s);
            if (c == nullptr || s == nullptr) return std::nullopt;
            return curves::norm_angle(angle_to(*c, p) - angle_to(*c, *s));
        }
        case SK::Distance: {
            const Vec2* r = point_at(values, slot.r);
            if (r == nullptr) return std::nullopt;
            return (p - *r).len();
        }
    }
    return std::nullopt;
}

std::optional<Vec2> SeqM::base() const {
    const std::span<const Slot> all = slots(form_);
    if (values_.size() >= all.size()) return std::nullopt;
    const Slot& slot = all[values_.size()];
    const Vec2* b = slot.kind == SK::Point ? point_at(values_, values_.size()) : point_at(values_, slot.r);
    return b == nullptr ? std::nullopt : std::optional<Vec2>(*b);
}

Prompt SeqM::prompt(Session& /*session*/) const {
    if (continuation_) {
        Prompt p = draw::point_prompt(std::string(CONTINUE_PROMPT));
        p.base = continuation_->first;
        return p;
    }
    const std::span<const Slot> all = slots(form_);
    const Slot& slot = all[std::min(values_.size(), all.size() - 1)];
    Prompt p = Prompt::make(std::string(slot.text), slot.kind == SK::Point
                                                        ? Accept{.point = true, .enter = true}
                                                        : Accept{.point = true, .number = true, .enter = true});
    std::vector<std::string_view> words;
    for (const Switch& s : SWITCHES) {
        if (s.from == form_ && s.held == values_.size()) words.push_back(s.keyword);
    }
    p.kw(words);
    p.base = base();
    return p;
}

std::expected<Step, EngineError> SeqM::input(Session& session, Input in) {
    if (continuation_) {
        if (const auto* pt = in.get<Input::Point>()) {
            const std::optional<Arc> a = continued(*continuation_, {pt->x, pt->y});
            if (!a) return std::unexpected(other("Invalid end point."));
            auto h = session.add_entity(arc_kind(*a));
            if (!h) return std::unexpected(h.error());
            return Step::Done;
        }
        if (in.is<Input::Enter>()) return Step::Cancel;
        return std::unexpected(other("Point required."));
    }
    if (in.is<Input::Enter>()) {
        if (form_ == ArcV::ThreePoint && values_.empty()) {
            continuation_ = curves::last_curve_end(session);
            if (continuation_) return Step::Continue;
            session.echo(NOTHING_TO_CONTINUE);
            return Step::Cancel;
        }
        return Step::Cancel;
    }
    const std::span<const Slot> all = slots(form_);
    const Slot& slot = all[std::min(values_.size(), all.size() - 1)];
    std::optional<SlotValue> value;
    if (const auto* k = in.get<Input::Keyword>()) {
        for (const Switch& s : SWITCHES) {
            if (s.from == form_ && s.held == values_.size() && s.keyword == k->text) {
                form_ = s.to;
                return Step::Continue;
            }
        }
        return std::unexpected(other(std::string(VALUE_REQUIRED)));
    }
    if (const auto* pt = in.get<Input::Point>()) {
        value = value_from_point(values_, slot, {pt->x, pt->y});
        if (!value) return Step::Continue;
    } else if (const auto* t = in.get<Input::Text>()) {
        switch (slot.kind) {
            case SK::Point:
                return std::unexpected(other(std::string(VALUE_REQUIRED)));
            case SK::Distance: {
                const std::optional<double> d = units::parse_distance(t->text);
                if (!d) return std::unexpected(other("Requires numeric distance or a point."));
                value = *d;
                break;
            }
            case SK::Direction:
            case SK::IncludedAngle: {
                std::optional<double> a;
                if (form_ == ArcV::StartEndDirection) {
                    a = session.angle_settings().direction(t->text);
                } else if (const auto parsed = units::parse_units(t->text, session.angle_settings().units)) {
                    a = parsed->radians;
                }
                if (!a || !std::isfinite(*a)) return std::unexpected(other("Requires a valid angle."));
                value = *a;
                break;
            }
        }
    } else {
        return std::unexpected(other(std::string(VALUE_REQUIRED)));
    }
    values_.push_back(*value);
    if (values_.size() < all.size()) return Step::Continue;
    std::optional<ent::EntityKind> made = build(form_, values_);
    if (!made) {
        values_.pop_back();
        return std::unexpected(other(std::string(INVALID_VALUES)));
    }
    const std::optional<double> radius = made->id() == ent::KindId::Circle
                                             ? std::optional<double>(made->get_if<ent::KindId::Circle>()->radius)
                                             : std::nullopt;
    auto h = session.add_entity(std::move(*made));
    if (!h) {
        values_.pop_back();
        return std::unexpected(h.error());
    }
    if (radius) {
        if (auto set = set_header_real(session, "CIRCLERAD", *radius); !set) return std::unexpected(set.error());
    }
    return Step::Done;
}

std::vector<ent::EntityKind> SeqM::preview(Session& /*session*/, Vec2 cursor) const {
    if (continuation_) {
        if (const std::optional<Arc> a = continued(*continuation_, cursor)) return {arc_kind(*a)};
        return {};
    }
    const std::span<const Slot> all = slots(form_);
    if (values_.size() >= all.size()) return {};
    const std::optional<SlotValue> value = value_from_point(values_, all[values_.size()], cursor);
    if (!value) return {};
    std::vector<ent::EntityKind> out;
    if (const std::optional<Vec2> b = base()) out.push_back(line_kind(*b, cursor));
    if (values_.size() + 1 == all.size()) {
        std::vector<SlotValue> with = values_;
        with.push_back(*value);
        if (std::optional<ent::EntityKind> made = build(form_, with)) out.push_back(std::move(*made));
    }
    return out;
}

// ---- ArcContinueM

std::expected<Step, EngineError> ArcContinueM::begin(Session& session) {
    continuation_ = curves::last_curve_end(session);
    if (continuation_) return Step::Continue;
    session.echo(NOTHING_TO_CONTINUE);
    return Step::Cancel;
}

Prompt ArcContinueM::prompt(Session& /*session*/) const {
    Prompt p = draw::point_prompt(std::string(CONTINUE_PROMPT));
    if (continuation_) p.base = continuation_->first;
    return p;
}

std::expected<Step, EngineError> ArcContinueM::input(Session& session, Input in) {
    if (!continuation_) return Step::Cancel;
    if (const auto* pt = in.get<Input::Point>()) {
        const std::optional<Arc> a = continued(*continuation_, {pt->x, pt->y});
        if (!a) return std::unexpected(other("Invalid end point."));
        auto h = session.add_entity(arc_kind(*a));
        if (!h) return std::unexpected(h.error());
        return Step::Done;
    }
    if (in.is<Input::Enter>()) return Step::Cancel;
    return std::unexpected(other("Point required."));
}

std::vector<ent::EntityKind> ArcContinueM::preview(Session& /*session*/, Vec2 cursor) const {
    if (!continuation_) return {};
    if (const std::optional<Arc> a = continued(*continuation_, cursor)) return {arc_kind(*a)};
    return {};
}

// ---- JSON

Ran run_circle_variant(Session& session, const Json& params) {
    constexpr std::string_view NAME = "circle";
    constexpr std::string_view FORMS = "give {center, diameter}, {p1, p2} or {p1, p2, p3}";
    if (!params.is_object()) return std::unexpected(bad(NAME, FORMS));
    const std::optional<Vec2> center = point_param(params, "center");
    const std::optional<double> diameter = number(params, "diameter");
    const std::optional<Vec2> p1 = point_param(params, "p1");
    const std::optional<Vec2> p2 = point_param(params, "p2");
    Vec2 c;
    double r = 0.0;
    if (center && diameter) {
        c = *center;
        r = std::abs(*diameter / 2.0);
    } else if (p1 && p2) {
        if (const std::optional<Vec2> p3 = point_param(params, "p3")) {
            const std::optional<Circle> circle = Circle::from_3_points(*p1, *p2, *p3);
            if (!circle) return std::unexpected(bad(NAME, "points are collinear"));
            c = circle->center;
            r = std::abs(circle->radius);
        } else {
            c = curves::midpoint(*p1, *p2);
            r = (*p2 - *p1).len() / 2.0;
        }
    } else {
        return std::unexpected(bad(NAME, FORMS));
    }
    if (!std::isfinite(r) || !(r > 1e-12)) return std::unexpected(bad(NAME, "radius must be positive"));
    auto h = session.add_sketch_entity(circle_kind(c, r), SketchRole::profile(), "Circle");
    if (!h) return std::unexpected(h.error());
    if (auto set = set_header_real(session, "CIRCLERAD", r); !set) return std::unexpected(set.error());
    return added(*h);
}

Ran run_arc_variant(Session& session, const Json& params) {
    constexpr std::string_view NAME = "arc";
    constexpr std::string_view FORMS = "give start with center and/or end (see params)";
    const std::optional<Vec2> start = point_param(params, "start");
    if (!start) return std::unexpected(bad(NAME, FORMS));
    const std::optional<Vec2> center = point_param(params, "center");
    const std::optional<Vec2> end = point_param(params, "end");
    const std::optional<double> angle = number(params, "angle");
    std::optional<Arc> arc;
    if (center) {
        if (end) {
            arc = Arc::from_start_center_end(*start, *center, *end);
        } else if (angle) {
            arc = curves::arc_sca(*start, *center, *angle * DEG);
        } else if (const std::optional<double> length = number(params, "length")) {
            const double d = (*start - *center).len();
            const double l = std::abs(*length);
            if (d > 1e-9 && l >= 1e-12 && l <= 2.0 * d + 1e-9) {
                const double h = 2.0 * std::asin(std::min(1.0, l / (2.0 * d)));
                arc = curves::arc_sca(*start, *center, *length > 0.0 ? h : TAU - h);
            }
        } else {
            return std::unexpected(bad(NAME, "start+center needs `end`, `angle` or `length`"));
        }
    } else {
        if (!end) return std::unexpected(bad(NAME, FORMS));
        if (angle) {
            arc = curves::arc_sea(*start, *end, *angle * DEG);
        } else if (const std::optional<double> dir = direction_param(params)) {
            arc = curves::arc_sed(*start, *end, {std::cos(*dir), std::sin(*dir)});
        } else if (const std::optional<double> radius = number(params, "radius")) {
            arc = curves::arc_ser(*start, *end, *radius);
        } else {
            return std::unexpected(bad(NAME, "start+end needs `angle`, `direction` or `radius`"));
        }
    }
    std::optional<ent::EntityKind> kind = arc_if_ok(arc);
    if (!kind) return std::unexpected(bad(NAME, "these values do not define an arc"));
    auto h = session.add_entity(std::move(*kind));
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

Ran run_arc_continue(Session& session, const Json& params) {
    constexpr std::string_view NAME = "arc.continue";
    auto end = point_req(NAME, params, "end");
    if (!end) return std::unexpected(end.error());
    std::optional<std::pair<Vec2, Vec2>> from;
    const std::optional<Vec2> start = point_param(params, "start");
    const std::optional<double> dir = direction_param(params);
    if (start && dir) {
        from = std::pair{*start, Vec2{std::cos(*dir), std::sin(*dir)}};
    } else {
        from = curves::last_curve_end(session);
        if (!from) return std::unexpected(bad(NAME, "no line or arc to continue from"));
    }
    std::optional<ent::EntityKind> kind = arc_if_ok(continued(*from, *end));
    if (!kind) return std::unexpected(bad(NAME, "end point is on the tangent line"));
    auto h = session.add_entity(std::move(*kind));
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

Made make_arc_three_point(const Session& /*session*/) { return std::make_unique<SeqM>(ArcV::ThreePoint); }

}  // namespace plinwark_engine::cmd::draw2
