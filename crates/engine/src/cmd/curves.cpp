// Chains, distances, picks, handles and the small curve computations shared
// by drawing and editing commands.

#include "cmd/curves.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity/prim.hpp"
#include "plinwark_engine/doc_state.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/select.hpp"
#include "plinwark_geom/intersect.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::curves {

namespace {

namespace ent = plinwark_doc::entity;
using ent::KindId;
using plinwark_geom::ArcSegment;
using plinwark_geom::Line;

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double INF = std::numeric_limits<double>::infinity();
// Below this a sweep is a full turn.
constexpr double FULL_TURN_EPS = 1e-9;
// Consecutive tessellation points closer than this make no piece.
constexpr double SAME_POINT = 1e-15;
// Directions shorter than this have none.
constexpr double DIR_EPS = 1e-9;
// Pieces whose squared length is at most this count as their start point.
constexpr double DEGENERATE_LEN_SQ = 1e-18;

Vec2 xy(const ent::Vec3& v) { return {v.x, v.y}; }

Vec2 unit_or_zero(Vec2 v) {
    const double len = v.len();
    return len < DIR_EPS ? Vec2{} : v / len;
}

Vec2 on_circle(Vec2 center, double radius, double angle) {
    return center + Vec2{std::cos(angle), std::sin(angle)} * radius;
}

void add_lines(std::vector<Segment>& out, const std::vector<Vec2>& points) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        if ((points[i] - points[i - 1]).len() < SAME_POINT) continue;
        out.push_back(Segment{Line{points[i - 1], points[i]}});
    }
}

double piece_len(const Segment& s) {
    if (const auto* l = std::get_if<Line>(&s.piece)) return (l->end - l->start).len();
    const auto& a = std::get<ArcSegment>(s.piece).arc;
    return full_sweep(a.start_angle, a.end_angle) * a.radius;
}

Vec2 travelled_start(const Segment& s) {
    if (const auto* l = std::get_if<Line>(&s.piece)) return l->start;
    const auto& a = std::get<ArcSegment>(s.piece);
    return on_circle(a.arc.center, a.arc.radius, a.ccw ? a.arc.start_angle : a.arc.end_angle);
}

Vec2 travelled_end(const Segment& s) {
    if (const auto* l = std::get_if<Line>(&s.piece)) return l->end;
    const auto& a = std::get<ArcSegment>(s.piece);
    return on_circle(a.arc.center, a.arc.radius, a.ccw ? a.arc.end_angle : a.arc.start_angle);
}

// The unit tangent of a piece at the point p on it.
Vec2 piece_tangent(const Segment& s, Vec2 p) {
    if (const auto* l = std::get_if<Line>(&s.piece)) return unit_or_zero(l->end - l->start);
    const auto& a = std::get<ArcSegment>(s.piece);
    const Vec2 r = p - a.arc.center;
    const Vec2 t = unit_or_zero(Vec2{-r.y, r.x});
    return a.ccw ? t : t * -1.0;
}

// Distance from p to the segment from a to b, projection clamped.
double seg_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const double len_sq = d.len_sq();
    if (len_sq <= DEGENERATE_LEN_SQ) return (p - a).len();
    const double t = std::clamp((p - a).dot(d) / len_sq, 0.0, 1.0);
    return (p - (a + d * t)).len();
}

