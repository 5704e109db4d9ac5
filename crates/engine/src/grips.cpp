#include "plinwark_engine/grips.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cmd/curves.hpp"
#include "plinwark_doc/entity/grips.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/assoc.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_geom/curve.hpp"

namespace plinwark_engine::grips {

namespace pe = plinwark_doc::entity;
using pe::KindId;
using plinwark_geom::Vec3;

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

double normalise(double a) { return assoc::normalise(a); }
Vec2 xy(const Vec3& v) { return {v.x, v.y}; }
void set_xy(Vec3& v, Vec2 p) {
    v.x = p.x;
    v.y = p.y;
}
void shift(Vec3& v, Vec2 d) {
    v.x += d.x;
    v.y += d.y;
}

// The segments of a polyline that have a grip, in order.
std::vector<std::size_t> grip_segments(const LwPolyline& pl) {
    const std::size_t n = pl.vertices.size();
    const std::size_t count = n == 0 ? 0 : (pl.closed ? n : n - 1);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& a = pl.vertices[i];
        const auto& b = pl.vertices[(i + 1) % n];
        const bool degenerate = (b.p - a.p).len() <= 1e-9 && std::abs(a.bulge) < 1e-12;
        if (!degenerate) out.push_back(i);
    }
    return out;
}

bool arc_segment(const LwPolyline& pl, std::size_t i) {
    return i < pl.vertices.size() && std::abs(pl.vertices[i].bulge) > 1e-12;
}

std::optional<EntityKind> edited_polyline(const EntityKind& kind, const LwPolyline& pl) {
    EntityKind out = kind;
    *out.get_if<KindId::LwPolyline>() = pl;
    return out;
}

// The ellipse after its major-axis end was dragged so that the new
// semi-axis is v.
std::optional<EntityKind> ellipse_major(pe::Ellipse e, Vec2 v) {
    const double m = xy(e.major).len();
    const double b = e.ratio * m;
    const double lv = v.len();
    if (!(lv > 1e-9)) return std::nullopt;
    if (lv >= b) {
        e.major = {v.x, v.y, e.major.z};
        e.ratio = std::clamp(b / lv, 1e-9, 1.0);
    } else {
        const Vec2 turned = Vec2{-v.y, v.x} * (b / lv);
        e.major = {turned.x, turned.y, e.major.z};
        e.ratio = std::clamp(lv / b, 1e-9, 1.0);
        shift_params(e);
    }
    return EntityKind{e};
}

// The ellipse after its minor-axis end was dragged to p.
std::optional<EntityKind> ellipse_minor(pe::Ellipse e, Vec2 p) {
    const double m = xy(e.major).len();
    const Vec2 u = xy(e.major) / m;
    const double h = std::abs(u.cross(p - xy(e.center)));
    if (!(h > 1e-9)) return std::nullopt;
    if (m >= h) {
        e.ratio = std::clamp(h / m, 1e-9, 1.0);
    } else {
        const Vec2 turned = Vec2{-u.y, u.x} * h;
        e.major = {turned.x, turned.y, e.major.z};
        e.ratio = std::clamp(m / h, 1e-9, 1.0);
        shift_params(e);
    }
    return EntityKind{e};
}

}  // namespace

void shift_params(pe::Ellipse& e) {
    const double sweep = normalise(e.end - e.start);
    if (!(sweep > 1e-9 && sweep < TAU && std::abs(sweep - TAU) > 1e-9)) return;
    e.start = normalise(e.start - std::numbers::pi / 2.0);
    e.end = normalise(e.end - std::numbers::pi / 2.0);
}

