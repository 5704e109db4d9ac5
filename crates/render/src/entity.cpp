#include "plinwark_render/entity.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "names.hpp"
#include "plinwark_doc/anno_draw.hpp"
#include "plinwark_doc/entity/prim.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_render/fill.hpp"
#include "plinwark_render/hatch.hpp"
#include "plinwark_render/leader.hpp"
#include "plinwark_render/linetype.hpp"
#include "plinwark_render/linetype_text.hpp"
#include "plinwark_render/mline.hpp"
#include "plinwark_render/plotstyle.hpp"
#include "plinwark_render/point.hpp"
#include "plinwark_render/text_entity.hpp"
#include "plinwark_render/table.hpp"
#include "plinwark_render/tolerance.hpp"
#include "plinwark_render/wide.hpp"

namespace plinwark_render {

using detail::sv;
using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_doc::entity::KindId;
namespace ent = plinwark_doc::entity;

namespace {

// What entity_parts prepares for the kind drawings.
struct Prepared {
    EntityProps props;
    Ink ink;
    float lineweight = 0.0f;
    const plinwark_doc::tables::Linetype* linetype = nullptr;
    double lt_scale = 1.0;
    double tolerance = 0.0;
    double min_period = 0.0;
    double scale = 1.0;
};

// Draws a point list solid, or through the linetype with its text elements.
void stroke(Builder& b, const Ctx& ctx, std::span<const Vec2> pts, const Prepared& p) {
    if (p.linetype == nullptr) {
        b.polyline(ctx, p.ink, pts, p.lineweight);
        return;
    }
    const std::vector<Vec2> path(pts.begin(), pts.end());
    for (const auto& piece : linetype::apply(path, *p.linetype, p.lt_scale, p.min_period)) {
        if (piece.size() == 1) {
            b.point(ctx, p.ink, piece.front());
        } else {
            b.polyline(ctx, p.ink, piece, p.lineweight);
        }
    }
    if (!b.options->text) return;
    for (const auto& run : linetype_text::texts(*ctx.drawing, path, *p.linetype, p.lt_scale, p.min_period)) {
        b.shaped(ctx, p.ink, run, p.lineweight);
    }
}

std::vector<Vec2> circle_points(Vec2 c, double r, double tol) {
    std::size_t n = 1;
    if (std::isfinite(r) && r > 1e-9) {
        const double e = std::min(std::max(r * 1e-6, tol), r);
        const double th = 2.0 * std::acos(std::clamp(1.0 - e / r, -1.0, 1.0));
        n = th <= 1e-6 ? 4096
                       : static_cast<std::size_t>(std::clamp(std::ceil(2.0 * std::numbers::pi / th), 1.0, 4096.0));
    }
    std::vector<Vec2> out;
    out.reserve(n + 1);
    for (std::size_t k = 0; k <= n; ++k) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
        out.push_back(c + Vec2{r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

bool fill_mode_on(const Ctx& ctx) { return header_values(ctx).fill_mode; }

void draw_prims(Builder& b, const Ctx& ctx, const Entity& e, const Prepared& p) {
    // The commonest kinds without building their primitive list.
    if (const auto* line = e.kind.get_if<KindId::Line>()) {
        const Vec2 ends[2] = {{line->a.x, line->a.y}, {line->b.x, line->b.y}};
        stroke(b, ctx, ends, p);
        return;
    }
    if (const auto* circle = e.kind.get_if<KindId::Circle>()) {
        stroke(b, ctx, circle_points({circle->center.x, circle->center.y}, std::abs(circle->radius), p.tolerance), p);
        return;
    }
    for (const ent::Prim& prim : ent::prims(e.kind)) {
        if (b.over_budget()) return;
        std::vector<Vec2> pts;
        if (const auto* seg = std::get_if<ent::prim::Seg>(&prim)) {
            seg->tessellate(pts, p.tolerance);
            stroke(b, ctx, pts, p);
        } else if (const auto* c = std::get_if<ent::prim::Circle>(&prim)) {
            stroke(b, ctx, circle_points(c->center, c->radius, p.tolerance), p);
        } else if (const auto* el = std::get_if<ent::prim::Ellipse>(&prim)) {
            el->tessellate(pts, p.tolerance);
            stroke(b, ctx, pts, p);
        } else if (const auto* sp = std::get_if<ent::prim::Spline>(&prim)) {
            stroke(b, ctx, sp->tessellate(p.tolerance), p);
        } else if (const auto* pt = std::get_if<ent::prim::Point>(&prim)) {
            b.point(ctx, p.ink, pt->p);
        } else if (const auto* inf = std::get_if<ent::prim::Infinite>(&prim)) {
            b.infinite(ctx, p.ink, inf->base, inf->dir, inf->ray);
        } else if (const auto* poly = std::get_if<ent::prim::Polygon>(&prim)) {
            b.tris_at(ctx.owner, p.ink, fill::triangulate_evenodd({poly->corners}), ctx.xform);
        }
    }
}

void draw_point(Builder& b, const Ctx& ctx, const ent::Point& pt, const Prepared& p) {
    const HeaderValues header = header_values(ctx);
    const std::optional<double> pdsize = header.pdsize;
    const double view = b.options->view_height / p.scale;
    double size;
    if (pdsize && std::isfinite(*pdsize) && *pdsize > 0.0) {
        size = *pdsize;
    } else if (pdsize && std::isfinite(*pdsize) && *pdsize < 0.0) {
        size = -*pdsize / 100.0 * view;
    } else {
        size = 0.05 * view;
    }
    const long long mode = header.pdmode;
    const Vec2 c{pt.p.x, pt.p.y};
    const point::Figure f = point::figure(mode, size, c, pt.angle, p.tolerance);
    if (f.dot) b.point(ctx, p.ink, c);
    for (const auto& line : f.polylines) b.polyline(ctx, p.ink, line, p.lineweight);
}

void draw_lwpolyline(Builder& b, const Ctx& ctx, const ent::LwPolyline& pl, const Prepared& p) {
    plinwark_geom::Polyline path{pl.vertices, pl.closed};
    bool wide = pl.const_width > 0.0;
    for (const auto& v : pl.vertices) wide = wide || v.start_width > 0.0 || v.end_width > 0.0;
    if (wide && b.options->fill && fill_mode_on(ctx)) {
        if (!b.polyline_points(path, 6, p.tolerance)) return;
        if (p.linetype != nullptr) {
            const wide::DashedBand band = wide::dashed(pl, *p.linetype, p.tolerance, p.lt_scale, p.min_period);
            b.tris_at(ctx.owner, p.ink, band.tris, ctx.xform);
            for (const auto& mark : band.marks) {
                if (mark.size() == 1) {
                    b.point(ctx, p.ink, mark.front());
                } else {
                    b.polyline(ctx, p.ink, mark, p.lineweight);
                }
            }
        } else {
            b.tris_at(ctx.owner, p.ink, fill::wide_polyline(pl, p.tolerance), ctx.xform);
        }
        return;
    }
    if (wide || pl.plinegen || p.linetype == nullptr) {
        if (auto pts = b.polyline_points(path, 1, p.tolerance)) stroke(b, ctx, *pts, p);
        return;
    }
    std::vector<Vec2> pts;
    for (const auto& seg : path.segments()) {
        if (b.over_budget()) return;
        pts.clear();
        seg.tessellate(pts, p.tolerance);
        stroke(b, ctx, pts, p);
    }
}

void draw_solid(Builder& b, const Ctx& ctx, const ent::Solid& s, const Prepared& p) {
    const Vec2 c1{s.corners[0].x, s.corners[0].y};
    const Vec2 c2{s.corners[1].x, s.corners[1].y};
    const Vec2 c3{s.corners[2].x, s.corners[2].y};
    const Vec2 c4{s.corners[3].x, s.corners[3].y};
    if (b.options->fill && fill_mode_on(ctx)) {
        b.tris_at(ctx.owner, p.ink, {c1, c2, c4, c1, c4, c3}, ctx.xform);
    } else {
        b.polyline(ctx, p.ink, {c1, c2, c4, c3, c1}, p.lineweight);
    }
}

void draw_image(Builder& b, const Ctx& ctx, const ent::Image& im, const Prepared& p) {
    if (sv(im.path) == "brenk-photo://embedded") return;
    const Vec2 u{im.u.x, im.u.y};
    const Vec2 v{im.v.x, im.v.y};
    const Vec2 p0{im.insert.x, im.insert.y};
    const Vec2 p1 = p0 + u * im.size.x;
    const Vec2 p2 = p1 + v * im.size.y;
    const Vec2 p3 = p0 + v * im.size.y;
    b.polyline(ctx, p.ink, {p0, p1, p2, p3, p0}, p.lineweight);
    b.polyline(ctx, p.ink, {p0, p2}, p.lineweight);
    b.polyline(ctx, p.ink, {p1, p3}, p.lineweight);
}

void draw_wipeout(Builder& b, const Ctx& ctx, const ent::Wipeout& w, const Prepared& p) {
    if (b.options->fill) {
        const std::size_t before = b.list.items.size();
        if (b.tris_at(ctx.owner, p.ink, fill::triangulate_evenodd({w.boundary}), ctx.xform) &&
            b.list.items.size() > before) {
            b.list.items.back().kind = DrawKind::Mask;
        }
    }
    bool frame = true;
    if (const auto i = header_values(ctx).wipeout_frame) frame = !(*i == 0 || (*i == 2 && b.plot));
    if (frame && !w.boundary.empty()) {
        std::vector<Vec2> pts = w.boundary;
        pts.push_back(w.boundary.front());
        b.polyline(ctx, p.ink, pts, p.lineweight);
    }
}

// Counts one block entity and draws it; false when a budget stops the walk.
bool block_entity(Builder& b, const Ctx& ctx, const Entity& e) {
    if (b.over_budget()) return false;
    if (!b.count_entity()) return false;
    entity(b, ctx, e);
    return true;
}

void draw_dimension_block(Builder& b, const Ctx& ctx, const Entity& e, const plinwark_doc::tables::Block& blk) {
    Ctx sub = sub_ctx(ctx, e, Mat3::identity());
    sub.block_plot_style = b.plot_style;
    sub.block_transparency = b.transparency;
    for (const auto& child : blk.entities) {
        if (!block_entity(b, sub, *child)) return;
    }
}

// How an annotative entity of a viewport's content shows at the viewport's
// scale: v = 1 / s drawing units per output unit. A scale of the entity
// whose factor (drawing units per paper unit) equals v draws it scaled by v;
// without one it is drawn at its first scale's factor, or hidden when
// ANNOALLVISIBLE is 0.
plinwark_doc::AnnoDraw viewport_anno_draw(const Ctx& ctx, const Entity& e) {
    auto factor = [](const ent::AnnoScale& a) {
        const double f = a.drawingUnits / a.paperUnits;
        const bool ok = std::isfinite(a.drawingUnits) && a.drawingUnits > 0.0 && std::isfinite(a.paperUnits) &&
                        a.paperUnits > 0.0 && std::isfinite(f) && f > 0.0;
        return ok ? f : 1.0;
    };
    const double v = 1.0 / xform_scale(ctx.xform);
    const auto& scales = e.common.annoScales();
    for (const ent::AnnoScale& a : scales) {
        const double f = factor(a);
        if (std::abs(f - v) <= std::max({f, v, 1e-12}) * 1e-9) {
            return plinwark_doc::AnnoDraw::scaled(std::isfinite(v) && v > 0.0 ? v : 1.0);
        }
    }
    bool all_visible = true;
    if (const auto* h = ctx.drawing->header.get("ANNOALLVISIBLE")) {
        if (const auto i = h->as_i64()) all_visible = *i != 0;
    }
    if (!all_visible) return plinwark_doc::AnnoDraw::hidden();
    return plinwark_doc::AnnoDraw::scaled(factor(scales.front()));
}

bool annotation_kind(KindId k) {
    return k == KindId::Text || k == KindId::MText || k == KindId::Insert || k == KindId::Dimension ||
           k == KindId::MLeader || k == KindId::Hatch;
}

}  // namespace

Mat3 insert_cell_matrix(const ent::Insert& ins, plinwark_geom::Vec3 base, std::uint32_t row, std::uint32_t col) {
    const double c = std::cos(ins.rotation);
    const double s = std::sin(ins.rotation);
    const Vec2 xa{ins.scale.x * c, ins.scale.x * s};
    const Vec2 ya{-ins.scale.y * s, ins.scale.y * c};
    const double ox = static_cast<double>(col) * ins.colSpacing;
    const double oy = static_cast<double>(row) * ins.rowSpacing;
    const Vec2 shift{ox * c - oy * s, ox * s + oy * c};
    const Vec2 t = Vec2{ins.insert.x, ins.insert.y} + shift - (xa * base.x + ya * base.y);
    return Mat3{xa.x, xa.y, ya.x, ya.y, t.x, t.y};
}

void insert(Builder& b, const Ctx& ctx, const Entity& reference, const ent::Insert& ins, const Ink& ink) {
    if (ctx.depth + 1 > MAX_BLOCK_DEPTH) return;
    const Drawing& d = *ctx.drawing;
    const auto* blk = d.block(sv(ins.block));
    if (blk != nullptr && std::find(b.block_stack.begin(), b.block_stack.end(), blk->get()) != b.block_stack.end()) {
        return;
    }
    if (blk != nullptr) {
        b.block_stack.push_back(blk->get());
        const std::uint32_t cols = std::min(ins.cols == 0 ? 1u : ins.cols, MAX_ARRAY_SIDE);
        const std::uint32_t rows = std::min(ins.rows == 0 ? 1u : ins.rows, MAX_ARRAY_SIDE);
        bool stop = false;
        for (std::uint32_t i = 0; i < rows && !stop; ++i) {
            for (std::uint32_t j = 0; j < cols && !stop; ++j) {
                if (b.over_budget() || !b.count_entity()) {
                    stop = true;
                    break;
                }
                Ctx cell = sub_ctx(ctx, reference, insert_cell_matrix(ins, (*blk)->base, i, j));
                cell.block_plot_style = b.plot_style;
                cell.block_transparency = b.transparency;
                for (const auto& child : (*blk)->entities) {
                    if (child->kind.id() == KindId::AttDef) continue;
                    if (!block_entity(b, cell, *child)) {
                        stop = true;
                        break;
                    }
                }
            }
        }
        b.block_stack.pop_back();
    }

    if (!b.options->text) return;
    const std::int64_t mode = header_values(ctx).attmode;
    if (mode == 0) return;
    const std::uint8_t remembered = b.transparency;
    for (const ent::Attrib& a : ins.attribs) {
        if (a.invisible && mode != 2) continue;
        // The block's first attribute definition with the same tag.
        const Entity* def_entity = nullptr;
        if (blk != nullptr) {
            for (const auto& child : (*blk)->entities) {
                if (const auto* ad = child->kind.get_if<KindId::AttDef>();
                    ad != nullptr && name_eq(sv(ad->tag), sv(a.tag))) {
                    def_entity = child.get();
                    break;
                }
            }
        }
        Ink att_ink = ink;
        float lw = 0.0f;
        std::uint8_t tr = remembered;
        if (def_entity == nullptr && a.props.empty()) {
            lw = resolve_common(ctx, reference.common, b.plot).lineweight_mm;
        } else {
            ent::Common base;
            if (def_entity != nullptr) {
                base = def_entity->common;
            } else {
                base.color = Color::by_block();
                base.linetype = "ByBlock";
                base.lineweight = Lineweight::by_block();
                base.transparency = ent::Transparency::by_block();
            }
            const ent::Common over = a.props.over(base);
            const Ctx actx = sub_ctx(ctx, reference, Mat3::identity());
            const EntityProps props = resolve_common(actx, over, b.plot);
            tr = b.options->transparency
                     ? effective_transparency(over.transparency, props.layer_transparency, remembered)
                     : 0;
            if (!props.visible) continue;
            att_ink = props.ink;
            lw = props.lineweight_mm;
        }
        b.transparency = tr;
        if (!b.options->lineweights) lw = 0.0f;
        if (auto ml = a.multiline_text()) {
            mtext(b, ctx, *ml, att_ink, lw);
        } else {
            b.shaped(ctx, att_ink, place_text_entity(d, a.text, sv(a.text.value), ctx.lookups), lw);
        }
    }
    b.transparency = remembered;
}

void entity(Builder& b, const Ctx& ctx, const Entity& e) {
    const Drawing& d = *ctx.drawing;
    if (d.is_hidden_object(e.handle)) return;
    if (b.options->cancel && b.options->cancel->load(std::memory_order_relaxed)) return;
    if (b.over_budget()) return;
    const auto saved_style = b.plot_style;
    const std::uint8_t saved_tr = b.transparency;
    b.plot_style = b.styler != nullptr ? b.styler->named_index(ctx, e.common) : std::nullopt;
    const std::size_t first_item = b.list.items.size();
    entity_parts(b, ctx, e);
    b.plot_style = saved_style;
    b.transparency = saved_tr;
    if (b.plot) {
        std::size_t index = 0;
        std::uint32_t id = NO_LAYER;
        const std::string_view layer = ctx.effective_layer(sv(e.common.layer));
        const auto* rec =
            ctx.lookups != nullptr ? ctx.lookups->find_layer(d, layer, &index) : find_layer(d, layer, &index);
        if (rec != nullptr && index < NO_LAYER) id = static_cast<std::uint32_t>(index);
        if (b.list.layer_ids.size() < first_item) b.list.layer_ids.resize(first_item, NO_LAYER);
        for (std::size_t i = b.list.layer_ids.size(); i < b.list.items.size(); ++i) {
            b.list.layer_ids.push_back(id);
            if (ctx.owner == 0) b.list.items[i].owner = id;
        }
    }
}

void entity_parts(Builder& b, const Ctx& ctx, const Entity& e) {
    const Drawing& d = *ctx.drawing;
    const KindId kind = e.kind.id();
    if (ctx.depth == 0 && !e.common.annoScales().empty() && annotation_kind(kind)) {
        const plinwark_doc::AnnoDraw ad = ctx.owner != 0 ? plinwark_doc::anno_draw(d, e) : viewport_anno_draw(ctx, e);
        if (ad.kind == plinwark_doc::AnnoDraw::Kind::Hidden) return;
        if (ad.kind == plinwark_doc::AnnoDraw::Kind::Scaled) {
            Entity copy = plinwark_doc::anno::anno_scaled(e, ad.factor);
            copy.common.set_annoScales({});
            entity_parts(b, ctx, copy);
            return;
        }
    }
    Prepared p;
    p.props = resolve_common(ctx, e.common, b.plot);
    if (!p.props.visible) return;
    if (b.options->transparency) {
        b.transparency =
            effective_transparency(e.common.transparency, p.props.layer_transparency, ctx.block_transparency);
    }
    p.ink = p.props.ink;
    p.linetype = p.props.linetype ? &*p.props.linetype : nullptr;
    if (b.styler != nullptr) {
        if (const auto* lt = b.styler->linetype_ref(p.ink, b.plot_style)) {
            if (std::holds_alternative<plotstyle::SolidLinetype>(*lt)) {
                p.linetype = nullptr;
            } else if (const auto* rec = std::get_if<plinwark_doc::tables::Linetype>(lt)) {
                p.linetype = rec;
            }
        }
    }
    p.lt_scale = p.props.lt_scale;
    p.lineweight = b.options->lineweights ? p.props.lineweight_mm : 0.0f;
    p.scale = xform_scale(ctx.xform);
    p.tolerance = b.options->tolerance / p.scale;
    p.min_period = b.options->pixel_size / p.scale;

    switch (kind) {
        case KindId::Line:
        case KindId::Circle:
        case KindId::Arc:
        case KindId::Ellipse:
        case KindId::Polyline3d:
        case KindId::Spline:
        case KindId::Helix:
        case KindId::Ray:
        case KindId::XLine:
        case KindId::Face3d:
        case KindId::Region:
        case KindId::Viewport:
        case KindId::Unknown:
            draw_prims(b, ctx, e, p);
            break;
        case KindId::Point:
            draw_point(b, ctx, *e.kind.get_if<KindId::Point>(), p);
            break;
        case KindId::LwPolyline:
            draw_lwpolyline(b, ctx, *e.kind.get_if<KindId::LwPolyline>(), p);
            break;
        case KindId::Solid:
            draw_solid(b, ctx, *e.kind.get_if<KindId::Solid>(), p);
            break;
        case KindId::Trace:
            draw_solid(b, ctx, *e.kind.get_if<KindId::Trace>(), p);
            break;
        case KindId::Image:
            draw_image(b, ctx, *e.kind.get_if<KindId::Image>(), p);
            break;
        case KindId::Wipeout:
            draw_wipeout(b, ctx, *e.kind.get_if<KindId::Wipeout>(), p);
            break;
        case KindId::Text:
            if (b.options->text) {
                const auto* t = e.kind.get_if<KindId::Text>();
                b.shaped(ctx, p.ink, place_text_entity(d, *t, sv(t->value), ctx.lookups), p.lineweight);
            }
            break;
        case KindId::MText:
            if (b.options->text) mtext(b, ctx, *e.kind.get_if<KindId::MText>(), p.ink, p.lineweight);
            break;
        case KindId::AttDef: {
            const auto* a = e.kind.get_if<KindId::AttDef>();
            b.shaped(ctx, p.ink, place_text_entity(d, a->text, sv(a->tag), ctx.lookups), p.lineweight);
            break;
        }
        case KindId::Insert:
            insert(b, ctx, e, *e.kind.get_if<KindId::Insert>(), p.ink);
            break;
        case KindId::Dimension: {
            const auto* dim = e.kind.get_if<KindId::Dimension>();
            if (dim->block && ctx.depth < MAX_BLOCK_DEPTH) {
                if (const auto* blk = d.block(sv(*dim->block))) {
                    draw_dimension_block(b, ctx, e, **blk);
                    break;
                }
            }
            // No block, a missing one, or too deep: computed from the
            // dimension's definition.
            dimension(b, ctx, e, *dim, p.linetype, p.lineweight, p.lt_scale);
            break;
        }
        case KindId::MLine:
            mline::draw(b, ctx, e, *e.kind.get_if<KindId::MLine>(), p.ink, p.lineweight, p.tolerance);
            break;
        case KindId::Hatch:
            hatch::draw(b, ctx, e, *e.kind.get_if<KindId::Hatch>(), p.ink, p.lineweight, p.tolerance);
            break;
        case KindId::Leader: {
            const auto* l = e.kind.get_if<KindId::Leader>();
            std::vector<Vec2> pts;
            pts.reserve(l->vertices.size());
            for (const auto& v : l->vertices) pts.push_back({v.x, v.y});
            stroke(b, ctx, pts, p);
            leader::draw_arrow(b, ctx, *l, p.ink, p.lineweight);
            break;
        }
        case KindId::MLeader:
            leader::draw_mleader(b, ctx, e, *e.kind.get_if<KindId::MLeader>(), p.ink, p.lineweight);
            break;
        case KindId::Tolerance:
            tolerance::draw(b, ctx, e, *e.kind.get_if<KindId::Tolerance>(), p.lineweight, p.tolerance);
            break;
        case KindId::Table:
            table::draw(b, ctx, *e.kind.get_if<KindId::Table>(), p.ink, p.lineweight);
            break;
    }
}

}  // namespace plinwark_render
