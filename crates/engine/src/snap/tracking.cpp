// Polar and object-snap tracking: the configuration from the drafting
// settings, path geometry, the acquisition candidate, dwell and toggling,
// the path search and step snapping.

#include "plinwark_engine/snap/tracking.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "plinwark_engine/snap/pointmod.hpp"
#include "plinwark_engine/spatial.hpp"
#include "plinwark_geom/intersect.hpp"

namespace plinwark_engine::snap::tracking {

namespace {

namespace ent = plinwark_doc::entity;
namespace gi = plinwark_geom::intersect;
using plinwark_geom::ArcSegment;
using plinwark_geom::Segment;
using GArc = plinwark_geom::Arc;
using GEllipse = plinwark_geom::Ellipse;
using GLine = plinwark_geom::Line;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double INF = std::numeric_limits<double>::infinity();

// Two points count as one within this distance of p.
double rel_tol(Vec2 p) { return (p.len() + 1.0) * 1e-9; }

bool has(std::uint32_t osmode, std::uint32_t bits) { return (osmode & bits) != 0; }
// A mode bit that is on while object snaps are not switched off.
bool live(std::uint32_t osmode, std::uint32_t bit) { return has(osmode, bit) && !has(osmode, TRACK_SNAPS_OFF); }

// v over its length, or zero when it is not longer than `min_len` or not
// finite.
Vec2 unit_or_zero(Vec2 v, double min_len) {
    const double l = v.len();
    if (!std::isfinite(l) || !(l > min_len)) return {};
    const Vec2 u = v / l;
    return u.is_finite() ? u : Vec2{};
}

Vec2 direction(double angle) { return {std::cos(angle), std::sin(angle)}; }

// The point of a line or arc piece nearest x; a line piece of (almost) no
// length gives its start.
Vec2 nearest_on_piece(const Segment& s, Vec2 x) {
    if (const auto* a = std::get_if<ArcSegment>(&s.piece)) return a->arc.closest(x);
    const auto& l = std::get<GLine>(s.piece);
    const Vec2 d = l.end - l.start;
    const double l2 = d.len_sq();
    if (!(l2 > 1e-18)) return l.start;
    const double t = std::clamp((x - l.start).dot(d) / l2, 0.0, 1.0);
    return l.start + d * t;
}

bool on_piece(const Segment& s, Vec2 x) { return (nearest_on_piece(s, x) - x).len() <= rel_tol(x); }

// An arc piece whose ends coincide stands for its whole circle.
Segment whole_circle_if_closed(const Segment& s) {
    if (const auto* a = std::get_if<ArcSegment>(&s.piece)) {
        if (std::abs(a->arc.end_angle - a->arc.start_angle) < 1e-15) {
            ArcSegment full = *a;
            full.arc.start_angle = 0.0;
            full.arc.end_angle = TAU - 1e-12;
            return Segment{full};
        }
    }
    return s;
}

// Whether the angle lies in the rest of a curve outside its excluded span;
// an excluded span that is empty or whole leaves nothing.
bool outside_excluded(double angle, const std::optional<std::pair<double, double>>& excluded) {
    if (!excluded) return true;
    const double rel = normalise(angle - excluded->first);
    const double sweep = normalise(excluded->second - excluded->first);
    const double limit = sweep <= 1e-9 ? TAU + 1e-12 : sweep + 1e-12;
    return TAU - rel >= 1e-12 && rel > limit;
}

GEllipse full_ellipse(const PathShape::Ellipse& e) { return GEllipse{e.center, e.major, e.ratio, 0.0, TAU}; }

std::optional<Vec2> ellipse_foot(const PathShape::Ellipse& e, Vec2 p) {
    const GEllipse g = full_ellipse(e);
    const Vec2 near = g.closest(p);
    double t = e.major.len() < 1e-9 ? 0.0 : g.param_of(near);
    const Vec2 n = g.minor();
    auto at = [&](double u) { return e.center + e.major * std::cos(u) + n * std::sin(u); };
    for (int i = 0; i < 8; ++i) {
        const Vec2 w = at(t) - p;
        const Vec2 d1 = e.major * -std::sin(t) + n * std::cos(t);
        const Vec2 d2 = (e.major * std::cos(t) + n * std::sin(t)) * -1.0;
        const double f = w.dot(d1);
        const double fp = d1.dot(d1) + w.dot(d2);
        if (!(std::abs(fp) >= 1e-300)) break;
        const double next = t - f / fp;
        if (!std::isfinite(next)) break;
        t = next;
    }
    return at(t);
}

const PathShape::Ellipse* as_ellipse(const PathShape& s) { return std::get_if<PathShape::Ellipse>(&s.geometry); }

// The ends of a primitive where it can be extended, each with its
// extension path, in order.
template <class F>
void extension_ends(const ent::Prim& prim, F&& take) {
    if (const auto* s = std::get_if<ent::prim::Seg>(&prim)) {
        if (const auto* l = std::get_if<GLine>(&s->piece)) {
            const bool usable = (l->end - l->start).len() >= 1e-9;
            const Vec2 out_a = usable ? unit_or_zero(l->start - l->end, 0.0) : Vec2{};
            const Vec2 out_b = usable ? unit_or_zero(l->end - l->start, 0.0) : Vec2{};
            take(l->start, PathShape{PathShape::Ray{l->start, out_a}});
            take(l->end, PathShape{PathShape::Ray{l->end, out_b}});
            return;
        }
        const auto& a = std::get<ArcSegment>(s->piece);
        const PathShape rest{
            PathShape::Circle{std::pair{a.arc.start_angle, a.arc.end_angle}, a.arc.center, a.arc.radius}};
        take(s->start(), rest);
        take(s->end(), rest);
        return;
    }
    if (const auto* e = std::get_if<ent::prim::Ellipse>(&prim)) {
        const double sweep = normalise(e->end_param - e->start_param);
        if (!std::isfinite(sweep) || !(sweep > 1e-9) || !(sweep < TAU - 1e-9)) return;
        const PathShape rest{
            PathShape::Ellipse{e->center, e->major, e->ratio, std::pair{e->start_param, e->end_param}}};
        take(e->point_at(e->start_param), rest);
        take(e->point_at(e->end_param), rest);
        return;
    }
    if (const auto* sp = std::get_if<ent::prim::Spline>(&prim)) {
        const std::size_t d = sp->degree;
        const std::size_t n = sp->control.size();
        if (d < 1 || d >= n || sp->closed || sp->knots.size() != n + d + 1) return;
        for (std::size_t i = 1; i < sp->knots.size(); ++i) {
            if (!(sp->knots[i] >= sp->knots[i - 1])) return;
        }
        const double t0 = sp->knots[d];
        const double t1 = sp->knots[n];
        const double delta = (t1 - t0) * 1e-6;
        if (!std::isfinite(delta) || !(delta > 0)) return;
        const Vec2 a = sp->eval(t0);
        const Vec2 b = sp->eval(t1);
        if ((a - b).len() <= rel_tol(a)) return;
        const bool clamped_start =
            std::all_of(sp->knots.begin(), sp->knots.begin() + static_cast<std::ptrdiff_t>(d + 1),
                        [&](double k) { return k == sp->knots.front(); });
        const bool clamped_end = std::all_of(sp->knots.end() - static_cast<std::ptrdiff_t>(d + 1), sp->knots.end(),
                                             [&](double k) { return k == sp->knots.back(); });
        Vec2 va;
        if (clamped_start && (sp->control[0] - sp->control[1]).len() > 1e-9) {
            va = sp->control[0] - sp->control[1];
        } else {
            va = a - sp->eval(t0 + delta);
        }
        Vec2 vb;
        if (clamped_end && (sp->control[n - 1] - sp->control[n - 2]).len() > 1e-9) {
            vb = sp->control[n - 1] - sp->control[n - 2];
        } else {
            vb = b - sp->eval(t1 - delta);
        }
        take(a, PathShape{PathShape::Ray{a, unit_or_zero(va, 1e-9)}});
        take(b, PathShape{PathShape::Ray{b, unit_or_zero(vb, 1e-9)}});
    }
}

// The index of a space large enough to be indexed.
spatial::IndexRef index_of(const plinwark_doc::Drawing& drawing, const plinwark_doc::Space& space) {
    if (auto ix = spatial::index(drawing, space)) return *ix;
    return nullptr;
}

// The primitives of the visible entities within the aperture of the
// cursor; hatches take no part.
std::vector<ent::Prim> prims_near(const plinwark_doc::Drawing& drawing, const plinwark_doc::Space& space, Vec2 cursor,
                                  double aperture) {
    auto g = gather_in(drawing, space, index_of(drawing, space), pointmod::NEAREST, {}, cursor, aperture);
    if (!g) return {};
    return std::move(g->prims);
}

}  // namespace

double normalise(double angle) {
    if (!std::isfinite(angle)) return 0.0;
    double r = std::fmod(angle, TAU);
    if (r < 0) r += TAU;
    if (r >= TAU) r = 0.0;
    return r;
}

std::vector<double> polar_angles(const std::vector<double>& additional, double increment, double base) {
    std::vector<double> out;
    auto push = [&](double a) {
        if (out.size() >= MAX_POLAR_ANGLES) return;
        for (const double b : out) {
            if (std::abs(normalise(a - b + PI) - PI) < 1e-9) return;
        }
        out.push_back(a);
    };
    if (!std::isfinite(base)) base = 0.0;
    if (std::isfinite(increment) && increment > 1e-6) {
        const double count = std::clamp(std::ceil(TAU / increment - 1e-9), 1.0, static_cast<double>(MAX_POLAR_ANGLES));
        const auto n = static_cast<std::size_t>(count);
        for (std::size_t j = 0; j < n; ++j) push(normalise(static_cast<double>(j) * increment + base));
    } else {
        push(normalise(base));
    }
    for (const double a : additional) {
        if (std::isfinite(a)) push(normalise(a + base));
    }
    return out;
}

TrackConfig TrackConfig::relative_to(const Settings& settings, bool has_last_segment, double angbase,
                                     double last_direction) {
    const std::uint32_t flags = settings.polarFlags;
    const std::vector<double> additional = (flags & 4U) != 0 ? settings.polaraddang : std::vector<double>{};
    std::vector<double> absolute = polar_angles(additional, settings.polarang, angbase);
    std::vector<double> relative = has_last_segment && std::isfinite(last_direction) && (flags & 1U) != 0
                                       ? polar_angles(additional, settings.polarang, last_direction)
                                       : absolute;
    TrackConfig c;
    c.track_angles = (flags & 2U) != 0 ? std::move(absolute) : std::vector<double>{0.0, PI / 2, PI, 3 * PI / 2};
    if (settings.polarmode && !settings.orthomode) c.polar = std::move(relative);
    c.osmode = settings.osmode;
    c.otrack = settings.otrack;
    c.shift_acquire = (flags & 8U) != 0;
    return c;
}

// ------------------------------------------------------------ path shapes

bool PathShape::is_finite() const {
    return std::visit(
        [](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Ray> || std::is_same_v<T, Line>) {
                return s.origin.is_finite() && s.dir.is_finite() && !(s.dir.x == 0.0 && s.dir.y == 0.0);
            } else if constexpr (std::is_same_v<T, Circle>) {
                return s.center.is_finite() && std::isfinite(s.radius) && s.radius > 1e-9;
            } else {
                const double m = s.major.len();
                return s.center.is_finite() && s.major.is_finite() && m > 1e-9 && std::isfinite(s.ratio) &&
                       s.ratio > 1e-9 && s.ratio <= 1e9;
            }
        },
        geometry);
}

