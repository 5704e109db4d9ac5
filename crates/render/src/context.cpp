#include "plinwark_render/context.hpp"

#include <algorithm>
#include <cmath>

#include "names.hpp"

namespace plinwark_render {

using detail::sv;
using plinwark_doc::Drawing;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::Transparency;

Ink ink_of_index(std::uint8_t index) {
    const plinwark_color::Rgb rgb = Color::index(index).resolve(Color::index(7), Color::index(7));
    return Ink{index == 7, rgb.r, rgb.g, rgb.b, index};
}

bool name_eq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const plinwark_doc::tables::Layer* find_layer(const Drawing& d, std::string_view name, std::size_t* index) {
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
        if (name_eq(sv(d.layers[i].name), name)) {
            if (index != nullptr) *index = i;
            return &d.layers[i];
        }
    }
    return nullptr;
}

const plinwark_doc::tables::Layer* Lookups::find_layer(const Drawing& d, std::string_view name, std::size_t* index) {
    if (!layer_known || layer_name != name) {
        layer_index = 0;
        layer = plinwark_render::find_layer(d, name, &layer_index);
        layer_name.assign(name);
        layer_known = true;
    }
    if (layer != nullptr && index != nullptr) *index = layer_index;
    return layer;
}

const plinwark_doc::tables::Linetype* Lookups::find_linetype(const Drawing& d, std::string_view name) {
    if (!linetype_known || linetype_name != name) {
        linetype = nullptr;
        for (const auto& lt : d.linetypes) {
            if (name_eq(sv(lt.name), name)) {
                linetype = &lt;
                break;
            }
        }
        linetype_name.assign(name);
        linetype_known = true;
    }
    return linetype;
}

HeaderValues HeaderValues::read(const Drawing& d) {
    HeaderValues h;
    h.lineweight_default_mm = default_lineweight_mm(d);
    h.ltscale = d.header.f64("LTSCALE", 1.0);
    auto on = [&](std::string_view name) {
        const auto* v = d.header.get(name);
        if (v == nullptr) return true;
        const auto i = v->as_i64();
        return !i || *i != 0;
    };
    h.fill_mode = on("FILLMODE");
    h.text_fill = on("TEXTFILL");
    if (const auto* v = d.header.get("PDMODE")) h.pdmode = v->as_i64().value_or(0);
    if (const auto* v = d.header.get("PDSIZE")) h.pdsize = v->as_f64();
    if (const auto* v = d.header.get("WIPEOUTFRAME")) h.wipeout_frame = v->as_i64();
    h.attmode = d.header.i64("ATTMODE", 1);
    return h;
}

const HeaderValues& Lookups::header_of(const Drawing& d) {
    if (!header_read) {
        header = HeaderValues::read(d);
        header_read = true;
    }
    return header;
}

HeaderValues header_values(const Ctx& ctx) {
    return ctx.lookups != nullptr ? ctx.lookups->header_of(*ctx.drawing) : HeaderValues::read(*ctx.drawing);
}

float default_lineweight_mm(const Drawing& d) {
    const std::int64_t v = d.header.i64("LWDEFAULT", -1);
    if (v >= 0 && v <= 211) return static_cast<float>(static_cast<double>(v) / 100.0);
    return 0.25f;
}

Ctx Ctx::top(const Drawing& d, std::uint64_t owner) {
    Ctx c;
    c.drawing = &d;
    c.owner = owner;
    return c;
}

std::string_view Ctx::effective_layer(std::string_view layer) const {
    if (layer == "0" && block_layer) return *block_layer;
    return layer;
}

std::optional<Color> Ctx::layer_color(std::string_view layer) const {
    for (const auto& [name, color] : layer_colors) {
        if (name_eq(name, layer)) return color;
    }
    if (drawing != nullptr) {
        if (const auto* rec = find_layer(*drawing, layer)) return rec->color;
    }
    return std::nullopt;
}

static float lineweight_value_mm(Lineweight lw) { return static_cast<float>(lw.mm100 / 100.0); }