std::optional<PolyGrip> poly_grip(const LwPolyline& pl, std::size_t grip) {
    const std::vector<std::size_t> segs = grip_segments(pl);
    const std::size_t m = segs.size();
    const std::size_t n = pl.vertices.size();
    if (grip < 2 * m) {
        if (grip % 2 == 0) return PolyGrip{PolyGrip::Kind::Vertex, grip / 2};
        return PolyGrip{PolyGrip::Kind::Segment, segs[grip / 2]};
    }
    const std::size_t vertex = m + (grip - 2 * m);
    if (vertex < n) return PolyGrip{PolyGrip::Kind::Vertex, vertex};
    return std::nullopt;
}

std::vector<GripAction> grip_actions(const EntityKind& kind, std::size_t grip) {
    switch (kind.id()) {
        case KindId::LwPolyline: {
            const auto& pl = *kind.get_if<KindId::LwPolyline>();
            const auto pg = poly_grip(pl, grip);
            if (!pg) return {};
            if (pg->kind == PolyGrip::Kind::Vertex) {
                if (pl.vertices.size() < 3) return {GripAction::AddVertex};
                return {GripAction::AddVertex, GripAction::RemoveVertex};
            }
            if (arc_segment(pl, pg->index)) return {GripAction::AddVertex, GripAction::ToLine};
            return {GripAction::AddVertex, GripAction::ToArc};
        }
        case KindId::Arc:
            if (grip == 0 || grip == 2) return {GripAction::Lengthen};
            if (grip == 1) return {GripAction::Radius};
            return {};
        case KindId::Line:
            if (grip == 0 || grip == 2) return {GripAction::Lengthen};
            return {};
        default:
            return {};
    }
}

std::optional<EntityKind> grip_action(const EntityKind& kind, std::size_t grip, GripAction action,
                                      std::optional<Vec2> pick, bool typed, double value) {
    const std::vector<GripAction> offered = grip_actions(kind, grip);
    if (std::ranges::find(offered, action) == offered.end()) return std::nullopt;
    if (pick && !pick->is_finite()) return std::nullopt;
    if (typed && !std::isfinite(value)) return std::nullopt;

    if (const auto* source = kind.get_if<KindId::LwPolyline>()) {
        LwPolyline pl = *source;
        auto& v = pl.vertices;
        const std::size_t n = v.size();
        const auto pg = poly_grip(pl, grip);
        if (!pg) return std::nullopt;
        const std::size_t i = pg->index;
        switch (action) {
            case GripAction::AddVertex: {
                if (!pick || i >= n) return std::nullopt;
                v[i].bulge = 0.0;
                const plinwark_geom::PolyVertex added{*pick, 0.0, v[i].start_width, v[i].end_width};
                v.insert(v.begin() + static_cast<std::ptrdiff_t>(i) + 1, added);
                return edited_polyline(kind, pl);
            }
            case GripAction::RemoveVertex:
                if (pg->kind != PolyGrip::Kind::Vertex || n < 3 || i >= n) return std::nullopt;
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                if (i > 0) {
                    v[i - 1].bulge = 0.0;
                } else if (pl.closed) {
                    v.back().bulge = 0.0;
                }
                return edited_polyline(kind, pl);
            case GripAction::ToArc: {
                if (!pick || i >= n) return std::nullopt;
                const double b = cmd::curves::bulge_through(v[i].p, *pick, v[(i + 1) % n].p);
                if (!std::isfinite(b) || std::abs(b) < 1e-12) return std::nullopt;
                v[i].bulge = b;
                return edited_polyline(kind, pl);
            }
            case GripAction::ToLine:
                if (i >= n) return std::nullopt;
                v[i].bulge = 0.0;
                return edited_polyline(kind, pl);
            default:
                return std::nullopt;
        }
    }

    if (const auto* source = kind.get_if<KindId::Arc>()) {
        pe::Arc arc = *source;
        const Vec2 c = xy(arc.center);
        if (action == GripAction::Radius) {
            double r = 0.0;
            if (typed) {
                r = value;
            } else if (pick) {
                r = (*pick - c).len();
            } else {
                return std::nullopt;
            }
            if (!(r > 1e-9) || !std::isfinite(r)) return std::nullopt;
            arc.radius = r;
            return EntityKind{arc};
        }
        double angle = 0.0;
        if (typed) {
            if (!(arc.radius > 1e-9)) return std::nullopt;
            angle = grip == 2 ? arc.end + value / arc.radius : arc.start - value / arc.radius;
        } else if (pick) {
            if (!((*pick - c).len() > 1e-9)) return std::nullopt;
            angle = std::atan2(pick->y - c.y, pick->x - c.x);
        } else {
            return std::nullopt;
        }
        (grip == 2 ? arc.end : arc.start) = normalise(angle);
        double sweep = normalise(arc.end - arc.start);
        if (sweep == 0.0) sweep = TAU;
        if (!(sweep > 1e-9 && sweep < TAU - 1e-9)) return std::nullopt;
        return EntityKind{arc};
    }

    if (const auto* source = kind.get_if<KindId::Line>()) {
        pe::Line line = *source;
        Vec3& moving = grip == 0 ? line.a : line.b;
        const Vec2 fixed = xy(grip == 0 ? line.b : line.a);
        const Vec2 along = xy(moving) - fixed;
        const double len = along.len();
        if (!(len > 1e-9)) return std::nullopt;
        const Vec2 u = along / len;
        double f = 0.0;
        if (typed) {
            f = value + len;
        } else if (pick) {
            f = (*pick - fixed).dot(u);
        } else {
            return std::nullopt;
        }
        if (!(f > 1e-9) || !std::isfinite(f)) return std::nullopt;
        set_xy(moving, fixed + u * f);
        return EntityKind{line};
    }
    return std::nullopt;
}