bool PathShape::contains(Vec2 p) const {
    return std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Ray>) {
                return (p - s.origin).dot(s.dir) >= -1e-9;
            } else if constexpr (std::is_same_v<T, Line>) {
                return true;
            } else if constexpr (std::is_same_v<T, Circle>) {
                if (!s.excluded) return true;
                const Vec2 w = p - s.center;
                return outside_excluded(std::atan2(w.y, w.x), s.excluded);
            } else {
                if (!s.excluded) return true;
                const double m = s.major.len();
                double angle = 0.0;
                if (!(m < 1e-9)) {
                    const Vec2 u = s.major / m;
                    const Vec2 v{-u.y, u.x};
                    const Vec2 w = p - s.center;
                    const double c1 = w.dot(u) / m;
                    const double c2 = w.dot(v) / std::max(s.ratio * m, 1e-9);
                    angle = std::atan2(c2, c1);
                }
                return outside_excluded(angle, s.excluded);
            }
        },
        geometry);
}

std::optional<Vec2> PathShape::foot(Vec2 p) const {
    const std::optional<Vec2> f = std::visit(
        [&](const auto& s) -> std::optional<Vec2> {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Ray>) {
                const double t = (p - s.origin).dot(s.dir);
                if (!(t > 0)) return std::nullopt;
                return s.origin + s.dir * t;
            } else if constexpr (std::is_same_v<T, Line>) {
                return s.origin + s.dir * (p - s.origin).dot(s.dir);
            } else if constexpr (std::is_same_v<T, Circle>) {
                const Vec2 w = p - s.center;
                const double l = w.len();
                if (!(l > 1e-9)) return std::nullopt;
                return s.center + w / l * s.radius;
            } else {
                return ellipse_foot(s, p);
            }
        },
        geometry);
    if (!f || !f->is_finite() || !contains(*f)) return std::nullopt;
    return f;
}

