#include "plinwark_doc/entity/grips.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <variant>
#include <vector>

#include "plinwark_doc/entity/helix.hpp"
#include "plinwark_doc/tables/tablebreak.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/curve.hpp"

namespace plinwark_doc::entity {

namespace {

using plinwark_geom::Bounds2;
using plinwark_geom::Polyline;
using plinwark_geom::Segment;
using plinwark_geom::curve::norm;
namespace geom = plinwark_geom;

Vec2 xy(const Vec3& p) { return {p.x, p.y}; }

// The middle of the counter-clockwise sweep from `start` to `end`; the point
// opposite the start when the sweep is (almost) nothing.
double mid_angle(double start, double end) {
    const double sweep = norm(end - start);
    return sweep > 1e-9 ? start + sweep * 0.5 : start + std::numbers::pi;
}

Vec2 on_circle(Vec2 c, double r, double angle) { return c + Vec2{std::cos(angle), std::sin(angle)} * r; }

Vec2 segment_mid(const Segment& s) {
    if (const auto* l = std::get_if<geom::Line>(&s.piece)) return Vec2::mid(l->start, l->end);
    const geom::Arc& a = std::get<geom::ArcSegment>(s.piece).arc;
    return on_circle(a.center, a.radius, mid_angle(a.start_angle, a.end_angle));
}

Vec2 text_grip(const Text& t) {
    const bool at_insert = (t.halign == HAlign::Left && t.valign == VAlign::Baseline) || t.halign == HAlign::Aligned ||
                           t.halign == HAlign::Fit;
    if (at_insert || !t.alignPt) return xy(t.insert);
    return xy(*t.alignPt);
}

template <class Points>
void push_all(std::vector<Vec2>& out, const Points& points) {
    for (const auto& p : points) out.push_back(Vec2{p.x, p.y});
}

void lwpolyline(std::vector<Vec2>& out, const LwPolyline& pl) {
    const std::vector<Segment> segments = Polyline{pl.vertices, pl.closed}.segments();
    for (std::size_t i = 0; i < pl.vertices.size(); ++i) {
        out.push_back(pl.vertices[i].p);
        // Pieces left out by the polyline shift the later midpoints forward.
        if (i < segments.size()) out.push_back(segment_mid(segments[i]));
    }
}

Vec2 hatch_center(const Hatch& h) {
    std::vector<Vec2> points;
    for (const HatchLoop& loop : h.loops) {
        for (const PolyVertex& v : loop.vertices) points.push_back(v.p);
    }
    return Bounds2::from_points(points).center();
}

}  // namespace

std::vector<Vec2> grips(const EntityKind& kind) {
    std::vector<Vec2> out;
    switch (kind.id()) {
        case KindId::Line: {
            const auto& l = *kind.get_if<KindId::Line>();
            out = {xy(l.a), Vec2::mid(xy(l.a), xy(l.b)), xy(l.b)};
            break;
        }
        case KindId::Point:
            out.push_back(xy(kind.get_if<KindId::Point>()->p));
            break;
        case KindId::Circle: {
            const auto& c = *kind.get_if<KindId::Circle>();
            const Vec2 m = xy(c.center);
            const double r = c.radius;
            out = {m, m + Vec2{r, 0.0}, m + Vec2{0.0, r}, m - Vec2{r, 0.0}, m - Vec2{0.0, r}};
            break;
        }
        case KindId::Arc: {
            const auto& a = *kind.get_if<KindId::Arc>();
            const Vec2 c = xy(a.center);
            const double rho = std::fabs(a.radius);
            const double start = norm(a.start);
            const double end = norm(a.end);
            out = {on_circle(c, rho, start), on_circle(c, rho, mid_angle(start, end)), on_circle(c, rho, end), c};
            break;
        }
        case KindId::Ellipse: {
            const auto& e = *kind.get_if<KindId::Ellipse>();
            const Vec2 c = xy(e.center);
            const Vec2 major = xy(e.major);
            const Vec2 minor = Vec2{-major.y, major.x} * e.ratio;
            out = {c, c + major, c + minor, c - major, c - minor};
            break;
        }
        case KindId::LwPolyline:
            lwpolyline(out, *kind.get_if<KindId::LwPolyline>());
            break;
        case KindId::Polyline3d:
            push_all(out, kind.get_if<KindId::Polyline3d>()->points);
            break;
        case KindId::Spline: {
            const auto& s = *kind.get_if<KindId::Spline>();
            out = s.fit.empty() ? s.control : s.fit;
            break;
        }
        case KindId::Helix: {
            const auto& h = *kind.get_if<KindId::Helix>();
            const Vec2 c = xy(h.center);
            const double turn = 2.0 * std::numbers::pi * h.turns;
            const double end = h.ccw ? h.startAngle + turn : h.startAngle - turn;
            out = {c, on_circle(c, h.baseRadius, h.startAngle), on_circle(c, h.topRadius, end)};
            break;
        }
        case KindId::Ray:
        case KindId::XLine: {
            const auto& rl = kind.id() == KindId::Ray ? *kind.get_if<KindId::Ray>() : *kind.get_if<KindId::XLine>();
            out = {xy(rl.base), xy(rl.base) + xy(rl.dir)};
            break;
        }
        case KindId::Text:
            out.push_back(text_grip(*kind.get_if<KindId::Text>()));
            break;
        case KindId::AttDef:
            out.push_back(text_grip(kind.get_if<KindId::AttDef>()->text));
            break;
        case KindId::MText:
            out.push_back(xy(kind.get_if<KindId::MText>()->insert));
            break;
        case KindId::Insert: {
            const auto& ins = *kind.get_if<KindId::Insert>();
            out.push_back(xy(ins.insert));
            for (const Attrib& a : ins.attribs) out.push_back(text_grip(a.text));
            break;
        }
        case KindId::Dimension: {
            const auto& d = *kind.get_if<KindId::Dimension>();
            out = {xy(d.p13), xy(d.p14), xy(d.defpt), xy(d.textMid)};
            break;
        }
        case KindId::MLine:
            for (const MLineVertex& v : kind.get_if<KindId::MLine>()->vertices) out.push_back(xy(v.p));
            break;
        case KindId::Leader:
            push_all(out, kind.get_if<KindId::Leader>()->vertices);
            break;
        case KindId::MLeader: {
            const auto& ml = *kind.get_if<KindId::MLeader>();
            for (const std::vector<Vec3>& leader : ml.leaders) push_all(out, leader);
            out.push_back(xy(ml.landing));
            break;
        }
        case KindId::Hatch:
            out.push_back(hatch_center(*kind.get_if<KindId::Hatch>()));
            break;
        case KindId::Solid:
            push_all(out, kind.get_if<KindId::Solid>()->corners);
            break;
        case KindId::Trace:
            push_all(out, kind.get_if<KindId::Trace>()->corners);
            break;
        case KindId::Face3d:
            push_all(out, kind.get_if<KindId::Face3d>()->corners);
            break;
        case KindId::Region:
            // The centre of an empty box is (0, 0).
            out.push_back(bounds(*kind.get_if<KindId::Region>()).center());
            break;
        case KindId::Viewport: {
            const auto& vp = *kind.get_if<KindId::Viewport>();
            const double x0 = vp.center.x - vp.width * 0.5;
            const double x1 = vp.center.x + vp.width * 0.5;
            const double y0 = vp.center.y - vp.height * 0.5;
            const double y1 = vp.center.y + vp.height * 0.5;
            const Vec2 lo{std::min(x0, x1), std::min(y0, y1)};
            const Vec2 hi{std::max(x0, x1), std::max(y0, y1)};
            out = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
            break;
        }
        case KindId::Image:
            out.push_back(xy(kind.get_if<KindId::Image>()->insert));
            break;
        case KindId::Wipeout:
            out = kind.get_if<KindId::Wipeout>()->boundary;
            break;
        case KindId::Table:
            out = tables::tablebreak::grip_points(*kind.get_if<KindId::Table>());
            break;
        case KindId::Tolerance:
            out.push_back(xy(kind.get_if<KindId::Tolerance>()->insert));
            break;
        case KindId::Unknown:
            break;
    }
    return out;
}

}  // namespace plinwark_doc::entity
