// Center marks and center lines as JSON operations and one interactive
// machine.

#include "plinwark_engine/cmd/draw2/center.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cmd/curves.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/library.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;
constexpr std::string_view CENTER_NAME = "CENTER";

bool metric(const Session& session) { return header_real(session, "MEASUREMENT") == std::optional<double>(1.0); }

// Loads CENTER from the standard library unless a linetype of that name
// (any case) is there.
std::expected<void, EngineError> ensure_center(Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const bool present = std::ranges::any_of(d->linetypes, [](const plinwark_doc::tables::Linetype& lt) {
        return plinwark_support::unicode::ascii_lower(lt.name) == "center";
    });
    if (present) return {};
    for (plinwark_doc::tables::Linetype& lt : plinwark_doc::library::standard_linetypes_for(metric(session))) {
        if (lt.name != CENTER_NAME) continue;
        auto m = session.doc_mut();
        if (!m) return std::unexpected(m.error());
        (*m)->linetypes.push_back(std::move(lt));
        break;
    }
    return {};
}

}  // namespace

double center_extension(const Session& session) {
    if (session.drawing() == nullptr) return 0.12;
    if (const std::optional<double> v = header_real(session, "CENTEREXE")) return *v;
    return metric(session) ? 3.5 : 0.12;
}

std::expected<Handle, EngineError> add_center_line(Session& session, Vec2 start, Vec2 end) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    if (auto loaded = ensure_center(session); !loaded) return std::unexpected(loaded.error());
    auto h = session.add_entity(ent::EntityKind{ent::Line{{start.x, start.y, 0.0}, {end.x, end.y, 0.0}}});
    if (!h) return std::unexpected(h.error());
    if (auto set = edit_entity(session, *h, [](plinwark_doc::Entity& e) { e.common.linetype = CENTER_NAME; }); !set) {
        return std::unexpected(set.error());
    }
    return *h;
}

std::expected<std::vector<std::string>, EngineError> center_mark(Session& session, Handle handle) {
    auto e = curves::entity(session, handle);
    if (!e) return std::unexpected(e.error());
    Vec2 c;
    double r = 0.0;
    if (const auto* ci = e->kind.get_if<ent::KindId::Circle>()) {
        c = {ci->center.x, ci->center.y};
        r = ci->radius;
    } else if (const auto* a = e->kind.get_if<ent::KindId::Arc>()) {
        c = {a->center.x, a->center.y};
        r = a->radius;
    } else {
        return std::unexpected(other("Select a circle or arc."));
    }
    // Both lines or neither: the gate is checked before the first.
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    const double m = r + center_extension(session);
    auto h1 = add_center_line(session, {c.x - m, c.y}, {c.x + m, c.y});
    if (!h1) return std::unexpected(h1.error());
    auto h2 = add_center_line(session, {c.x, c.y - m}, {c.x, c.y + m});
    if (!h2) {
        if (auto d = session.doc_mut()) (*d)->remove_entity(*h1);
        return std::unexpected(h2.error());
    }
    return std::vector<std::string>{h1->hex(), h2->hex()};
}

std::expected<Handle, EngineError> center_line(Session& session, Handle a, Handle b) {
    auto ea = curves::entity(session, a);
    if (!ea) return std::unexpected(ea.error());
    auto eb = curves::entity(session, b);
    if (!eb) return std::unexpected(eb.error());
    const auto* la = ea->kind.get_if<ent::KindId::Line>();
    const auto* lb = eb->kind.get_if<ent::KindId::Line>();
    if (la == nullptr || lb == nullptr) return std::unexpected(other("Select a line."));
    const Vec2 a0{la->a.x, la->a.y};
    const Vec2 a1{la->b.x, la->b.y};
    Vec2 b0{lb->a.x, lb->a.y};
    Vec2 b1{lb->b.x, lb->b.y};
    if ((a1 - a0).dot(b1 - b0) < 0.0) std::swap(b0, b1);
    const Vec2 p1 = curves::midpoint(a0, b0);
    const Vec2 p2 = curves::midpoint(a1, b1);
    const double len = (p2 - p1).len();
    if (!(len > 1e-9)) return std::unexpected(other("The lines do not define a center line."));
    const Vec2 d = (p2 - p1) / len;
    const double e = center_extension(session);
    return add_center_line(session, p1 - d * e, p2 + d * e);
}

Ran run_centermark(Session& session, const Json& params) {
    auto handles = targets(session, params);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return std::unexpected(bad("centermark", "`handle` or `handles` is required"));
    Json list = Json::array();
    for (const Handle h : *handles) {
        auto made = center_mark(session, h);
        if (!made) return std::unexpected(made.error());
        for (std::string& hex : *made) list.push(Json(std::move(hex)));
    }
    Json out = Json::object();
    out.set("handles", std::move(list));
    return out;
}

Ran run_centerline(Session& session, const Json& params) {
    constexpr std::string_view NAME = "centerline";
    const std::optional<Handle> h1 = params.is_object() ? curves::handle_param(params, "h1") : std::nullopt;
    if (!h1) return std::unexpected(bad(NAME, "`h1` is required"));
    const std::optional<Handle> h2 = curves::handle_param(params, "h2");
    if (!h2) return std::unexpected(bad(NAME, "`h2` is required"));
    auto h = center_line(session, *h1, *h2);
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

// ---- CenterM

std::expected<Step, EngineError> CenterM::begin(Session& session) {
    session.set_selection({});
    return Step::Continue;
}

Prompt CenterM::prompt(Session& /*session*/) const {
    const Accept pick{.point = true, .enter = true};
    if (mark_) return Prompt::make("Select circle or arc to add center mark", pick);
    return Prompt::make(first_ ? "Select second line" : "Select first line", pick);
}

std::expected<Step, EngineError> CenterM::input(Session& session, Input in) {
    if (in.is<Input::Enter>()) return Step::Done;
    const auto* pt = in.get<Input::Point>();
    if (pt == nullptr) return Step::Continue;
    const std::optional<Handle> h = curves::pick_at(session, Vec2{pt->x, pt->y});
    if (!h) return std::unexpected(other("*Invalid selection*"));
    if (mark_) {
        auto made = center_mark(session, *h);
        if (!made) return std::unexpected(made.error());
        return Step::Continue;
    }
    if (first_) {
        auto made = center_line(session, *first_, *h);
        if (!made) return std::unexpected(made.error());
        return Step::Done;
    }
    auto e = curves::entity(session, *h);
    if (!e) return std::unexpected(e.error());
    if (e->kind.get_if<ent::KindId::Line>() == nullptr) return std::unexpected(other("Select a line."));
    first_ = *h;
    return Step::Continue;
}

}  // namespace plinwark_engine::cmd::draw2
