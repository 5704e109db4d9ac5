// Helices as a JSON operation and an interactive machine.

#include "plinwark_engine/cmd/draw2/helix.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "cmd/draw/common.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;

constexpr double MIN_TURNS = 0.001;
constexpr double MAX_TURNS = 500.0;

ent::EntityKind helix_kind(Vec2 center, double base, double top, double height, double turns, double start, bool ccw) {
    ent::Helix h;
    h.center = center.is_finite() ? ent::Vec3{center.x, center.y, 0.0} : ent::Vec3{0.0, 0.0, 0.0};
    h.baseRadius = std::min(base, HELIX_SIZE_LIMIT);
    h.topRadius = std::min(top, HELIX_SIZE_LIMIT);
    h.height = std::clamp(height, -HELIX_SIZE_LIMIT, HELIX_SIZE_LIMIT);
    h.turns = std::clamp(turns, MIN_TURNS, MAX_TURNS);
    h.startAngle = std::isfinite(start) ? start : 0.0;
    h.ccw = ccw;
    h.constrain = ent::HelixConstrain::Height;
    return ent::EntityKind{h};
}

EngineError needs_distance() { return other("Requires a distance."); }

}  // namespace

Ran run_helix(Session& session, const Json& params) {
    constexpr std::string_view NAME = "helix";
    auto center = point_req(NAME, params, "center");
    if (!center) return std::unexpected(center.error());
    auto base = f64_req(NAME, params, "baseRadius");
    if (!base) return std::unexpected(base.error());
    const double top = f64_or(params, "topRadius", *base);
    const double turns = f64_or(params, "turns", 3.0);
    if (!(turns <= MAX_TURNS && *base > 0.0 && top >= 0.0 && turns > 0.0)) {
        return std::unexpected(bad(NAME, "radii must be positive and turns in (0, 500]"));
    }
    const double height = f64_or(params, "height", 1.0);
    if (std::abs(height) > HELIX_SIZE_LIMIT || *base > HELIX_SIZE_LIMIT || top > HELIX_SIZE_LIMIT) {
        return std::unexpected(bad(NAME, "sizes are out of range"));
    }
    const bool ccw = bool_or(params, "ccw", true);
    const double start = f64_or(params, "startAngle", 0.0) * DEG;
    auto h = session.add_entity(helix_kind(*center, *base, top, height, turns, start, ccw));
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

// ---- HelixM

std::expected<Step, EngineError> HelixM::begin(Session& session) {
    session.echo(fmt::format("Number of turns = {:.4f}     Twist=CCW", turns()));
    return Step::Continue;
}

double HelixM::halved(double v) {
    if (diameter_) {
        diameter_ = false;
        return v * 0.5;
    }
    return v;
}

ent::EntityKind HelixM::record(double height, std::optional<double> top) const {
    double base = std::abs(base_.value_or(1.0));
    if (!std::isfinite(base)) base = 1.0;
    const double t = top && std::isfinite(*top) ? std::abs(*top) : base;
    double turns = turns_.value_or(3.0);
    if (!std::isfinite(turns)) turns = 3.0;
    return helix_kind(center_.value_or(Vec2{}), base, t, height, turns, start_angle_.value_or(0.0), !clockwise_);
}

std::expected<Step, EngineError> HelixM::create(Session& session, double height) {
    if (!std::isfinite(height) || std::abs(height) > HELIX_SIZE_LIMIT) return std::unexpected(needs_distance());
    auto h = session.add_entity(record(height, top_));
    if (!h) return std::unexpected(h.error());
    return Step::Done;
}

Prompt HelixM::prompt(Session& /*session*/) const {
    const Accept values{.point = true, .number = true, .enter = true};
    switch (pending_) {
        case Pending::Turns:
            return Prompt::make("Enter number of turns", Accept{.number = true, .enter = true})
                .with_default(four(turns()));
        case Pending::Twist:
            return Prompt::make("Enter twist direction of helix", Accept{.enter = true})
                .kw({"CW", "CCW"})
                .with_default("CCW");
        case Pending::TurnHeight:
            return Prompt::make("Specify distance between turns", Accept{.number = true, .enter = true});
        case Pending::None:
            break;
    }
    if (!center_) return draw::point_prompt("Specify center point of base");
    Prompt p;
    if (!base_) {
        p = diameter_ ? Prompt::make("Specify base diameter", values)
                      : Prompt::make("Specify base radius or", values).kw({"Diameter"});
        p.with_default("1.0000");
    } else if (!top_) {
        p = diameter_ ? Prompt::make("Specify top diameter", values)
                      : Prompt::make("Specify top radius or", values).kw({"Diameter"});
        p.with_default(four(*base_));
    } else {
        p = Prompt::make("Specify helix height or", values)
                .kw({"Axis endpoint", "Turns", "turn Height", "tWist"})
                .with_default("1.0000");
    }
    p.base = center_;
    return p;
}

std::expected<Step, EngineError> HelixM::input(Session& session, Input in) {
    const auto* pt = in.get<Input::Point>();
    const auto* kw = in.get<Input::Keyword>();
    const auto* text = in.get<Input::Text>();
    switch (pending_) {
        case Pending::Turns:
            if (text != nullptr) {
                const std::optional<double> v = units::parse_distance(text->text);
                if (!v || !(*v > 0.0 && *v <= MAX_TURNS)) return std::unexpected(other("Turns must be in (0, 500]."));
                turns_ = *v;
            }
            pending_ = Pending::None;
            return Step::Continue;
        case Pending::Twist:
            if (kw != nullptr || text != nullptr) {
                const std::string& word = kw != nullptr ? kw->text : text->text;
                clockwise_ = plinwark_support::unicode::ascii_lower(word) == "cw";
            }
            pending_ = Pending::None;
            return Step::Continue;
        case Pending::TurnHeight: {
            pending_ = Pending::None;
            if (text == nullptr) return Step::Continue;
            const std::optional<double> d = units::parse_distance(text->text);
            if (!d) return std::unexpected(needs_distance());
            return create(session, *d * turns());
        }
        case Pending::None:
            break;
    }
    if (!center_) {
        if (pt != nullptr) center_ = Vec2{pt->x, pt->y};
        return Step::Continue;
    }
    if (!base_) {
        if (kw != nullptr && kw->text == "Diameter") {
            diameter_ = true;
            return Step::Continue;
        }
        std::optional<double> v;
        std::optional<double> angle;
        if (in.is<Input::Enter>()) {
            v = 1.0;
        } else if (pt != nullptr) {
            const Vec2 d = Vec2{pt->x, pt->y} - *center_;
            v = d.len();
            angle = angle_of(d);
        } else if (text != nullptr) {
            v = units::parse_distance(text->text);
        }
        if (!v || !(*v > 0.0)) return std::unexpected(other("Requires a positive distance."));
        base_ = halved(*v);
        if (angle) start_angle_ = angle;
        return Step::Continue;
    }
    if (!top_) {
        if (kw != nullptr && kw->text == "Diameter") {
            diameter_ = true;
            return Step::Continue;
        }
        std::optional<double> v;
        if (in.is<Input::Enter>()) {
            diameter_ = false;
            top_ = base_;
            return Step::Continue;
        }
        if (pt != nullptr) {
            v = (Vec2{pt->x, pt->y} - *center_).len();
        } else if (text != nullptr) {
            v = units::parse_distance(text->text);
        }
        if (!v || !(*v >= 0.0)) return std::unexpected(needs_distance());
        top_ = halved(*v);
        return Step::Continue;
    }
    if (kw != nullptr) {
        if (kw->text == "turn Height") pending_ = Pending::TurnHeight;
        if (kw->text == "Turns") pending_ = Pending::Turns;
        if (kw->text == "tWist") pending_ = Pending::Twist;
        return Step::Continue;
    }
    if (in.is<Input::Enter>()) return create(session, 1.0);
    if (pt != nullptr) return create(session, (Vec2{pt->x, pt->y} - *center_).len());
    if (text != nullptr) {
        const std::optional<double> d = units::parse_distance(text->text);
        if (!d) return std::unexpected(needs_distance());
        return create(session, *d);
    }
    return Step::Continue;
}

std::vector<ent::EntityKind> HelixM::preview(Session& /*session*/, Vec2 cursor) const {
    if (!center_) return {};
    const double r = (cursor - *center_).len();
    if (!base_) return {ent::EntityKind{ent::Circle{{center_->x, center_->y, 0.0}, r}}};
    if (!top_) return {record(0.0, r)};
    return {};
}

}  // namespace plinwark_engine::cmd::draw2