std::vector<Segment> PathShape::segments() const {
    std::vector<Segment> out;
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Ray> || std::is_same_v<T, Line>) {
                out.push_back(Segment{GLine{s.origin, s.origin + s.dir}});
            } else if constexpr (std::is_same_v<T, Circle>) {
                out.push_back(Segment{ArcSegment{GArc{s.center, std::abs(s.radius), 0.0, PI}, true}});
            } else {
                std::vector<Vec2> pts;
                full_ellipse(s).tessellate(pts, s.major.len() * 0.001);
                for (std::size_t i = 1; i < pts.size(); ++i) out.push_back(Segment{GLine{pts[i - 1], pts[i]}});
            }
        },
        geometry);
    return out;
}

// ------------------------------------------------------------ acquired points

Vec2 Acquired::at() const {
    return std::visit([](const auto& v) { return v.at; }, value);
}

bool Acquired::same(const Acquired& a, const Acquired& b) {
    auto points_equal = [](Vec2 p, Vec2 q) { return (p - q).len() <= (std::max(p.len(), q.len()) + 1.0) * 1e-9; };
    auto point_like = [](const Acquired& x) {
        return std::holds_alternative<Extendable>(x.value) || std::holds_alternative<Point>(x.value);
    };
    if (point_like(a) && point_like(b)) return points_equal(a.at(), b.at());
    if (a.value.index() != b.value.index()) return false;
    // Straight carriers through p and q along d and e coincide.
    auto same_line = [](Vec2 p, Vec2 d, Vec2 q, Vec2 e) {
        return std::abs(d.cross(e)) < 1e-9 && std::abs(d.cross(p - q)) <= rel_tol(p);
    };
    if (const auto* t = std::get_if<Temporary>(&a.value)) return points_equal(t->at, std::get<Temporary>(b.value).at);
    if (const auto* p = std::get_if<Parallel>(&a.value)) {
        const auto& q = std::get<Parallel>(b.value);
        return same_line(p->at, p->dir, q.at, q.dir);
    }
    const auto& pa = std::get<Apparent>(a.value).shape.geometry;
    const auto& pb = std::get<Apparent>(b.value).shape.geometry;
    if (const auto* la = std::get_if<PathShape::Line>(&pa)) {
        const auto* lb = std::get_if<PathShape::Line>(&pb);
        return lb != nullptr && same_line(la->origin, la->dir, lb->origin, lb->dir);
    }
    if (const auto* ca = std::get_if<PathShape::Circle>(&pa)) {
        const auto* cb = std::get_if<PathShape::Circle>(&pb);
        return cb != nullptr && (ca->center - cb->center).len() <= rel_tol(ca->center) &&
               std::abs(ca->radius - cb->radius) <= (std::abs(ca->radius) + 1.0) * 1e-9;
    }
    return false;
}

