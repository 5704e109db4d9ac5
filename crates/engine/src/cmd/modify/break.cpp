// Break: the part of an object between two points is removed (or the object
// is split at one point); the remaining pieces replace it under new handles.

#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/curves.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace geom = plinwark_geom;

namespace {

Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

// The value of a point on an arc: its angle measured from the start,
// limited to the sweep.
double arc_value(Vec2 c, double s, double sweep, Vec2 p) {
    return std::min(norm(norm(std::atan2(p.y - c.y, p.x - c.x)) - s), sweep);
}

Ran reply_pieces(std::expected<std::vector<Handle>, EngineError> pieces) {
    if (!pieces) return std::unexpected(pieces.error());
    return reply_handles("handles", *pieces);
}

}  // namespace

double segment_length(const Segment& segment) {
    if (const auto* line = std::get_if<geom::curve::Line>(&segment.piece)) return (line->end - line->start).len();
    const auto& arc = std::get<geom::ArcSegment>(segment.piece).arc;
    return std::abs(arc.radius) * sweep_of(arc.start_angle, arc.end_angle);
}

double param_on(const Segment& segment, Vec2 p) {
    if (const auto* line = std::get_if<geom::curve::Line>(&segment.piece)) {
        const Vec2 d = line->end - line->start;
        const double l2 = d.len_sq();
        if (l2 <= 1e-18) return 0.0;
        return std::clamp((p - line->start).dot(d) / l2, 0.0, 1.0);
    }
    const auto& arc = std::get<geom::ArcSegment>(segment.piece);
    const Vec2 c = arc.arc.center;
    const double sweep = sweep_of(arc.arc.start_angle, arc.arc.end_angle);
    const double f = std::clamp(norm(norm(std::atan2(p.y - c.y, p.x - c.x)) - arc.arc.start_angle) / sweep, 0.0, 1.0);
    return arc.ccw ? f : 1.0 - f;
}

double nearest_position(std::span<const Segment> segments, Vec2 p) {
    double best = std::numeric_limits<double>::infinity();
    double position = 0.0;
    double cum = 0.0;
    for (const Segment& s : segments) {
        const double len = segment_length(s);
        const Vec2 q = s.closest(p);
        const double dist = (p - q).len();
        if (dist < best) {
            best = dist;
            position = cum + param_on(s, q) * len;
        }
        cum += len;
    }
    return position;
}

std::vector<PolyVertex> sub_polyline(std::span<const Segment> segments, double from, double to) {
    std::vector<PolyVertex> out;
    double e = 0.0;
    for (const Segment& s : segments) {
        const double h = segment_length(s);
        if (h > 1e-15 && e < to - 1e-12 && from + 1e-12 < e + h) {
            const double t0 = std::clamp((from - e) / h, 0.0, 1.0);
            const double t1 = std::clamp((to - e) / h, 0.0, 1.0);
            const Vec2 a = s.at(t0);
            const Vec2 b = s.at(t1);
            double bulge = 0.0;
            if (const auto* arc = std::get_if<geom::ArcSegment>(&s.piece)) {
                const double sweep = sweep_of(arc->arc.start_angle, arc->arc.end_angle);
                bulge = std::tan((t1 - t0) * sweep / 4.0);
                if (!arc->ccw) bulge = -bulge;
            }
            if (!out.empty() && (out.back().p - a).len() <= 1e-9) {
                out.back().bulge = bulge;
            } else {
                out.push_back(PolyVertex{a, bulge, 0.0, 0.0});
            }
            out.push_back(PolyVertex{b, 0.0, 0.0, 0.0});
        }
        e += h;
    }
    return out;
}