double prim_distance(const ent::Prim& prim, Vec2 p) {
    struct Visitor {
        Vec2 p;
        double operator()(const ent::prim::Seg& s) const {
            if (const auto* l = std::get_if<Line>(&s.piece)) return seg_distance(p, l->start, l->end);
            return (p - std::get<ArcSegment>(s.piece).arc.closest(p)).len();
        }
        double operator()(const ent::prim::Circle& c) const {
            const Vec2 d = p - c.center;
            const double len = d.len();
            const Vec2 at = len <= DIR_EPS ? c.center + Vec2{c.radius, 0.0} : c.center + d / len * c.radius;
            return (p - at).len();
        }
        double operator()(const ent::prim::Ellipse& e) const { return (p - e.closest(p)).len(); }
        double operator()(const ent::prim::Spline& s) const {
            const std::vector<Vec2> pts = s.tessellate(1e-3);
            double best = INF;
            if (pts.size() == 1) best = (p - pts[0]).len();
            for (std::size_t i = 1; i < pts.size(); ++i) best = std::min(best, seg_distance(p, pts[i - 1], pts[i]));
            return best;
        }
        double operator()(const ent::prim::Point& q) const { return (p - q.p).len(); }
        double operator()(const ent::prim::Infinite& l) const {
            const double len_sq = l.dir.len_sq();
            if (len_sq <= DEGENERATE_LEN_SQ) return (p - l.base).len();
            const double t = (p - l.base).dot(l.dir) / len_sq;
            return (p - (l.base + l.dir * t)).len();
        }
        double operator()(const ent::prim::Polygon& poly) const {
            double best = INF;
            for (std::size_t i = 1; i < poly.corners.size(); ++i)
                best = std::min(best, seg_distance(p, poly.corners[i - 1], poly.corners[i]));
            return best;
        }
    };
    return std::visit(Visitor{p}, prim);
}

// The model space, then each layout's paper space, in order.
template <class F>
const plinwark_doc::Shared<plinwark_doc::Entity>* find_anywhere(const plinwark_doc::Drawing& d, Handle h) {
    if (const auto* e = d.model.get(h)) return e;
    for (const auto& layout : d.layouts) {
        if (const auto* e = layout.entities.get(h)) return e;
    }
    return nullptr;
}

// Foot of the perpendicular from x on the unbounded line.
Vec2 line_foot(const TanObj::Line& l, Vec2 x) {
    const Vec2 d = l.p2 - l.p1;
    const double len_sq = d.len_sq();
    const double t = len_sq <= DEGENERATE_LEN_SQ ? 0.0 : (x - l.p1).dot(d) / len_sq;
    return l.p1 + d * t;
}

Vec2 left_normal(const TanObj::Line& l) {
    const double len = (l.p2 - l.p1).len();
    if (len <= DIR_EPS) return {};
    return Vec2{-(l.p2.y - l.p1.y), l.p2.x - l.p1.x} / len;
}

// Candidate centres where two offset objects meet.
std::vector<Vec2> meet(const TanObj& a, const TanObj& b) {
    const auto* la = std::get_if<TanObj::Line>(&a.form);
    const auto* lb = std::get_if<TanObj::Line>(&b.form);
    const auto* ca = std::get_if<TanObj::Round>(&a.form);
    const auto* cb = std::get_if<TanObj::Round>(&b.form);
    std::vector<Vec2> out;
    if (la != nullptr && lb != nullptr) {
        const Vec2 da = la->p2 - la->p1;
        const Vec2 db = lb->p2 - lb->p1;
        const double cross = da.cross(db);
        if (std::abs(cross) < std::max(da.len() * db.len(), 1e-300) * 1e-14) return out;
        const double t = (lb->p1 - la->p1).cross(db) / cross;
        out.push_back(la->p1 + da * t);
        return out;
    }
    if (la != nullptr || lb != nullptr) {
        const TanObj::Line& l = la != nullptr ? *la : *lb;
        const TanObj::Round& c = la != nullptr ? *cb : *ca;
        for (const auto& hit : plinwark_geom::intersect::line_circle(l.p1, l.p2, c.center, c.radius))
            out.push_back(hit.point);
        return out;
    }
    return plinwark_geom::intersect::circle_circle(Circle{ca->center, ca->radius}, Circle{cb->center, cb->radius});
}

// How far x is from being the centre of a circle of radius r tangent to obj.
double tangency_error(const TanObj& obj, Vec2 x, double r) {
    if (const auto* l = std::get_if<TanObj::Line>(&obj.form)) return std::abs((x - line_foot(*l, x)).len() - r);
    const auto& c = std::get<TanObj::Round>(obj.form);
    const double d = (x - c.center).len();
    return std::min(std::abs(d - (c.radius + r)), std::abs(d - std::abs(c.radius - r)));
}

