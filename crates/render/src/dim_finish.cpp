// The last steps of every dimension's geometry: the user's text rotation,
// dimension breaks, the inspection frame, plain text and the laid-out text.

#include <algorithm>
#include <cmath>

#include "dim_kinds.hpp"
#include "plinwark_fonts/mtext.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_render::dim::detail {

namespace {

// Breaks beyond this many are ignored.
constexpr std::size_t MAX_BREAKS = 1000;

void inspection_frame(DimGeometry& g, const plinwark_doc::entity::Inspection& in, const DimSizes& z) {
    const TextSize size = measure_text(g.text, z);
    const double w = size.w;
    const double ta = g.text_angle;
    const Vec2 x{std::cos(ta), std::sin(ta)};
    const Vec2 y{-std::sin(ta), std::cos(ta)};
    const Vec2 tp = g.text_pos;
    const double hw = w / 2.0 + z.gap;
    const double hh = size.h / 2.0 + z.gap;
    const double sep = std::max(measure_text("x  x", z).w - 2.0 * measure_text("x", z).w, 0.0);
    const double lw = in.label.empty() ? 0.0 : measure_text(in.label, z).w;
    const double rw = in.rate.empty() ? 0.0 : measure_text(in.rate, z).w;
    const int n = (in.label.empty() ? 0 : 1) + (in.rate.empty() ? 0 : 1);
    const auto separator = [&](double at) {
        g.dim({sub(add(tp, mul(x, at)), mul(y, hh)), add(add(tp, mul(x, at)), mul(y, hh))});
    };
    double c = -w / 2.0;
    if (!in.label.empty()) {
        c += lw;
        separator(c + sep / 2.0);
        c += sep;
    }
    if (!in.rate.empty()) separator(std::max(w - lw - rw - n * sep, 0.0) + c + sep / 2.0);
    g.dim({add(sub(tp, mul(x, hw)), mul(y, hh)), add(add(tp, mul(x, hw)), mul(y, hh))});
    g.dim({sub(sub(tp, mul(x, hw)), mul(y, hh)), sub(add(tp, mul(x, hw)), mul(y, hh))});
    if (in.shape == 1) {
        g.dim({add(sub(tp, mul(x, hw)), mul(y, hh)), sub(tp, mul(x, hw + hh)), sub(sub(tp, mul(x, hw)), mul(y, hh))});
        g.dim({add(add(tp, mul(x, hw)), mul(y, hh)), add(tp, mul(x, hw + hh)), sub(add(tp, mul(x, hw)), mul(y, hh))});
    } else {
        for (const double sigma : {-1.0, 1.0}) {
            std::vector<Vec2> end;
            end.reserve(13);
            for (int i = 0; i <= 12; ++i) {
                const double phi = i * 3.141592653589793 / 12.0;
                end.push_back(add(add(tp, mul(x, sigma * (hw + hh * std::sin(phi)))), mul(y, hh * std::cos(phi))));
            }
            g.dim(std::move(end));
        }
    }
}

}  // namespace

void finish(DimGeometry& g, const Dimension& dm, const DimSizes& z) {
    if (std::isfinite(dm.textRotation) && dm.textRotation != 0.0) g.text_angle = dm.textRotation;

    const std::size_t breaks = std::min(dm.marks.breaks.size(), MAX_BREAKS);
    for (std::size_t i = 0; i < breaks; ++i) {
        const auto& b = dm.marks.breaks[i];
        g.cut(2, {b.at.x, b.at.y}, b.size / 2.0);
    }

    if (dm.marks.inspect && dm.marks.inspect->shape <= 1 && !g.text.empty()) {
        inspection_frame(g, *dm.marks.inspect, z);
    }

    g.plain_text.clear();
    for (const auto& ch : plinwark_fonts::decode_controls(plinwark_fonts::plain_mtext(g.text))) {
        plinwark_support::unicode::append_utf8(g.plain_text, ch.ch);
    }

    if (g.text.empty()) return;
    plinwark_fonts::mtext::MTextParams p;
    p.insert = g.text_pos;
    p.height = g.text_height;
    p.width = 0.0;
    p.rotation = g.text_angle;
    p.line_spacing = 1.0;
    p.attach = 5;
    p.font = z.font.font;
    p.width_factor = z.width_factor;
    p.oblique = z.font.oblique;
    auto layout = plinwark_fonts::mtext::layout_mtext_with(g.text, p);
    for (auto& piece : layout.pieces) {
        const std::size_t base = g.text_outlines.size();
        for (auto& glyph : piece.shaped.glyphs) {
            glyph.outline += base;
            g.text_glyphs.push_back(std::move(glyph));
        }
        for (auto& line : piece.shaped.lines) g.text_lines.push_back(std::move(line));
        for (auto& outline : piece.shaped.outlines) g.text_outlines.push_back(std::move(outline));
    }
}

}  // namespace plinwark_render::dim::detail
