// The geometry of trim and extend for one object and one pick point:
// cutting edges, where they cross the object, which piece a pick removes
// and how far an end grows.

#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/curves.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/trimextend.hpp"
#include "plinwark_doc/entity/prim.hpp"
#include "plinwark_engine/select.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/spatial.hpp"
#include "plinwark_geom/intersect.hpp"

namespace plinwark_engine::cmd::trimextend {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace geom = plinwark_geom;
using modify::EntityKind;
using modify::norm;
using modify::sweep_of;
using plinwark_geom::Bounds2;
using plinwark_geom::PolyVertex;

namespace {

// How far lengthened edges and extension probes reach.
constexpr double FAR = 1e8;
// A full circle as a counter-clockwise arc just short of a whole turn.
constexpr double FULL_TURN = 6.283185307178586;
constexpr std::string_view NO_CUT = "Object does not intersect a cutting edge.";
constexpr std::string_view NO_EDGE = "Object does not intersect an edge.";

Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

EngineError message(std::string_view text) { return EngineError::message(std::string(text)); }

Segment line_seg(Vec2 a, Vec2 b) { return Segment{geom::curve::Line{a, b}}; }

Segment circle_seg(Vec2 c, double r) {
    return Segment{geom::ArcSegment{geom::Arc{c, std::abs(r), 0.0, FULL_TURN}, true}};
}

Segment arc_seg(Vec2 c, double r, double s, double e) {
    return Segment{geom::ArcSegment{geom::Arc{c, std::abs(r), s, e}, true}};
}

void add_chords(std::vector<Segment>& out, const std::vector<Vec2>& pts, bool close) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) out.push_back(line_seg(pts[i], pts[i + 1]));
    if (close && pts.size() >= 2) out.push_back(line_seg(pts.back(), pts.front()));
}

void add_prims(std::vector<Segment>& out, const EntityKind& kind) {
    for (const pe::Prim& prim : pe::prims(kind)) {
        if (const auto* seg = std::get_if<pe::prim::Seg>(&prim)) {
            out.push_back(*seg);
        } else if (const auto* c = std::get_if<pe::prim::Circle>(&prim)) {
            out.push_back(circle_seg(c->center, c->radius));
        } else if (const auto* el = std::get_if<pe::prim::Ellipse>(&prim)) {
            std::vector<Vec2> pts;
            el->tessellate(pts, 1e-4 * el->major.len());
            add_chords(out, pts, false);
        } else if (const auto* sp = std::get_if<pe::prim::Spline>(&prim)) {
            add_chords(out, sp->tessellate(1e-4), false);
        } else if (const auto* inf = std::get_if<pe::prim::Infinite>(&prim)) {
            out.push_back(line_seg(inf->base - inf->dir * FAR, inf->base + inf->dir * FAR));
        } else if (const auto* poly = std::get_if<pe::prim::Polygon>(&prim)) {
            add_chords(out, poly->corners, true);
        }
    }
}

void add_extended(std::vector<Segment>& out, const pd::Entity& e) {
    if (const auto* line = e.kind.get_if<pe::KindId::Line>()) {
        const Vec2 a = xy(line->a);
        const Vec2 b = xy(line->b);
        const double len = (b - a).len();
        if (len > 1e-9) {
            const Vec2 u = (b - a) / len;
            out.push_back(line_seg(a - u * FAR, b + u * FAR));
        } else {
            out.push_back(line_seg(a, b));
        }
        return;
    }
    if (const auto* arc = e.kind.get_if<pe::KindId::Arc>()) {
        out.push_back(circle_seg(xy(arc->center), arc->radius));
        return;
    }
    if (const auto* pline = e.kind.get_if<pe::KindId::LwPolyline>(); pline != nullptr && !pline->closed) {
        std::vector<Segment> segs = modify::pline_segments(*pline);
        for (std::size_t i = 0; i < segs.size(); ++i) {
            Segment s = segs[i];
            const bool first = i == 0;
            const bool last = i + 1 == segs.size();
            if (first || last) {
                if (auto* l = std::get_if<geom::curve::Line>(&s.piece)) {
                    const double len = (l->end - l->start).len();
                    const Vec2 u = len > 1e-9 ? (l->end - l->start) / len : Vec2{};
                    if (first) l->start = l->start - u * FAR;
                    if (last) l->end = l->end + u * FAR;
                } else {
                    const auto& a = std::get<geom::ArcSegment>(s.piece).arc;
                    s = circle_seg(a.center, a.radius);
                }
            }
            out.push_back(s);
        }
        return;
    }
    add_prims(out, e.kind);
}

