// 3D polylines as a JSON operation and an interactive machine.

#include "plinwark_engine/cmd/draw2/poly3d.hpp"

#include <cmath>
#include <utility>

#include "cmd/draw/common.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;

ent::EntityKind poly_kind(const std::vector<Vec2>& points, bool closed) {
    ent::Polyline3d pl;
    pl.points.reserve(points.size());
    for (const Vec2 p : points) pl.points.push_back({p.x, p.y, 0.0});
    pl.closed = closed;
    return ent::EntityKind{std::move(pl)};
}

}  // namespace

Ran run_3dpoly(Session& session, const Json& params) {
    constexpr std::string_view NAME = "3dpoly";
    constexpr std::string_view NEEDS = "`points` needs 2 or more [x,y,z] points";
    const Json* list = params.is_object() ? params.find("points") : nullptr;
    if (list == nullptr || !list->is_array()) return std::unexpected(bad(NAME, NEEDS));
    ent::Polyline3d pl;
    for (const Json& item : list->as_array()) {
        if (!item.is_array()) continue;
        const auto& a = item.as_array();
        if (a.size() < 2 || !a[0].is_number() || !a[1].is_number()) continue;
        const ent::Vec3 p{a[0].as_double(), a[1].as_double(),
                          a.size() > 2 && a[2].is_number() ? a[2].as_double() : 0.0};
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        pl.points.push_back(p);
    }
    if (pl.points.size() < 2 || pl.points.size() > MAX_POLY3D_POINTS) return std::unexpected(bad(NAME, NEEDS));
    pl.closed = bool_or(params, "closed", false);
    auto h = session.add_entity(ent::EntityKind{std::move(pl)});
    if (!h) return std::unexpected(h.error());
    return added(*h);
}

// ---- Poly3dM

std::expected<void, EngineError> Poly3dM::sync(Session& session, bool closed) {
    if (live_) {
        if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
        if (auto idle = session.require_capture_delivery_idle(); !idle) return idle;
        if (points_.size() < 2) {
            auto d = session.doc_mut();
            if (!d) return std::unexpected(d.error());
            (*d)->remove_entity(*live_);
            live_.reset();
            return {};
        }
        ent::EntityKind kind = poly_kind(points_, closed);
        return edit_entity(session, *live_, [&](plinwark_doc::Entity& e) { e.kind = std::move(kind); });
    }
    if (points_.size() < 2) return {};
    auto h = session.add_entity(poly_kind(points_, closed));
    if (!h) return std::unexpected(h.error());
    live_ = *h;
    return {};
}

Prompt Poly3dM::prompt(Session& /*session*/) const {
    if (points_.empty()) return draw::point_prompt("Specify start point of polyline");
    Prompt p = draw::point_prompt("Specify endpoint of line");
    if (points_.size() >= 3) {
        p.kw({"Close", "Undo"});
    } else {
        p.kw({"Undo"});
    }
    p.base = points_.back();
    return p;
}

std::expected<Step, EngineError> Poly3dM::input(Session& session, Input in) {
    if (const auto* pt = in.get<Input::Point>()) {
        const Vec2 p{pt->x, pt->y};
        if (!points_.empty() && ((p - points_.back()).len() <= 1e-12 || points_.size() >= MAX_POLY3D_POINTS)) {
            return Step::Continue;
        }
        points_.push_back(p);
        if (auto done = sync(session, false); !done) return std::unexpected(done.error());
        return Step::Continue;
    }
    if (const auto* k = in.get<Input::Keyword>()) {
        if (k->text == "Undo") {
            if (!points_.empty()) points_.pop_back();
            if (auto done = sync(session, false); !done) return std::unexpected(done.error());
            return Step::Continue;
        }
        if (k->text == "Close") {
            if (auto done = sync(session, true); !done) return std::unexpected(done.error());
            return Step::Done;
        }
        return Step::Continue;
    }
    if (in.is<Input::Enter>()) return Step::Done;
    return Step::Continue;
}

std::vector<ent::EntityKind> Poly3dM::preview(Session& /*session*/, Vec2 cursor) const {
    if (points_.empty()) return {};
    const Vec2 a = points_.back();
    return {ent::EntityKind{ent::Line{{a.x, a.y, 0.0}, {cursor.x, cursor.y, 0.0}}}};
}

}  // namespace plinwark_engine::cmd::draw2
