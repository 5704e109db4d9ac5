#include "plinwark_render/text_entity.hpp"

#include "names.hpp"
#include "plinwark_render/context.hpp"

namespace plinwark_render {

using detail::sv;

plinwark_doc::tables::TextStyle text_style(const plinwark_doc::Drawing& d, std::string_view name) {
    for (const auto& s : d.text_styles) {
        if (name_eq(sv(s.name), name)) return s;
    }
    return plinwark_doc::tables::TextStyle{};
}

plinwark_fonts::Shaped place_text_entity(const plinwark_doc::Drawing& d, const plinwark_doc::entity::Text& t,
                                         std::string_view value) {
    return place_text_entity(d, t, value, nullptr);
}

plinwark_fonts::Shaped place_text_entity(const plinwark_doc::Drawing& d, const plinwark_doc::entity::Text& t,
                                         std::string_view value, Lookups* lookups) {
    if (lookups == nullptr) {
        Lookups fresh;
        return place_text_entity(d, t, value, &fresh);
    }
    Lookups& look = *lookups;
    if (!look.text_style_known || look.text_style_name != sv(t.style)) {
        look.text_style = text_style(d, sv(t.style));
        look.text_font = plinwark_fonts::TextFont::resolve(sv(look.text_style.font));
        look.text_style_name.assign(sv(t.style));
        look.text_style_known = true;
    }
    const auto& style = look.text_style;
    const auto& font = look.text_font;
    plinwark_fonts::TextParams p;
    if (t.alignPt) p.align_pt = Vec2{t.alignPt->x, t.alignPt->y};
    p.insert = {t.insert.x, t.insert.y};
    p.height = t.height;
    p.rotation = t.rotation;
    p.width_factor = t.widthFactor;
    p.oblique = t.oblique;
    p.backwards = style.backwards;
    p.upside_down = style.upsideDown;
    p.valign = static_cast<plinwark_fonts::VAlign>(t.valign);
    p.halign = static_cast<plinwark_fonts::HAlign>(t.halign);
    return plinwark_fonts::place(font, value, p).shaped;
}

plinwark_fonts::mtext::MTextLayout layout_mtext_entity(const plinwark_doc::Drawing& d,
                                                       const plinwark_doc::entity::MText& m) {
    const auto style = text_style(d, sv(m.style));
    plinwark_fonts::mtext::MTextParams p;
    if (m.columns) {
        const auto& c = *m.columns;
        const bool dynamic = c.type == plinwark_doc::entity::MTextColumnType::Dynamic;
        p.columns = dynamic && !c.autoHeight ? c.heights : std::vector<double>{};
        p.column_count = c.count < 2 ? 1 : c.count;
        p.gutter = c.gutter;
        p.column_height = c.height;
        p.dynamic_columns = dynamic;
        p.flow_reversed = c.flowReversed;
    }
    p.insert = {m.insert.x, m.insert.y};
    p.height = m.height;
    p.width = m.width;
    p.rotation = m.rotation;
    p.line_spacing = m.lineSpacing;
    p.font = plinwark_fonts::TextFont::resolve(sv(style.font));
    p.width_factor = style.widthFactor;
    p.oblique = style.oblique;
    p.exact_spacing = m.lineSpacingExact;
    p.attach = m.attach;
    return plinwark_fonts::mtext::layout_mtext_with(sv(m.contents), p);
}

void mtext(Builder& b, const Ctx& ctx, const plinwark_doc::entity::MText& m, const Ink& ink, float lineweight) {
    const auto layout = layout_mtext_entity(*ctx.drawing, m);
    for (const auto& piece : layout.pieces) {
        Ink piece_ink = ink;
        if (piece.color) {
            if (const auto* idx = std::get_if<plinwark_fonts::mtext::MTextColor::Index>(&piece.color->value)) {
                if (idx->value >= 1 && idx->value <= 255)
                    piece_ink = ink_of_index(static_cast<std::uint8_t>(idx->value));
            } else if (const auto* rgb = std::get_if<plinwark_fonts::mtext::MTextColor::Rgb>(&piece.color->value)) {
                piece_ink = Ink{false, static_cast<std::uint8_t>((rgb->value >> 16) & 255),
                                static_cast<std::uint8_t>((rgb->value >> 8) & 255),
                                static_cast<std::uint8_t>(rgb->value & 255), 0};
            }
        }
        b.shaped(ctx, piece_ink, piece.shaped, lineweight);
    }
}

}  // namespace plinwark_render