bool arc_ok(const Arc& a) {
    return a.center.is_finite() && std::isfinite(a.radius) && std::isfinite(a.start_angle) &&
           std::isfinite(a.end_angle) && a.radius > 1e-9;
}

std::optional<Arc> made(Vec2 center, double radius, double start, double end) {
    Arc a{center, radius, norm_angle(start), norm_angle(end)};
    if (!arc_ok(a)) return std::nullopt;
    return a;
}

double angle_of(Vec2 center, Vec2 p) { return norm_angle(std::atan2(p.y - center.y, p.x - center.x)); }

}  // namespace

// ---------------------------------------------------------------- angles

double norm_angle(double angle) {
    if (!std::isfinite(angle)) return 0.0;
    double r = std::fmod(angle, TAU);
    if (r < 0.0) r += TAU;
    if (r >= TAU) r = 0.0;
    return r;
}

double full_sweep(double start, double end) {
    const double s = norm_angle(end - start);
    return s <= FULL_TURN_EPS ? TAU : s;
}

Vec2 midpoint(Vec2 a, Vec2 b) {
    constexpr double HALF_MAX = 8.988465674311579e307;
    auto mid = [](double u, double v) {
        return std::abs(u) <= HALF_MAX && std::abs(v) <= HALF_MAX ? (u + v) / 2.0 : u / 2.0 + v / 2.0;
    };
    return {mid(a.x, b.x), mid(a.y, b.y)};
}

// ---------------------------------------------------------------- chains

std::optional<Chain> Chain::of(const plinwark_doc::EntityKind& kind) {
    Chain c;
    switch (kind.id()) {
        case KindId::Line: {
            const auto& l = *kind.get_if<KindId::Line>();
            c.segments.push_back(Segment{Line{xy(l.a), xy(l.b)}});
            break;
        }
        case KindId::Circle: {
            const auto& ci = *kind.get_if<KindId::Circle>();
            const double r = std::abs(ci.radius);
            c.segments.push_back(Segment{ArcSegment{Arc{xy(ci.center), r, 0.0, std::numbers::pi}, true}});
            c.segments.push_back(Segment{ArcSegment{Arc{xy(ci.center), r, std::numbers::pi, 0.0}, true}});
            c.closed = true;
            break;
        }
        case KindId::Arc: {
            const auto& a = *kind.get_if<KindId::Arc>();
            c.segments.push_back(Segment{
                ArcSegment{Arc{xy(a.center), std::abs(a.radius), norm_angle(a.start), norm_angle(a.end)}, true}});
            break;
        }
        case KindId::Ellipse: {
            const auto& e = *kind.get_if<KindId::Ellipse>();
            const plinwark_geom::Ellipse ge{xy(e.center), xy(e.major), e.ratio, e.start, e.end};
            std::vector<Vec2> pts;
            ge.tessellate(pts, 1e-4 * xy(e.major).len());
            add_lines(c.segments, pts);
            const double sweep = norm_angle(e.end - e.start);
            c.closed = sweep <= FULL_TURN_EPS || std::abs(sweep - TAU) <= FULL_TURN_EPS;
            break;
        }
        case KindId::LwPolyline: {
            const auto& p = *kind.get_if<KindId::LwPolyline>();
            c.segments = plinwark_geom::Polyline{p.vertices, p.closed}.segments();
            c.closed = p.closed;
            break;
        }
        case KindId::Polyline3d: {
            const auto& p = *kind.get_if<KindId::Polyline3d>();
            std::vector<Vec2> pts;
            pts.reserve(p.points.size() + 1);
            for (const auto& v : p.points) pts.push_back(xy(v));
            if (p.closed && !pts.empty()) pts.push_back(pts.front());
            add_lines(c.segments, pts);
            c.closed = p.closed;
            break;
        }
        case KindId::Spline: {
            const auto& s = *kind.get_if<KindId::Spline>();
            add_lines(c.segments, s.tessellate(1e-4));
            c.closed = s.closed;
            break;
        }
        default:
            return std::nullopt;
    }
    if (c.segments.empty()) return std::nullopt;
    return c;
}

