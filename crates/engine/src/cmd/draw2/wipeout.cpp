// Wipeouts as a JSON operation and an interactive machine.

#include "plinwark_engine/cmd/draw2/wipeout.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "cmd/curves.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;
namespace hdr = plinwark_doc::header;
constexpr std::string_view WIPEOUT_NAME = "wipeout";
constexpr std::string_view NOT_POLYLINE = "Select a closed polyline.";

bool encloses_area(const std::vector<Vec2>& p) {
    if (p.size() < 3) return false;
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i];
        const Vec2 v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a / 2.0) >= 1e-12;
}

std::expected<Handle, EngineError> add_wipeout(Session& session, std::vector<Vec2> boundary) {
    return session.add_entity(ent::EntityKind{ent::Wipeout{std::move(boundary)}});
}

}  // namespace

std::expected<Handle, EngineError> wipeout_from_polyline(Session& session, Handle handle, bool erase) {
    auto e = curves::entity(session, handle);
    if (!e) return std::unexpected(e.error());
    const auto* pl = e->kind.get_if<ent::KindId::LwPolyline>();
    if (pl == nullptr) return std::unexpected(other(std::string(NOT_POLYLINE)));
    if (!pl->closed || pl->vertices.size() < 3) {
        return std::unexpected(other("The polyline must be closed with at least three vertices."));
    }
    std::vector<Vec2> boundary;
    boundary.reserve(pl->vertices.size());
    for (const auto& v : pl->vertices) {
        if (std::abs(v.bulge) > 1e-12) {
            return std::unexpected(other("Polylines with arc segments cannot be used for wipeouts."));
        }
        boundary.push_back(v.p);
    }
    // The gate is checked before the wipeout is added, so that erasing
    // cannot fail after it.
    if (erase) {
        if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    }
    auto h = add_wipeout(session, std::move(boundary));
    if (!h) return std::unexpected(h.error());
    if (erase) {
        auto d = session.doc_mut();
        if (!d) return std::unexpected(d.error());
        (*d)->remove_entity(handle);
    }
    return *h;
}

std::expected<std::int64_t, EngineError> set_frames(Session& session, std::string_view mode) {
    const std::string m = plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(mode));
    std::int64_t value = 0;
    if (m == "0" || m == "off") {
        value = 0;
    } else if (m == "1" || m == "on") {
        value = 1;
    } else if (m == "2" || m == "d" || m == "display" || m == "display but not plot") {
        value = 2;
    } else {
        return std::unexpected(other("Frames mode must be ON, OFF or Display."));
    }
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    if (auto set = draw::remember(session, "WIPEOUTFRAME", hdr::HVal::integer(value)); !set) {
        return std::unexpected(set.error());
    }
    return value;
}

Ran run_wipeout(Session& session, const Json& params) {
    if (const std::optional<std::string_view> frames = str_param(params, "frames")) {
        auto v = set_frames(session, *frames);
        if (!v) return std::unexpected(v.error());
        Json out = Json::object();
        out.set("WIPEOUTFRAME", Json(*v));
        return out;
    }
    if (const std::optional<Handle> h = params.is_object() ? curves::handle_param(params, "handle") : std::nullopt) {
        auto made = wipeout_from_polyline(session, *h, bool_or(params, "erase", false));
        if (!made) return std::unexpected(made.error());
        return added(*made);
    }
    std::optional<std::vector<Vec2>> pts = params.is_object() ? points_param(params, "points") : std::nullopt;
    if (!pts) return std::unexpected(bad(WIPEOUT_NAME, "`points` (3 or more) or `handle` is required"));
    if (pts->size() > MAX_WIPEOUT_POINTS || !encloses_area(*pts)) {
        return std::unexpected(bad(WIPEOUT_NAME, "need 3+ points enclosing an area"));
    }
    auto made = add_wipeout(session, std::move(*pts));
    if (!made) return std::unexpected(made.error());
    return added(*made);
}

// ---- WipeoutM

