#include "plinwark_render/tolerance.hpp"

#include <algorithm>
#include <cmath>

#include "names.hpp"
#include "plinwark_fonts/place.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_render/dim_text.hpp"

namespace plinwark_render::tolerance {

namespace {

using plinwark_geom::Vec2;
using Prim = plinwark_doc::entity::GdtPrim;

constexpr double TWO_PI = 6.283185307179586;
constexpr std::size_t MAX_SEGMENTS = 4096;

double norm(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = std::fmod(a, TWO_PI);
    if (r < 0.0) r += TWO_PI;
    return r >= TWO_PI || !std::isfinite(r) ? 0.0 : r;
}

std::vector<Vec2> ring(Vec2 c, double radius, double t) {
    // A radius that is not finite collapses onto the centre rather than
    // putting NaN points into the display list.
    const double r = std::isfinite(radius) ? std::fabs(radius) : 0.0;
    std::size_t n = 1;
    if (std::isfinite(r) && r > 1e-9) {
        const double e = std::isnan(t) ? r * 1e-6 : std::max(r * 1e-6, t);
        const double phi = std::acos(std::clamp(1.0 - std::min(r, e) / r, -1.0, 1.0));
        if (2.0 * phi <= 1e-6) {
            n = MAX_SEGMENTS;
        } else {
            const double count = std::ceil(TWO_PI / (2.0 * phi));
            n = static_cast<std::size_t>(std::clamp(count, 1.0, static_cast<double>(MAX_SEGMENTS)));
        }
    }
    std::vector<Vec2> out;
    out.reserve(n + 1);
    for (std::size_t k = 0; k <= n; ++k) {
        const double a = TWO_PI * static_cast<double>(k) / static_cast<double>(n);
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

}  // namespace

std::vector<Vec2> gdt_points(const Prim& prim, double t) {
    if (const auto* pl = std::get_if<Prim::Polyline>(&prim.shape)) return pl->points;
    if (const auto* tri = std::get_if<Prim::Triangle>(&prim.shape)) return {tri->a, tri->b, tri->c};
    if (const auto* c = std::get_if<Prim::Circle>(&prim.shape)) return ring(c->center, c->radius, t);
    const auto& a = std::get<Prim::Arc>(prim.shape);
    std::vector<Vec2> out;
    plinwark_geom::curve::Arc{a.center, std::fabs(a.radius), norm(a.start), norm(a.end)}.tessellate(out, t);
    return out;
}

namespace {

const plinwark_doc::tables::DimStyle style_of(const plinwark_doc::Drawing& d,
                                              const plinwark_doc::entity::Tolerance& t) {
    for (const auto& s : d.dim_styles) {
        if (name_eq(detail::sv(s.name), detail::sv(t.style))) return s;
    }
    return {};
}

double rotation_of(Vec2 dir) {
    if (!std::isfinite(dir.x) || !std::isfinite(dir.y) || !(std::hypot(dir.x, dir.y) > 1e-12)) return 0.0;
    return norm(std::atan2(dir.y, dir.x));
}

}  // namespace

plinwark_doc::entity::GdtLayout tolerance_in(const plinwark_doc::Drawing& d, const plinwark_doc::entity::Tolerance& t) {
    const auto style = style_of(d, t);
    const DimTextFont font = dim_text(d, style);
    const auto [height, gap] = plinwark_doc::entity::text_size(t, d.dim_styles, d.text_styles, d.header);
    const double wf = font.width_factor;
    const auto measure = [&](std::string_view text, double h) {
        if (font.font.has_face()) {
            plinwark_fonts::TextParams p;
            p.height = h;
            p.width_factor = wf;
            return plinwark_fonts::place(font.font, text, p).shaped.advance;
        }
        return plinwark_fonts::line_width(text, h, wf);
    };
    return plinwark_doc::entity::layout_frame(t.text, measure, t.insert.x, t.insert.y, rotation_of({t.dir.x, t.dir.y}),
                                              height, gap);
}

void draw(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e, const plinwark_doc::entity::Tolerance& t,
          float lineweight, double tol) {
    const plinwark_doc::Drawing& d = *ctx.drawing;
    const auto style = style_of(d, t);
    const std::string_view layer_name = ctx.effective_layer(detail::sv(e.common.layer));
    const Color layer_color = ctx.layer_color(layer_name).value_or(Color::index(7));
    Color entity_color = e.common.color;
    if (entity_color.kind() == Color::Kind::ByLayer) entity_color = layer_color;
    if (entity_color.kind() == Color::Kind::ByBlock) entity_color = ctx.block_color;
    const Ink frame_ink = style_ink(style.dimLineColor, layer_color, entity_color);
    const Ink text_ink = style_ink(style.textColor, layer_color, entity_color);
    const auto layout = tolerance_in(d, t);
    for (const auto& prim : layout.borders) b.polyline(ctx, frame_ink, gdt_points(prim, tol), lineweight);
    if (!b.options->text) return;
    for (const auto& prim : layout.strokes) {
        if (std::holds_alternative<Prim::Triangle>(prim.shape)) {
            b.tris_at(ctx.owner, text_ink, gdt_points(prim, tol), ctx.xform);
        } else {
            b.polyline(ctx, text_ink, gdt_points(prim, tol), lineweight);
        }
    }
    const DimTextFont font = dim_text(d, style);
    for (const auto& run : layout.texts) {
        plinwark_fonts::TextParams p;
        p.insert = run.at;
        p.height = run.height;
        p.rotation = run.rotation;
        p.width_factor = font.width_factor;
        p.oblique = font.oblique;
        b.shaped(ctx, text_ink, plinwark_fonts::place(font.font, run.text, p).shaped, lineweight);
    }
}

}  // namespace plinwark_render::tolerance
