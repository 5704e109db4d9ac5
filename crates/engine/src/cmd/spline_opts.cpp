// Fit options, polyline conversion and the spline machine's sub-prompts.

#include "cmd/spline_opts.hpp"

#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::spline_opts {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
namespace fit = plinwark_geom::spline_fit;

constexpr std::string_view KNOTS_MESSAGE = R"(`knots` must be "chord", "sqrt" or "uniform")";

EngineError msg(std::string_view text) { return EngineError::message(std::string(text)); }

// The tangent key's direction: none for absent or null.
std::expected<std::optional<Vec2>, EngineError> tangent(const json::Value& params, std::string_view key) {
    const json::Value* v = params.is_object() ? params.find(key) : nullptr;
    if (v == nullptr || v->is_null()) return std::optional<Vec2>{};
    const std::optional<Vec2> d = point_value(*v);
    if (!d || !(d->len() > 1e-12)) {
        return std::unexpected(bad("spline", fmt::format("`{}` must be a non-zero direction [dx, dy]", key)));
    }
    const double len = d->len();
    return std::optional<Vec2>(len > 1e-9 ? *d / len : Vec2{});
}

}  // namespace

std::string_view knot_label(KnotParam k) {
    switch (k) {
        case KnotParam::Chord:
            return "Chord";
        case KnotParam::SqrtChord:
            return "Square root";
        case KnotParam::Uniform:
            return "Uniform";
    }
    return "Chord";
}

KnotParam current_knots(const Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return KnotParam::Chord;
    const auto* v = d->header.get("SPLKNOTS");
    const std::optional<std::int64_t> n = v != nullptr ? v->as_i64() : std::nullopt;
    if (!n) return KnotParam::Chord;
    return fit::parse_knot_param(std::to_string(*n)).value_or(KnotParam::Chord);
}

std::expected<FitOptions, EngineError> json_options(const Session& session, const json::Value& params) {
    FitOptions out;
    const json::Value* knots = params.is_object() ? params.find("knots") : nullptr;
    if (knots == nullptr || knots->is_null()) {
        out.knots = current_knots(session);
    } else {
        std::optional<KnotParam> k;
        if (knots->is_string()) k = fit::parse_knot_param(knots->as_string());
        if (knots->type() == json::Value::Type::UInt) k = fit::parse_knot_param(std::to_string(knots->as_uint()));
        if (!k) return std::unexpected(bad("spline", KNOTS_MESSAGE));
        out.knots = *k;
    }
    if (const json::Value* tol = params.is_object() ? params.find("tolerance") : nullptr;
        tol != nullptr && tol->is_number()) {
        const double t = tol->as_double();
        if (t < 0.0) return std::unexpected(bad("spline", "`tolerance` must be zero or positive"));
        out.tolerance = std::isfinite(t) ? t : 0.0;
    }
    auto start = tangent(params, "startTangent");
    if (!start) return std::unexpected(start.error());
    auto end = tangent(params, "endTangent");
    if (!end) return std::unexpected(end.error());
    out.start_tangent = *start;
    out.end_tangent = *end;
    return out;
}

std::expected<Spline, std::string_view> polyline_spline(const ent::EntityKind& kind, const FitOptions& options) {
    std::vector<Vec2> points;
    bool closed = false;
    if (const auto* pl = kind.get_if<ent::KindId::LwPolyline>()) {
        for (const auto& v : pl->vertices) {
            if (std::abs(v.bulge) > 1e-12) return std::unexpected(std::string_view("it has arc segments"));
            points.push_back(v.p);
        }
        closed = pl->closed;
    } else if (const auto* p3 = kind.get_if<ent::KindId::Polyline3d>()) {
        for (const auto& v : p3->points) {
            if (std::abs(v.z - p3->points.front().z) > 1e-9)
                return std::unexpected(std::string_view("it is not planar"));
            points.push_back({v.x, v.y});
        }
        closed = p3->closed;
    } else {
        return std::unexpected(std::string_view("it is not a polyline"));
    }
    points = distinct_points(points);
    if (closed) {
        if (points.size() >= 3 && (points.back() - points.front()).len() <= 1e-12) points.pop_back();
        if (points.size() < 2 || points.size() > MAX_FIT_POINTS) {
            return std::unexpected(std::string_view("it has too few or too many vertices"));
        }
        if (points.size() == 2) return std::unexpected(std::string_view("it has too few vertices to close"));
    } else if (points.size() < 2 || points.size() > MAX_FIT_POINTS) {
        return std::unexpected(std::string_view("it has too few or too many vertices"));
    }
    return Spline::fit_with(points, closed, options);
}

