#include "plinwark_render/dim_render.hpp"

#include <cmath>

#include "names.hpp"
#include "plinwark_render/linetype.hpp"

namespace plinwark_render {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::tables::DimStyle;
using plinwark_doc::tables::Linetype;

double header_dimscale(const Drawing& d) {
    const auto* v = d.header.get("DIMSCALE");
    if (v == nullptr) return 1.0;
    const auto f = v->as_f64();
    return f && std::isfinite(*f) ? *f : 1.0;
}

float lwdefault(const Drawing& d);

}  // namespace

Ink style_ink(Color c, Color layer, Color entity) {
    const auto rgb = c.resolve(layer, entity);
    Color behind = c;
    if (c.kind() == Color::Kind::ByLayer) behind = layer;
    if (c.kind() == Color::Kind::ByBlock) behind = entity;
    Ink ink{false, rgb.r, rgb.g, rgb.b, 7};
    if (const auto n = behind.as_index()) {
        ink.aci = *n;
        ink.contrast = *n == 7;
    } else if (behind.as_true()) {
        ink.aci = 0;
    } else {
        ink.aci = 7;
        ink.contrast = true;
    }
    return ink;
}

namespace {

float lwdefault(const Drawing& d) { return default_lineweight_mm(d); }

float style_lineweight(const Drawing& d, std::int16_t v, float own, const plinwark_doc::tables::Layer* layer) {
    if (v == -2) return own;
    if (v == -3) return lwdefault(d);
    if (v >= 0 && v <= 211) return static_cast<float>(v / 100.0);
    if (layer != nullptr && layer->lineweight.kind == plinwark_doc::entity::Lineweight::Kind::Mm100) {
        return static_cast<float>(layer->lineweight.mm100 / 100.0);
    }
    return lwdefault(d);
}

const Linetype* table_linetype(const Drawing& d, std::string_view name) {
    for (const auto& lt : d.linetypes) {
        if (name_eq(detail::sv(lt.name), name)) return lt.pattern.empty() ? nullptr : &lt;
    }
    return nullptr;
}

// A style linetype name: empty or ByBlock is the entity's own, ByLayer the
// layer's, any other a linetype of the drawing; solid when not found.
const Linetype* style_linetype(const Drawing& d, std::string_view name, const Linetype* own,
                               const plinwark_doc::tables::Layer* layer) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name.empty() || name_eq(name, "byblock")) return own;
    if (name_eq(name, "bylayer")) return layer != nullptr ? table_linetype(d, layer->linetype) : nullptr;
    return table_linetype(d, name);
}

}  // namespace

DimStyle effective_dim_style(const Drawing& d, const plinwark_doc::entity::Dimension& dimension) {
    for (const auto& s : d.dim_styles) {
        if (name_eq(detail::sv(s.name), detail::sv(dimension.style))) return s.with_overrides(dimension.overrides);
    }
    return DimStyle{}.with_overrides(dimension.overrides);
}

dim::DimGeometry dimension_in(const Drawing& d, const plinwark_doc::entity::Dimension& dimension) {
    const DimStyle st = effective_dim_style(d, dimension);
    return dim::dimension_geometry_with(dimension, st, dim_text(d, st), header_dimscale(d));
}

void dimension(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e, const plinwark_doc::entity::Dimension& dm,
               const Linetype* linetype, float lineweight, double lt_scale) {
    const Drawing& d = *ctx.drawing;
    const DimStyle st = effective_dim_style(d, dm);
    const dim::DimGeometry g = dim::dimension_geometry_with(dm, st, dim_text(d, st), header_dimscale(d));

    const std::string_view layer_name = ctx.effective_layer(detail::sv(e.common.layer));
    const auto* layer = find_layer(d, layer_name);
    const Color layer_color = ctx.layer_color(layer_name).value_or(Color::index(7));
    Color entity_color = e.common.color;
    if (entity_color.kind() == Color::Kind::ByLayer) entity_color = layer_color;
    if (entity_color.kind() == Color::Kind::ByBlock) entity_color = ctx.block_color;

    const Ink dim_ink = style_ink(st.dimLineColor, layer_color, entity_color);
    const Ink ext_ink = style_ink(st.extLineColor, layer_color, entity_color);
    const Ink text_ink = style_ink(st.textColor, layer_color, entity_color);
    const bool weights = b.options->lineweights;
    const float dim_lw = weights ? style_lineweight(d, st.dimLineweight, lineweight, layer) : 0.0f;
    const float ext_lw = weights ? style_lineweight(d, st.extLineweight, lineweight, layer) : 0.0f;
    const Linetype* dim_lt = style_linetype(d, st.dimLinetype, linetype, layer);
    const Linetype* ext1_lt = style_linetype(d, st.extLinetype1, linetype, layer);
    const Linetype* ext2_lt = style_linetype(d, st.extLinetype2, linetype, layer);
    const double det = std::fabs(ctx.xform.a * ctx.xform.d - ctx.xform.b * ctx.xform.c);
    const double min_period = b.options->pixel_size / std::max(std::sqrt(det), 1e-12);

    for (std::size_t i = 0; i < g.lines.size(); ++i) {
        const bool ext = i < g.line_kinds.size() && g.line_kinds[i] == dim::EXT_LINE;
        const bool second = ext && std::find(g.ext2_lines.begin(), g.ext2_lines.end(), i) != g.ext2_lines.end();
        const Ink& ink = ext ? ext_ink : dim_ink;
        const float lw = ext ? ext_lw : dim_lw;
        const Linetype* lt = ext ? (second ? ext2_lt : ext1_lt) : dim_lt;
        if (lt == nullptr) {
            b.polyline(ctx, ink, g.lines[i], lw);
            continue;
        }
        for (const auto& piece : linetype::apply(g.lines[i], *lt, lt_scale, min_period)) {
            if (piece.size() == 1) {
                b.point(ctx, ink, piece.front());
            } else {
                b.polyline(ctx, ink, piece, lw);
            }
        }
    }
    for (const auto& tri : g.fills) b.tris_at(ctx.owner, dim_ink, tri, ctx.xform);
    if (b.options->text && (!g.text_lines.empty() || !g.text_outlines.empty())) {
        plinwark_fonts::Shaped run;
        run.lines = g.text_lines;
        run.outlines = g.text_outlines;
        run.glyphs = g.text_glyphs;
        b.shaped(ctx, text_ink, run, lineweight);
    }
}

}  // namespace plinwark_render