std::optional<Vec2> Chain::start() const {
    if (segments.empty()) return std::nullopt;
    return travelled_start(segments.front());
}

std::optional<Vec2> Chain::end() const {
    if (segments.empty()) return std::nullopt;
    return travelled_end(segments.back());
}

std::vector<PolyVertex> Chain::vertices() const {
    std::vector<PolyVertex> out;
    out.reserve(segments.size() + 1);
    for (const Segment& s : segments) {
        double bulge = 0.0;
        if (const auto* a = std::get_if<ArcSegment>(&s.piece)) {
            const double sweep = full_sweep(a->arc.start_angle, a->arc.end_angle);
            bulge = a->ccw ? std::tan(sweep / 4.0) : std::tan(-sweep / 4.0);
        }
        out.push_back(PolyVertex{travelled_start(s), bulge, 0.0, 0.0});
    }
    if (!closed && !segments.empty()) out.push_back(PolyVertex{travelled_end(segments.back()), 0.0, 0.0, 0.0});
    return out;
}

std::optional<std::pair<Vec2, Vec2>> Chain::at_length(double s) const {
    if (segments.empty()) return std::nullopt;
    double before = 0.0;
    for (const Segment& seg : segments) {
        const double len = piece_len(seg);
        if (len > 0.0 && s <= before + len + 1e-12) {
            const double t = std::clamp((s - before) / len, 0.0, 1.0);
            const Vec2 p = seg.at(t);
            return std::pair{p, piece_tangent(seg, p)};
        }
        before += len;
    }
    const Vec2 p = travelled_end(segments.back());
    return std::pair{p, piece_tangent(segments.back(), p)};
}

double kind_distance(const plinwark_doc::EntityKind& kind, Vec2 p) {
    double best = INF;
    bool any = false;
    for (const ent::Prim& prim : ent::prims(kind)) {
        const double d = prim_distance(prim, p);
        if (!any || std::isnan(best) || (!std::isnan(d) && d < best)) best = d;
        any = true;
    }
    return best;
}

std::optional<std::pair<Vec2, Vec2>> last_curve_end(const Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::nullopt;
    const std::optional<std::string> layout = session.space();
    const plinwark_doc::store::EntityStore* store = layout ? d->space(plinwark_doc::Space::paper(*layout)) : &d->model;
    if (store == nullptr) return std::nullopt;
    const auto& chunks = store->chunks();
    for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) {
        const auto& items = (*chunk)->entities;
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const plinwark_doc::EntityKind& kind = (*it)->kind;
            if (const auto* l = kind.get_if<KindId::Line>()) {
                const Vec2 a = xy(l->a);
                const Vec2 b = xy(l->b);
                const double len = (b - a).len();
                if (len > 1e-9) return std::pair{b, (b - a) / len};
            } else if (const auto* p = kind.get_if<KindId::LwPolyline>()) {
                if (p->closed) continue;
                const auto segs = plinwark_geom::Polyline{p->vertices, false}.segments();
                if (!segs.empty()) return std::pair{travelled_end(segs.back()), segs.back().tangent(1.0)};
            } else if (const auto* a = kind.get_if<KindId::Arc>()) {
                const double e = norm_angle(a->end);
                return std::pair{on_circle(xy(a->center), std::abs(a->radius), e), Vec2{-std::sin(e), std::cos(e)}};
            }
        }
    }
    return std::nullopt;
}

double spline_param_of(const plinwark_geom::spline::Spline& spline, Vec2 p) {
    const auto knot = [&](std::size_t i, double fallback) {
        return i < spline.knots.size() ? spline.knots[i] : fallback;
    };
    const double lo = knot(spline.degree, 0.0);
    const double hi = knot(spline.control.size(), 1.0);
    const double range = hi - lo;
    constexpr int SAMPLES = 400;
    double kept = lo;
    double best = INF;
    for (int i = 0; i <= SAMPLES; ++i) {
        const double t = lo + range * static_cast<double>(i) / SAMPLES;
        const double d = (spline.eval(t) - p).len();
        if (d < best) {
            best = d;
            kept = t;
        }
    }
    const double step = range / SAMPLES;
    double a = std::max(kept - step, std::min(lo, hi));
    double b = std::min(kept + step, std::max(lo, hi));
    for (int i = 0; i < 60; ++i) {
        const double m1 = a + (b - a) / 3.0;
        const double m2 = b - (b - a) / 3.0;
        if ((spline.eval(m1) - p).len() < (spline.eval(m2) - p).len()) {
            b = m2;
        } else {
            a = m1;
        }
    }
    return (a + b) / 2.0;
}

