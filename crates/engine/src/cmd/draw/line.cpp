// The line and ray commands: JSON run functions and interactive machines.

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "cmd/draw.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/deferred.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/intersect.hpp"

namespace plinwark_engine::cmd::draw {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
using plinwark_geom::curve::Circle;
using snap::DeferredCircle;
using snap::DeferredLine;
using snap::DeferredSnap;
using snap::resolve_deferred;

// Two points closer than this are the same point of a chain.
constexpr double LINE_SAME_POINT = 1e-12;
// A ray needs its through point farther than this from its base.
constexpr double MIN_RAY_LENGTH = 1e-9;

constexpr std::string_view NEED_POINT = "Point or option keyword required.";

ent::EntityKind two_point_line(Vec2 a, Vec2 b) { return ent::EntityKind{ent::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}}; }

ent::EntityKind ray_kind(Vec2 base, Vec2 dir) {
    return ent::EntityKind::make<ent::KindId::Ray>(ent::RayLine{{base.x, base.y, 0.0}, {dir.x, dir.y, 0.0}});
}

// The unit direction from base towards through and the distance between
// them. Far-apart points whose difference overflows are measured at half
// scale, so every pair of distinct finite points has a finite direction.
std::pair<Vec2, double> direction(Vec2 base, Vec2 through) {
    if (!base.is_finite() || !through.is_finite()) return {Vec2{}, std::numeric_limits<double>::quiet_NaN()};
    const Vec2 d = through - base;
    const double len = d.len();
    if (std::isfinite(len)) return {len > 0.0 ? d / len : Vec2{}, len};
    const Vec2 half = through * 0.5 - base * 0.5;
    const double half_len = half.len();
    return {half / half_len, std::numeric_limits<double>::infinity()};
}

// The ray's direction, or none when through lies within 1e-9 of base (or
// either point is not finite).
std::optional<Vec2> ray_direction(Vec2 base, Vec2 through) {
    const auto [dir, len] = direction(base, through);
    if (!(len > MIN_RAY_LENGTH)) return std::nullopt;
    return dir;
}

bool is_tangent(const DeferredSnap& s) {
    const auto* c = std::get_if<DeferredCircle>(&s);
    return c != nullptr && c->kind == snap::TANGENT;
}

// A typed length and angle that accompany the next point (direct entry).
struct TypedEntry {
    double length = 0.0;
    double angle = 0.0;
};

// Takes (and so clears) the session's direct-entry state for the point
// being given.
std::optional<TypedEntry> take_direct_entry(Session& session) {
    const auto entry = session.take_direct_entry();
    if (!entry) return std::nullopt;
    return TypedEntry{entry->length, entry->angle};
}

// The line tangent to a picked circle in the typed direction: of the two
// points of the circle where that direction touches it, the one nearer
// where the circle was picked starts the line, and the line runs the typed
// length along the angle.
std::pair<Vec2, Vec2> tangent_by_entry(const DeferredCircle& circle, TypedEntry entry) {
    const Vec2 along{std::cos(entry.angle), std::sin(entry.angle)};
    const Vec2 normal{-along.y, along.x};
    const Vec2 s1 = circle.centre + normal * circle.radius;
    const Vec2 s2 = circle.centre - normal * circle.radius;
    const Vec2 start = (s2 - circle.hint).len() < (s1 - circle.hint).len() ? s2 : s1;
    return {start, start + along * entry.length};
}

}  // namespace

json::Value added(Handle handle) {
    json::Value out = json::Value::object();
    out.set("handle", json::Value(handle.hex()));
    return out;
}

// ---- JSON run functions

std::expected<json::Value, EngineError> run_line(Session& session, const json::Value& params) {
    constexpr std::string_view name = "line";
    const std::optional<std::vector<Vec2>> given = points_param(params, "points");
    if (!given) return std::unexpected(bad(name, "`points` [[x,y],...] (2 or more) is required"));
    if (given->size() < 2) return std::unexpected(bad(name, "need at least 2 points"));
    const std::vector<Vec2> points = distinct_points(*given);
    if (points.size() < 2) return std::unexpected(bad(name, "need at least 2 different points"));

    json::Value handles = json::Value::array();
    auto add = [&](Vec2 a, Vec2 b) -> std::expected<void, EngineError> {
        auto h = session.add_entity(two_point_line(a, b));
        if (!h) return std::unexpected(std::move(h).error());
        handles.push(json::Value(h->hex()));
        return {};
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (auto ok = add(points[i - 1], points[i]); !ok) return std::unexpected(std::move(ok).error());
    }
    const bool closed = bool_or(params, "closed", false);
    if (closed && points.size() > 2 && (points.back() - points.front()).len() > LINE_SAME_POINT) {
        if (auto ok = add(points.back(), points.front()); !ok) return std::unexpected(std::move(ok).error());
    }

    json::Value out = json::Value::object();
    out.set("handles", std::move(handles));
    return out;
}

std::expected<json::Value, EngineError> run_ray(Session& session, const json::Value& params) {
    constexpr std::string_view name = "ray";
    const auto base = point_req(name, params, "base");
    if (!base) return std::unexpected(base.error());
    const auto through = point_req(name, params, "through");
    if (!through) return std::unexpected(through.error());
    const std::optional<Vec2> dir = ray_direction(*base, *through);
    if (!dir) return std::unexpected(bad(name, "through point equals base"));
    auto h = session.add_entity(ray_kind(*base, *dir));
    if (!h) return std::unexpected(std::move(h).error());
    return added(*h);
}

// ---- LineM

