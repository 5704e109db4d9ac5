#include "plinwark_render/leader.hpp"

#include <cmath>

#include "plinwark_geom/spline.hpp"
#include "plinwark_render/entity.hpp"
#include "plinwark_render/text_entity.hpp"

namespace plinwark_render {

namespace ent = plinwark_doc::entity;

namespace {

bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

// The unit vector from b to a, or (0, 0) when they are no farther apart than 1e-9.
Vec2 unit_from(Vec2 a, Vec2 b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 1e-9)) return {0.0, 0.0};
    return {dx / len, dy / len};
}

void draw_landing(Builder& b, const Ctx& ctx, const ent::MLeader& m, double content_x, const Ink& ink,
                  float lineweight) {
    const Vec2 from{m.landing.x, m.landing.y};
    const double step = m.landing.x > content_x ? -m.dogleg : m.dogleg;
    const std::vector<Vec2> line{from, {from.x + step, from.y}};
    b.polyline(ctx, ink, line, lineweight);
}

}  // namespace

double leader_scale(const plinwark_doc::Drawing& d, const plinwark_doc::tables::DimStyle* style) {
    double header = 1.0;
    if (const auto* v = d.header.get("DIMSCALE"); v != nullptr) {
        if (const auto f = v->as_f64(); f && std::isfinite(*f)) header = *f;
    }
    const plinwark_doc::tables::DimStyle fallback;
    const auto& s = style != nullptr ? *style : fallback;
    if (finite_positive(s.scale)) return s.scale;
    if (finite_positive(header)) return header;
    return 1.0;
}

namespace leader {

dim::ArrowGeom arrow(const plinwark_doc::Drawing& d, const ent::Leader& l) {
    if (!l.arrow || l.vertices.size() < 2) return {};
    const auto* style = d.dim_style(l.style);
    const double size = (style != nullptr ? style->arrowSize : 0.18) * leader_scale(d, style);
    const auto kind = dim::Arrowhead::parse(style != nullptr ? std::string_view(style->leaderArrowBlock) : "");
    const Vec2 tip{l.vertices[0].x, l.vertices[0].y};
    const Vec2 next{l.vertices[1].x, l.vertices[1].y};
    return dim::arrowhead(kind, tip, unit_from(tip, next), size);
}

void draw_arrow(Builder& b, const Ctx& ctx, const ent::Leader& l, const Ink& ink, float lineweight) {
    const dim::ArrowGeom g = arrow(*ctx.drawing, l);
    for (const auto& line : g.lines) b.polyline(ctx, ink, line, lineweight);
    if (!g.tris.empty()) b.tris_at(ctx.owner, ink, g.tris, ctx.xform);
}

std::vector<std::vector<Vec2>> mleader_lines(const ent::MLeader& m) {
    std::vector<std::vector<Vec2>> out;
    out.reserve(m.leaders.size());
    for (const auto& vertices : m.leaders) {
        std::vector<Vec2> pts;
        pts.reserve(vertices.size() + 1);
        for (const auto& v : vertices) pts.push_back({v.x, v.y});
        pts.push_back({m.landing.x, m.landing.y});
        if (m.spline && pts.size() >= 3) {
            pts = plinwark_geom::spline::Spline::fit_with(pts, false, {}).tessellate(0.001);
        }
        out.push_back(std::move(pts));
    }
    return out;
}

void draw_mleader(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e, const ent::MLeader& m, const Ink& ink,
                  float lineweight) {
    for (const auto& pts : mleader_lines(m)) {
        b.polyline(ctx, ink, pts, lineweight);
        if (pts.size() < 2) continue;
        const Vec2 p0 = pts[0];
        const Vec2 u = unit_from(p0, pts[1]);
        const Vec2 base{p0.x - m.arrowSize * u.x, p0.y - m.arrowSize * u.y};
        const Vec2 w{-u.y * m.arrowSize / 6.0, u.x * m.arrowSize / 6.0};
        b.tris_at(ctx.owner, ink, {p0, {base.x + w.x, base.y + w.y}, {base.x - w.x, base.y - w.y}}, ctx.xform);
    }
    if (m.text) {
        draw_landing(b, ctx, m, m.text->insert.x, ink, lineweight);
        mtext(b, ctx, *m.text, ink, lineweight);
    }
    if (m.block) {
        if (m.dogleg > 0.0 && !m.leaders.empty()) draw_landing(b, ctx, m, m.block->insert.x, ink, lineweight);
        insert(b, ctx, e, *m.block, ink);
    }
}

}  // namespace leader

}  // namespace plinwark_render