std::vector<PolyVertex> reverse_vertices(std::span<const PolyVertex> v, bool closed) {
    const std::size_t n = v.size();
    if (n <= 1) return {v.begin(), v.end()};
    std::vector<PolyVertex> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i].p = v[n - 1 - i].p;
        std::optional<std::size_t> from;
        if (i < n - 1) {
            from = n - 2 - i;
        } else if (closed) {
            from = n - 1;
        }
        if (from) {
            out[i].bulge = -v[*from].bulge;
            out[i].start_width = v[*from].end_width;
            out[i].end_width = v[*from].start_width;
        }
    }
    return out;
}

double bulge_through(Vec2 start, Vec2 through, Vec2 end) {
    const std::optional<Arc> arc = Arc::from_3_points(start, through, end);
    if (!arc) return 0.0;
    const double sweep = full_sweep(arc->start_angle, arc->end_angle);
    const double tol = std::max(arc->radius, 1.0) * 1e-6;
    const Vec2 arc_start = arc->point_at(arc->start_angle);
    return (arc_start - start).len() <= tol ? std::tan(sweep / 4.0) : -std::tan(sweep / 4.0);
}

// ---------------------------------------------------------------- object access

std::expected<plinwark_doc::Entity, EngineError> entity(const Session& session, Handle handle) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    if (const auto* e = find_anywhere<void>(*d, handle)) return **e;
    return std::unexpected(EngineError::message("no such object"));
}

std::optional<Handle> pick_at(const Session& session, Vec2 p) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return std::nullopt;
    const double aperture =
        1.5 * std::max(session.settings().pickbox, 1.0) * doc->view().height / std::max(session.canvas_height(), 1.0);
    const std::optional<std::string> layout = session.space();
    const plinwark_doc::Space space = layout ? plinwark_doc::Space::paper(*layout) : plinwark_doc::Space::model();
    return snap::select::pick(*doc->drawing, space, p, aperture);
}

bool is_locked(const Session& session, Handle handle) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return false;
    if (const auto* e = find_anywhere<void>(*d, handle)) {
        const std::string_view layer = (*e)->common.layer.view();
        for (const auto& l : d->layers) {
            if (plinwark_support::unicode::eq_ignore_ascii_case(l.name, layer)) {
                if (l.locked) return true;
                break;
            }
        }
    }
    if (d->refedit) {
        for (const auto& w : d->refedit->working) {
            if (w.handle == handle) return false;
        }
        return true;
    }
    return false;
}

std::optional<Handle> handle_value(const plinwark_support::json::Value& value) {
    if (value.is_string()) return Handle::parse_hex(value.as_string());
    if (value.type() == plinwark_support::json::Value::Type::UInt) return Handle{value.as_uint()};
    return std::nullopt;
}

std::optional<Handle> handle_param(const plinwark_support::json::Value& params, std::string_view key) {
    if (!params.is_object()) return std::nullopt;
    const auto* v = params.find(key);
    if (v == nullptr) return std::nullopt;
    return handle_value(*v);
}

// ---------------------------------------------------------------- tangent objects

