// Control-vertex splines as a JSON operation and an interactive machine.

#include "plinwark_engine/cmd/draw2/spline_cv.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;
using plinwark_geom::spline::Spline;

}  // namespace

ent::EntityKind cv_spline(std::vector<Vec2> control, std::size_t degree, bool closed) {
    if (closed && !control.empty()) control.push_back(control.front());
    Spline s = Spline::from_control(std::move(control), degree);
    s.closed = closed;
    return ent::EntityKind::make<ent::KindId::Spline>(std::move(s));
}

Ran run_spline_cv(Session& session, const Json& params) {
    constexpr std::string_view NAME = "spline.cv";
    std::optional<std::vector<Vec2>> control = points_param(params, "control");
    if (!control) return std::unexpected(bad(NAME, "`control` points are required"));
    if (control->size() < 2 || control->size() > MAX_CV) return std::unexpected(bad(NAME, "need 2+ control points"));
    std::size_t degree = 3;
    if (const Json* d = params.find("degree"); d != nullptr) {
        if (d->type() == Json::Type::UInt) {
            degree = static_cast<std::size_t>(std::clamp<std::uint64_t>(d->as_uint(), 1, 10));
        } else if (d->type() == Json::Type::Int && d->as_int() >= 0) {
            degree = static_cast<std::size_t>(std::clamp<std::int64_t>(d->as_int(), 1, 10));
        }
    }
    auto h = session.add_entity(cv_spline(std::move(*control), degree, bool_or(params, "closed", false)));
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

// ---- SplineCvM

std::expected<Step, EngineError> SplineCvM::begin(Session& session) {
    session.echo(fmt::format("Current settings: Method=CV   Degree={}", degree()));
    return Step::Continue;
}

Prompt SplineCvM::prompt(Session& /*session*/) const {
    if (asking_degree_) {
        return Prompt::make("Enter degree of spline", Accept{.number = true, .enter = true})
            .with_default(std::to_string(degree()));
    }
    if (points_.empty()) return draw::point_prompt("Specify first point").kw({"Method", "Degree", "Object"});
    Prompt p = draw::point_prompt("Enter next point");
    if (points_.size() == 2) p.kw({"Undo"});
    if (points_.size() >= 3) p.kw({"Close", "Undo"});
    p.base = points_.back();
    return p;
}

std::expected<Step, EngineError> SplineCvM::input(Session& session, Input in) {
    if (asking_degree_) {
        if (const auto* t = in.get<Input::Text>()) {
            // The fraction is dropped before the range is checked: 10.9 is
            // degree 10, 0.5 is degree 0 and refused.
            const std::optional<double> d = units::parse_distance(t->text);
            const double whole = d ? std::trunc(*d) : 0.0;
            if (!d || !(whole >= 1.0 && whole <= 10.0)) return std::unexpected(other("Degree must be 1..10."));
            degree_ = static_cast<std::size_t>(whole);
        }
        asking_degree_ = false;
        return Step::Continue;
    }
    if (const auto* p = in.get<Input::Point>()) {
        if (points_.size() < MAX_CV) points_.push_back({p->x, p->y});
        return Step::Continue;
    }
    if (const auto* k = in.get<Input::Keyword>()) {
        if (k->text == "Undo") {
            if (!points_.empty()) points_.pop_back();
            return Step::Continue;
        }
        if (k->text == "Degree") {
            asking_degree_ = true;
            return Step::Continue;
        }
        if (k->text == "Close") {
            if (points_.empty()) return Step::Done;
            auto h = session.add_entity(cv_spline(points_, degree(), true));
            if (!h) return std::unexpected(h.error());
            return Step::Done;
        }
        session.echo(k->text + ": use SPLINE for fit points.");
        return Step::Continue;
    }
    if (in.is<Input::Enter>()) {
        if (points_.size() < 2) return Step::Done;
        auto h = session.add_entity(cv_spline(points_, degree(), false));
        if (!h) return std::unexpected(h.error());
        return Step::Done;
    }
    return Step::Continue;
}

std::vector<ent::EntityKind> SplineCvM::preview(Session& /*session*/, Vec2 cursor) const {
    if (points_.empty()) return {};
    std::vector<Vec2> pts = points_;
    pts.push_back(cursor);
    return {cv_spline(std::move(pts), degree(), false)};
}

}  // namespace plinwark_engine::cmd::draw2