std::vector<Vec2> crossings(const Segment& s, std::span<const Segment> edges) {
    std::vector<Vec2> out;
    for (const Segment& e : edges) {
        for (const Vec2 p : geom::intersect::intersect_segments_ext(s, e, false)) out.push_back(p);
    }
    return out;
}

// The nearest crossing of the probe from p along u that lies ahead.
std::optional<Vec2> first_ahead(Vec2 p, Vec2 u, std::span<const Segment> edges) {
    const Segment probe = line_seg(p, p + u * FAR);
    std::optional<Vec2> best;
    double best_d = std::numeric_limits<double>::infinity();
    for (const Vec2 c : crossings(probe, edges)) {
        if ((c - p).dot(u) <= 1e-9) continue;
        const double d = (c - p).len();
        if (d < best_d) {
            best_d = d;
            best = c;
        }
    }
    return best;
}

double angle_of(Vec2 c, Vec2 p) { return norm(std::atan2(p.y - c.y, p.x - c.x)); }

// Adds the pieces under new handles in place of the object, in the space
// that receives edits (checked before the object goes).
std::expected<std::vector<Handle>, EngineError> replace_by(Session& session, const pd::Entity& source,
                                                           std::vector<EntityKind> pieces) {
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    const pd::Space space = modify::edit_space(session);
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& d = **writable;
    if (auto present = modify::require_space(d, space); !present) return std::unexpected(present.error());
    d.remove_entity(source.handle);
    std::vector<Handle> out;
    for (EntityKind& piece : pieces) {
        auto added = modify::add_piece(d, space, source.common, std::move(piece));
        if (!added) return std::unexpected(added.error());
        out.push_back(*added);
    }
    return out;
}

// The box of the object's outline, widened a little so that edges touching
// it are not lost to rounding; none for kinds trim hands on.
std::optional<Bounds2> outline_box(const EntityKind& kind) {
    std::vector<Segment> segs;
    if (const auto* line = kind.get_if<pe::KindId::Line>()) {
        segs.push_back(line_seg(xy(line->a), xy(line->b)));
    } else if (const auto* c = kind.get_if<pe::KindId::Circle>()) {
        segs.push_back(circle_seg(xy(c->center), c->radius));
    } else if (const auto* a = kind.get_if<pe::KindId::Arc>()) {
        segs.push_back(arc_seg(xy(a->center), a->radius, norm(a->start), norm(a->end)));
    } else if (const auto* p = kind.get_if<pe::KindId::LwPolyline>()) {
        segs = modify::pline_segments(*p);
    }
    if (segs.empty()) return std::nullopt;
    Bounds2 box = Bounds2::empty();
    for (const Segment& s : segs) {
        const Bounds2 b = s.bounds();
        box.min = {std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y)};
        box.max = {std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y)};
    }
    if (box.is_empty()) return std::nullopt;
    const double size = std::max({std::abs(box.min.x), std::abs(box.min.y), std::abs(box.max.x), std::abs(box.max.y)});
    const double pad = 1e-9 * (1.0 + size);
    box.min = box.min - Vec2{pad, pad};
    box.max = box.max + Vec2{pad, pad};
    return box;
}