std::optional<TanObj> TanObj::from_kind(const plinwark_doc::EntityKind& kind, Vec2 pick) {
    switch (kind.id()) {
        case KindId::Line: {
            const auto& l = *kind.get_if<KindId::Line>();
            if ((xy(l.b) - xy(l.a)).len() <= DIR_EPS) return std::nullopt;
            return TanObj{Line{xy(l.a), xy(l.b)}};
        }
        case KindId::Circle: {
            const auto& c = *kind.get_if<KindId::Circle>();
            return TanObj{Round{xy(c.center), std::abs(c.radius)}};
        }
        case KindId::Arc: {
            const auto& a = *kind.get_if<KindId::Arc>();
            return TanObj{Round{xy(a.center), std::abs(a.radius)}};
        }
        case KindId::LwPolyline: {
            const auto& p = *kind.get_if<KindId::LwPolyline>();
            const auto segs = plinwark_geom::Polyline{p.vertices, p.closed}.segments();
            const Segment* best = nullptr;
            double best_d = INF;
            for (const Segment& s : segs) {
                double d = 0.0;
                if (const auto* l = std::get_if<plinwark_geom::Line>(&s.piece)) {
                    d = seg_distance(pick, l->start, l->end);
                } else {
                    d = (pick - std::get<ArcSegment>(s.piece).arc.closest(pick)).len();
                }
                if (best == nullptr || d < best_d) {
                    best = &s;
                    best_d = d;
                }
            }
            if (best == nullptr) return std::nullopt;
            if (const auto* l = std::get_if<plinwark_geom::Line>(&best->piece)) return TanObj{Line{l->start, l->end}};
            const auto& a = std::get<ArcSegment>(best->piece).arc;
            return TanObj{Round{a.center, std::abs(a.radius)}};
        }
        case KindId::Ray:
        case KindId::XLine: {
            const auto& r = kind.id() == KindId::Ray ? *kind.get_if<KindId::Ray>() : *kind.get_if<KindId::XLine>();
            return TanObj{Line{xy(r.base), xy(r.base) + xy(r.dir)}};
        }
        default:
            return std::nullopt;
    }
}

Vec2 TanObj::touch(Vec2 center, double radius) const {
    if (const auto* l = std::get_if<Line>(&form)) {
        if ((l->p2 - l->p1).len_sq() <= DEGENERATE_LEN_SQ) return l->p1;
        return line_foot(*l, center);
    }
    const auto& c = std::get<Round>(form);
    const Vec2 d = center - c.center;
    const Vec2 u = d.len() <= DIR_EPS ? Vec2{1.0, 0.0} : d / d.len();
    const Vec2 plus = c.center + u * c.radius;
    const Vec2 minus = c.center - u * c.radius;
    const double ep = std::abs((plus - center).len() - radius);
    const double em = std::abs((minus - center).len() - radius);
    return em < ep ? minus : plus;
}

std::vector<TanObj> TanObj::offsets(double r) const {
    if (const auto* l = std::get_if<Line>(&form)) {
        const Vec2 n = left_normal(*l);
        return {TanObj{Line{l->p1 + n * r, l->p2 + n * r}}, TanObj{Line{l->p1 - n * r, l->p2 - n * r}}};
    }
    const auto& c = std::get<Round>(form);
    std::vector<TanObj> out{TanObj{Round{c.center, std::abs(c.radius + r)}}};
    if (std::abs(c.radius - r) > 1e-9) out.push_back(TanObj{Round{c.center, std::abs(c.radius - r)}});
    return out;
}

double TanEq::residual(Vec2 c, double rho) const {
    switch (form) {
        case Form::LineLeft:
            return normal.dot(c) + offset - rho;
        case Form::LineRight:
            return normal.dot(c) + offset + rho;
        default:
            break;
    }
    const double d = std::max((c - center).len(), 1e-12);
    switch (form) {
        case Form::Outside:
            return d - (radius + rho);
        case Form::Inside:
            return d - (radius - rho);
        default:
            return d + radius - rho;
    }
}

std::array<double, 3> TanEq::gradient(Vec2 c, double /*rho*/) const {
    if (form == Form::LineLeft) return {normal.x, normal.y, -1.0};
    if (form == Form::LineRight) return {normal.x, normal.y, 1.0};
    const double d = std::max((c - center).len(), 1e-12);
    const Vec2 g = (c - center) / d;
    const double dr = form == Form::Inside ? 1.0 : -1.0;
    return {g.x, g.y, dr};
}

