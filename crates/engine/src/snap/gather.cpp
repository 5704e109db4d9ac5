// Gathering object-snap candidates: the entities near the cursor, the
// leaves of block references and dimension blocks, and the candidate points
// of each primitive.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "plinwark_doc/extents.hpp"
#include "plinwark_engine/select.hpp"
#include "plinwark_engine/snap/osnap.hpp"
#include "plinwark_engine/snap/pointmod.hpp"
#include "plinwark_geom/intersect.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::snap {

namespace {

namespace ent = plinwark_doc::entity;
namespace pm = pointmod;
using ent::KindId;
using plinwark_geom::ArcSegment;
using plinwark_geom::Segment;
using plinwark_geom::spline::Spline;
using GArc = plinwark_geom::Arc;
using GCircle = plinwark_geom::Circle;
using GEllipse = plinwark_geom::Ellipse;
using GLine = plinwark_geom::Line;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2 * PI;

Vec2 xy(plinwark_geom::Vec3 v) { return {v.x, v.y}; }

bool valid(const Bounds2& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }

bool overlaps(const Bounds2& a, const Bounds2& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

Bounds2 grow(const Bounds2& b, double r) { return {{b.min.x - r, b.min.y - r}, {b.max.x + r, b.max.y + r}}; }

double normalise(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, TAU);
    if (r < 0) r += TAU;
    if (r >= TAU) r = 0.0;
    return r;
}

double span_of(double start, double end) { return normalise(end - start); }

bool on_arc(double theta, double start, double span) {
    const double o = normalise(theta - start);
    const double limit = span <= 1e-9 ? TAU : span;
    return o <= limit + 1e-12 || TAU - o < 1e-12;
}

bool ellipse_full(const GEllipse& e) {
    const double s = e.end_param - e.start_param;
    const double span = normalise(s);
    return span <= 1e-9 || s >= TAU || std::abs(span - TAU) <= 1e-9;
}

bool layer_excluded(const std::vector<std::string>& excluded, std::string_view layer) {
    return std::any_of(excluded.begin(), excluded.end(),
                       [&](const std::string& l) { return plinwark_support::unicode::eq_ignore_ascii_case(l, layer); });
}

// The arc-length midpoint of a curve over [t0, t1].
template <class P>
std::optional<Vec2> param_mid(P&& point, double t0, double t1) {
    constexpr int N = 512;
    std::array<Vec2, N + 1> pts;
    std::array<double, N> lens;
    double total = 0;
    for (int i = 0; i <= N; ++i) pts[i] = point(t0 + (t1 - t0) * i / N);
    for (int i = 0; i < N; ++i) {
        lens[i] = (pts[i + 1] - pts[i]).len();
        total += lens[i];
    }
    if (!std::isfinite(total) || !(total > 0)) return std::nullopt;
    double run = 0;
    for (int i = 0; i < N; ++i) {
        if (lens[i] > 0 && run + lens[i] >= total / 2) {
            const double ti = t0 + (t1 - t0) * i / N;
            const double tn = t0 + (t1 - t0) * (i + 1) / N;
            const Vec2 m = point(ti + ((total / 2 - run) / lens[i]) * (tn - ti));
            if (m.is_finite()) return m;
            return std::nullopt;
        }
        run += lens[i];
    }
    return std::nullopt;
}

// Roots of a residual along a curve near q; `tangent` picks the tangent
// residual, else the perpendicular one.
template <class P, class D>
std::vector<Vec2> param_solve(P&& point, D&& deriv, double t0, double t1, Vec2 q, bool tangent) {
    constexpr int N = 512;
    auto residual = [&](double t) {
        const Vec2 w = point(t) - q;
        const Vec2 d = deriv(t);
        return tangent ? w.cross(d) : w.dot(d);
    };
    std::array<double, N + 1> ts;
    std::array<double, N + 1> fs;
    double scale = 0;
    for (int i = 0; i <= N; ++i) {
        ts[i] = t0 + (t1 - t0) * i / N;
        fs[i] = residual(ts[i]);
        scale = std::max(scale, (point(ts[i]) - q).len() * deriv(ts[i]).len());
    }
    std::vector<Vec2> out;
    if (!std::isfinite(scale) || !(scale > 0)) return out;
    if (std::all_of(fs.begin(), fs.end(), [&](double f) { return std::abs(f) <= 1e-12 * scale; })) return out;
    std::vector<double> roots;
    for (int i = 0; i < N && out.size() < 16; ++i) {
        const double fa = fs[i];
        const double fb = fs[i + 1];
        if (!std::isfinite(fa) || !std::isfinite(fb)) continue;
        if (!(fa == 0 || ((fa > 0) != (fb > 0)))) continue;
        double lo = ts[i];
        double hi = ts[i + 1];
        double flo = fa;
        double root = 0;
        bool exact = false;
        for (int k = 0; k < 60; ++k) {
            const double m = (lo + hi) / 2;
            const double fm = residual(m);
            if (fm == 0) {
                root = m;
                exact = true;
                break;
            }
            if ((fm > 0) != (flo > 0)) {
                hi = m;
            } else {
                lo = m;
                flo = fm;
            }
        }
        if (!exact) root = (lo + hi) / 2;
        const Vec2 p = point(root);
        const Vec2 d = deriv(root);
        const double dist = (p - q).len();
        if (!p.is_finite() || !(dist > 1e-12) || !(d.len() > 0)) continue;
        if (!(std::abs(residual(root)) <= 1e-6 * dist * d.len())) continue;
        const bool dup =
            std::any_of(out.begin(), out.end(), [&](Vec2 o) { return (o - p).len() <= (dist + 1) * 1e-9; });
        if (!dup) out.push_back(p);
    }
    return out;
}

// The valid domain of a spline: 0 < degree < control count, knot count =
// degree + control count + 1, non-decreasing knots, finite ordered ends.
std::optional<std::pair<double, double>> spline_domain(const Spline& s) {
    const std::size_t n = s.control.size();
    if (s.degree == 0 || s.degree >= n || s.knots.size() != s.degree + n + 1) return std::nullopt;
    if (!std::is_sorted(s.knots.begin(), s.knots.end())) return std::nullopt;
    const double t0 = s.knots[s.degree];
    const double t1 = s.knots[n];
    if (!std::isfinite(t0) || !std::isfinite(t1) || !(t0 < t1)) return std::nullopt;
    return std::pair{t0, t1};
}

std::vector<Vec2> spline_roots(const Spline& s, Vec2 q, bool tangent) {
    const auto dom = spline_domain(s);
    if (!dom) return {};
    const auto [t0, t1] = *dom;
    const double h = (t1 - t0) * 1e-7;
    auto deriv = [&](double t) {
        const double a = std::max(t - h, t0);
        const double b = std::min(t + h, t1);
        if (a == b) return Vec2{};
        return (s.eval(b) - s.eval(a)) / (b - a);
    };
    return param_solve([&](double t) { return s.eval(t); }, deriv, t0, t1, q, tangent);
}

// A map is a similarity when both axes have the same length and are
// perpendicular.
bool similarity(const Xform& m) {
    const double a = m.x.len();
    const double b = m.y.len();
    const double mx = std::max(a, b);
    return std::abs(a - b) <= 1e-9 * mx && a > 0 && std::abs(m.x.dot(m.y)) <= mx * (1e-9 * mx);
}

Bounds2 prim_bounds(const Prim& p) {
    return std::visit(
        [](const auto& v) -> Bounds2 {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ent::prim::Seg>) {
                return v.bounds();
            } else if constexpr (std::is_same_v<T, ent::prim::Circle>) {
                return {{v.center.x - v.radius, v.center.y - v.radius}, {v.center.x + v.radius, v.center.y + v.radius}};
            } else if constexpr (std::is_same_v<T, ent::prim::Ellipse>) {
                return v.bounds();
            } else if constexpr (std::is_same_v<T, ent::prim::Spline>) {
                return Bounds2::from_points(v.control);
            } else if constexpr (std::is_same_v<T, ent::prim::Point>) {
                return Bounds2::from_points({v.p});
            } else if constexpr (std::is_same_v<T, ent::prim::Polygon>) {
                return Bounds2::from_points(v.corners);
            } else {
                return Bounds2::empty();
            }
        },
        p);
}