std::optional<std::pair<Vec2, Vec2>> Track::along() const {
    if (paths.size() != 1 || label) return std::nullopt;
    const auto& g = paths.front().shape.geometry;
    if (!std::holds_alternative<PathShape::Ray>(g) && !std::holds_alternative<PathShape::Line>(g)) return std::nullopt;
    const Vec2 anchor = paths.front().anchor;
    const Vec2 v = point - anchor;
    const double l = v.len();
    if (!(l > 1e-9)) return std::nullopt;
    const Vec2 d = v / l;
    if (!d.is_finite() || (d.x == 0.0 && d.y == 0.0)) return std::nullopt;
    return std::pair{anchor, d};
}

std::optional<Track> polar_snap(const Track& track, double step) {
    if (track.paths.size() != 1 || track.label || !std::isfinite(step) || !(step > 1e-9)) return std::nullopt;
    const TrackPath& path = track.paths.front();
    if (path.kind == PathKind::ApparentIntersection) return std::nullopt;
    Vec2 dir;
    bool ray = false;
    if (const auto* r = std::get_if<PathShape::Ray>(&path.shape.geometry)) {
        dir = r->dir;
        ray = true;
    } else if (const auto* l = std::get_if<PathShape::Line>(&path.shape.geometry)) {
        dir = l->dir;
    } else {
        return std::nullopt;
    }
    // Whole steps, halves away from zero; never the anchor itself on a ray.
    double k = std::round((track.point - path.anchor).dot(dir) / step);
    if (ray && (std::isnan(k) || k < 1.0)) k = 1.0;
    const Vec2 p = path.anchor + dir * (k * step);
    if (!std::isfinite(k) || !p.is_finite()) return std::nullopt;
    // The track has no label to drop.
    Track out = track;
    out.point = p;
    return out;
}