Prompt WipeoutM::prompt(Session& /*session*/) const {
    switch (stage_) {
        case 0: {
            const Accept pick{.point = true, .enter = true};
            if (points_.empty()) {
                return Prompt::make("Specify first point", pick).kw({"Frames", "Polyline"}).with_default("Polyline");
            }
            Prompt p = Prompt::make("Specify next point", pick);
            if (points_.size() > 1) p.kw({"Undo"});
            p.base = points_.back();
            return p;
        }
        case 1:
            return Prompt::make("Select a closed polyline", Accept{.point = true, .enter = true});
        case 2:
            return Prompt::make("Erase polyline?", Accept{.text = true, .enter = true})
                .kw({"Yes", "No"})
                .with_default("No");
        default:
            return Prompt::make("Enter mode", Accept{.text = true, .enter = true})
                .kw({"ON", "OFF", "Display but not plot"})
                .with_default("ON");
    }
}

std::expected<Step, EngineError> WipeoutM::input(Session& session, Input in) {
    // The answer of a keyword question: the keyword, typed text or Enter.
    std::optional<std::string> answer;
    if (const auto* k = in.get<Input::Keyword>()) answer = k->text;
    if (const auto* t = in.get<Input::Text>()) answer = t->text;
    switch (stage_) {
        case 0: {
            if (const auto* pt = in.get<Input::Point>()) {
                if (points_.size() < MAX_WIPEOUT_POINTS) points_.push_back(Vec2{pt->x, pt->y});
                return Step::Continue;
            }
            if (const auto* k = in.get<Input::Keyword>()) {
                if (k->text == "Undo") {
                    if (!points_.empty()) points_.pop_back();
                } else if (k->text == "Frames") {
                    stage_ = 3;
                } else if (k->text == "Polyline") {
                    stage_ = 1;
                }
                return Step::Continue;
            }
            if (in.is<Input::Enter>()) {
                if (points_.empty()) {
                    stage_ = 1;
                    return Step::Continue;
                }
                if (!encloses_area(points_)) {
                    return std::unexpected(other("A wipeout needs three or more points enclosing an area."));
                }
                auto h = add_wipeout(session, points_);
                if (!h) return std::unexpected(h.error());
                return Step::Done;
            }
            return Step::Continue;
        }
        case 1: {
            if (in.is<Input::Enter>()) return Step::Cancel;
            const auto* pt = in.get<Input::Point>();
            if (pt == nullptr) return Step::Continue;
            const std::optional<Handle> h = curves::pick_at(session, Vec2{pt->x, pt->y});
            if (!h) return std::unexpected(other("*Invalid selection*"));
            auto e = curves::entity(session, *h);
            if (!e) return std::unexpected(e.error());
            const auto* pl = e->kind.get_if<ent::KindId::LwPolyline>();
            if (pl == nullptr || !pl->closed) return std::unexpected(other(std::string(NOT_POLYLINE)));
            polyline_ = *h;
            stage_ = 2;
            return Step::Continue;
        }
        case 2: {
            if (!answer && !in.is<Input::Enter>()) return Step::Continue;
            const bool erase = answer && !answer->empty() && ((*answer)[0] == 'y' || (*answer)[0] == 'Y');
            if (!polyline_) return std::unexpected(other("No polyline."));
            auto h = wipeout_from_polyline(session, *polyline_, erase);
            if (!h) return std::unexpected(h.error());
            return Step::Done;
        }
        default: {
            if (!answer && !in.is<Input::Enter>()) return Step::Continue;
            std::string mode = answer ? *answer : std::string("on");
            if (!mode.empty() && (mode[0] == 'd' || mode[0] == 'D')) mode = "display";
            auto v = set_frames(session, mode);
            if (!v) return std::unexpected(v.error());
            return Step::Done;
        }
    }
}

std::vector<ent::EntityKind> WipeoutM::preview(Session& /*session*/, Vec2 cursor) const {
    if (stage_ != 0 || points_.empty()) return {};
    ent::LwPolyline pl;
    for (const Vec2 p : points_) pl.vertices.push_back(plinwark_geom::PolyVertex{p, 0.0, 0.0, 0.0});
    pl.vertices.push_back(plinwark_geom::PolyVertex{cursor, 0.0, 0.0, 0.0});
    pl.closed = true;
    return {ent::EntityKind{std::move(pl)}};
}

}  // namespace plinwark_engine::cmd::draw2