// The primitive mapped by the transform.
Prim transform(const Prim& p, const Xform& m) {
    const bool sim = similarity(m);
    const bool reverses = m.x.x * m.y.y < m.x.y * m.y.x;
    return std::visit(
        [&](const auto& v) -> Prim {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ent::prim::Seg>) {
                if (const auto* l = std::get_if<GLine>(&v.piece)) {
                    return Segment{GLine{m.apply(l->start), m.apply(l->end)}};
                }
                const auto& a = std::get<ArcSegment>(v.piece);
                if (sim) {
                    const Vec2 c = m.apply(a.arc.center);
                    const double r = m.x.len() * a.arc.radius;
                    const Vec2 s = m.apply(a.arc.point_at(a.arc.start_angle)) - c;
                    const Vec2 e = m.apply(a.arc.point_at(a.arc.end_angle)) - c;
                    double sa = normalise(std::atan2(s.y, s.x));
                    double ea = normalise(std::atan2(e.y, e.x));
                    bool ccw = a.ccw;
                    if (reverses) {
                        std::swap(sa, ea);
                        ccw = !ccw;
                    }
                    return Segment{ArcSegment{GArc{c, r, sa, ea}, ccw}};
                }
                return xform_ellipse(GEllipse{a.arc.center, {a.arc.radius, 0}, 1.0, a.arc.start_angle, a.arc.end_angle},
                                     m);
            } else if constexpr (std::is_same_v<T, ent::prim::Circle>) {
                if (sim) return GCircle{m.apply(v.center), m.x.len() * v.radius};
                return xform_ellipse(GEllipse{v.center, {v.radius, 0}, 1.0, 0.0, TAU}, m);
            } else if constexpr (std::is_same_v<T, ent::prim::Ellipse>) {
                return xform_ellipse(v, m);
            } else if constexpr (std::is_same_v<T, ent::prim::Spline>) {
                Spline s = v;
                for (Vec2& c : s.control) c = m.apply(c);
                for (Vec2& f : s.fit) f = m.apply(f);
                return s;
            } else if constexpr (std::is_same_v<T, ent::prim::Point>) {
                return ent::prim::Point{m.apply(v.p)};
            } else if constexpr (std::is_same_v<T, ent::prim::Infinite>) {
                Vec2 d = m.linear(v.dir);
                const double l = d.len();
                d = l <= 1e-9 ? Vec2{} : d / l;
                return ent::prim::Infinite{m.apply(v.base), d, v.ray};
            } else {
                ent::prim::Polygon out = v;
                for (Vec2& c : out.corners) c = m.apply(c);
                return out;
            }
        },
        p);
}

