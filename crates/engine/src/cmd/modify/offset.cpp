// Offset: a new entity parallel to a curve at a distance, on the side of a
// given point.

#include <algorithm>
#include <cmath>

#include "cmd/modify/modify.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_geom/intersect.hpp"
#include "plinwark_geom/spline.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace geom = plinwark_geom;
using geom::curve::TAU;

namespace {

// The side test: positive when `side` lies to the left of direction d at q.
double side_cross(Vec2 d, Vec2 q, Vec2 side) { return d.x * (side.y - q.y) - d.y * (side.x - q.x); }

Vec2 left_normal(Vec2 d) {
    const double len = d.len();
    if (len <= 1e-9) return {};
    return Vec2{-d.y, d.x} / len;
}

Vec2 offset_xy(const geom::Vec3& p) { return {p.x, p.y}; }

// Even-odd containment, a ray from p to the right crossing the edges.
bool polygon_holds(std::span<const Vec2> pts, Vec2 p) {
    if (pts.size() < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vec2 a = pts[i];
        const Vec2 b = pts[j];
        if ((p.y < a.y) != (p.y < b.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

// Where a segment runs from and to.
Vec2 travel_start(const Segment& s) { return s.start(); }
Vec2 travel_end(const Segment& s) { return s.end(); }

std::optional<EntityKind> offset_pline(const pe::LwPolyline& pline, double d, Vec2 side) {
    std::vector<Segment> segs = pline_segments(pline);
    if (segs.empty()) return std::nullopt;

    // The segment nearest the side point, and the side there.
    std::size_t best = 0;
    double best_dist = std::numeric_limits<double>::infinity();
    Vec2 best_q;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const Vec2 q = segs[i].closest(side);
        const double dist = (side - q).len();
        if (dist < best_dist) {
            best_dist = dist;
            best = i;
            best_q = q;
        }
    }
    Vec2 dir;
    if (const auto* line = std::get_if<geom::curve::Line>(&segs[best].piece)) {
        dir = line->end - line->start;
    } else {
        const auto& arc = std::get<geom::ArcSegment>(segs[best].piece);
        const Vec2 r = segs[best].at(0.5) - arc.arc.center;
        dir = Vec2{-r.y, r.x};
        if (!arc.ccw) dir = -dir;
    }
    const double s = side_cross(dir, best_q, side) > 0.0 ? d : -d;

    std::vector<Segment> moved;
    for (const Segment& seg : segs) {
        if (const auto* line = std::get_if<geom::curve::Line>(&seg.piece)) {
            const Vec2 n = left_normal(line->end - line->start) * s;
            moved.push_back(Segment{geom::curve::Line{line->start + n, line->end + n}});
        } else {
            geom::ArcSegment arc = std::get<geom::ArcSegment>(seg.piece);
            arc.arc.radius = arc.ccw ? arc.arc.radius - s : arc.arc.radius + s;
            if (!(arc.arc.radius > 1e-9)) continue;
            moved.push_back(Segment{arc});
        }
    }
    if (moved.empty()) return std::nullopt;

    const bool closed = pline.closed;
    std::vector<Vec2> points;
    for (std::size_t j = 0; j < moved.size(); ++j) {
        if (j == 0 && !closed) {
            points.push_back(travel_start(moved[0]));
            continue;
        }
        const Segment& prev = moved[j == 0 ? moved.size() - 1 : j - 1];
        const Vec2 pe_ = travel_end(prev);
        const Vec2 ps = travel_start(moved[j]);
        if ((pe_ - ps).len() <= 1e-9) {
            points.push_back(ps);
            continue;
        }
        const auto hits = geom::intersect::intersect_segments_ext(prev, moved[j], true);
        if (hits.empty()) {
            points.push_back(ps);
            continue;
        }
        Vec2 nearest = hits.front();
        for (const Vec2 h : hits) {
            if ((h - pe_).len() < (nearest - pe_).len()) nearest = h;
        }
        points.push_back(nearest);
    }

    std::vector<PolyVertex> vertices;
    for (std::size_t j = 0; j < moved.size(); ++j) {
        PolyVertex v{points[j], 0.0, 0.0, 0.0};
        if (const auto* arc = std::get_if<geom::ArcSegment>(&moved[j].piece)) {
            const Vec2 next = j + 1 < moved.size() ? points[j + 1] : (closed ? points[0] : travel_end(moved[j]));
            double sweep;
            if ((next - points[j]).len() <= 1e-9) {
                sweep = sweep_of(arc->arc.start_angle, arc->arc.end_angle);
            } else {
                const Vec2 c = arc->arc.center;
                const double av = norm(std::atan2(points[j].y - c.y, points[j].x - c.x));
                const double an = norm(std::atan2(next.y - c.y, next.x - c.x));
                sweep = norm(arc->ccw ? an - av : av - an);
                if (!(sweep > 1e-9) || !std::isfinite(sweep)) sweep = TAU;
            }
            const double bulge = std::tan(sweep / 4.0);
            v.bulge = arc->ccw ? bulge : -bulge;
        }
        vertices.push_back(v);
    }
    if (!closed) vertices.push_back(PolyVertex{travel_end(moved.back()), 0.0, 0.0, 0.0});

    pe::LwPolyline out;
    out.vertices = std::move(vertices);
    out.closed = closed;
    out.const_width = pline.const_width;
    return EntityKind{std::move(out)};
}

}  // namespace

std::vector<Vec2> offset_points(std::span<const Vec2> points, bool closed, double s) {
    std::vector<Vec2> out;
    const std::size_t n = points.size();
    if (n == 0) return out;
    if (n == 1) {
        if (!closed) return {points[0] + Vec2{0.0, s}};
        return {points[0]};
    }
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 t;
        if (closed && (i == 0 || i == n - 1)) {
            t = n >= 3 ? points[1] - points[n - 2] : points[1] - points[0];
        } else if (i == 0) {
            t = points[1] - points[0];
        } else if (i == n - 1) {
            t = points[n - 1] - points[n - 2];
        } else {
            t = points[i + 1] - points[i - 1];
        }
        out.push_back(points[i] + left_normal(t) * s);
    }
    return out;
}

std::optional<EntityKind> offset_kind(const EntityKind& kind, double d, Vec2 side) {
    if (const auto* line = kind.get_if<pe::KindId::Line>()) {
        const Vec2 a = offset_xy(line->a);
        const Vec2 b = offset_xy(line->b);
        const Vec2 dir = b - a;
        if (dir.len() <= 1e-9) return flat_line(a, b);
        const double s = side_cross(dir, a, side) < 0.0 ? -d : d;
        const Vec2 n = left_normal(dir) * s;
        return flat_line(a + n, b + n);
    }
    for (const pe::KindId id : {pe::KindId::Ray, pe::KindId::XLine}) {
        if (kind.id() != id) continue;
        pe::RayLine ray = id == pe::KindId::Ray ? *kind.get_if<pe::KindId::Ray>() : *kind.get_if<pe::KindId::XLine>();
        const Vec2 dir = offset_xy(ray.dir);
        const Vec2 base = offset_xy(ray.base);
        const double s = side_cross(dir, base, side) < 0.0 ? -d : d;
        const Vec2 moved = base + left_normal(dir) * s;
        ray.base = {moved.x, moved.y, 0.0};
        return id == pe::KindId::Ray ? EntityKind::make<pe::KindId::Ray>(ray)
                                     : EntityKind::make<pe::KindId::XLine>(ray);
    }
    if (const auto* circle = kind.get_if<pe::KindId::Circle>()) {
        const Vec2 c = offset_xy(circle->center);
        const double r = circle->radius;
        const double nr = (side - c).len() < r ? r - d : r + d;
        if (!(nr > 1e-12)) return std::nullopt;
        return EntityKind{pe::Circle{{c.x, c.y, 0.0}, nr}};
    }
    if (const auto* arc = kind.get_if<pe::KindId::Arc>()) {
        const Vec2 c = offset_xy(arc->center);
        const double r = arc->radius;
        const double nr = (side - c).len() < r ? r - d : r + d;
        if (!(nr > 1e-12)) return std::nullopt;
        return flat_arc(c, nr, norm(arc->start), norm(arc->end));
    }
    if (const auto* el = kind.get_if<pe::KindId::Ellipse>()) {
        const geom::curve::Ellipse e{offset_xy(el->center), offset_xy(el->major), el->ratio, el->start, el->end};
        std::vector<Vec2> samples;
        e.tessellate(samples, 0.001 * e.major.len());
        const double s = polygon_holds(samples, side) ? d : -d;
        const double sweep = norm(el->end - el->start);
        const bool closed = sweep <= 1e-9 || std::abs(sweep - TAU) < 1e-9;
        std::vector<PolyVertex> vertices;
        for (const Vec2 p : offset_points(samples, closed, s)) vertices.push_back(PolyVertex{p, 0.0, 0.0, 0.0});
        return plain_pline(std::move(vertices), closed);
    }
    if (const auto* pline = kind.get_if<pe::KindId::LwPolyline>()) return offset_pline(*pline, d, side);
    if (const auto* spline = kind.get_if<pe::KindId::Spline>()) {
        const std::vector<Vec2> samples = spline->tessellate(0.001);
        if (samples.empty()) return std::nullopt;
        const std::size_t n = samples.size();
        const Vec2 m = samples[n / 2];
        const Vec2 next = samples[std::min(n / 2 + 1, n - 1)];
        const double s = side_cross(next - m, m, side) > 0.0 ? d : -d;
        const std::vector<Vec2> moved = offset_points(samples, spline->closed, s);
        std::vector<Vec2> fit;
        if (n > 40) {
            for (std::size_t k = 0; k < 40; ++k) fit.push_back(moved[k * n / 40]);
            fit.push_back(moved.back());
        } else {
            fit = moved;
        }
        return EntityKind{geom::spline::Spline::fit_with(fit, spline->closed, {})};
    }
    return std::nullopt;
}

std::expected<Handle, EngineError> add_offset(Session& session, const pd::Entity& source, EntityKind kind,
                                              bool current_layer, bool erase_source) {
    const pd::Space space = edit_space(session);
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& d = **writable;
    pd::Common common = source.common;
    if (current_layer) {
        const pd::header::HVal* clayer = d.header.get("CLAYER");
        common.layer = clayer != nullptr && clayer->if_str() != nullptr ? *clayer->if_str() : std::string("0");
    }
    if (auto present = require_space(d, space); !present) return std::unexpected(present.error());
    auto added = add_piece(d, space, std::move(common), std::move(kind));
    if (!added) return std::unexpected(added.error());
    if (erase_source) {
        const pd::Entity* e = find_entity(d, source.handle);
        if (e != nullptr && !layer_locked(d, *e)) d.remove_entity(source.handle);
    }
    return *added;
}

std::pair<bool, bool> offset_options(const Session& session) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return {false, false};
    auto flag = [&](std::string_view name) {
        const pd::header::HVal* v = d->header.get(name);
        if (v == nullptr) return false;
        const auto i = v->as_i64();
        return i.has_value() && *i != 0;
    };
    return {flag("OFFSETERASE"), flag("OFFSETLAYER")};
}

std::expected<double, EngineError> set_offset_distance(Session& session, double x) {
    if (!(x > 0.0) || !std::isfinite(x)) return std::unexpected(EngineError::message("Requires a positive distance."));
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    (*writable)->header.set("OFFSETDIST", pd::header::HVal::real(x));
    return x;
}

Ran run_offset(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    if (targets->empty()) return std::unexpected(bad("offset", "`handle` is required"));
    const Handle h = targets->front();
    auto distance = f64_req("offset", params, "distance");
    if (!distance) return std::unexpected(distance.error());
    auto side = point_req("offset", params, "side");
    if (!side) return std::unexpected(side.error());
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const pd::Entity* source = find_entity(*d, h);
    if (source == nullptr) return std::unexpected(bad("offset", "no such object"));
    const pd::Entity copy = *source;
    auto kind = offset_kind(copy.kind, std::abs(*distance), *side);
    if (!kind) return std::unexpected(bad("offset", "cannot offset that object"));
    bool current = false;
    if (auto layer = str_param(params, "layer")) {
        const std::string lower = plinwark_support::unicode::ascii_lower(*layer);
        if (lower == "current") {
            current = true;
        } else if (lower != "source") {
            return std::unexpected(bad("offset", "`layer` is \"source\" or \"current\""));
        }
    }
    const bool erase_source = bool_or(params, "erase", false);
    auto added = add_offset(session, copy, std::move(*kind), current, erase_source);
    if (!added) return std::unexpected(added.error());
    Json out = Json::object();
    out.set("handle", Json(added->hex()));
    return out;
}

}  // namespace plinwark_engine::cmd::modify