std::expected<pd::Entity, EngineError> editable(const Session& session, Handle handle) {
    if (curves::is_locked(session, handle)) return std::unexpected(message("The object is on a locked layer."));
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const pd::Entity* e = modify::find_entity(*d, handle);
    if (e == nullptr) return std::unexpected(message("no such object"));
    return *e;
}

}  // namespace

std::expected<std::vector<Segment>, EngineError> edge_segments(const Session& session, const EdgeChoice& edges,
                                                               Handle self) {
    return edges_near(session, edges, self, std::nullopt);
}

std::expected<std::vector<Segment>, EngineError> edges_near(const Session& session, const EdgeChoice& edges,
                                                            Handle self, const std::optional<Bounds2>& near) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    std::vector<Segment> out;
    const pd::Space space = modify::edit_space(session);
    const pd::store::EntityStore* store = d->space(space);
    if (store == nullptr) return out;
    auto visit = [&](const pd::Entity& e) {
        if (e.handle == self || !d->is_visible(e)) return;
        if (edges.handles && std::ranges::find(*edges.handles, e.handle) == edges.handles->end()) return;
        if (edges.extend) {
            add_extended(out, e);
        } else {
            add_prims(out, e.kind);
        }
    };
    if (near && !edges.extend) {
        // Edges drawn as they are can only cut within the object's box: the
        // space's index gives the entities that meet it, in draw order.
        const auto index = plinwark_engine::spatial::index_for(*d, *store);
        const auto found = plinwark_engine::select::candidates(*d, space, index ? *index : nullptr, *near, true, false);
        if (found) {
            for (const auto& c : *found) visit(*c.entity);
            return out;
        }
    }
    for (const auto& shared : *store) visit(*shared);
    return out;
}

std::expected<std::vector<pe::LwPolyline>, EngineError> trim_polyline(const pe::LwPolyline& pline,
                                                                      std::span<const Segment> edges, Vec2 pick) {
    const std::vector<Segment> segs = modify::pline_segments(pline);
    double total = 0.0;
    std::vector<double> cuts;
    for (const Segment& s : segs) {
        const double len = modify::segment_length(s);
        for (const Vec2 p : crossings(s, edges)) cuts.push_back(total + modify::param_on(s, p) * len);
        total += len;
    }
    const double at = modify::nearest_position(segs, pick);
    std::erase_if(cuts, [&](double c) { return !(c > 1e-9 && c < total - 1e-9); });
    std::ranges::sort(cuts);
    if (cuts.empty()) return std::unexpected(message(NO_CUT));
    std::optional<double> before;
    std::optional<double> after;
    for (const double c : cuts) {
        if (c < at) before = c;
        if (c > at && !after) after = c;
    }
    auto piece = [](std::vector<PolyVertex> vertices) {
        pe::LwPolyline p;
        p.vertices = std::move(vertices);
        return p;
    };
    std::vector<pe::LwPolyline> out;
    if (!pline.closed) {
        if (before) out.push_back(piece(modify::sub_polyline(segs, 0.0, *before)));
        if (after) out.push_back(piece(modify::sub_polyline(segs, *after, total)));
        return out;
    }
    const double b = before.value_or(cuts.back() - total);
    const double a = after.value_or(cuts.front() + total);
    const double start = a > total ? a - total : a;
    double end = a > total ? b : b + total;
    if (!(end > start + 1e-9)) end += total;
    std::vector<Segment> twice = segs;
    twice.insert(twice.end(), segs.begin(), segs.end());
    out.push_back(piece(modify::sub_polyline(twice, start, end)));
    return out;
}

