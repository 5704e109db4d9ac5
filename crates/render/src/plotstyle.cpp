#include "plinwark_render/plotstyle.hpp"

#include <cmath>

#include "names.hpp"
#include "plinwark_color/color.hpp"
#include "plinwark_doc/library.hpp"

namespace plinwark_render::plotstyle {

namespace {

using plinwark_doc::plotstyle::PlotStyle;
using plinwark_doc::plotstyle::PlotStyleKind;

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

StyleLinetype from_record(const plinwark_doc::tables::Linetype& lt) {
    if (lt.pattern.empty()) return SolidLinetype{};
    return lt;
}

}  // namespace

std::uint8_t nearest_index(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const auto& pal = plinwark_color::palette();
    std::uint8_t best = 1;
    long best_d = -1;
    for (int i = 1; i <= 255; ++i) {
        const long dr = static_cast<long>(pal[static_cast<std::size_t>(i)].r) - r;
        const long dg = static_cast<long>(pal[static_cast<std::size_t>(i)].g) - g;
        const long db = static_cast<long>(pal[static_cast<std::size_t>(i)].b) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = static_cast<std::uint8_t>(i);
        }
    }
    return best;
}

Styler Styler::make(const plinwark_doc::Drawing& d,
                    std::shared_ptr<const plinwark_doc::plotstyle::PlotStyleTable> table) {
    Styler s;
    s.table = std::move(table);
    if (!s.table) return s;
    std::optional<std::vector<plinwark_doc::tables::Linetype>> builtin;
    for (const PlotStyle& style : s.table->styles) {
        if (!style.linetype) {
            s.linetypes.emplace_back(KeepLinetype{});
            continue;
        }
        const std::string_view name = *style.linetype;
        if (name_eq(name, "solid") || name_eq(name, "continuous")) {
            s.linetypes.emplace_back(SolidLinetype{});
            continue;
        }
        const plinwark_doc::tables::Linetype* found = nullptr;
        for (const auto& lt : d.linetypes) {
            if (name_eq(detail::sv(lt.name), name)) {
                found = &lt;
                break;
            }
        }
        if (found == nullptr) {
            if (!builtin) builtin = plinwark_doc::library::standard_linetypes_for(d.header.i64("MEASUREMENT", 1) == 1);
            for (const auto& lt : *builtin) {
                if (name_eq(detail::sv(lt.name), name)) {
                    found = &lt;
                    break;
                }
            }
        }
        if (found == nullptr) {
            s.linetypes.emplace_back(KeepLinetype{});
        } else {
            s.linetypes.push_back(from_record(*found));
        }
    }
    return s;
}

std::optional<std::size_t> Styler::named_index(const Ctx& ctx, const plinwark_doc::entity::Common& common) const {
    if (!table || table->kind != PlotStyleKind::Named) return std::nullopt;
    const auto lookup = [&](std::string_view want) -> std::optional<std::size_t> {
        want = trim(want);
        for (std::size_t i = 0; i < table->styles.size(); ++i)
            if (name_eq(trim(table->styles[i].name), want)) return i;
        return std::nullopt;
    };
    const auto normal = [&] { return lookup("Normal"); };
    std::string_view layer = detail::sv(common.layer);
    if (layer == "0" && ctx.block_layer) layer = *ctx.block_layer;
    const std::string_view ps = trim(detail::sv(common.plotStyle));
    if (name_eq(ps, "ByBlock")) return ctx.block_plot_style ? ctx.block_plot_style : normal();
    if (name_eq(ps, "ByLayer") || ps.empty()) {
        const auto* rec = find_layer(*ctx.drawing, layer);
        if (rec == nullptr) return normal();
        const auto at = lookup(rec->plotStyle);
        return at ? at : normal();
    }
    const auto at = lookup(ps);
    return at ? at : normal();
}

const PlotStyle* Styler::style_of(const Ink& ink, std::optional<std::size_t> index) const {
    if (!table) return nullptr;
    std::size_t at = 0;
    if (table->kind == PlotStyleKind::Named) {
        if (!index) return nullptr;
        at = *index;
    } else {
        const std::uint8_t c = ink.aci != 0 ? ink.aci : nearest_index(ink.r, ink.g, ink.b);
        at = static_cast<std::size_t>(c) - 1;
    }
    return at < table->styles.size() ? &table->styles[at] : nullptr;
}

PenStyle Styler::pen(const Ink& ink, std::optional<std::size_t> index) const {
    const PlotStyle* s = style_of(ink, index);
    if (s == nullptr) return {};
    return PenStyle{static_cast<std::uint8_t>(s->end), static_cast<std::uint8_t>(s->join),
                    static_cast<std::uint8_t>(s->fill)};
}

std::pair<Ink, float> Styler::apply(const Ink& ink, std::optional<std::size_t> index, bool show_lineweights,
                                    float lineweight_mm) const {
    const PlotStyle* s = style_of(ink, index);
    if (s == nullptr) return {ink, lineweight_mm};
    if (show_lineweights && s->lineweight)
        lineweight_mm = static_cast<float>(std::min<unsigned>(*s->lineweight, 211)) / 100.0f;
    if (!s->color && !s->grayscale && s->screening >= 100) return {ink, lineweight_mm};
    unsigned r = 0;
    unsigned g = 0;
    unsigned b = 0;
    if (s->color) {
        r = s->color->r;
        g = s->color->g;
        b = s->color->b;
    } else if (!ink.contrast) {
        r = ink.r;
        g = ink.g;
        b = ink.b;
    }
    if (s->grayscale) {
        double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255.0;
        y = std::round(std::min(y, 1.0) * 255.0);
        const unsigned v = static_cast<unsigned>(std::clamp(y, 0.0, 255.0));
        r = g = b = v;
    }
    const unsigned sc = std::min<unsigned>(s->screening, 100);
    const auto screen = [sc](unsigned c) { return static_cast<std::uint8_t>(255 - (255 - c) * sc / 100); };
    Ink out;
    out.contrast = false;
    out.r = screen(r);
    out.g = screen(g);
    out.b = screen(b);
    out.aci = ink.aci;
    return {out, lineweight_mm};
}

const StyleLinetype* Styler::linetype_ref(const Ink& ink, std::optional<std::size_t> index) const {
    const PlotStyle* s = style_of(ink, index);
    if (s == nullptr) return nullptr;
    const auto at = static_cast<std::size_t>(s - table->styles.data());
    return at < linetypes.size() ? &linetypes[at] : nullptr;
}

std::optional<StyleLinetype> Styler::linetype(const Ink& ink, std::optional<std::size_t> index) const {
    const StyleLinetype* lt = linetype_ref(ink, index);
    if (lt == nullptr) return std::nullopt;
    return *lt;
}

}  // namespace plinwark_render::plotstyle
