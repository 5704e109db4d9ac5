#include "plinwark_doc/entity/prim.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "plinwark_doc/entity/helix.hpp"

namespace plinwark_doc::entity {

namespace {

using plinwark_geom::ArcSegment;
using plinwark_geom::Polyline;
using plinwark_geom::Segment;
using plinwark_geom::curve::norm;
namespace geom = plinwark_geom;

Vec2 prim_xy(const Vec3& p) { return {p.x, p.y}; }
Vec2 prim_xy(Vec2 p) { return p; }

Segment prim_segment(Vec2 a, Vec2 b) { return Segment{geom::Line{a, b}}; }

void push_segments(std::vector<Prim>& out, const std::vector<Segment>& segments) {
    for (const Segment& s : segments) out.emplace_back(s);
}

// A line for each pair of consecutive points.
template <class Points>
void push_chain(std::vector<Prim>& out, const Points& points) {
    for (std::size_t i = 1; i < points.size(); ++i)
        out.emplace_back(prim_segment(prim_xy(points[i - 1]), prim_xy(points[i])));
}

// --- Multiline: element lines with their cuts, then caps and joints.

// First non-zero direction met scanning from `from` (cyclically) forwards
// or backwards; (1, 0) when all are zero.

// The pieces of each hatch loop taken as a closed polyline, loop after loop.
void push_loops(std::vector<Prim>& out, const std::vector<HatchLoop>& loops) {
    for (const HatchLoop& loop : loops) push_segments(out, Polyline{loop.vertices, true}.segments());
}

prim::Infinite infinite(const RayLine& rl, bool is_ray) {
    const Vec2 d = prim_xy(rl.dir);
    const double len = std::hypot(d.x, d.y);
    return prim::Infinite{prim_xy(rl.base), len > 1e-9 ? d / len : Vec2{}, is_ray};
}

prim::Point point(const Vec3& p) { return prim::Point{prim_xy(p)}; }

}  // namespace

std::vector<Prim> prims(const EntityKind& kind) {
    std::vector<Prim> out;
    switch (kind.id()) {
        case KindId::Line: {
            const auto& l = *kind.get_if<KindId::Line>();
            out.emplace_back(prim_segment(prim_xy(l.a), prim_xy(l.b)));
            break;
        }
        case KindId::Point:
            out.emplace_back(point(kind.get_if<KindId::Point>()->p));
            break;
        case KindId::Circle: {
            const auto& c = *kind.get_if<KindId::Circle>();
            out.emplace_back(prim::Circle{prim_xy(c.center), std::fabs(c.radius)});
            break;
        }
        case KindId::Arc: {
            const auto& a = *kind.get_if<KindId::Arc>();
            out.emplace_back(Segment{
                ArcSegment{geom::Arc{prim_xy(a.center), std::fabs(a.radius), norm(a.start), norm(a.end)}, true}});
            break;
        }
        case KindId::Ellipse: {
            const auto& e = *kind.get_if<KindId::Ellipse>();
            out.emplace_back(prim::Ellipse{prim_xy(e.center), prim_xy(e.major), e.ratio, e.start, e.end});
            break;
        }
        case KindId::LwPolyline: {
            const auto& pl = *kind.get_if<KindId::LwPolyline>();
            push_segments(out, Polyline{pl.vertices, pl.closed}.segments());
            break;
        }
        case KindId::Polyline3d: {
            const auto& pl = *kind.get_if<KindId::Polyline3d>();
            push_chain(out, pl.points);
            if (pl.closed && !pl.points.empty())
                out.emplace_back(prim_segment(prim_xy(pl.points.back()), prim_xy(pl.points.front())));
            break;
        }
        case KindId::Spline:
            out.emplace_back(*kind.get_if<KindId::Spline>());
            break;
        case KindId::Helix:
            out.emplace_back(spline3(*kind.get_if<KindId::Helix>()).first);
            break;
        case KindId::Ray:
            out.emplace_back(infinite(*kind.get_if<KindId::Ray>(), true));
            break;
        case KindId::XLine:
            out.emplace_back(infinite(*kind.get_if<KindId::XLine>(), false));
            break;
        case KindId::Text:
            out.emplace_back(point(kind.get_if<KindId::Text>()->insert));
            break;
        case KindId::MText:
            out.emplace_back(point(kind.get_if<KindId::MText>()->insert));
            break;
        case KindId::AttDef:
            out.emplace_back(point(kind.get_if<KindId::AttDef>()->text.insert));
            break;
        case KindId::Insert:
            out.emplace_back(point(kind.get_if<KindId::Insert>()->insert));
            break;
        case KindId::Dimension:
            out.emplace_back(point(kind.get_if<KindId::Dimension>()->defpt));
            break;
        case KindId::MLine:
            push_segments(out, kind.get_if<KindId::MLine>()->segments());
            break;
        case KindId::Leader:
            push_chain(out, kind.get_if<KindId::Leader>()->vertices);
            break;
        case KindId::MLeader: {
            const auto& ml = *kind.get_if<KindId::MLeader>();
            for (const std::vector<Vec3>& leader : ml.leaders) push_chain(out, leader);
            if (ml.block) out.emplace_back(point(ml.block->insert));
            break;
        }
        case KindId::Hatch:
            push_loops(out, kind.get_if<KindId::Hatch>()->loops);
            break;
        case KindId::Solid:
        case KindId::Trace: {
            const auto& c = kind.id() == KindId::Solid ? kind.get_if<KindId::Solid>()->corners
                                                       : kind.get_if<KindId::Trace>()->corners;
            // Stored in the order that runs the outline through 1, 2, 4, 3.
            out.emplace_back(prim::Polygon{{prim_xy(c[0]), prim_xy(c[1]), prim_xy(c[3]), prim_xy(c[2])}});
            break;
        }
        case KindId::Face3d: {
            const auto& c = kind.get_if<KindId::Face3d>()->corners;
            for (std::size_t i = 0; i < 4; ++i) out.emplace_back(prim_segment(prim_xy(c[i]), prim_xy(c[(i + 1) % 4])));
            break;
        }
        case KindId::Region:
            push_segments(out, segments(*kind.get_if<KindId::Region>()));
            break;
        case KindId::Viewport: {
            const auto& vp = *kind.get_if<KindId::Viewport>();
            const double x0 = vp.center.x - vp.width * 0.5;
            const double x1 = vp.center.x + vp.width * 0.5;
            const double y0 = vp.center.y - vp.height * 0.5;
            const double y1 = vp.center.y + vp.height * 0.5;
            const Vec2 lo{std::min(x0, x1), std::min(y0, y1)};
            const Vec2 hi{std::max(x0, x1), std::max(y0, y1)};
            const Vec2 corners[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
            for (std::size_t i = 0; i < 4; ++i) out.emplace_back(prim_segment(corners[i], corners[(i + 1) % 4]));
            break;
        }
        case KindId::Image:
            out.emplace_back(point(kind.get_if<KindId::Image>()->insert));
            break;
        case KindId::Wipeout: {
            const auto& b = kind.get_if<KindId::Wipeout>()->boundary;
            push_chain(out, b);
            if (!b.empty()) out.emplace_back(prim_segment(b.back(), b.front()));
            break;
        }
        case KindId::Table:
            out.emplace_back(point(kind.get_if<KindId::Table>()->insert));
            break;
        case KindId::Tolerance:
            out.emplace_back(point(kind.get_if<KindId::Tolerance>()->insert));
            break;
        case KindId::Unknown:
            break;
    }
    return out;
}

}  // namespace plinwark_doc::entity