EntityKind translated(const EntityKind& kind, Vec2 d) {
    EntityKind out = kind;
    pe::transform(out, Mat3{1.0, 0.0, 0.0, 1.0, d.x, d.y});
    return out;
}

std::optional<EntityKind> stretch_grip(const EntityKind& kind, std::size_t g, Vec2 p) {
    if (!p.is_finite()) return std::nullopt;
    const std::vector<Vec2> points = pe::grips(kind);
    if (g >= points.size()) return std::nullopt;
    const Vec2 d = p - points[g];
    EntityKind out = kind;
    auto moved = [&]() -> std::optional<EntityKind> { return translated(kind, d); };

    switch (kind.id()) {
        case KindId::Line: {
            auto& l = *out.get_if<KindId::Line>();
            if (g == 1) return moved();
            set_xy(g == 0 ? l.a : l.b, p);
            return out;
        }
        case KindId::Circle: {
            if (g == 0) return moved();
            auto& c = *out.get_if<KindId::Circle>();
            const double r = (p - xy(c.center)).len();
            if (!(r > 1e-9)) return std::nullopt;
            c.radius = r;
            return out;
        }
        case KindId::Arc: {
            if (g >= 3) return moved();
            auto& a = *out.get_if<KindId::Arc>();
            const plinwark_geom::curve::Arc geo{xy(a.center), a.radius, normalise(a.start), normalise(a.end)};
            const Vec2 s = geo.point_at(geo.start_angle);
            const Vec2 e = geo.point_at(geo.end_angle);
            const Vec2 m = geo.mid_point();
            const auto made = g == 0   ? plinwark_geom::curve::Arc::from_3_points(p, m, e)
                              : g == 1 ? plinwark_geom::curve::Arc::from_3_points(s, p, e)
                                       : plinwark_geom::curve::Arc::from_3_points(s, m, p);
            if (!made) return std::nullopt;
            a.center = {made->center.x, made->center.y, a.center.z};
            a.radius = made->radius;
            a.start = made->start_angle;
            a.end = made->end_angle;
            return out;
        }
        case KindId::Ellipse: {
            const auto& e = *kind.get_if<KindId::Ellipse>();
            if (!(xy(e.major).len() > 1e-9)) return std::nullopt;
            if (g == 0) return moved();
            if (g == 1) return ellipse_major(e, p - xy(e.center));
            if (g == 3) return ellipse_major(e, xy(e.center) - p);
            return ellipse_minor(e, p);
        }
        case KindId::LwPolyline: {
            auto& pl = *out.get_if<KindId::LwPolyline>();
            auto& v = pl.vertices;
            const auto pg = poly_grip(pl, g);
            if (!pg || pg->index >= v.size()) return std::nullopt;
            const std::size_t i = pg->index;
            if (pg->kind == PolyGrip::Kind::Vertex) {
                v[i].p = p;
                return out;
            }
            const std::size_t j = (i + 1) % v.size();
            if (arc_segment(pl, i)) {
                v[i].bulge = cmd::curves::bulge_through(v[i].p, p, v[j].p);
            } else {
                v[i].p += d;
                if (j != i) v[j].p += d;
            }
            return out;
        }
        case KindId::Polyline3d: {
            auto& pts = out.get_if<KindId::Polyline3d>()->points;
            if (g >= pts.size()) return std::nullopt;
            set_xy(pts[g], p);
            return out;
        }
        case KindId::Leader: {
            auto& pts = out.get_if<KindId::Leader>()->vertices;
            if (g >= pts.size()) return std::nullopt;
            set_xy(pts[g], p);
            return out;
        }
        case KindId::Spline: {
            auto& s = *out.get_if<KindId::Spline>();
            if (!s.fit.empty()) {
                if (g >= s.fit.size()) return std::nullopt;
                s.fit[g] = p;
                plinwark_geom::spline_fit::FitOptions opts = s.fit_opts;
                opts.start_tangent.reset();
                opts.end_tangent.reset();
                s = pe::Spline::fit_with(s.fit, s.closed, opts);
                return out;
            }
            if (g >= s.control.size()) return std::nullopt;
            s.control[g] = p;
            return out;
        }
        case KindId::Helix: {
            if (g == 0) return moved();
            auto& h = *out.get_if<KindId::Helix>();
            const Vec2 rel = p - xy(h.center);
            if (g == 1) {
                if (!(rel.len() > 1e-9)) return std::nullopt;
                h.baseRadius = rel.len();
                h.startAngle = normalise(std::atan2(rel.y, rel.x));
            } else {
                h.topRadius = rel.len();
            }
            return out;
        }
        case KindId::Ray:
        case KindId::XLine: {
            if (g == 0) return moved();
            auto& r = *out.visit([](auto& rec) -> pe::RayLine* {
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(rec)>, pe::RayLine>) return &rec;
                return nullptr;
            });
            const Vec2 rel = p - xy(r.base);
            if (!(rel.len() > 1e-9)) return std::nullopt;
            const Vec2 u = rel / rel.len();
            r.dir = {u.x, u.y, 0.0};
            return out;
        }
        case KindId::Insert: {
            if (g == 0) return moved();
            auto& attribs = out.get_if<KindId::Insert>()->attribs;
            if (g - 1 >= attribs.size()) return std::nullopt;
            auto& t = attribs[g - 1].text;
            shift(t.insert, d);
            if (t.alignPt) shift(*t.alignPt, d);
            return out;
        }
        case KindId::Dimension: {
            auto& dim = *out.get_if<KindId::Dimension>();
            using K = pe::DimKind::Kind;
            if (g == 0) {
                set_xy(dim.p13, p);
            } else if (g == 1) {
                set_xy(dim.p14, p);
            } else if (g == 2) {
                set_xy(dim.defpt, p);
                if (dim.kind.kind == K::Diameter || dim.kind.kind == K::Radius) dim.userTextPos = false;
            } else {
                set_xy(dim.textMid, p);
                dim.userTextPos = true;
            }
            dim.block.reset();
            return out;
        }
        case KindId::MLine: {
            auto& v = out.get_if<KindId::MLine>()->vertices;
            if (g >= v.size()) return std::nullopt;
            set_xy(v[g].p, p);
            return out;
        }
        case KindId::MLeader: {
            auto& ml = *out.get_if<KindId::MLeader>();
            std::size_t k = g;
            for (auto& leader : ml.leaders) {
                if (k < leader.size()) {
                    set_xy(leader[k], p);
                    return out;
                }
                k -= leader.size();
            }
            shift(ml.landing, d);
            if (ml.text) shift(ml.text->insert, d);
            if (ml.block) shift(ml.block->insert, d);
            return out;
        }
        case KindId::Solid:
        case KindId::Trace:
        case KindId::Face3d: {
            if (g > 3) return std::nullopt;
            out.visit([&](auto& rec) {
                if constexpr (requires { rec.corners; }) set_xy(rec.corners[g], p);
            });
            return out;
        }
        case KindId::Viewport: {
            const std::size_t opposite = (g % 4) ^ 2;
            if (opposite >= points.size()) return std::nullopt;
            const Vec2 q = points[opposite];
            const double w = std::abs(p.x - q.x);
            const double h = std::abs(p.y - q.y);
            if (!(w > 1e-9) || !(h > 1e-9)) return std::nullopt;
            auto& vp = *out.get_if<KindId::Viewport>();
            set_xy(vp.center, Vec2::mid(p, q));
            vp.width = w;
            vp.height = h;
            return out;
        }
        case KindId::Wipeout: {
            auto& b = out.get_if<KindId::Wipeout>()->boundary;
            if (g >= b.size()) return std::nullopt;
            b[g] = p;
            return out;
        }
        case KindId::Table: {
            auto& t = *out.get_if<KindId::Table>();
            if (!t.breaks || g == 0) return moved();
            auto& offsets = t.breaks->offsets;
            if (offsets.size() < g) offsets.resize(g, Vec2{0.0, 0.0});
            offsets[g - 1] += d;
            return out;
        }
        case KindId::Unknown:
            return std::nullopt;
        default:
            // Points, texts, multiline texts, attribute definitions, images,
            // hatches, regions and tolerances move whole.
            return moved();
    }
}