struct Sink {
    Gathered out;
    double aperture = 0;
    Bounds2 box;
    std::uint32_t mode = 0;
    std::size_t budget = BLOCK_VISIT_BUDGET;

    bool on(std::uint32_t bit) const { return (mode & bit) != 0; }
    void add(std::uint32_t kind, Vec2 p) { out.candidates.push_back({kind, p}); }

    void prim_candidates(const Prim& p, bool is_point_entity, bool is_ray) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, ent::prim::Seg>) {
                    if (const auto* l = std::get_if<GLine>(&v.piece)) {
                        if (on(pm::ENDPOINT)) {
                            add(pm::ENDPOINT, l->start);
                            add(pm::ENDPOINT, l->end);
                        }
                        if (on(pm::MIDPOINT)) add(pm::MIDPOINT, Vec2::mid(l->start, l->end));
                        return;
                    }
                    const auto& a = std::get<ArcSegment>(v.piece);
                    const double span = span_of(a.arc.start_angle, a.arc.end_angle);
                    if (on(pm::ENDPOINT)) {
                        const Vec2 s = a.arc.point_at(a.arc.start_angle);
                        const Vec2 e = a.arc.point_at(a.arc.end_angle);
                        add(pm::ENDPOINT, a.ccw ? s : e);
                        add(pm::ENDPOINT, a.ccw ? e : s);
                    }
                    if (on(pm::MIDPOINT)) {
                        add(pm::MIDPOINT, a.arc.point_at(a.arc.start_angle + (span <= 1e-9 ? PI : span / 2)));
                    }
                    if (on(pm::CENTER)) add(pm::CENTER, a.arc.center);
                    if (on(pm::QUADRANT)) {
                        for (int k = 0; k < 4; ++k) {
                            const double t = k * PI / 2;
                            if (on_arc(t, a.arc.start_angle, span)) add(pm::QUADRANT, a.arc.point_at(t));
                        }
                    }
                } else if constexpr (std::is_same_v<T, ent::prim::Circle>) {
                    if (on(pm::CENTER)) add(pm::CENTER, v.center);
                    if (on(pm::QUADRANT)) {
                        const Vec2 c = v.center;
                        const double r = v.radius;
                        add(pm::QUADRANT, c + Vec2{r, 0});
                        add(pm::QUADRANT, c + Vec2{0, r});
                        add(pm::QUADRANT, c + Vec2{-r, 0});
                        add(pm::QUADRANT, c + Vec2{0, -r});
                    }
                } else if constexpr (std::is_same_v<T, ent::prim::Ellipse>) {
                    const bool full = ellipse_full(v);
                    const double span = full ? TAU : span_of(v.start_param, v.end_param);
                    if (on(pm::CENTER)) add(pm::CENTER, v.center);
                    if (on(pm::QUADRANT)) {
                        for (int k = 0; k < 4; ++k) {
                            const double t = k * PI / 2;
                            if (full || on_arc(t, v.start_param, span)) add(pm::QUADRANT, v.point_at(t));
                        }
                    }
                    if (on(pm::ENDPOINT) && !full) {
                        add(pm::ENDPOINT, v.point_at(v.start_param));
                        add(pm::ENDPOINT, v.point_at(v.end_param));
                    }
                    if (on(pm::MIDPOINT)) {
                        if (auto m = curves::ellipse_mid(v)) add(pm::MIDPOINT, *m);
                    }
                } else if constexpr (std::is_same_v<T, ent::prim::Spline>) {
                    if (on(pm::ENDPOINT) && !v.closed) {
                        const std::size_t n = v.control.size();
                        const double t0 = v.degree < v.knots.size() ? v.knots[v.degree] : 0.0;
                        const double t1 = n < v.knots.size() ? v.knots[n] : 1.0;
                        add(pm::ENDPOINT, v.eval(t0));
                        add(pm::ENDPOINT, v.eval(t1));
                    }
                    if (on(pm::MIDPOINT)) {
                        if (auto m = curves::spline_mid(v)) add(pm::MIDPOINT, *m);
                    }
                } else if constexpr (std::is_same_v<T, ent::prim::Point>) {
                    if (on(pm::NODE) && is_point_entity) add(pm::NODE, v.p);
                } else if constexpr (std::is_same_v<T, ent::prim::Infinite>) {
                    if (on(pm::ENDPOINT) && is_ray) add(pm::ENDPOINT, v.base);
                }
            },
            p);
    }

    // The candidates and primitives of one entity, under an optional map.
    void object(const Entity& e, const std::optional<Xform>& m) {
        const KindId k = e.kind.id();
        if (k == KindId::Hatch && !on(HATCH_SNAP)) return;
        if ((k == KindId::Solid || k == KindId::Trace) && on(pm::ENDPOINT)) {
            if (const auto* s = e.kind.get_if<KindId::Solid>()) {
                for (const auto& c : s->corners) add(pm::ENDPOINT, m ? m->apply(xy(c)) : xy(c));
            } else if (const auto* t = e.kind.get_if<KindId::Trace>()) {
                for (const auto& c : t->corners) add(pm::ENDPOINT, m ? m->apply(xy(c)) : xy(c));
            }
        }
        for (const Prim& raw : ent::prims(e.kind)) {
            Prim p = m ? transform(raw, *m) : raw;
            if (m && !std::holds_alternative<ent::prim::Infinite>(p)) {
                const Bounds2 b = prim_bounds(p);
                if (!valid(b) || !overlaps(grow(b, aperture), box)) continue;
            }
            const bool solid = k == KindId::Solid || k == KindId::Trace;
            if (!solid) prim_candidates(p, k == KindId::Point, k == KindId::Ray);
            out.prims.push_back(std::move(p));
        }
        if (on(pm::GEOMETRIC_CENTER)) {
            std::vector<Vec2> pts;
            if (const auto* pl = e.kind.get_if<KindId::LwPolyline>(); pl != nullptr && pl->closed) {
                pts = plinwark_geom::Polyline{pl->vertices, true}.tessellate(aperture / 10);
            } else if (const auto* sp = e.kind.get_if<KindId::Spline>(); sp != nullptr && sp->closed) {
                pts = sp->tessellate(0.001);
            }
            if (pts.size() >= 3) {
                double a = 0;
                Vec2 sum;
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    const Vec2 p = pts[i];
                    const Vec2 q = pts[(i + 1) % pts.size()];
                    const double c = p.cross(q);
                    a += c;
                    sum += (p + q) * c;
                }
                if (std::abs(a) >= 1e-12) {
                    const Vec2 g = sum / (3 * a);
                    add(pm::GEOMETRIC_CENTER, m ? m->apply(g) : g);
                }
            }
        }
    }
};