std::expected<std::vector<Handle>, EngineError> break_entity(Session& session, Handle handle, Vec2 p1, Vec2 p2) {
    if (curves::is_locked(session, handle))
        return std::unexpected(EngineError::message("The object is on a locked layer."));
    const pd::Drawing* current = session.drawing();
    if (current == nullptr) return std::unexpected(EngineError::no_document());
    const pd::Entity* found = find_entity(*current, handle);
    if (found == nullptr) return std::unexpected(EngineError::message("no such object"));
    const pd::Entity source = *found;

    std::vector<EntityKind> pieces;
    if (const auto* line = source.kind.get_if<pe::KindId::Line>()) {
        const Vec2 s = xy(line->a);
        const Vec2 e = xy(line->b);
        const Vec2 d = e - s;
        const double l2 = d.len_sq();
        const double t1 = l2 <= 1e-18 ? 0.0 : std::clamp((p1 - s).dot(d) / l2, 0.0, 1.0);
        const double t2 = l2 <= 1e-18 ? 0.0 : std::clamp((p2 - s).dot(d) / l2, 0.0, 1.0);
        const double lo = std::min(t1, t2);
        const double hi = std::max(t1, t2);
        if (lo > 1e-12) pieces.push_back(flat_line(s, s + d * lo));
        if (hi < 1.0 - 1e-12) pieces.push_back(flat_line(s + d * hi, e));
    } else if (const auto* circle = source.kind.get_if<pe::KindId::Circle>()) {
        if ((p1 - p2).len() <= 1e-12) return std::unexpected(EngineError::message("Arc cannot be full 360 degrees."));
        const Vec2 c = xy(circle->center);
        pieces.push_back(flat_arc(c, std::abs(circle->radius), norm(std::atan2(p2.y - c.y, p2.x - c.x)),
                                  norm(std::atan2(p1.y - c.y, p1.x - c.x))));
    } else if (const auto* arc = source.kind.get_if<pe::KindId::Arc>()) {
        const Vec2 c = xy(arc->center);
        const double s = norm(arc->start);
        const double e = norm(arc->end);
        const double sweep = sweep_of(s, e);
        const double v1 = arc_value(c, s, sweep, p1);
        const double v2 = arc_value(c, s, sweep, p2);
        const double lo = std::min(v1, v2);
        const double hi = std::max(v1, v2);
        const double r = std::abs(arc->radius);
        if (lo > 1e-12) pieces.push_back(flat_arc(c, r, s, norm(s + lo)));
        if (hi < sweep - 1e-12) pieces.push_back(flat_arc(c, r, norm(s + hi), e));
    } else if (const auto* pline = source.kind.get_if<pe::KindId::LwPolyline>(); pline != nullptr && !pline->closed) {
        const std::vector<Segment> segs = pline_segments(*pline);
        double total = 0.0;
        for (const Segment& s : segs) total += segment_length(s);
        const double a = nearest_position(segs, p1);
        const double b = nearest_position(segs, p2);
        const double lo = std::min(a, b);
        const double hi = std::max(a, b);
        if (lo > 1e-12) pieces.push_back(plain_pline(sub_polyline(segs, 0.0, lo), false));
        if (total - 1e-12 > hi) pieces.push_back(plain_pline(sub_polyline(segs, hi, total), false));
    } else {
        return std::unexpected(EngineError::message("Cannot break that object."));
    }

    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    const pd::Space space = edit_space(session);
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& d = **writable;
    if (auto present = require_space(d, space); !present) return std::unexpected(present.error());
    d.remove_entity(handle);
    std::vector<Handle> out;
    for (EntityKind& piece : pieces) {
        auto added = add_piece(d, space, source.common, std::move(piece));
        if (!added) return std::unexpected(added.error());
        out.push_back(*added);
    }
    return out;
}

Ran run_break(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    if (targets->empty()) return std::unexpected(bad("break", "`handle` is required"));
    auto p1 = point_req("break", params, "p1");
    if (!p1) return std::unexpected(p1.error());
    const Vec2 p2 = point_param(params, "p2").value_or(*p1);
    return reply_pieces(break_entity(session, targets->front(), *p1, p2));
}

Ran run_breakat(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    if (targets->empty()) return std::unexpected(bad("breakatpoint", "`handle` is required"));
    auto at = point_req("breakatpoint", params, "at");
    if (!at) return std::unexpected(at.error());
    return reply_pieces(break_entity(session, targets->front(), *at, *at));
}

}  // namespace plinwark_engine::cmd::modify