std::optional<Mat3> mode_matrix(GripMode mode, Vec2 base, Vec2 target) {
    const Vec2 rel = target - base;
    switch (mode) {
        case GripMode::Stretch:
            return std::nullopt;
        case GripMode::Move:
            return Mat3{1.0, 0.0, 0.0, 1.0, rel.x, rel.y};
        case GripMode::Rotate:
            return Mat3::rotate_about(base, normalise(std::atan2(rel.y, rel.x)));
        case GripMode::Scale: {
            const double s = rel.len();
            if (!(s > 1e-9) || !std::isfinite(s)) return std::nullopt;
            return Mat3{s, 0.0, 0.0, s, base.x - s * base.x, base.y - s * base.y};
        }
        case GripMode::Mirror: {
            const double len = rel.len();
            if (!(len > 1e-9)) return std::nullopt;
            const Vec2 u = rel / len;
            const double a = u.x * u.x - u.y * u.y;
            const double b = 2.0 * u.x * u.y;
            const double d = u.y * u.y - u.x * u.x;
            return Mat3{a, b, b, d, base.x - (a * base.x + b * base.y), base.y - (b * base.x + d * base.y)};
        }
    }
    return std::nullopt;
}

}  // namespace plinwark_engine::grips

namespace plinwark_engine {

std::expected<std::vector<plinwark_geom::Vec2>, EngineError> Session::grips_of(plinwark_doc::Handle h) const {
    const plinwark_doc::Drawing* d = drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const auto* e = d->entity(h);
    if (e == nullptr) return std::unexpected(EngineError::message("no such object"));
    return plinwark_doc::entity::grips((*e)->kind);
}

}  // namespace plinwark_engine
