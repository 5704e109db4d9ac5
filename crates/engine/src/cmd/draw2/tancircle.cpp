// Tangent circles as JSON operations and an interactive machine.

#include "plinwark_engine/cmd/draw2/tancircle.hpp"

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "cmd/curves.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/sketch.hpp"

namespace plinwark_engine::cmd::draw2 {

struct TanPick {
    curves::TanObj obj;
    Vec2 at;
};

namespace {

namespace ent = plinwark_doc::entity;
using plinwark_geom::Circle;

constexpr std::string_view NO_CIRCLE = "Circle does not exist.";
constexpr std::string_view NOT_POSITIVE = "Value must be positive and nonzero.";

// The tangent object the entity offers near the pick.
std::expected<curves::TanObj, EngineError> tan_obj(const Session& session, Handle handle, Vec2 pick) {
    auto e = curves::entity(session, handle);
    if (!e) return std::unexpected(e.error());
    std::optional<curves::TanObj> obj = curves::TanObj::from_kind(e->kind, pick);
    if (!obj) return std::unexpected(other("Select a line, circle, arc or polyline segment."));
    return *obj;
}

std::expected<Handle, EngineError> add_circle(Session& session, const Circle& c) {
    return session.add_sketch_entity(ent::EntityKind{ent::Circle{{c.center.x, c.center.y, 0.0}, std::abs(c.radius)}},
                                     SketchRole::profile(), "Circle");
}

// The handle and pick point of keys `h<n>` and `p<n>`, read in that order.
std::expected<std::pair<Handle, Vec2>, EngineError> json_pick(std::string_view command, const Json& params, char n) {
    const std::string hk{'h', n};
    const std::string pk{'p', n};
    const std::optional<Handle> h = params.is_object() ? curves::handle_param(params, hk) : std::nullopt;
    if (!h) return std::unexpected(bad(command, "`" + hk + "` is required"));
    auto p = point_req(command, params, pk);
    if (!p) return std::unexpected(p.error());
    return std::pair{*h, *p};
}

}  // namespace

// ---- JSON

Ran run_circle_ttr(Session& session, const Json& params) {
    constexpr std::string_view NAME = "circle.ttr";
    std::array<Handle, 2> handles{};
    std::array<Vec2, 2> points{};
    for (char n : {'1', '2'}) {
        auto pick = json_pick(NAME, params, n);
        if (!pick) return std::unexpected(pick.error());
        std::tie(handles[n - '1'], points[n - '1']) = *pick;
    }
    auto radius = f64_req(NAME, params, "radius");
    if (!radius) return std::unexpected(radius.error());
    auto a = tan_obj(session, handles[0], points[0]);
    if (!a) return std::unexpected(a.error());
    auto b = tan_obj(session, handles[1], points[1]);
    if (!b) return std::unexpected(b.error());
    const std::optional<Circle> c = curves::ttr(*a, points[0], *b, points[1], *radius);
    if (!c) return std::unexpected(other(std::string(NO_CIRCLE)));
    auto h = add_circle(session, *c);
    if (!h) return std::unexpected(h.error());
    if (auto set = set_header_real(session, "CIRCLERAD", std::abs(*radius)); !set) {
        return std::unexpected(set.error());
    }
    return added(*h);
}

Ran run_circle_ttt(Session& session, const Json& params) {
    constexpr std::string_view NAME = "circle.ttt";
    std::array<Handle, 3> handles{};
    std::array<Vec2, 3> points{};
    for (char n : {'1', '2', '3'}) {
        auto pick = json_pick(NAME, params, n);
        if (!pick) return std::unexpected(pick.error());
        std::tie(handles[n - '1'], points[n - '1']) = *pick;
    }
    std::array<std::pair<curves::TanObj, Vec2>, 3> objects{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto obj = tan_obj(session, handles[i], points[i]);
        if (!obj) return std::unexpected(obj.error());
        objects[i] = {*obj, points[i]};
    }
    const std::optional<Circle> c = curves::ttt(objects);
    if (!c) return std::unexpected(other(std::string(NO_CIRCLE)));
    auto h = add_circle(session, *c);
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

// ---- TanCircleM

TanCircleM::TanCircleM(bool radius_mode) : radius_mode_(radius_mode) {}
TanCircleM::~TanCircleM() = default;

std::size_t TanCircleM::picks() const { return picks_.size(); }

Prompt TanCircleM::prompt(Session& session) const {
    const Accept pick{.point = true, .enter = true};
    if (!radius_mode_) {
        static constexpr std::string_view ASK[] = {"Specify first point on circle: _tan to",
                                                   "Specify second point on circle: _tan to",
                                                   "Specify third point on circle: _tan to"};
        return Prompt::make(std::string(ASK[std::min<std::size_t>(picks_.size(), 2)]), pick);
    }
    if (picks_.size() < 2) {
        return Prompt::make(picks_.empty() ? "Specify point on object for first tangent of circle"
                                           : "Specify point on object for second tangent of circle",
                            pick);
    }
    Prompt p = Prompt::make("Specify radius of circle", Accept{.point = true, .number = true, .enter = true});
    p.base = picks_[1].at;
    if (const std::optional<double> r = header_real(session, "CIRCLERAD"); r && *r > 0.0) p.with_default(four(*r));
    return p;
}

std::expected<Step, EngineError> TanCircleM::input(Session& session, Input in) {
    const std::size_t needed = radius_mode_ ? 2 : 3;
    if (picks_.size() < needed) {
        if (const auto* pt = in.get<Input::Point>()) {
            const Vec2 p{pt->x, pt->y};
            const std::optional<Handle> h = curves::pick_at(session, p);
            if (!h) return std::unexpected(other("*Invalid selection*"));
            auto obj = tan_obj(session, *h, p);
            if (!obj) return std::unexpected(obj.error());
            picks_.push_back(TanPick{*obj, p});
            if (radius_mode_ || picks_.size() < 3) return Step::Continue;
            const std::optional<Circle> c =
                curves::ttt({std::pair{picks_[0].obj, picks_[0].at}, std::pair{picks_[1].obj, picks_[1].at},
                             std::pair{picks_[2].obj, picks_[2].at}});
            if (!c) {
                picks_.clear();
                return std::unexpected(other(std::string(NO_CIRCLE)));
            }
            auto added_circle = add_circle(session, *c);
            if (!added_circle) {
                picks_.pop_back();
                return std::unexpected(added_circle.error());
            }
            return Step::Done;
        }
        if (in.is<Input::Enter>()) return Step::Cancel;
        return std::unexpected(other("Select an object."));
    }

    double r = 0.0;
    if (const auto* pt = in.get<Input::Point>()) {
        r = (Vec2{pt->x, pt->y} - picks_[1].at).len();
    } else if (const auto* t = in.get<Input::Text>()) {
        const std::optional<double> d = units::parse_distance(t->text);
        if (!d) return std::unexpected(other("Requires numeric distance or second point."));
        r = *d;
    } else if (in.is<Input::Enter>()) {
        if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
        const std::optional<double> remembered = header_real(session, "CIRCLERAD");
        if (!remembered) return std::unexpected(other(std::string(NOT_POSITIVE)));
        r = *remembered;
    } else {
        return Step::Continue;
    }
    if (!(r > 0.0)) return std::unexpected(other(std::string(NOT_POSITIVE)));
    const std::optional<Circle> c = curves::ttr(picks_[0].obj, picks_[0].at, picks_[1].obj, picks_[1].at, r);
    if (!c) {
        session.echo(NO_CIRCLE);
        return Step::Done;
    }
    auto h = add_circle(session, *c);
    if (!h) return std::unexpected(h.error());
    if (auto set = set_header_real(session, "CIRCLERAD", r); !set) return std::unexpected(set.error());
    return Step::Done;
}

}  // namespace plinwark_engine::cmd::draw2
