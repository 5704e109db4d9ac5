// Stretch: the points of entities inside a region move by a displacement,
// the others stay.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/entity/grips.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/select.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace select = plinwark_engine::snap::select;

namespace {

// Fence and polygon lists hold at most this many points.
constexpr std::size_t MAX_REGION_POINTS = 10000;

void move_if_inside(plinwark_geom::Vec3& p, std::span<const StretchRegion> regions, Vec2 d) {
    if (inside_any(regions, Vec2{p.x, p.y})) {
        p.x += d.x;
        p.y += d.y;
    }
}

// The key's list of points: none when absent, not an array or holding an
// element that is not a point; the refusal when the count is out of range
// or a coordinate is not finite.
std::expected<std::optional<std::vector<Vec2>>, EngineError> region_points(const Json& params, std::string_view key,
                                                                           std::size_t min) {
    auto points = points_param(params, key);
    if (!points) return std::optional<std::vector<Vec2>>{};
    const bool finite = std::ranges::all_of(*points, [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    if (points->size() < min || points->size() > MAX_REGION_POINTS || !finite) {
        return std::unexpected(
            bad("stretch", fmt::format("`{}` needs {} to {} finite points", key, min, MAX_REGION_POINTS)));
    }
    return points;
}

}  // namespace

bool StretchRegion::contains(Vec2 p) const {
    if (const auto* w = std::get_if<Window>(&form)) {
        return w->min.x <= p.x && p.x <= w->max.x && w->min.y <= p.y && p.y <= w->max.y;
    }
    const auto& pts = std::get<Polygon>(form).points;
    if (pts.size() < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vec2 a = pts[i];
        const Vec2 b = pts[j];
        if ((p.y < a.y) != (p.y < b.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

bool inside_any(std::span<const StretchRegion> regions, Vec2 p) {
    return std::ranges::any_of(regions, [&](const StretchRegion& r) { return r.contains(p); });
}

void stretch_entity(EntityKind& kind, std::span<const StretchRegion> regions, Vec2 d) {
    if (auto* line = kind.get_if<pe::KindId::Line>()) {
        move_if_inside(line->a, regions, d);
        move_if_inside(line->b, regions, d);
        return;
    }
    if (auto* arc = kind.get_if<pe::KindId::Arc>()) {
        move_if_inside(arc->center, regions, d);
        return;
    }
    if (auto* pline = kind.get_if<pe::KindId::LwPolyline>()) {
        for (PolyVertex& v : pline->vertices) {
            if (inside_any(regions, v.p)) v.p = v.p + d;
        }
        return;
    }
    if (auto* dim = kind.get_if<pe::KindId::Dimension>()) {
        move_if_inside(dim->p13, regions, d);
        move_if_inside(dim->p14, regions, d);
        move_if_inside(dim->defpt, regions, d);
        move_if_inside(dim->textMid, regions, d);
        // The drawn form is rebuilt from the new points.
        dim->block.reset();
        return;
    }
    pe::Solid* solid = kind.get_if<pe::KindId::Solid>();
    if (solid == nullptr) solid = kind.get_if<pe::KindId::Trace>();
    if (solid != nullptr) {
        for (auto& c : solid->corners) move_if_inside(c, regions, d);
        return;
    }
    const std::vector<Vec2> grips = pe::grips(kind);
    if (!grips.empty() && inside_any(regions, grips.front())) pe::transform(kind, translation(d));
}

std::expected<void, EngineError> StretchSelection::finish_mode(Session& session, const select::SelectMode& mode) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const auto picked = mode.select(*d, edit_space(session));
    if (!picked) return {};
    std::optional<StretchRegion> region;
    using K = select::SelectKind;
    if (mode.kind == K::WPolygon || mode.kind == K::CPolygon) {
        region = StretchRegion{StretchRegion::Polygon{mode.points}};
    } else if ((mode.kind == K::Window || mode.kind == K::Crossing || mode.kind == K::Box) && mode.points.size() >= 2) {
        const Vec2 a = mode.points[0];
        const Vec2 b = mode.points[1];
        region = StretchRegion{StretchRegion::Window{{std::fmin(a.x, b.x), std::fmin(a.y, b.y)},
                                                     {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}}};
    }
    if (region && !removing) regions.push_back(std::move(*region));
    add(session, *picked, !region.has_value());
    return {};
}

void StretchSelection::add(Session& session, std::span<const Handle> handles, bool whole_objects) {
    if (handles.empty()) {
        session.echo("0 found");
    } else {
        for (const Handle h : handles) {
            if (removing) {
                std::erase(selection, h);
                std::erase(whole, h);
                continue;
            }
            if (std::ranges::find(selection, h) == selection.end()) selection.push_back(h);
            if (whole_objects && std::ranges::find(whole, h) == whole.end()) whole.push_back(h);
        }
        session.echo(fmt::format("{} found, {} total", handles.size(), selection.size()));
    }
    session.set_selection(selection);
}

plinwark_doc::StretchRoutine stretch_routine() {
    return [](EntityKind& kind, const plinwark_geom::Bounds2& window, Vec2 displacement) {
        const StretchRegion regions[] = {StretchRegion{StretchRegion::Window{window.min, window.max}}};
        stretch_entity(kind, regions, displacement);
    };
}

Ran run_stretch(Session& session, const Json& params) {
    Vec2 delta;
    if (auto given = point_param(params, "delta")) {
        delta = *given;
    } else {
        auto from = point_req("stretch", params, "from");
        if (!from) return std::unexpected(from.error());
        auto to = point_req("stretch", params, "to");
        if (!to) return std::unexpected(to.error());
        delta = *to - *from;
    }
    const pd::Space space = edit_space(session);

    auto fence = region_points(params, "fence", 2);
    if (!fence) return std::unexpected(fence.error());
    if (*fence) {
        const pd::Drawing* d = session.drawing();
        if (d == nullptr) return std::unexpected(EngineError::no_document());
        const std::vector<Handle> picked = select::select_fence(*d, space, **fence);
        auto moved = transform_entities(session, picked, translation(delta), false);
        if (!moved) return std::unexpected(moved.error());
        Json out = Json::object();
        out.set("stretched", Json(static_cast<std::uint64_t>(moved->size())));
        return out;
    }

    std::optional<StretchRegion> region;
    std::vector<Handle> picked;
    auto polygon = region_points(params, "polygon", 3);
    if (!polygon) return std::unexpected(polygon.error());
    if (*polygon) {
        const pd::Drawing* d = session.drawing();
        if (d == nullptr) return std::unexpected(EngineError::no_document());
        picked = select::select_polygon(*d, space, **polygon, true);
        region = StretchRegion{StretchRegion::Polygon{std::move(**polygon)}};
    } else if (auto window = points_param(params, "window")) {
        if (window->size() < 2) return std::unexpected(bad("stretch", "window needs 2 corners"));
        const Vec2 a = (*window)[0];
        const Vec2 b = (*window)[1];
        const StretchRegion::Window w{{std::fmin(a.x, b.x), std::fmin(a.y, b.y)},
                                      {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
        const pd::Drawing* d = session.drawing();
        if (d == nullptr) return std::unexpected(EngineError::no_document());
        picked = select::select_window(*d, space, plinwark_geom::Bounds2{w.min, w.max}, true);
        region = StretchRegion{w};
    } else {
        return std::unexpected(bad("stretch", "`window` [[x,y],[x,y]], `polygon` or `fence` is required"));
    }

    std::erase_if(picked, [&](Handle h) { return curves::is_locked(session, h); });
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& d = **writable;
    const StretchRegion regions[] = {*region};
    for (const Handle h : picked) {
        const pd::Entity* e = find_entity(d, h);
        if (e == nullptr) return std::unexpected(EngineError(pd::DocError::no_such_entity(h)));
        EntityKind kind = e->kind;
        stretch_entity(kind, regions, delta);
        if (auto done = replace_kind(d, h, std::move(kind)); !done) return std::unexpected(EngineError(done.error()));
    }
    Json out = Json::object();
    out.set("stretched", Json(static_cast<std::uint64_t>(picked.size())));
    return out;
}

}  // namespace plinwark_engine::cmd::modify
