#include "dxf_table.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_doc/tables/cellstyle_json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_io::dxf_table {

namespace {

using plinwark_doc::entity::Lineweight;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;

Tag num(std::int32_t code, std::int64_t v) { return Tag{code, Value{Value::Int{v}}}; }
Tag str(std::int32_t code, std::string v) { return Tag{code, Value{Value::Str{std::move(v)}}}; }
Tag real(std::int32_t code, double v) { return Tag{code, Value{Value::Real{std::isfinite(v) ? v : 0.0}}}; }

std::int64_t color_number(const plinwark_color::Color& c) {
    using K = plinwark_color::Color::Kind;
    switch (c.kind()) {
        case K::ByLayer:
            return 256;
        case K::ByBlock:
            return 0;
        case K::Index:
            return *c.as_index();
        case K::True: {
            const auto rgb = *c.as_true();
            const auto& pal = plinwark_color::palette();
            std::int64_t best = 1;
            std::int64_t best_d = -1;
            for (int k = 1; k < 256; ++k) {
                const auto dr = static_cast<std::int64_t>(pal[k].r) - rgb.r;
                const auto dg = static_cast<std::int64_t>(pal[k].g) - rgb.g;
                const auto db = static_cast<std::int64_t>(pal[k].b) - rgb.b;
                const std::int64_t d = dr * dr + dg * dg + db * db;
                if (best_d < 0 || d < best_d) {
                    best_d = d;
                    best = k;
                }
            }
            return best;
        }
    }
    return 256;
}

std::int64_t lineweight_number(const Lineweight& lw) {
    switch (lw.kind) {
        case Lineweight::Kind::ByLayer:
            return -1;
        case Lineweight::Kind::ByBlock:
            return -2;
        case Lineweight::Kind::Default:
            return -3;
        case Lineweight::Kind::Mm100:
            return std::min<std::int64_t>(lw.mm100, 211);
    }
    return -1;
}

// UTF-8 length of the character starting with this byte.
std::size_t char_len(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::vector<Tag> cell_type_tags(const plinwark_doc::tables::CellStyle& style, std::string_view text_style) {
    std::vector<Tag> out;
    out.reserve(24);
    out.push_back(str(7, std::string(text_style)));
    out.push_back(real(140, style.textHeight));
    out.push_back(num(170, style.align == 0 ? 1 : std::min<std::int64_t>(style.align, 9)));
    out.push_back(num(62, color_number(style.textColor)));
    out.push_back(num(63, style.fill ? color_number(*style.fill) : 7));
    out.push_back(num(283, style.fill ? 1 : 0));
    const auto& b = style.borders;
    const plinwark_doc::tables::cellstyle::CellBorder* borders[6] = {&b.top,  &b.insideH, &b.bottom,
                                                                     &b.left, &b.insideV, &b.right};
    for (int k = 0; k < 6; ++k) out.push_back(num(274 + k, lineweight_number(borders[k]->lineweight)));
    for (int k = 0; k < 6; ++k) out.push_back(num(284 + k, borders[k]->visible ? 1 : 0));
    for (int k = 0; k < 6; ++k) out.push_back(num(64 + k, color_number(borders[k]->color)));
    return out;
}

std::vector<std::string> chunks(std::string_view text) {
    std::vector<std::string> out;
    std::string piece;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t n = std::min(char_len(static_cast<unsigned char>(text[at])), text.size() - at);
        if (piece.size() + n > PIECE_BYTES) out.push_back(std::exchange(piece, std::string()));
        piece.append(text.substr(at, n));
        at += n;
    }
    if (!piece.empty()) out.push_back(std::move(piece));
    return out;
}

std::vector<std::string> cell_styles_xdata(const plinwark_doc::tables::TableStyle& style) {
    if (style.cellStyles.empty()) return {};
    std::string json = "{\"v\":1,\"styles\":";
    json += plinwark_support::json::to_text(style.cellStyles);
    json += '}';
    std::vector<std::string> out{"CELLSTYLES"};
    for (auto& p : chunks(json)) out.push_back(std::move(p));
    return out;
}

}  // namespace plinwark_io::dxf_table