Vec2 text_insertion(const ent::Text& t) {
    using ent::HAlign;
    using ent::VAlign;
    if (t.halign == HAlign::Aligned || t.halign == HAlign::Fit ||
        (t.halign == HAlign::Left && t.valign == VAlign::Baseline))
        return xy(t.insert);
    return t.alignPt ? xy(*t.alignPt) : xy(t.insert);
}

Xform rotation_scale(double theta, double sx, double sy) {
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return {Vec2{c, s} * sx, Vec2{-s, c} * sy, {}};
}

// Walks the leaves of a block reference, calling visit(sink, entity, map).
template <class Visit>
void block_leaves(const Drawing& d, const ent::Insert& ins, const Xform& parent, std::uint64_t depth,
                  const std::vector<std::string>& excluded, Sink& sink, Visit&& visit) {
    if (depth > MAX_BLOCK_DEPTH || sink.budget == 0) return;
    const auto* found = d.block(ins.block);
    if (found == nullptr || (*found)->entities.len() == 0) return;
    const auto& block = **found;
    const std::uint32_t cols = std::clamp<std::uint32_t>(ins.cols, 1, MAX_ARRAY_CELLS);
    const std::uint32_t rows = std::clamp<std::uint32_t>(ins.rows, 1, MAX_ARRAY_CELLS);
    const Xform rs = rotation_scale(ins.rotation, ins.scale.x, ins.scale.y);
    const Xform rot = rotation_scale(ins.rotation, 1, 1);
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < cols; ++c) {
            if (sink.budget == 0) return;
            --sink.budget;
            const Vec2 offset = xy(ins.insert) + rot.linear({c * ins.colSpacing, r * ins.rowSpacing});
            Xform local = rs;
            local.t = offset - rs.linear(xy(block.base));
            const Xform cell = parent.after(local);
            for (const auto& e : block.entities) {
                if (sink.budget == 0) return;
                --sink.budget;
                if (!e->common.visible) continue;
                const std::string_view layer = e->common.layer.view();
                if (layer != "0" && (!d.is_visible(*e) || layer_excluded(excluded, layer))) continue;
                const KindId k = e->kind.id();
                if (k == KindId::AttDef) continue;
                if (const auto* nested = e->kind.get_if<KindId::Insert>()) {
                    block_leaves(d, *nested, cell, depth + 1, excluded, sink, visit);
                    continue;
                }
                visit(sink, *e, cell);
            }
        }
    }
}