std::expected<std::vector<Handle>, EngineError> trim(Session& session, Handle handle, const EdgeChoice& edges,
                                                     Vec2 pick) {
    auto found = editable(session, handle);
    if (!found) return std::unexpected(found.error());
    const pd::Entity& source = *found;
    auto cutting = edges_near(session, edges, handle, outline_box(source.kind));
    if (!cutting) return std::unexpected(cutting.error());

    std::vector<EntityKind> pieces;
    if (const auto* line = source.kind.get_if<pe::KindId::Line>()) {
        const Vec2 s = xy(line->a);
        const Vec2 e = xy(line->b);
        const Vec2 d = e - s;
        const double l2 = d.len_sq();
        std::vector<double> cuts;
        for (const Vec2 p : crossings(line_seg(s, e), *cutting)) {
            const double t = l2 > 0.0 ? (p - s).dot(d) / l2 : 0.0;
            if (t > 1e-9 && t < 0.999999999) cuts.push_back(t);
        }
        std::ranges::sort(cuts);
        const double tp = l2 <= 1e-18 ? 0.0 : std::clamp((pick - s).dot(d) / l2, 0.0, 1.0);
        double u = 0.0;
        double v = 1.0;
        for (const double c : cuts) {
            if (c < tp) u = c;
            if (c > tp && v == 1.0) v = c;
        }
        if (u == 0.0 && v == 1.0) return std::unexpected(message(NO_CUT));
        if (u > 0.0) pieces.push_back(modify::flat_line(s, s + d * u));
        if (v < 1.0) pieces.push_back(modify::flat_line(s + d * v, e));
    } else if (const auto* circle = source.kind.get_if<pe::KindId::Circle>()) {
        const Vec2 c = xy(circle->center);
        std::vector<double> angles;
        for (const Vec2 p : crossings(circle_seg(c, circle->radius), *cutting)) angles.push_back(angle_of(c, p));
        std::ranges::sort(angles);
        std::vector<double> kept;
        for (const double a : angles) {
            if (kept.empty() || a - kept.back() > 1e-9) kept.push_back(a);
        }
        if (kept.size() < 2)
            return std::unexpected(message("Circle must intersect cutting edges at two or more points."));
        const double ap = angle_of(c, pick);
        std::optional<std::pair<double, double>> gap;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const double prev = kept[i];
            const double next = kept[(i + 1) % kept.size()];
            const double w = norm(next - prev);
            const double dd = norm(ap - prev);
            const double limit = w <= 1e-9 ? geom::curve::TAU + 1e-12 : w + 1e-12;
            if (dd <= limit || geom::curve::TAU - dd < 1e-12) gap = std::pair{prev, next};
        }
        if (gap) pieces.push_back(modify::flat_arc(c, std::abs(circle->radius), gap->second, gap->first));
    } else if (const auto* arc = source.kind.get_if<pe::KindId::Arc>()) {
        const Vec2 c = xy(arc->center);
        const double s = norm(arc->start);
        const double e = norm(arc->end);
        const double sweep = sweep_of(s, e);
        std::vector<double> cuts;
        for (const Vec2 p : crossings(arc_seg(c, arc->radius, s, e), *cutting)) {
            const double v = norm(angle_of(c, p) - s);
            if (v > 1e-9 && v < sweep - 1e-9) cuts.push_back(v);
        }
        std::ranges::sort(cuts);
        const double vp = std::min(norm(angle_of(c, pick) - s), sweep);
        double u = 0.0;
        double v = sweep;
        for (const double x : cuts) {
            if (x < vp) u = x;
            if (x > vp && v == sweep) v = x;
        }
        if (u == 0.0 && v == sweep) return std::unexpected(message(NO_CUT));
        const double r = std::abs(arc->radius);
        if (u > 0.0) pieces.push_back(modify::flat_arc(c, r, s, norm(s + u)));
        if (v < sweep) pieces.push_back(modify::flat_arc(c, r, norm(s + v), e));
    } else if (const auto* pline = source.kind.get_if<pe::KindId::LwPolyline>()) {
        auto cut = trim_polyline(*pline, *cutting, pick);
        if (!cut) return std::unexpected(cut.error());
        for (pe::LwPolyline& p : *cut) pieces.push_back(EntityKind{std::move(p)});
    } else {
        // Other kinds are trimmed by a part of the program that does not
        // exist yet.
        return std::unexpected(message("Cannot trim that object."));
    }
    return replace_by(session, source, std::move(pieces));
}

