#include "plinwark_render/builder.hpp"

#include <cmath>

#include "plinwark_render/fill.hpp"
#include "plinwark_render/plotstyle.hpp"
#include "plinwark_render/text.hpp"

namespace plinwark_render {

void Builder::poison() {
    const std::uint64_t lim = budget->limit;
    budget->used.store(lim == UINT64_MAX ? UINT64_MAX : lim + 1, std::memory_order_release);
    list.truncated = true;
}

bool Builder::over_budget() {
    if (budget->used.load(std::memory_order_acquire) > budget->limit) list.truncated = true;
    return list.truncated;
}

bool Builder::reserve(std::uint64_t n) {
    if (over_budget()) return false;
    if (n <= allowance_) {
        allowance_ -= n;
        return true;
    }
    const bool batched = shared_count != nullptr;
    std::uint64_t used = budget->used.load(std::memory_order_acquire);
    for (;;) {
        std::uint64_t take = n;
        if (batched && n < BATCH && used + BATCH >= used && used + BATCH <= budget->limit) take = BATCH;
        const std::uint64_t next = used + take;
        if (next < used || next > budget->limit) {
            poison();
            return false;
        }
        if (budget->used.compare_exchange_weak(used, next, std::memory_order_acq_rel)) {
            allowance_ += take - n;
            return true;
        }
    }
}

void Builder::release_allowance() {
    if (allowance_ == 0) return;
    std::uint64_t used = budget->used.load(std::memory_order_acquire);
    while (used <= budget->limit && used >= allowance_) {
        if (budget->used.compare_exchange_weak(used, used - allowance_, std::memory_order_acq_rel)) break;
    }
    allowance_ = 0;
}

bool Builder::count_entity() {
    if (list.entity_count != UINT64_MAX) ++list.entity_count;
    if (shared_count != nullptr) {
        const std::uint64_t before = shared_count->fetch_add(1, std::memory_order_relaxed);
        if (before >= MAX_NESTED_ENTITIES) {
            list.truncated = true;
            return false;
        }
    } else if (list.entity_count > MAX_NESTED_ENTITIES) {
        list.truncated = true;
        return false;
    }
    return true;
}

DrawItem Builder::item_template(std::uint64_t owner, const Ink& ink, float width) const {
    DrawItem item;
    item.owner = owner;
    item.width = width;
    item.r = ink.r;
    item.g = ink.g;
    item.b = ink.b;
    item.transparency = transparency;
    item.contrast = ink.contrast;
    return item;
}

DrawItem Builder::styled_template(std::uint64_t owner, const Ink& ink, float width, bool with_pen, bool keep_width) {
    if (styler == nullptr) return item_template(owner, ink, width);
    if (with_pen) {
        const PenStyle pen = styler->pen(ink, plot_style);
        if (pen != PenStyle{}) {
            list.pen_styles.resize(list.items.size());
            list.pen_styles.push_back(pen);
        }
    }
    const auto [styled, w] = styler->apply(ink, plot_style, options->lineweights, width);
    return item_template(owner, styled, keep_width ? w : width);
}

void Builder::polyline(const Ctx& ctx, const Ink& ink, std::span<const Vec2> pts, float width) {
    if (pts.size() < 2) return;
    if (!reserve(pts.size())) return;
    DrawItem item = styled_template(ctx.owner, ink, width, true, true);
    item.kind = DrawKind::Polyline;
    item.start = static_cast<std::uint32_t>(list.points.size());
    item.count = static_cast<std::uint32_t>(pts.size());
    for (Vec2 p : pts) {
        const Vec2 q = ctx.xform.apply_point(p);
        list.extend_bounds(q);
        list.points.push_back(q);
    }
    list.items.push_back(item);
}

void Builder::point(const Ctx& ctx, const Ink& ink, Vec2 p) {
    if (!reserve(1)) return;
    DrawItem item = styled_template(ctx.owner, ink, 0.0f, false, false);
    item.kind = DrawKind::Dot;
    item.start = static_cast<std::uint32_t>(list.points.size());
    item.count = 1;
    const Vec2 q = ctx.xform.apply_point(p);
    list.extend_bounds(q);
    list.points.push_back(q);
    list.items.push_back(item);
}

bool Builder::tris_at(std::uint64_t owner, const Ink& ink, const std::vector<Vec2>& tris, const Mat3& xform) {
    if (tris.size() < 3) return false;
    if (!reserve(tris.size())) return false;
    DrawItem item = styled_template(owner, ink, 0.0f, true, false);
    item.kind = DrawKind::Fill;
    item.start = static_cast<std::uint32_t>(list.tri_points.size());
    item.count = static_cast<std::uint32_t>(tris.size());
    for (Vec2 p : tris) {
        const Vec2 q = xform.apply_point(p);
        list.extend_bounds(q);
        list.tri_points.push_back(q);
    }
    list.items.push_back(item);
    return true;
}

void Builder::infinite(const Ctx& ctx, const Ink& ink, Vec2 base, Vec2 dir, bool ray) {
    if (!reserve(2)) return;
    DrawItem item = item_template(ctx.owner, ink, 0.0f);
    item.kind = ray ? DrawKind::Ray : DrawKind::XLine;
    item.start = static_cast<std::uint32_t>(list.points.size());
    item.count = 2;
    const Vec2 b = ctx.xform.apply_point(base);
    Vec2 v = ctx.xform.apply_vector(dir);
    const double len = v.len();
    v = len > 1e-9 ? v / len : Vec2{0.0, 0.0};
    list.extend_bounds(b);
    list.points.push_back(b);
    list.points.push_back(v);
    list.items.push_back(item);
}

void Builder::shaped(const Ctx& ctx, const Ink& ink, const plinwark_fonts::Shaped& text, float width) {
    for (const auto& line : text.lines) polyline(ctx, ink, line, width);
    if (text.outlines.empty()) return;
    bool filled = options->fill;
    if (filled) filled = header_values(ctx).text_fill;
    const double resolution = plot ? 0.0 : options->pixel_size * 0.5;
    if (!filled) {
        for (const auto& contours : text.outlines) {
            for (const auto& c : contours) polyline(ctx, ink, c, width);
        }
        return;
    }
    std::size_t cursor = 0;
    for (std::size_t k = 0; k < text.outlines.size(); ++k) {
        while (cursor < text.glyphs.size() && text.glyphs[cursor].outline < k) ++cursor;
        if (cursor < text.glyphs.size() && text.glyphs[cursor].outline == k && text.glyphs[cursor].font.has_face()) {
            const plinwark_fonts::TextGlyph& g = text.glyphs[cursor];
            ++cursor;
            // Outline point p maps to origin + (p.x x_axis + p.y y_axis) / 1000.
            const Mat3 place{g.x_axis.x / 1000.0, g.x_axis.y / 1000.0, g.y_axis.x / 1000.0,
                             g.y_axis.y / 1000.0, g.origin.x,          g.origin.y};
            const Mat3 glyph_xf = ctx.xform.then_before(place);
            const double linear[4] = {glyph_xf.a, glyph_xf.b, glyph_xf.c, glyph_xf.d};
            const auto m = text::mesh(g, linear, resolution);
            const std::size_t before = list.items.size();
            tris_at(ctx.owner, ink, m->triangles, glyph_xf);
            if (plot && list.items.size() > before && before <= UINT32_MAX && m->triangles.size() <= UINT32_MAX) {
                const DrawItem& it = list.items.back();
                Bounds2 bb;
                for (std::uint32_t i = 0; i < it.count; ++i) {
                    const Vec2 p = list.tri_points[it.start + i];
                    if (std::isfinite(p.x) && std::isfinite(p.y)) bb = bb.united(Bounds2{p, p});
                }
                PlotText pt;
                pt.bounds_min = bb.min;
                pt.bounds_max = bb.max;
                pt.font = g.font;
                pt.face_index = g.font.index;
                pt.outline_index = g.outline;
                pt.origin = ctx.xform.apply_point(g.origin);
                pt.x_axis = ctx.xform.apply_vector(g.x_axis);
                pt.y_axis = ctx.xform.apply_vector(g.y_axis);
                pt.ch = g.ch;
                pt.glyph_id = g.glyph_id;
                pt.item = static_cast<std::uint32_t>(before);
                pt.vertex_count = static_cast<std::uint32_t>(m->triangles.size());
                list.texts.push_back(std::move(pt));
            }
        } else {
            // The glyph's contours are already placed in entity coordinates.
            tris_at(ctx.owner, ink, fill::triangulate_evenodd(text.outlines[k]), ctx.xform);
        }
    }
}

std::optional<std::vector<Vec2>> Builder::polyline_points(const plinwark_geom::Polyline& pl, unsigned copies,
                                                          double tol) {
    std::vector<Vec2> acc;
    std::vector<Vec2> piece;
    for (const auto& seg : pl.segments()) {
        piece.clear();
        seg.tessellate(piece, tol);
        std::size_t first = 0;
        if (!acc.empty() && !piece.empty() && (piece.front() - acc.back()).len() <= 1e-9) first = 1;
        const std::uint64_t used = budget->used.load(std::memory_order_acquire);
        const std::uint64_t left = (used >= budget->limit ? 0 : budget->limit - used) + allowance_;
        const std::uint64_t need = (acc.size() + piece.size() - first) * static_cast<std::uint64_t>(copies);
        if (need > left) {
            poison();
            return std::nullopt;
        }
        acc.insert(acc.end(), piece.begin() + static_cast<std::ptrdiff_t>(first), piece.end());
    }
    if (acc.empty() && !pl.vertices.empty()) acc.push_back(pl.vertices.front().p);
    return acc;
}

}  // namespace plinwark_render