EngineError other() { return msg("The object is on a locked layer."); }

std::expected<json::Value, EngineError> run_object(Session& session, const json::Value& params) {
    constexpr std::string_view name = "spline";
    const json::Value* object = params.is_object() ? params.find("object") : nullptr;
    if (object == nullptr) return std::unexpected(bad(name, "`object` is required"));
    std::vector<plinwark_doc::Handle> handles;
    if (object->is_bool() && object->as_bool()) {
        auto t = targets(session, params);
        if (!t) return std::unexpected(t.error());
        if (t->empty()) {
            return std::unexpected(bad(name, "no polyline to convert: give `object` a handle or select polylines"));
        }
        handles = std::move(*t);
    } else if (object->is_string() || object->type() == json::Value::Type::UInt) {
        const std::optional<plinwark_doc::Handle> h = curves::handle_value(*object);
        if (!h) return std::unexpected(bad(name, "`object` must be a handle or true"));
        handles.push_back(*h);
    } else {
        return std::unexpected(bad(name, "`object` must be a handle or true"));
    }
    auto options = json_options(session, params);
    if (!options) return std::unexpected(options.error());

    json::Value done = json::Value::array();
    for (const plinwark_doc::Handle h : handles) {
        auto e = curves::entity(session, h);
        if (!e) return std::unexpected(e.error());
        if (curves::is_locked(session, h)) return std::unexpected(other());
        auto spline = polyline_spline(e->kind, *options);
        if (!spline) return std::unexpected(msg(fmt::format("Object {} not converted: {}.", h.hex(), spline.error())));
        auto d = session.doc_mut();
        if (!d) return std::unexpected(std::move(d).error());
        const auto space = (*d)->space_of(h);
        auto* store = space ? (*d)->space_mut(*space) : nullptr;
        if (store == nullptr || !store->modify(h, [&](plinwark_doc::Entity& x) {
                x.kind = ent::EntityKind::make<ent::KindId::Spline>(std::move(*spline));
            })) {
            return std::unexpected(msg("no such object"));
        }
        done.push(json::Value(h.hex()));
    }
    json::Value out = json::Value::object();
    out.set("handles", std::move(done));
    return out;
}

// ---- SplineAsk

std::optional<SplineAsk> SplineAsk::from_keyword(std::string_view keyword) {
    if (keyword == "Object") return SplineAsk{Object{}};
    if (keyword == "Knots") return SplineAsk{Knots{}};
    if (keyword == "start Tangency") return SplineAsk{StartTangent{}};
    if (keyword == "end Tangency") return SplineAsk{EndTangent{}};
    if (keyword == "toLerance") return SplineAsk{Tolerance{}};
    return std::nullopt;
}

Prompt SplineAsk::prompt(const FitOptions& options, const std::vector<Vec2>& points) const {
    if (const auto* o = std::get_if<Object>(&q)) {
        return Prompt::make(o->phase.removing ? "Remove objects" : "Select spline-fit polylines to convert",
                            Accept{.point = true, .select = true, .enter = true});
    }
    if (std::holds_alternative<Knots>(q)) {
        return Prompt::make("Enter knot parameterization", Accept{.enter = true})
            .kw({"Chord", "Square root", "Uniform"})
            .with_default(knot_label(options.knots));
    }
    if (std::holds_alternative<Tolerance>(q)) {
        return Prompt::make("Specify a fit tolerance", Accept{.number = true, .enter = true})
            .with_default(fmt::format("{:.4f}", options.tolerance));
    }
    const bool start = std::holds_alternative<StartTangent>(q);
    Prompt p = Prompt::make(start ? "Specify start tangent" : "Specify end tangent",
                            Accept{.point = true, .number = true, .enter = true});
    if (!points.empty()) p.base = start ? points.front() : points.back();
    return p;
}

