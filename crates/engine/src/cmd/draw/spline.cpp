// The spline command.

#include "cmd/draw/spline.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/draw.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::draw {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
using plinwark_geom::spline::Spline;
using spline_opts::SplineAsk;

ent::EntityKind spline_kind(Spline s) { return ent::EntityKind::make<ent::KindId::Spline>(std::move(s)); }

EngineError spline_msg(std::string_view text) { return EngineError::message(std::string(text)); }

}  // namespace

std::expected<json::Value, EngineError> run_spline(Session& session, const json::Value& params) {
    constexpr std::string_view name = "spline";
    if (params.is_object() && params.find("object") != nullptr) return spline_opts::run_object(session, params);
    if (const std::optional<std::vector<Vec2>> fit = points_param(params, "fit")) {
        if (distinct_points(*fit).size() < 2) return std::unexpected(bad(name, "need 2+ different fit points"));
        const bool closed = bool_or(params, "closed", false);
        auto options = spline_opts::json_options(session, params);
        if (!options) return std::unexpected(options.error());
        auto h = session.add_entity(spline_kind(Spline::fit_with(*fit, closed, *options)));
        if (!h) return std::unexpected(std::move(h).error());
        return added(*h);
    }
    if (std::optional<std::vector<Vec2>> control = points_param(params, "control")) {
        if (control->size() < 2 || control->size() > MAX_CONTROL_POINTS) {
            return std::unexpected(bad(name, "need 2+ control points"));
        }
        std::size_t degree = 3;
        if (const json::Value* d = params.find("degree"); d != nullptr && d->type() == json::Value::Type::UInt) {
            degree = static_cast<std::size_t>(std::clamp<std::uint64_t>(d->as_uint(), 1, 10));
        }
        auto h = session.add_entity(spline_kind(Spline::from_control(std::move(*control), degree)));
        if (!h) return std::unexpected(std::move(h).error());
        return added(*h);
    }
    return std::unexpected(bad(name, "`fit` or `control` points are required"));
}

// ---- SplineM

std::expected<Step, EngineError> SplineM::begin(Session& session) {
    options_.knots = spline_opts::current_knots(session);
    session.echo(fmt::format("Current settings: Method=Fit   Knots={}", spline_opts::knot_label(options_.knots)));
    return Step::Continue;
}

Prompt SplineM::prompt(Session& session) const {
    if (delegate_) return delegate_->prompt(session);
    if (ask_) return ask_->prompt(options_, points_);
    if (method_)
        return Prompt::make("Enter spline creation method", Accept{.enter = true})
            .kw({"Fit", "CV"})
            .with_default("Fit");
    if (points_.empty()) return point_prompt("Specify first point").kw({"Method", "Knots", "Object"});
    Prompt p = points_.size() == 1 ? point_prompt("Enter next point").kw({"start Tangency", "toLerance"})
               : points_.size() == 2
                   ? point_prompt("Enter next point").kw({"end Tangency", "toLerance", "Undo"})
                   : point_prompt("Enter next point").kw({"end Tangency", "toLerance", "Undo", "Close"});
    p.base = points_.back();
    return p;
}

std::expected<Step, EngineError> SplineM::finish(Session& session, bool closed) {
    if (!closed && points_.size() < 2) return Step::Done;
    auto h = session.add_entity(spline_kind(Spline::fit_with(points_, closed, options_)));
    if (!h) return std::unexpected(std::move(h).error());
    return Step::Done;
}

std::expected<Step, EngineError> SplineM::input(Session& session, Input in) {
    if (delegate_) return delegate_->input(session, std::move(in));
    if (ask_) {
        auto outcome = ask_->input(session, in, options_, points_);
        if (!outcome) return std::unexpected(outcome.error());
        switch (*outcome) {
            case SplineAsk::Outcome::Stay:
                return Step::Continue;
            case SplineAsk::Outcome::Closed:
                ask_.reset();
                return Step::Continue;
            case SplineAsk::Outcome::Finish:
                ask_.reset();
                return finish(session, false);
            case SplineAsk::Outcome::Ended:
                return Step::Done;
        }
    }
    if (method_) {
        if (const auto* k = in.get<Input::Keyword>()) {
            if (k->text == "CV") {
                const CommandSpec* cv = session.commands().find_command("spline.cv");
                if (cv == nullptr || cv->interactive == nullptr)
                    return std::unexpected(spline_msg("CV: not available yet"));
                auto machine = cv->interactive(session);
                if (!machine) return std::unexpected(machine.error());
                method_ = false;
                auto step = (*machine)->begin(session);
                if (!step) return std::unexpected(step.error());
                delegate_ = std::move(*machine);
                return *step;
            }
            method_ = false;
            return Step::Continue;
        }
        if (in.is<Input::Enter>()) {
            method_ = false;
            return Step::Continue;
        }
        if (in.is<Input::Text>()) return std::unexpected(spline_msg("Invalid option keyword."));
        return Step::Continue;
    }
    if (const auto* p = in.get<Input::Point>()) {
        points_.push_back({p->x, p->y});
        return Step::Continue;
    }
    if (const auto* k = in.get<Input::Keyword>()) {
        if (k->text == "Undo") {
            if (!points_.empty()) points_.pop_back();
            return Step::Continue;
        }
        if (k->text == "Close") return finish(session, true);
        if (k->text == "Method") {
            method_ = true;
            return Step::Continue;
        }
        std::optional<SplineAsk> ask = SplineAsk::from_keyword(k->text);
        if (!ask) return std::unexpected(spline_msg("Invalid option keyword."));
        ask_ = std::move(ask);
        return Step::Continue;
    }
    if (in.is<Input::Text>()) return std::unexpected(spline_msg("Point or option keyword required."));
    if (in.is<Input::Enter>()) return finish(session, false);
    return Step::Continue;
}

std::vector<ent::EntityKind> SplineM::preview(Session& session, Vec2 q) const {
    if (delegate_) return delegate_->preview(session, q);
    if (points_.empty()) return {};
    std::vector<Vec2> pts = points_;
    spline_opts::FitOptions options = options_;
    if (!ask_) {
        pts.push_back(q);
    } else if (std::holds_alternative<SplineAsk::StartTangent>(ask_->q)) {
        if ((q - points_.front()).len() > 1e-12) options.start_tangent = q - points_.front();
    } else if (std::holds_alternative<SplineAsk::EndTangent>(ask_->q)) {
        if ((q - points_.back()).len() > 1e-12) options.end_tangent = q - points_.back();
    }
    if (pts.size() < 2) return {};
    return {spline_kind(Spline::fit_with(pts, false, options))};
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_spline(const Session& /*session*/) {
    return std::make_unique<SplineM>();
}

}  // namespace plinwark_engine::cmd::draw