// ------------------------------------------------------------ acquisition

std::optional<Acquired> candidate_from_prims(const std::optional<Snap>& snap, std::uint32_t osmode, bool otrack,
                                             bool has_base, const std::vector<ent::Prim>& prims, Vec2 cursor,
                                             double aperture) {
    const Snap* usable = nullptr;
    if (snap && !snap->deferred && snap->kind != pointmod::NEAREST && snap->point.is_finite()) usable = &*snap;
    auto snap_point = [&]() -> std::optional<Acquired> {
        if (usable != nullptr && otrack) return Acquired{Acquired::Point{usable->name, usable->point}};
        return std::nullopt;
    };

    // Ends of curves that can be extended.
    if (live(osmode, TRACK_EXTENSION)) {
        std::optional<std::pair<Vec2, PathShape>> end;
        double end_d = INF;
        for (const ent::Prim& prim : prims) {
            extension_ends(prim, [&](Vec2 at, const PathShape& shape) {
                const double d = (at - cursor).len();
                if (!std::isfinite(d) || d > aperture || !at.is_finite() || !shape.is_finite()) return;
                if (end && !(d < end_d)) return;
                end = std::pair{at, shape};
                end_d = d;
            });
        }
        if (end) {
            if (usable == nullptr) return Acquired{Acquired::Extendable{end->second, "Endpoint", end->first}};
            if ((usable->point - end->first).len() <= rel_tol(end->first))
                return Acquired{Acquired::Extendable{end->second, usable->name, end->first}};
            return snap_point();
        }
    }
    if (usable != nullptr) return snap_point();

    // The straight or round object nearest the cursor, for parallels and
    // apparent intersections.
    const ent::Prim* best = nullptr;
    Vec2 best_at;
    double best_d = INF;
    for (const ent::Prim& prim : prims) {
        const bool kind_ok = std::holds_alternative<ent::prim::Seg>(prim) ||
                             std::holds_alternative<ent::prim::Circle>(prim) ||
                             std::holds_alternative<ent::prim::Infinite>(prim);
        if (!kind_ok) continue;
        std::optional<Vec2> near;
        double near_d = INF;
        for (const Segment& s : prim_segments(prim)) {
            const Vec2 q = nearest_on_piece(whole_circle_if_closed(s), cursor);
            const double d = (q - cursor).len();
            if (!near || d < near_d) {
                near = q;
                near_d = d;
            }
        }
        if (!near || !(near_d <= aperture)) continue;
        if (best != nullptr && !(near_d < best_d)) continue;
        best = &prim;
        best_at = *near;
        best_d = near_d;
    }
    if (best == nullptr || has(osmode, TRACK_SNAPS_OFF)) return std::nullopt;
    Vec2 dir;
    if (const auto* s = std::get_if<ent::prim::Seg>(best)) {
        if (const auto* l = std::get_if<GLine>(&s->piece)) dir = unit_or_zero(l->end - l->start, 1e-9);
    } else if (const auto* inf = std::get_if<ent::prim::Infinite>(best)) {
        dir = unit_or_zero(inf->dir, 1e-9);
    }
    const bool straight = !(dir.x == 0.0 && dir.y == 0.0);
    if (straight && has_base && has(osmode, TRACK_PARALLEL)) return Acquired{Acquired::Parallel{best_at, dir}};
    if (!has(osmode, TRACK_APPARENT)) return std::nullopt;
    std::optional<PathShape> carrier;
    if (const auto* s = std::get_if<ent::prim::Seg>(best);
        s != nullptr && std::holds_alternative<ArcSegment>(s->piece)) {
        const auto& a = std::get<ArcSegment>(s->piece).arc;
        carrier = PathShape{PathShape::Circle{std::nullopt, a.center, std::abs(a.radius)}};
    } else if (const auto* c = std::get_if<ent::prim::Circle>(best)) {
        carrier = PathShape{PathShape::Circle{std::nullopt, c->center, std::abs(c->radius)}};
    } else if (straight) {
        carrier = PathShape{PathShape::Line{best_at, dir}};
    }
    if (!carrier || !carrier->is_finite()) return std::nullopt;
    return Acquired{Acquired::Apparent{*carrier, best_at}};
}

