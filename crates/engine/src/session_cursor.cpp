// The cursor pipeline of point prompts: object snap and tracking
// acquisition on the raw cursor, then grid snap, tracking with step
// snapping, and the orthogonal or isometric constraint, in that order; an
// object snap beats everything and tracking beats the constraint.

#include <cmath>

#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/snap_cursor.hpp"
#include "plinwark_engine/snap/tracking.hpp"
#include "plinwark_engine/units.hpp"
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
    namespace tr = snap::tracking;
    snap::CursorSnap trivial{std::nullopt, std::nullopt, cursor, false};
    const DocState* doc = active_doc();
    if (doc == nullptr) return trivial;
    const Settings drafting = drafting_settings();
    const plinwark_doc::Drawing& drawing = *doc->drawing;
    const double angbase = units::AngleSettings::from_header(drawing.header).base;
    const plinwark_doc::Space space = doc->active_viewport() ? plinwark_doc::Space::model() : doc->space;
    if (!cursor.is_finite()) return trivial;

    // Polar angles are measured from the last segment when the base point
    // ends it.
    bool has_last_segment = false;
    double last_direction = 0.0;
    if (query.base && last_segment_) {
        const auto [start, end] = *last_segment_;
        const double tol = (end.len() + 1.0) * 1e-9;
        if (std::isfinite(tol) && (*query.base - end).len() <= tol) {
            has_last_segment = true;
            const Vec2 d = end - start;
            last_direction = tr::normalise(std::atan2(d.y, d.x));
        }
    }
    const tr::TrackConfig config = tr::TrackConfig::relative_to(drafting, has_last_segment, angbase, last_direction);

    spatial::IndexRef index;
    if (const auto* store = drawing.space(space)) {
        if (auto ix = spatial::index_for(drawing, *store)) index = *ix;
    }
    const std::uint32_t mode = drafting.osmode | (drafting.osnaphatch ? snap::HATCH_SNAP : 0U);
    auto [found, prims] = snap::osnap_with_neighborhood(drawing, space, index, mode, query.base, cursor, query.aperture,
                                                        query.allow_deferred);

    // The acquisition candidate reuses the primitives the object snap
    // gathered, unless hatches took part there.
    std::optional<tr::Acquired> candidate;
    if (!prims.empty() && !drafting.osnaphatch) {
        const bool wanted = drafting.otrack ||
                            ((drafting.osmode & (tr::TRACK_APPARENT | tr::TRACK_EXTENSION | tr::TRACK_PARALLEL)) != 0 &&
                             (drafting.osmode & tr::TRACK_SNAPS_OFF) == 0);
        if (wanted && std::isfinite(query.aperture) && query.aperture > 0)
            candidate = tr::candidate_from_prims(found, drafting.osmode, drafting.otrack, query.base.has_value(), prims,
                                                 cursor, query.aperture);
    } else {
        candidate = tr::candidate(drawing, space, found, config, query.base, cursor, query.aperture);
    }
    const bool pending = tracker_.hover(candidate, config.shift_acquire, query.shift, query.time);

    if (found) {
        tracker_.last.reset();
        const Vec2 at = found->point;
        return {std::move(found), std::nullopt, at, pending};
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

    if (auto track = tracker_.track(drawing, space, config, query.base, p, query.aperture, query.tolerance)) {
        if (working.snapmode && working.polarsnap) {
            const double step = working.polardist > 0 ? working.polardist : working.snapunit.x;
            if (auto stepped = tr::polar_snap(*track, step)) {
                track = std::move(stepped);
                tracker_.last = track;
            }
        }
        const Vec2 at = track->point;
        return {std::nullopt, std::move(track), at, pending};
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
    return {std::nullopt, std::nullopt, q, pending};
}

}  // namespace plinwark_engine
