#include "plinwark_render/mline.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_render/fill.hpp"
#include "plinwark_render/linetype.hpp"
#include "plinwark_render/plotstyle.hpp"

namespace plinwark_render::mline {

namespace {

using plinwark_color::Color;
using plinwark_doc::tables::Linetype;

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool by_layer_or_block(const Color& c) { return c.kind() == Color::Kind::ByLayer || c.kind() == Color::Kind::ByBlock; }

// The linetype an item of this ink is drawn with: the resolved one unless
// the plot styler says otherwise.
const Linetype* styled_linetype(const Builder& b, const Ink& ink, const std::optional<Linetype>& resolved) {
    const Linetype* lt = resolved ? &*resolved : nullptr;
    if (b.styler == nullptr) return lt;
    if (const auto* s = b.styler->linetype_ref(ink, b.plot_style)) {
        if (std::holds_alternative<plotstyle::SolidLinetype>(*s)) return nullptr;
        if (const auto* rec = std::get_if<Linetype>(s)) return rec;
    }
    return lt;
}

}  // namespace

void stroke(Builder& b, const Ctx& ctx, const Ink& ink, const Linetype* linetype, std::span<const Vec2> points,
            float width, double lt_scale, double min_period) {
    if (linetype == nullptr) {
        b.polyline(ctx, ink, points, width);
        return;
    }
    const std::vector<Vec2> path(points.begin(), points.end());
    for (const auto& piece : linetype::apply(path, *linetype, lt_scale, min_period)) {
        if (piece.size() == 1) {
            b.point(ctx, ink, piece.front());
        } else {
            b.polyline(ctx, ink, piece, width);
        }
    }
}

void draw(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e, const plinwark_doc::entity::MLine& ml,
          const Ink& ink, float width, double tolerance) {
    const auto geo = ml.geometry();
    if (ml.def.fill && b.options->fill && !geo.fill_loops.empty()) {
        Ink fill_ink = ink;
        const Color& c = *ml.def.fill;
        if (!by_layer_or_block(c)) {
            const auto rgb = c.resolve(Color::index(7), Color::index(7));
            const auto idx = c.as_index();
            fill_ink = Ink{idx == std::optional<std::uint8_t>{7}, rgb.r, rgb.g, rgb.b, idx.value_or(0)};
        }
        b.tris_at(ctx.owner, fill_ink, fill::triangulate_evenodd(geo.fill_loops), ctx.xform);
    }
    const Mat3& m = ctx.xform;
    const double s = std::max(std::sqrt(std::abs(m.a * m.d - m.b * m.c)), 1e-12);
    const double min_period = b.options->pixel_size / s;

    struct Element {
        Ink ink;
        float width = 0.0f;
        std::optional<Linetype> linetype;
        const Linetype* use = nullptr;
        double lt_scale = 1.0;
    };
    std::vector<Element> elements;
    elements.reserve(ml.def.elements.size());
    for (const auto& el : ml.def.elements) {
        plinwark_doc::entity::Common common = e.common;
        if (!by_layer_or_block(el.color)) common.color = el.color;
        const std::string_view lt = trim(el.linetype);
        if (!lt.empty() && !name_eq(lt, "BYLAYER") && !name_eq(lt, "BYBLOCK")) common.linetype = std::string(lt);
        const EntityProps props = resolve_common(ctx, common, b.plot);
        Element out;
        out.ink = props.ink;
        out.width = b.options->lineweights ? props.lineweight_mm : 0.0f;
        out.linetype = props.linetype;
        out.lt_scale = props.lt_scale;
        elements.push_back(std::move(out));
    }
    // The pointers are taken once the list no longer moves.
    for (auto& el : elements) el.use = styled_linetype(b, el.ink, el.linetype);
    for (const auto& piece : geo.lines) {
        if (piece.element >= elements.size()) continue;
        const Element& el = elements[static_cast<std::size_t>(piece.element)];
        const Vec2 pts[2] = {piece.start, piece.end};
        stroke(b, ctx, el.ink, el.use, pts, el.width, el.lt_scale, min_period);
    }
    const EntityProps own = resolve_common(ctx, e.common, b.plot);
    const Linetype* cap_lt = styled_linetype(b, ink, own.linetype);
    std::vector<Vec2> pts;
    for (const auto& seg : geo.caps) {
        pts.clear();
        seg.tessellate(pts, tolerance);
        stroke(b, ctx, ink, cap_lt, pts, width, own.lt_scale, min_period);
    }
}

}  // namespace plinwark_render::mline