std::optional<Acquired> candidate(const plinwark_doc::Drawing& drawing, const plinwark_doc::Space& space,
                                  const std::optional<Snap>& snap, const TrackConfig& config, std::optional<Vec2> base,
                                  Vec2 cursor, double aperture) {
    if (!cursor.is_finite() || !std::isfinite(aperture) || !(aperture > 0)) return std::nullopt;
    const bool wanted = config.otrack || (has(config.osmode, TRACK_APPARENT | TRACK_EXTENSION | TRACK_PARALLEL) &&
                                          !has(config.osmode, TRACK_SNAPS_OFF));
    if (!wanted) return std::nullopt;
    const std::vector<ent::Prim> prims = prims_near(drawing, space, cursor, aperture);
    return candidate_from_prims(snap, config.osmode, config.otrack, base.has_value(), prims, cursor, aperture);
}

// ------------------------------------------------------------ the tracker

void Tracker::toggle(const Acquired& candidate) {
    const auto held =
        std::find_if(points.begin(), points.end(), [&](const Acquired& p) { return Acquired::same(p, candidate); });
    if (held != points.end()) {
        points.erase(held);
        return;
    }
    points.push_back(candidate);
    if (points.size() > MAX_ACQUIRED) points.erase(points.begin());
}

void Tracker::acquire_temporary(Vec2 p) {
    if (!p.is_finite()) return;
    const Acquired a{Acquired::Temporary{p}};
    if (std::any_of(points.begin(), points.end(), [&](const Acquired& q) { return Acquired::same(q, a); })) return;
    points.push_back(a);
    if (points.size() > MAX_ACQUIRED) points.erase(points.begin());
}