Prompt LineM::prompt(Session& /*session*/) const {
    if (points_.empty()) {
        Prompt p = first_ ? point_prompt("Specify next point").kw({"Undo"}) : point_prompt("Specify first point");
        p.defer_snaps = true;
        return p;
    }
    Prompt p = points_.size() >= 3 ? point_prompt("Specify next point").kw({"Close", "Undo"})
                                   : point_prompt("Specify next point").kw({"Undo"});
    p.base = points_.back();
    return p;
}

std::expected<Step, EngineError> LineM::point(Session& session, Vec2 p) {
    if (points_.empty()) {
        points_.push_back(p);
        return Step::Continue;
    }
    const Vec2 last = points_.back();
    if ((p - last).len() <= LINE_SAME_POINT) return Step::Continue;
    auto h = session.add_entity(two_point_line(last, p));
    if (!h) return std::unexpected(std::move(h).error());
    handles_.push_back(*h);
    points_.push_back(p);
    return Step::Continue;
}

std::expected<Step, EngineError> LineM::resolve_first(Session& session, const snap::DeferredSnap& pending,
                                                      const Input& other) {
    const auto ends = resolve_deferred(pending, other);
    if (!ends) {
        return std::unexpected(EngineError::message(fmt::format("No {} line through that point; pick another point.",
                                                                is_tangent(pending) ? "tangent" : "perpendicular")));
    }
    auto h = session.add_entity(two_point_line(ends->first, ends->second));
    if (!h) return std::unexpected(std::move(h).error());
    handles_.push_back(*h);
    points_ = {ends->first, ends->second};
    first_.reset();
    session.set_last_point(ends->second);
    return Step::Continue;
}

std::expected<Step, EngineError> LineM::input(Session& session, Input in) {
    if (points_.empty() && first_) {
        const auto* circle = std::get_if<DeferredCircle>(&*first_);
        if (in.is<Input::Point>() && circle != nullptr) {
            if (const std::optional<TypedEntry> entry = take_direct_entry(session)) {
                const auto [start, end] = tangent_by_entry(*circle, *entry);
                auto h = session.add_entity(two_point_line(start, end));
                if (!h) return std::unexpected(std::move(h).error());
                handles_.push_back(*h);
                points_ = {start, end};
                first_.reset();
                session.set_last_point(end);
                return Step::Continue;
            }
        }
        if (in.is<Input::Point>() || in.is<Input::Deferred>()) {
            const snap::DeferredSnap pending = *first_;
            return resolve_first(session, pending, in);
        }
    }

    if (const auto* p = in.get<Input::Point>()) return point(session, {p->x, p->y});

    if (const auto* d = in.get<Input::Deferred>()) {
        if (points_.empty()) {
            first_ = d->pick;
            return Step::Continue;
        }
        const auto ends = resolve_deferred(d->pick, Input::point(points_.back()));
        if (!ends) return std::unexpected(EngineError::message("No tangent or perpendicular from the last point."));
        auto step = point(session, ends->first);
        // The resolved end is where relative input continues from.
        if (step) session.set_last_point(points_.back());
        return step;
    }

    if (const auto* k = in.get<Input::Keyword>()) {
        if (k->text == "Undo") {
            if (first_) {
                first_.reset();
                return Step::Continue;
            }
            if (!handles_.empty()) {
                auto drawing = session.doc_mut();
                if (!drawing) return std::unexpected(std::move(drawing).error());
                (*drawing)->remove_entity(handles_.back());
                handles_.pop_back();
            }
            if (!points_.empty()) points_.pop_back();
            return Step::Continue;
        }
        if (k->text == "Close") {
            // A chain of one point has nothing to close: no zero-length line.
            if (!points_.empty() && (points_.back() - points_.front()).len() > LINE_SAME_POINT) {
                auto h = session.add_entity(two_point_line(points_.back(), points_.front()));
                if (!h) return std::unexpected(std::move(h).error());
                handles_.push_back(*h);
            }
            return Step::Done;
        }
    }

    if (in.is<Input::Enter>()) return Step::Done;
    return std::unexpected(EngineError::message(std::string(NEED_POINT)));
}

std::vector<ent::EntityKind> LineM::preview(Session& /*session*/, Vec2 cursor) const {
    if (first_) {
        const auto ends = resolve_deferred(*first_, Input::point(cursor));
        if (!ends) return {};
        return {two_point_line(ends->first, ends->second)};
    }
    if (points_.empty()) return {};
    return {two_point_line(points_.back(), cursor)};
}

// ---- RayM

Prompt RayM::prompt(Session& /*session*/) const {
    if (!base_) return point_prompt("Specify start point");
    Prompt p = point_prompt("Specify through point");
    p.base = base_;
    return p;
}

std::expected<Step, EngineError> RayM::input(Session& session, Input in) {
    if (const auto* p = in.get<Input::Point>()) {
        const Vec2 at{p->x, p->y};
        if (!base_) {
            base_ = at;
            return Step::Continue;
        }
        if (const std::optional<Vec2> dir = ray_direction(*base_, at)) {
            auto h = session.add_entity(ray_kind(*base_, *dir));
            if (!h) return std::unexpected(std::move(h).error());
        }
        return Step::Continue;
    }
    if (in.is<Input::Enter>()) return Step::Done;
    return Step::Continue;
}

std::vector<ent::EntityKind> RayM::preview(Session& /*session*/, Vec2 cursor) const {
    if (!base_) return {};
    const auto [dir, len] = direction(*base_, cursor);
    if (!(len > LINE_SAME_POINT)) return {};
    return {ray_kind(*base_, dir)};
}

// ---- factories

std::expected<std::unique_ptr<Interactive>, EngineError> make_line(const Session& /*session*/) {
    return std::make_unique<LineM>();
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_ray(const Session& /*session*/) {
    return std::make_unique<RayM>();
}

}  // namespace plinwark_engine::cmd::draw