std::expected<SplineAsk::Outcome, EngineError> SplineAsk::input(Session& session, const Input& in, FitOptions& options,
                                                                const std::vector<Vec2>& points) {
    if (auto* o = std::get_if<Object>(&q)) {
        const machines::SelectOutcome got = o->phase.feed(session, in);
        if (got.kind == machines::SelectOutcome::Kind::Pending) return Outcome::Stay;
        if (got.kind == machines::SelectOutcome::Kind::Empty) return Outcome::Ended;
        std::size_t converted = 0;
        for (const plinwark_doc::Handle h : got.handles) {
            auto e = curves::entity(session, h);
            if (!e) return std::unexpected(e.error());
            if (curves::is_locked(session, h)) {
                session.echo("1 object was on a locked layer.");
                continue;
            }
            auto spline = polyline_spline(e->kind, options);
            if (!spline) {
                session.echo(fmt::format("Object not converted: {}.", spline.error()));
                continue;
            }
            auto d = session.doc_mut();
            if (!d) return std::unexpected(std::move(d).error());
            const auto space = (*d)->space_of(h);
            auto* store = space ? (*d)->space_mut(*space) : nullptr;
            if (store == nullptr || !store->modify(h, [&](plinwark_doc::Entity& x) {
                    x.kind = ent::EntityKind::make<ent::KindId::Spline>(std::move(*spline));
                })) {
                return std::unexpected(msg("no such object"));
            }
            ++converted;
        }
        session.echo(fmt::format("{} object(s) converted to splines", converted));
        session.set_selection({});
        return Outcome::Ended;
    }
    if (std::holds_alternative<Knots>(q)) {
        KnotParam k = options.knots;
        if (const auto* kw = in.get<Input::Keyword>()) {
            const auto parsed = fit::parse_knot_param(kw->text);
            if (!parsed) return std::unexpected(msg("Invalid option keyword."));
            k = *parsed;
        } else if (const auto* t = in.get<Input::Text>()) {
            const auto parsed = fit::parse_knot_param(t->text);
            if (!parsed) return std::unexpected(msg("Invalid option keyword."));
            k = *parsed;
        } else if (!in.is<Input::Enter>()) {
            return Outcome::Stay;
        }
        options.knots = k;
        auto d = session.doc_mut();
        if (!d) return std::unexpected(std::move(d).error());
        (*d)->header.set("SPLKNOTS", plinwark_doc::header::HVal::integer(static_cast<std::int64_t>(k)));
        return Outcome::Closed;
    }
    if (std::holds_alternative<Tolerance>(q)) {
        if (in.is<Input::Enter>()) return Outcome::Closed;
        const auto* t = in.get<Input::Text>();
        if (t == nullptr) return Outcome::Stay;
        const std::optional<double> v = units::parse_distance(t->text);
        if (!v || *v < 0.0 || !std::isfinite(*v)) return std::unexpected(msg("Requires a non-negative number."));
        options.tolerance = *v;
        return Outcome::Closed;
    }
    const bool start = std::holds_alternative<StartTangent>(q);
    std::optional<Vec2>& slot = start ? options.start_tangent : options.end_tangent;
    if (in.is<Input::Enter>()) {
        slot.reset();
    } else if (const auto* p = in.get<Input::Point>()) {
        const Vec2 from = points.empty() ? Vec2{} : (start ? points.front() : points.back());
        Vec2 v = Vec2{p->x, p->y} - from;
        const double len = v.len();
        if (len < 1e-12) return std::unexpected(msg("The tangent point must differ from the fit point."));
        if (len > 1e-9) v = v / len;
        slot = v;
    } else if (const auto* t = in.get<Input::Text>()) {
        const std::optional<double> a = session.angle_settings().direction(t->text);
        if (!a) return std::unexpected(msg("Requires a point or an angle."));
        slot = Vec2{std::cos(*a), std::sin(*a)};
    } else {
        return Outcome::Stay;
    }
    return start ? Outcome::Closed : Outcome::Finish;
}

}  // namespace plinwark_engine::cmd::spline_opts