bool Tracker::hover(const std::optional<Acquired>& candidate, bool shift_acquire, bool shift, double time) {
    if (!candidate) {
        pending.reset();
        last_toggled.reset();
        return false;
    }
    if (last_toggled && Acquired::same(*last_toggled, *candidate)) return false;
    last_toggled.reset();
    if (shift_acquire) {
        pending.reset();
        if (!shift) return false;
        toggle(*candidate);
        last_toggled = candidate;
        return false;
    }
    if (!pending || !std::isfinite(time) || !Acquired::same(*pending, *candidate) || !std::isfinite(pending_since)) {
        pending = candidate;
        pending_since = time;
        return true;
    }
    if (time - pending_since >= DWELL_SECONDS) {
        pending.reset();
        toggle(*candidate);
        last_toggled = candidate;
        return false;
    }
    return true;
}

std::vector<TrackPath> Tracker::paths(const TrackConfig& config, std::optional<Vec2> base) const {
    std::vector<TrackPath> out;
    const bool base_ok = base && base->is_finite();
    if (base_ok) {
        for (const double a : config.polar)
            out.push_back({PathShape{PathShape::Ray{*base, direction(a)}}, "Polar", *base, PathKind::Polar});
    }
    auto rays = [&](Vec2 at, const std::string& label) {
        for (const double a : config.track_angles)
            out.push_back({PathShape{PathShape::Ray{at, direction(a)}}, label, at, PathKind::TrackRay});
    };
    for (const Acquired& p : points) {
        if (const auto* e = std::get_if<Acquired::Extendable>(&p.value)) {
            if (config.otrack) rays(e->at, e->label);
            if (live(config.osmode, TRACK_EXTENSION))
                out.push_back({e->shape, "Extension", e->at, PathKind::Extension});
        } else if (const auto* pt = std::get_if<Acquired::Point>(&p.value)) {
            if (config.otrack) rays(pt->at, pt->label);
        } else if (const auto* par = std::get_if<Acquired::Parallel>(&p.value)) {
            if (base_ok && live(config.osmode, TRACK_PARALLEL)) {
                out.push_back({PathShape{PathShape::Ray{*base, par->dir}}, "Parallel", *base, PathKind::Parallel});
                out.push_back(
                    {PathShape{PathShape::Ray{*base, par->dir * -1.0}}, "Parallel", *base, PathKind::Parallel});
            }
        } else if (const auto* ap = std::get_if<Acquired::Apparent>(&p.value)) {
            if (live(config.osmode, TRACK_APPARENT))
                out.push_back({ap->shape, "Apparent Intersection", ap->at, PathKind::ApparentIntersection});
        } else {
            rays(p.at(), "Temporary track point");
        }
    }
    std::erase_if(out, [](const TrackPath& t) { return !t.shape.is_finite() || !t.anchor.is_finite(); });
    return out;
}