std::vector<TanEq> eq_variants(const TanObj& obj) {
    if (const auto* l = std::get_if<TanObj::Line>(&obj.form)) {
        const Vec2 n = left_normal(*l);
        const double off = -n.dot(l->p1);
        return {TanEq{TanEq::Form::LineLeft, n, off, {}, 0.0}, TanEq{TanEq::Form::LineRight, n, off, {}, 0.0}};
    }
    const auto& c = std::get<TanObj::Round>(obj.form);
    return {TanEq{TanEq::Form::Outside, {}, 0.0, c.center, c.radius},
            TanEq{TanEq::Form::Inside, {}, 0.0, c.center, c.radius},
            TanEq{TanEq::Form::Around, {}, 0.0, c.center, c.radius}};
}

std::optional<Circle> ttr(const TanObj& a, Vec2 qa, const TanObj& b, Vec2 qb, double r) {
    if (!std::isfinite(r) || r <= 1e-9) return std::nullopt;
    const double tol = std::max(r, 1.0) * 1e-6;
    std::optional<Vec2> best;
    double best_score = INF;
    for (const TanObj& oa : a.offsets(r)) {
        for (const TanObj& ob : b.offsets(r)) {
            for (const Vec2 x : meet(oa, ob)) {
                if (!x.is_finite()) continue;
                if (tangency_error(a, x, r) > tol || tangency_error(b, x, r) > tol) continue;
                const double score = (a.touch(x, std::abs(r)) - qa).len() + (b.touch(x, std::abs(r)) - qb).len();
                if (!best || score < best_score) {
                    best = x;
                    best_score = score;
                }
            }
        }
    }
    if (!best) return std::nullopt;
    return Circle{*best, std::abs(r)};
}

std::optional<Circle> ttt(const std::array<std::pair<TanObj, Vec2>, 3>& objects) {
    const Vec2 qa = objects[0].second;
    const Vec2 qb = objects[1].second;
    const Vec2 qc = objects[2].second;
    const Vec2 g = (qa + qb + qc) / 3.0;
    const double mean = ((g - qa).len() + (g - qb).len() + (g - qc).len()) / 3.0;
    std::vector<std::pair<Vec2, double>> starts{{g, std::max(mean, 0.001)}};
    if (const auto c3 = Circle::from_3_points(qa, qb, qc)) starts.emplace_back(c3->center, c3->radius);

    double scale = std::isnan(mean) ? (qa - qb).len() : std::max(mean, (qa - qb).len());
    scale = std::max(scale, 1e-6);
    const double res_tol = 1e-11 * scale;
    const double min_r = 1e-9 * scale;
    const double max_r = 1e6 * scale;

    const auto ea = eq_variants(objects[0].first);
    const auto eb = eq_variants(objects[1].first);
    const auto ec = eq_variants(objects[2].first);
    std::optional<Circle> best;
    double best_score = INF;
    for (const TanEq& e1 : ea) {
        for (const TanEq& e2 : eb) {
            for (const TanEq& e3 : ec) {
                const std::array<const TanEq*, 3> eqs{&e1, &e2, &e3};
                for (const auto& [c0, r0] : starts) {
                    Vec2 c = c0;
                    double rho = r0;
                    bool converged = false;
                    for (int step = 0; step < 60; ++step) {
                        std::array<double, 3> f{};
                        double worst = std::numeric_limits<double>::quiet_NaN();
                        for (int i = 0; i < 3; ++i) {
                            f[i] = eqs[i]->residual(c, rho);
                            const double m = std::abs(f[i]);
                            if (std::isnan(worst) || m > worst) worst = m;
                        }
                        if (worst < res_tol) {
                            converged = true;
                            break;
                        }
                        std::array<std::array<double, 3>, 3> j{};
                        for (int i = 0; i < 3; ++i) j[i] = eqs[i]->gradient(c, rho);
                        const auto det3 = [](const std::array<std::array<double, 3>, 3>& m) {
                            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                                   m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
                        };
                        const double det = det3(j);
                        if (!std::isfinite(det) || std::abs(det) < 1e-14) break;
                        std::array<double, 3> delta{};
                        for (int k = 0; k < 3; ++k) {
                            auto m = j;
                            for (int i = 0; i < 3; ++i) m[i][k] = f[i];
                            delta[k] = det3(m) / det;
                        }
                        c = c - Vec2{delta[0], delta[1]};
                        rho -= delta[2];
                        if (!c.is_finite() || !std::isfinite(rho)) break;
                    }
                    if (!converged || !(rho > min_r) || rho > max_r) continue;
                    const double r = std::abs(rho);
                    double score = 0.0;
                    for (const auto& [obj, q] : objects) score += (obj.touch(c, r) - q).len();
                    if (!best || score < best_score - 1e-12) {
                        best = Circle{c, r};
                        best_score = score;
                    }
                }
            }
        }
    }
    return best;
}