void dimension_nodes(Sink& sink, const ent::Dimension& dim) {
    using K = ent::DimKind::Kind;
    std::vector<plinwark_geom::Vec3> pts;
    switch (dim.kind.kind) {
        case K::Linear:
        case K::Aligned:
        case K::ArcLength:
            pts = {dim.defpt, dim.p13, dim.p14};
            break;
        case K::Angular:
            pts = {dim.defpt, dim.p13, dim.p14, dim.p15, dim.p16};
            break;
        case K::Angular3P:
            pts = {dim.defpt, dim.p13, dim.p14, dim.p15};
            break;
        case K::Diameter:
        case K::Radius:
            pts = {dim.defpt, dim.p15};
            break;
        case K::Ordinate:
            pts = {dim.p13, dim.p14};
            break;
    }
    for (const auto& p : pts) sink.add(pm::NODE, xy(p));
}

// A dimension without a block of its own: the end points and midpoints of
// the lines of its computed geometry, and those lines near the cursor as
// primitives.
void dimension_lines(const Drawing& d, const ent::Dimension& dim, Sink& sink) {
    const auto geometry = plinwark_render::dimension_in(d, dim);
    for (const auto& line : geometry.lines) {
        if (line.empty()) continue;
        if (sink.on(pm::ENDPOINT)) {
            sink.add(pm::ENDPOINT, line.front());
            if (line.size() > 1) sink.add(pm::ENDPOINT, line.back());
        }
        if (sink.on(pm::MIDPOINT) && line.size() == 2) sink.add(pm::MIDPOINT, Vec2::mid(line[0], line[1]));
        for (std::size_t i = 1; i < line.size(); ++i) {
            const Segment piece{GLine{line[i - 1], line[i]}};
            const Bounds2 b = piece.bounds();
            if (valid(b) && overlaps(grow(b, sink.aperture), sink.box)) sink.out.prims.push_back(piece);
        }
    }
}

}  // namespace