EntityProps resolve_common(const Ctx& ctx, const Common& common, bool plotting) {
    if (ctx.lookups == nullptr) {
        Lookups fresh;
        Ctx with = ctx;
        with.lookups = &fresh;
        return resolve_common(with, common, plotting);
    }
    const Drawing& d = *ctx.drawing;
    Lookups& look = *ctx.lookups;
    EntityProps out;
    const std::string_view layer = ctx.effective_layer(sv(common.layer));
    const plinwark_doc::tables::Layer* rec = look.find_layer(d, layer);

    // Visibility.
    bool visible = common.visible;
    if (rec != nullptr && (!rec->on || rec->frozen || (plotting && !rec->plot))) visible = false;
    for (const std::string& f : ctx.frozen_layers) {
        if (name_eq(f, layer)) visible = false;
    }
    out.visible = visible;

    // Colour.
    // The layer's colour as layer_color gives it, from the record found above.
    std::optional<Color> seen;
    for (const auto& [name, color] : ctx.layer_colors) {
        if (name_eq(name, layer)) {
            seen = color;
            break;
        }
    }
    if (!seen && rec != nullptr) seen = rec->color;
    const Color layer_col = seen.value_or(Color::index(7));
    const plinwark_color::Rgb rgb = common.color.resolve(layer_col, ctx.block_color);
    Color used = common.color;
    if (used.kind() == Color::Kind::ByLayer) {
        used = layer_col;
    } else if (used.kind() == Color::Kind::ByBlock) {
        used = ctx.block_color;
    }
    out.ink.r = rgb.r;
    out.ink.g = rgb.g;
    out.ink.b = rgb.b;
    if (auto idx = used.as_index()) {
        out.ink.aci = *idx;
        out.ink.contrast = *idx == 7;
    } else if (used.as_true()) {
        out.ink.aci = 0;
        out.ink.contrast = false;
    } else {
        out.ink.aci = 7;
        out.ink.contrast = true;
    }

    // Lineweight.
    const HeaderValues& header = look.header_of(d);
    const float lw_default = header.lineweight_default_mm;
    switch (common.lineweight.kind) {
        case Lineweight::Kind::ByLayer:
            out.lineweight_mm = rec != nullptr && rec->lineweight.kind == Lineweight::Kind::Mm100
                                    ? lineweight_value_mm(rec->lineweight)
                                    : lw_default;
            break;
        case Lineweight::Kind::ByBlock:
            out.lineweight_mm = ctx.block_lineweight.kind == Lineweight::Kind::Mm100
                                    ? lineweight_value_mm(ctx.block_lineweight)
                                    : lw_default;
            break;
        case Lineweight::Kind::Mm100:
            out.lineweight_mm = lineweight_value_mm(common.lineweight);
            break;
        case Lineweight::Kind::Default:
            out.lineweight_mm = lw_default;
            break;
    }

    // Linetype.
    std::string_view lt_name = sv(common.linetype);
    if (name_eq(lt_name, "ByLayer")) {
        lt_name = rec != nullptr ? sv(rec->linetype) : std::string_view("Continuous");
    } else if (name_eq(lt_name, "ByBlock")) {
        lt_name = ctx.block_linetype;
    }
    if (const auto* lt = look.find_linetype(d, lt_name); lt != nullptr && !lt->pattern.empty()) out.linetype = *lt;

    double ltscale = header.ltscale;
    if (!std::isfinite(ltscale)) ltscale = 1.0;
    out.lt_scale = ltscale * common.ltscale * ctx.lt_factor;
    out.layer_transparency = rec != nullptr ? rec->transparency : 0;
    return out;
}

std::uint8_t effective_transparency(const Transparency& t, std::uint8_t layer_transparency,
                                    std::uint8_t block_transparency) {
    std::uint8_t v = 0;
    switch (t.kind) {
        case Transparency::Kind::ByLayer:
            v = layer_transparency;
            break;
        case Transparency::Kind::ByBlock:
            v = block_transparency;
            break;
        case Transparency::Kind::Percent:
            v = t.percent;
            break;
    }
    return std::min<std::uint8_t>(v, 90);
}

Ctx sub_ctx(const Ctx& parent, const plinwark_doc::Entity& reference, const Mat3& m) {
    const Drawing& d = *parent.drawing;
    const Common& rc = reference.common;
    Ctx c;
    const std::string_view ref_layer = sv(rc.layer);
    if (ref_layer == "0") {
        c.block_layer = parent.block_layer;
    } else {
        c.block_layer = std::string(ref_layer);
    }
    const std::string_view L = c.block_layer ? std::string_view(*c.block_layer) : std::string_view("0");
    const plinwark_doc::tables::Layer* rec =
        parent.lookups != nullptr ? parent.lookups->find_layer(d, L) : find_layer(d, L);

    switch (rc.color.kind()) {
        case Color::Kind::ByLayer:
            c.block_color = parent.layer_color(L).value_or(Color::index(7));
            break;
        case Color::Kind::ByBlock:
            c.block_color = parent.block_color;
            break;
        default:
            c.block_color = rc.color;
            break;
    }
    switch (rc.lineweight.kind) {
        case Lineweight::Kind::ByLayer:
            c.block_lineweight = rec != nullptr ? rec->lineweight : Lineweight::default_width();
            break;
        case Lineweight::Kind::ByBlock:
            c.block_lineweight = parent.block_lineweight;
            break;
        default:
            c.block_lineweight = rc.lineweight;
            break;
    }
    const std::string_view lt = sv(rc.linetype);
    if (name_eq(lt, "ByBlock")) {
        c.block_linetype = parent.block_linetype;
    } else if (name_eq(lt, "ByLayer")) {
        c.block_linetype = rec != nullptr ? std::string(sv(rec->linetype)) : std::string("Continuous");
    } else {
        c.block_linetype = std::string(lt);
    }
    c.xform = parent.xform.then_before(m);
    c.depth = parent.depth + 1;
    c.drawing = parent.drawing;
    c.lookups = parent.lookups;
    c.frozen_layers = parent.frozen_layers;
    c.layer_colors = parent.layer_colors;
    c.owner = parent.owner;
    c.lt_factor = parent.lt_factor;
    c.block_plot_style = parent.block_plot_style;
    c.block_transparency = parent.block_transparency;
    return c;
}

double xform_scale(const Mat3& m) { return std::max(std::sqrt(std::abs(m.a * m.d - m.b * m.c)), 1e-12); }

}  // namespace plinwark_render
