// The cursor pipeline of point prompts: object snap, then grid snap, then
// the orthogonal or isometric constraint, in that order; an object snap
// beats everything.

#include <cmath>

#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/snap_cursor.hpp"
#include "snap/iso.hpp"

namespace plinwark_engine {

namespace {

using plinwark_geom::Vec2;

// Rounds to the nearest whole number, halves away from zero.
double round_half_away(double v) { return std::round(v); }

// The drawing's SNAPUNIT when both values are finite and above 0, else
// (0.5, 0.5).
Vec2 header_snap_unit(const plinwark_doc::Drawing& d) {
    if (const auto* v = d.header.get("SNAPUNIT")) {
        if (const auto* p = v->if_point();
            p != nullptr && std::isfinite(p->x) && std::isfinite(p->y) && p->x > 0 && p->y > 0)
            return {p->x, p->y};
    }
    return {0.5, 0.5};
}

}  // namespace

snap::CursorSnap Session::snap_cursor(const snap::CursorQuery& query, Vec2 cursor) {
    snap::CursorSnap trivial{std::nullopt, std::nullopt, cursor, false};
    const DocState* doc = active_doc();
    if (doc == nullptr) return trivial;
    const Settings drafting = drafting_settings();
    if (!cursor.is_finite()) return trivial;
    const plinwark_doc::Drawing& drawing = *doc->drawing;
    const plinwark_doc::Space space = doc->active_viewport() ? plinwark_doc::Space::model() : doc->space;

    spatial::IndexRef index;
    if (const auto* store = drawing.space(space)) {
        if (auto ix = spatial::index_for(drawing, *store)) index = *ix;
    }
    const std::uint32_t mode = settings_.osmode | (settings_.osnaphatch ? snap::HATCH_SNAP : 0U);
    auto [found, prims] = snap::osnap_with_neighborhood(drawing, space, index, mode, query.base, cursor, query.aperture,
                                                        query.allow_deferred);
    if (found) {
        const Vec2 at = found->point;
        return {std::move(found), std::nullopt, at, false};
    }

    auto [p, working] = snap::iso::grid_snap(drawing, drafting, cursor);
    if (working.snapmode && !working.polarsnap) {
        const snap::iso::GridFrame f = snap::iso::grid_frame(drawing);
        const double th = std::isfinite(f.angle) ? f.angle : 0.0;
        const Vec2 s = header_snap_unit(drawing);
        const Vec2 ex{std::cos(th), std::sin(th)};
        const Vec2 ey{-std::sin(th), std::cos(th)};
        const Vec2 v = p - f.base;
        double u = v.dot(ex);
        double w = v.dot(ey);
        if (s.x > 1e-12) u = round_half_away(u / s.x) * s.x;
        if (s.y > 1e-12) w = round_half_away(w / s.y) * s.y;
        const Vec2 snapped = f.base + ex * u + ey * w;
        if (snapped.is_finite()) p = snapped;
    }

    Vec2 q = p;
    if (query.base && settings_.orthomode && !query.free) {
        const Vec2 base = *query.base;
        q = snap::iso::constrain(settings_, base, p);
        const double step = settings_.snapunit.y;
        if (std::isfinite(step) && step > 1e-12 && settings_.snapmode && settings_.isodraft) {
            const double d = (q - base).len();
            const double rounded = round_half_away(d / step) * step;
            const Vec2 dir = d > 1e-9 ? (q - base) / d : Vec2{};
            const Vec2 r = base + dir * rounded;
            if (r.is_finite()) q = r;
        }
    }
    return {std::nullopt, std::nullopt, q, false};
}

}  // namespace plinwark_engine