GEllipse xform_ellipse(const GEllipse& e, const Xform& m) {
    const Vec2 c = m.apply(e.center);
    const Vec2 mm = m.linear(e.major);
    const Vec2 g = m.linear(e.minor());
    const double t = 0.5 * std::atan2(2 * mm.dot(g), mm.len_sq() - g.len_sq());
    const Vec2 a = mm * std::cos(t) + g * std::sin(t);
    const Vec2 b = g * std::cos(t) - mm * std::sin(t);
    const double al = a.len();
    GEllipse out;
    out.center = c;
    out.major = a;
    out.ratio = al == 0 ? 1.0 : std::min(b.len() / al, 1.0);
    if (ellipse_full(e)) {
        out.start_param = 0;
        out.end_param = TAU;
    } else if (a.cross(b) >= 0) {
        out.start_param = normalise(e.start_param - t);
        out.end_param = normalise(e.end_param - t);
    } else {
        out.start_param = normalise(t - e.end_param);
        out.end_param = normalise(t - e.start_param);
    }
    return out;
}

std::vector<Segment> prim_segments(const Prim& p) {
    std::vector<Segment> out;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ent::prim::Seg>) {
                out.push_back(v);
            } else if constexpr (std::is_same_v<T, ent::prim::Circle>) {
                out.push_back(Segment{ArcSegment{GArc{v.center, v.radius, 0, 0}, true}});
            } else if constexpr (std::is_same_v<T, ent::prim::Ellipse> || std::is_same_v<T, ent::prim::Spline>) {
                std::vector<Vec2> pts;
                if constexpr (std::is_same_v<T, ent::prim::Ellipse>) {
                    v.tessellate(pts, 0.001 * v.major.len());
                } else {
                    pts = v.tessellate(0.001);
                }
                for (std::size_t i = 1; i < pts.size(); ++i) out.push_back(Segment{GLine{pts[i - 1], pts[i]}});
            } else if constexpr (std::is_same_v<T, ent::prim::Infinite>) {
                out.push_back(Segment{GLine{v.base - v.dir * 1e7, v.base + v.dir * 1e7}});
            } else if constexpr (std::is_same_v<T, ent::prim::Polygon>) {
                const std::size_t n = v.corners.size();
                for (std::size_t i = 0; i < n; ++i) out.push_back(Segment{GLine{v.corners[i], v.corners[(i + 1) % n]}});
            }
        },
        p);
    return out;
}

namespace curves {

std::optional<Vec2> ellipse_mid(const GEllipse& e) {
    if (ellipse_full(e)) return std::nullopt;
    const double span = span_of(e.start_param, e.end_param);
    return param_mid([&](double t) { return e.point_at(t); }, e.start_param, e.start_param + span);
}

std::optional<Vec2> spline_mid(const Spline& s) {
    if (s.closed) return std::nullopt;
    const auto dom = spline_domain(s);
    if (!dom) return std::nullopt;
    return param_mid([&](double t) { return s.eval(t); }, dom->first, dom->second);
}

std::vector<Vec2> ellipse_tangents(const GEllipse& e, Vec2 q) {
    const Vec2 n = e.minor();
    const double ml = e.major.len();
    const double nl = n.len();
    if (!std::isfinite(ml) || !(ml > 0) || !std::isfinite(nl) || !(nl > 0)) return {};
    const Vec2 w = q - e.center;
    const Vec2 uv{w.dot(e.major) / (ml * ml), w.dot(n) / (nl * nl)};
    if (uv.len() <= 1 + 1e-9) return {};
    const bool full = ellipse_full(e);
    const double span = full ? TAU : span_of(e.start_param, e.end_param);
    std::vector<Vec2> out;
    for (Vec2 t : plinwark_geom::intersect::tangent_points(GCircle{{0, 0}, 1.0}, uv)) {
        const double th = normalise(std::atan2(t.y, t.x));
        if (full || on_arc(th, e.start_param, span)) out.push_back(e.point_at(th));
    }
    return out;
}

std::vector<Vec2> ellipse_perpendiculars(const GEllipse& e, Vec2 q) {
    const Vec2 n = e.minor();
    const bool full = ellipse_full(e);
    const double s = e.start_param;
    const double span = full ? TAU : span_of(e.start_param, e.end_param);
    return param_solve([&](double t) { return e.point_at(t); },
                       [&](double t) { return e.major * -std::sin(t) + n * std::cos(t); }, s, s + span, q, false);
}

std::vector<Vec2> spline_tangents(const Spline& s, Vec2 q) { return spline_roots(s, q, true); }
std::vector<Vec2> spline_perpendiculars(const Spline& s, Vec2 q) { return spline_roots(s, q, false); }

}  // namespace curves