std::optional<Track> Tracker::track(const plinwark_doc::Drawing& drawing, const plinwark_doc::Space& space,
                                    const TrackConfig& config, std::optional<Vec2> base, Vec2 cursor, double aperture,
                                    double tolerance) {
    last.reset();
    if (!cursor.is_finite() || !std::isfinite(aperture) || !(aperture > 0) || !std::isfinite(tolerance) ||
        !(tolerance > 0))
        return std::nullopt;
    const double reach = std::max(aperture, tolerance);

    struct Near {
        const TrackPath* path;
        Vec2 foot;
        double d;
        std::vector<Segment> pieces;
        bool ellipse;
    };
    const std::vector<TrackPath> all = paths(config, base);
    std::vector<Near> near;
    for (const TrackPath& p : all) {
        if (near.size() >= MAX_NEAR_PATHS) break;
        const auto f = p.shape.foot(cursor);
        if (!f) continue;
        const double d = (*f - cursor).len();
        if (!(d <= reach) || !((*f - p.anchor).len() > tolerance)) continue;
        near.push_back({&p, *f, d, p.shape.segments(), as_ellipse(p.shape) != nullptr});
    }

    std::optional<Track> found;
    double found_d = INF;
    auto offer = [&](Vec2 x, std::vector<TrackPath> paths_of, std::optional<std::string> label) {
        const double d = (x - cursor).len();
        if (found && !(d < found_d)) return;
        found = Track{std::move(paths_of), x, std::move(label)};
        found_d = d;
    };

    // Crossings of two paths of different anchors.
    for (std::size_t i = 0; i < near.size(); ++i) {
        for (std::size_t j = i + 1; j < near.size(); ++j) {
            const Near& a = near[i];
            const Near& b = near[j];
            if (!((a.path->anchor - b.path->anchor).len() > 1e-9)) continue;
            const bool both_apparent =
                a.path->kind == PathKind::ApparentIntersection && b.path->kind == PathKind::ApparentIntersection;
            for (const Segment& pa : a.pieces) {
                for (const Segment& pb : b.pieces) {
                    for (const Vec2 x : gi::intersect_segments_ext(pa, pb, true)) {
                        if (!x.is_finite() || !((x - cursor).len() <= aperture)) continue;
                        if (!a.path->shape.contains(x) || !b.path->shape.contains(x)) continue;
                        if ((a.ellipse && !on_piece(pa, x)) || (b.ellipse && !on_piece(pb, x))) continue;
                        offer(x, {*a.path, *b.path},
                              both_apparent ? std::optional<std::string>("Apparent Intersection") : std::nullopt);
                    }
                }
            }
        }
    }

    // Crossings of a path with the objects near the cursor.
    if (!found && !near.empty() && !has(config.osmode, TRACK_SNAPS_OFF) &&
        has(config.osmode, TRACK_INTERSECTION | TRACK_APPARENT)) {
        const std::vector<ent::Prim> prims = prims_near(drawing, space, cursor, aperture);
        const std::size_t n = std::min(prims.size(), MAX_INTERSECTION_PRIMS);
        for (std::size_t k = 0; k < n; ++k) {
            const ent::Prim& prim = prims[k];
            const bool allowance =
                has(config.osmode, TRACK_APPARENT) &&
                (std::holds_alternative<ent::prim::Seg>(prim) || std::holds_alternative<ent::prim::Circle>(prim) ||
                 std::holds_alternative<ent::prim::Infinite>(prim));
            for (const Segment& s0 : prim_segments(prim)) {
                const Segment s = whole_circle_if_closed(s0);
                for (const Near& np : near) {
                    for (const Segment& pp : np.pieces) {
                        for (const Vec2 x : gi::intersect_segments_ext(s, pp, true)) {
                            if (!x.is_finite() || !((x - cursor).len() <= aperture)) continue;
                            const bool on_object = on_piece(s, x);
                            const bool apparent = !on_object || np.path->kind == PathKind::ApparentIntersection;
                            if (!np.path->shape.contains(x) || (np.ellipse && !on_piece(pp, x))) continue;
                            if (!on_object && !allowance) continue;
                            if (!((x - np.path->anchor).len() > tolerance)) continue;
                            if (!has(config.osmode, apparent ? TRACK_APPARENT : TRACK_INTERSECTION)) continue;
                            offer(x, {*np.path}, std::string(apparent ? "Apparent Intersection" : "Intersection"));
                        }
                    }
                }
            }
        }
    }

    // The nearest path within the tolerance.
    if (!found) {
        const Near* best = nullptr;
        for (const Near& np : near) {
            if (np.path->kind == PathKind::ApparentIntersection || !(np.d <= tolerance)) continue;
            if (best == nullptr || np.d < best->d) best = &np;
        }
        if (best != nullptr) found = Track{{*best->path}, best->foot, std::nullopt};
    }
    last = found;
    return found;
}

}  // namespace plinwark_engine::snap::tracking