// ---------------------------------------------------------------- arc solvers

std::optional<Arc> arc_sca(Vec2 s, Vec2 c, double a) {
    if (!std::isfinite(a) || std::abs(a) < 1e-12) return std::nullopt;
    const double radius = (s - c).len();
    const double theta = angle_of(c, s);
    a = std::clamp(a, -TAU, TAU);
    if (a > 0.0) return made(c, radius, theta, theta + a);
    return made(c, radius, theta + a, theta);
}

std::optional<Arc> arc_scl(Vec2 s, Vec2 c, double k) {
    const double r = (s - c).len();
    if (r <= 1e-9 || !std::isfinite(k) || std::abs(k) < 1e-12 || std::abs(k) > 2.0 * r + 1e-9) return std::nullopt;
    const double h = 2.0 * std::asin(std::min(1.0, std::abs(k) / (2.0 * r)));
    return arc_sca(s, c, k > 0.0 ? h : TAU - h);
}

std::optional<Arc> arc_sea(Vec2 s, Vec2 e, double a) {
    if (!std::isfinite(a) || std::abs(a) < 1e-9 || std::abs(a) >= 6.283185306179586) return std::nullopt;
    if ((s - e).len() <= 1e-9) return std::nullopt;
    Vec2 m = s;
    Vec2 n = e;
    if (a < 0.0) {
        m = e;
        n = s;
        a = std::abs(a);
    }
    const double k = (n - m).len();
    const double u = (k / 2.0) / std::tan(a / 2.0);
    const Vec2 center = midpoint(s, e) + Vec2{-(n.y - m.y), n.x - m.x} * (u / k);
    const double radius = std::abs(k / (2.0 * std::sin(a / 2.0)));
    return made(center, radius, angle_of(center, m), angle_of(center, n));
}

std::optional<Arc> arc_sed(Vec2 s, Vec2 e, Vec2 d) {
    if (d.len() <= 1e-9 || (s - e).len() <= 1e-9) return std::nullopt;
    const Vec2 t = d / d.len();
    const Vec2 q = e - s;
    const double w = 2.0 * (t.x * q.y - t.y * q.x);
    if (std::abs(w) < std::max(q.len(), 1.0) * 1e-12) return std::nullopt;
    const double v = q.len_sq() / w;
    const Vec2 center = s + Vec2{-t.y, t.x} * v;
    const double radius = (center - s).len();
    if (v > 0.0) return made(center, radius, angle_of(center, s), angle_of(center, e));
    return made(center, radius, angle_of(center, e), angle_of(center, s));
}

std::optional<Arc> arc_ser(Vec2 s, Vec2 e, double rho) {
    const double chord = (s - e).len();
    if (!std::isfinite(rho) || chord < 1e-9 || std::abs(rho) < chord / 2.0 - 1e-9) return std::nullopt;
    const double h = std::sqrt(std::max(rho * rho - chord * chord / 4.0, 0.0));
    const Vec2 t = chord <= 1e-9 ? Vec2{} : (e - s) / chord;
    const Vec2 left{-t.y, t.x};
    const Vec2 center = midpoint(s, e) + left * (rho > 0.0 ? h : -h);
    return made(center, std::abs(rho), angle_of(center, s), angle_of(center, e));
}

}  // namespace plinwark_engine::cmd::curves