std::expected<void, EngineError> extend(Session& session, Handle handle, const EdgeChoice& edges, Vec2 pick) {
    auto found = editable(session, handle);
    if (!found) return std::unexpected(found.error());
    const pd::Entity& source = *found;
    auto cutting = edge_segments(session, edges, handle);
    if (!cutting) return std::unexpected(cutting.error());

    std::optional<EntityKind> result;
    if (const auto* line = source.kind.get_if<pe::KindId::Line>()) {
        const Vec2 a = xy(line->a);
        const Vec2 b = xy(line->b);
        const bool move_start = (pick - a).len() <= (pick - b).len();
        const Vec2 p = move_start ? a : b;
        const Vec2 fixed = move_start ? b : a;
        const double len = (p - fixed).len();
        const Vec2 u = len < 1e-9 ? Vec2{} : (p - fixed) / len;
        auto hit = first_ahead(p, u, *cutting);
        if (!hit) return std::unexpected(message(NO_EDGE));
        result = move_start ? modify::flat_line(*hit, b) : modify::flat_line(a, *hit);
    } else if (const auto* arc = source.kind.get_if<pe::KindId::Arc>()) {
        const Vec2 c = xy(arc->center);
        const double r = std::abs(arc->radius);
        const double s = norm(arc->start);
        const double e = norm(arc->end);
        const double sweep = norm(e - s);
        const double beyond = sweep <= 1e-9 ? geom::curve::TAU + 1e-12 : sweep + 1e-12;
        std::vector<double> candidates;
        for (const Vec2 p : crossings(circle_seg(c, r), *cutting)) {
            const double a = angle_of(c, p);
            const double off = norm(a - s);
            if (off > beyond && std::abs(off - geom::curve::TAU) >= 1e-12) candidates.push_back(a);
        }
        const Vec2 ps = c + Vec2{std::cos(s), std::sin(s)} * r;
        const Vec2 pe_ = c + Vec2{std::cos(e), std::sin(e)} * r;
        const bool at_end = (pick - pe_).len() < (pick - ps).len();
        std::optional<double> best;
        double best_d = std::numeric_limits<double>::infinity();
        for (const double a : candidates) {
            double dist = at_end ? norm(a - e) : norm(s - a);
            if (dist <= 1e-9) dist = geom::curve::TAU;
            if (dist < best_d) {
                best_d = dist;
                best = a;
            }
        }
        if (!best) return std::unexpected(message(NO_EDGE));
        result = at_end ? modify::flat_arc(c, r, s, *best) : modify::flat_arc(c, r, *best, e);
    } else if (const auto* pline = source.kind.get_if<pe::KindId::LwPolyline>();
               pline != nullptr && !pline->closed && pline->vertices.size() >= 2) {
        const auto& v = pline->vertices;
        const bool first = (pick - v.front().p).len() <= (pick - v.back().p).len();
        const std::size_t i = first ? 0 : v.size() - 1;
        const std::size_t n = first ? 1 : v.size() - 2;
        const Vec2 p = v[i].p;
        const double len = (p - v[n].p).len();
        const Vec2 u = len < 1e-9 ? Vec2{} : (p - v[n].p) / len;
        auto hit = first_ahead(p, u, *cutting);
        if (!hit) return std::unexpected(message(NO_EDGE));
        pe::LwPolyline out;
        out.vertices = v;
        out.vertices[i].p = *hit;
        result = EntityKind{std::move(out)};
    } else {
        // Other kinds are extended by a part of the program that does not
        // exist yet.
        return std::unexpected(message("Cannot extend that object."));
    }
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    if (auto done = modify::replace_kind(**writable, handle, std::move(*result)); !done) {
        return std::unexpected(EngineError(done.error()));
    }
    return {};
}

}  // namespace plinwark_engine::cmd::trimextend