std::optional<Gathered> gather_in(const Drawing& drawing, const Space& space, const spatial::IndexRef& index,
                                  std::uint32_t mode, const std::vector<std::string>& excluded, Vec2 cursor,
                                  double aperture) {
    Sink sink;
    sink.aperture = aperture;
    sink.mode = mode;
    sink.box = {{cursor.x - aperture, cursor.y - aperture}, {cursor.x + aperture, cursor.y + aperture}};
    const Bounds2 query = valid(sink.box) ? grow(sink.box, aperture) : sink.box;
    const auto found = plinwark_engine::select::candidates(drawing, space, index, query, true, false);
    if (!found) return std::nullopt;
    std::size_t processed = 0;
    for (const auto& c : *found) {
        const Entity& e = *c.entity;
        if (!drawing.is_visible(e)) continue;
        if (layer_excluded(excluded, e.common.layer.view())) continue;
        const KindId k = e.kind.id();
        if (k != KindId::Ray && k != KindId::XLine) {
            Bounds2 b = c.bounds ? *c.bounds : plinwark_doc::extents::entity_bounds(drawing, e, 0);
            if (!valid(b) || !overlaps(grow(b, aperture), sink.box)) continue;
        }
        if (processed >= MAX_GATHERED) break;
        if (sink.on(pm::INSERTION)) {
            if (const auto* t = e.kind.get_if<KindId::Text>()) {
                sink.add(pm::INSERTION, text_insertion(*t));
            } else if (const auto* a = e.kind.get_if<KindId::AttDef>()) {
                sink.add(pm::INSERTION, text_insertion(a->text));
            } else if (const auto* m = e.kind.get_if<KindId::MText>()) {
                sink.add(pm::INSERTION, xy(m->insert));
            } else if (const auto* ins = e.kind.get_if<KindId::Insert>()) {
                sink.add(pm::INSERTION, xy(ins->insert));
                for (const auto& at : ins->attribs) {
                    if (!at.invisible) sink.add(pm::INSERTION, text_insertion(at.text));
                }
            } else if (const auto* ml = e.kind.get_if<KindId::MLeader>()) {
                if (ml->text) sink.add(pm::INSERTION, xy(ml->text->insert));
                if (ml->block) sink.add(pm::INSERTION, xy(ml->block->insert));
            } else if (const auto* tol = e.kind.get_if<KindId::Tolerance>()) {
                sink.add(pm::INSERTION, xy(tol->insert));
            }
        }
        sink.object(e, std::nullopt);
        if (const auto* dim = e.kind.get_if<KindId::Dimension>()) {
            if (dim->block && drawing.block(*dim->block) != nullptr) {
                ent::Insert ref;
                ref.block = *dim->block;
                block_leaves(drawing, ref, Xform{}, 0, excluded, sink,
                             [](Sink& s, const Entity& leaf, const Xform& m) { s.object(leaf, m); });
            } else {
                dimension_lines(drawing, *dim, sink);
            }
            if (sink.on(pm::NODE)) dimension_nodes(sink, *dim);
        } else if (const auto* ins = e.kind.get_if<KindId::Insert>()) {
            block_leaves(drawing, *ins, Xform{}, 0, excluded, sink,
                         [](Sink& s, const Entity& leaf, const Xform& m) { s.object(leaf, m); });
        }
        ++processed;
    }
    return std::move(sink.out);
}

}  // namespace plinwark_engine::snap
