#include "dxf_table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dxf_write/emit.hpp"
#include "dxf_xdata.hpp"
#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_doc/tables/cellstyle_json.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_table {

// The JSON records, members in their written order.
struct TableExtra {
    std::uint32_t v = 1;
    std::vector<std::string> rows;
    // [row, column, style, formula or null] per cell.
    std::vector<plinwark_support::json::Value> cells;
    std::optional<plinwark_doc::entity::TableBreak> breaks;
    std::optional<plinwark_doc::entity::DataLink> link;
};

struct CellStylesPayload {
    std::uint32_t v = 1;
    std::vector<plinwark_doc::tables::CellStyle> styles;
};

namespace sj = plinwark_support::json;

constexpr auto describe(sj::Tag<TableExtra>) {
    return sj::record<TableExtra>(
        "TableExtra", sj::field("v", &TableExtra::v), sj::field("rows", &TableExtra::rows).omit_if_empty(),
        sj::field("cells", &TableExtra::cells).omit_if_empty(), sj::field("breaks", &TableExtra::breaks).omit_if_none(),
        sj::field("link", &TableExtra::link).omit_if_none());
}

constexpr auto describe(sj::Tag<CellStylesPayload>) {
    return sj::record<CellStylesPayload>("CellStylesPayload", sj::field("v", &CellStylesPayload::v),
                                         sj::field("styles", &CellStylesPayload::styles));
}

namespace {

using plinwark_doc::entity::Lineweight;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;

Tag num(std::int32_t code, std::int64_t v) { return Tag{code, Value{Value::Int{v}}}; }
Tag str(std::int32_t code, std::string v) { return Tag{code, Value{Value::Str{std::move(v)}}}; }
Tag real(std::int32_t code, double v) { return Tag{code, Value{Value::Real{std::isfinite(v) ? v : 0.0}}}; }

using dxf_write::color_number;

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

namespace unicode = plinwark_support::unicode;
using plinwark_color::Color;
using plinwark_doc::tables::CellStyle;
using plinwark_doc::tables::TableStyle;

// The first `max_chars` characters of UTF-8 text.
std::string cut_chars(std::string_view text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) {
            if (chars == max_chars) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

std::size_t char_count(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

bool in_i16(std::int64_t v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

Color read_color(const Tag& t) {
    const std::int64_t v = t.value.as_i64();
    if (!in_i16(v)) return Color::by_layer();
    if (v == 0) return Color::by_block();
    if (v >= 1 && v <= 255) return Color::index(static_cast<std::uint8_t>(v));
    return Color::by_layer();
}

Lineweight read_lineweight(const Tag& t) {
    const std::int64_t v = t.value.as_i64();
    if (!in_i16(v)) return Lineweight::by_block();
    if (v == -3) return Lineweight::default_width();
    if (v == -2) return Lineweight::by_block();
    if (v >= 0 && v <= 211) return Lineweight::width(static_cast<std::uint16_t>(v));
    return Lineweight::by_layer();
}

const Tag* first(std::span<const Tag> tags, std::int32_t code) {
    for (const Tag& t : tags) {
        if (t.code == code) return &t;
    }
    return nullptr;
}

// A finite reading of a real group, or none.
std::optional<double> finite_real(const Tag* t) {
    if (t == nullptr) return std::nullopt;
    const double v = t->f64();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// One cell-type section applied to the built-in cell style it stands for.
CellStyle section_style(CellStyle style, std::span<const Tag> section) {
    const double base_height = style.textHeight;
    if (const Tag* t = first(section, 7)) {
        const std::string text = t->str();
        const std::string_view trimmed = unicode::trim(text);
        if (!trimmed.empty()) style.textStyle = std::string(trimmed);
    }
    if (const auto h = finite_real(first(section, 140));
        h && *h > 0.0 && std::abs(*h - base_height) > 1e-9 * std::max(base_height, 1.0)) {
        style.textHeight = *h;
    }
    if (const Tag* t = first(section, 170)) {
        const std::int64_t a = t->value.as_i64();
        if (a >= 1 && a <= 9) style.align = static_cast<std::uint8_t>(a);
    }
    if (const Tag* t = first(section, 62)) style.textColor = read_color(*t);
    const Tag* filled = first(section, 283);
    if (filled != nullptr && filled->value.as_i64() != 0) {
        const Tag* fill = first(section, 63);
        style.fill = fill != nullptr ? read_color(*fill) : Color::index(7);
    } else {
        style.fill.reset();
    }
    auto& b = style.borders;
    plinwark_doc::tables::cellstyle::CellBorder* borders[6] = {&b.top,  &b.insideH, &b.bottom,
                                                               &b.left, &b.insideV, &b.right};
    for (int k = 0; k < 6; ++k) {
        if (const Tag* t = first(section, 274 + k)) borders[k]->lineweight = read_lineweight(*t);
        if (const Tag* t = first(section, 284 + k)) borders[k]->visible = t->value.as_i64() != 0;
        if (const Tag* t = first(section, 64 + k)) borders[k]->color = read_color(*t);
    }
    return style;
}

// A [row, column, style, formula] entry of a TABLEX record.
struct CellEntry {
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    std::string style;
    std::optional<std::string> formula;
};

std::optional<CellEntry> cell_entry(const sj::Value& v) {
    if (!v.is_array() || v.as_array().size() != 4) return std::nullopt;
    const auto& a = v.as_array();
    if (a[0].type() != sj::Value::Type::UInt || a[1].type() != sj::Value::Type::UInt || !a[2].is_string() ||
        !(a[3].is_string() || a[3].is_null())) {
        return std::nullopt;
    }
    CellEntry e{a[0].as_uint(), a[1].as_uint(), a[2].as_string(), std::nullopt};
    if (a[3].is_string()) e.formula = a[3].as_string();
    return e;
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

std::vector<std::string> table_xdata(const plinwark_doc::entity::Table& table) {
    TableExtra extra;
    extra.rows = table.rowStyles;
    for (std::size_t r = 0; r < table.cells.size(); ++r) {
        for (std::size_t c = 0; c < table.cells[r].size(); ++c) {
            const auto& cell = table.cells[r][c];
            if (cell.style.empty() && !cell.formula) continue;
            sj::Value entry = sj::Value::array();
            entry.push(sj::Value(static_cast<std::uint64_t>(r)));
            entry.push(sj::Value(static_cast<std::uint64_t>(c)));
            entry.push(sj::Value(cell.style));
            entry.push(cell.formula ? sj::Value(*cell.formula) : sj::Value(nullptr));
            extra.cells.push_back(std::move(entry));
        }
    }
    extra.breaks = table.breaks;
    extra.link = table.dataLink;
    if (extra.rows.empty() && extra.cells.empty() && !extra.breaks && !extra.link) return {};
    std::vector<std::string> out{"TABLEX"};
    for (auto& p : chunks(sj::to_text(extra))) out.push_back(std::move(p));
    return out;
}

std::optional<std::string> payload(std::span<const Tag> tags, std::string_view marker) {
    const auto group = dxf_ext::xdata(tags, dxf_ext::APP);
    std::size_t at = 0;
    while (at < group.size() && !(group[at].code == 1000 && unicode::trim(group[at].str()) == marker)) ++at;
    if (at == group.size()) return std::nullopt;
    std::string out;
    for (const Tag& t : group.subspan(at + 1)) {
        if (t.code != 1000) continue;
        const std::string piece = t.str();
        if (out.size() + piece.size() > MAX_PAYLOAD_BYTES) return std::nullopt;
        out += piece;
    }
    return out;
}

TableStyle read_table_style(std::string_view name, std::span<const Tag> tags) {
    std::size_t from = 0;
    for (std::size_t k = 0; k < tags.size(); ++k) {
        if (tags[k].code == 100 && tags[k].str() == "AcDbTableStyle") {
            from = k;
            break;
        }
    }
    std::size_t to = from;
    while (to < tags.size() && tags[to].code < 1000) ++to;
    const auto body = tags.subspan(from, to - from);

    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < body.size(); ++k) {
        if (body[k].code == 7) starts.push_back(k);
    }
    const auto header = body.first(starts.empty() ? body.size() : starts.front());
    const auto section = [&](std::size_t k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : body.size();
        return body.subspan(starts[k], end - starts[k]);
    };

    TableStyle style;
    style.name = std::string(name);
    style.textHeight = 0.18;
    if (!starts.empty()) {
        if (const auto h = finite_real(first(section(0), 140)); h && *h > 0.0) style.textHeight = *h;
    }
    const auto margin = finite_real(first(header, 40));
    style.margin = margin && *margin >= 0.0 ? *margin : 0.06;
    const Tag* no_title = first(header, 280);
    style.title = no_title == nullptr || no_title->value.as_i64() == 0;
    const Tag* no_header = first(header, 281);
    style.header = no_header == nullptr || no_header->value.as_i64() == 0;
    style.cellStyles.clear();
    std::optional<double> vertical = finite_real(first(header, 41));
    if (vertical && *vertical < 0.0) vertical.reset();

    constexpr std::string_view NAMES[3] = {"Data", "Header", "Title"};
    for (std::size_t k = 0; k < std::min<std::size_t>(starts.size(), 3); ++k) {
        auto base = style.base_cell_style(NAMES[k]);
        if (!base) continue;
        if (vertical) base->marginV = *vertical;
        style.set_cell_style(section_style(std::move(*base), section(k)));
    }

    if (const auto text = payload(tags, "CELLSTYLES")) {
        auto read = sj::from_text<CellStylesPayload>(*text);
        if (read && read->v == 1) {
            style.cellStyles.clear();
            std::size_t taken = 0;
            for (auto& cell : read->styles) {
                if (taken == plinwark_doc::tables::MAX_CELL_STYLES) break;
                if (unicode::trim(cell.name).empty()) continue;
                ++taken;
                style.set_cell_style(std::move(cell));
            }
        }
    }
    return style;
}

void read_table_xdata(std::span<const Tag> tags, plinwark_doc::entity::Table& table) {
    const auto text = payload(tags, "TABLEX");
    if (!text) return;
    auto read = sj::from_text<TableExtra>(*text);
    if (!read || read->v != 1) return;
    std::vector<CellEntry> cells;
    for (const auto& v : read->cells) {
        auto e = cell_entry(v);
        if (!e) return;
        cells.push_back(std::move(*e));
    }
    table.rowStyles.clear();
    for (const auto& r : read->rows) {
        if (table.rowStyles.size() >= table.cells.size()) break;
        table.rowStyles.push_back(cut_chars(r, MAX_TABLE_TEXT_CHARS));
    }
    for (auto& e : cells) {
        if (e.row >= table.cells.size() || e.column >= table.cells[e.row].size()) continue;
        auto& cell = table.cells[e.row][e.column];
        cell.style = cut_chars(e.style, MAX_TABLE_TEXT_CHARS);
        cell.formula = e.formula && char_count(*e.formula) <= MAX_FORMULA_CHARS ? std::move(e.formula) : std::nullopt;
    }
    table.breaks = std::move(read->breaks);
    if (table.breaks) {
        if (table.breaks->heights.size() > MAX_BREAK_ENTRIES) table.breaks->heights.resize(MAX_BREAK_ENTRIES);
        if (table.breaks->offsets.size() > MAX_BREAK_ENTRIES) table.breaks->offsets.resize(MAX_BREAK_ENTRIES);
    }
    table.dataLink.reset();
    if (read->link && !unicode::trim(read->link->path).empty() && read->link->path.size() <= MAX_LINK_PATH_BYTES) {
        table.dataLink = std::move(read->link);
    }
}

}  // namespace plinwark_io::dxf_table

namespace plinwark_io::dxf_table {

namespace {

// Reals of a table's sizes: a value that is not a finite number above 0
// becomes the fallback.
double size_or(const Tag& t, double fallback) {
    const double v = t.f64();
    return std::isfinite(v) && v > 0.0 ? v : fallback;
}

plinwark_doc::entity::TableCell read_cell(std::span<const Tag> tags) {
    plinwark_doc::entity::TableCell cell;
    std::optional<std::string> one;
    std::optional<std::int64_t> span_cols;
    std::optional<std::int64_t> span_rows;
    std::optional<double> height;
    bool decided = false;
    bool in_value = false;
    for (const Tag& t : tags) {
        switch (t.code) {
            case 2:
            case 3:
                cell.text += t.str();
                break;
            case 1:
                if (!one) one = t.str();
                break;
            case 175:
                if (!span_cols) span_cols = t.value.as_i64();
                break;
            case 176:
                if (!span_rows) span_rows = t.value.as_i64();
                break;
            case 301:
                in_value = true;
                break;
            case 304:
                in_value = false;
                break;
            case 140:
                if (!in_value) {
                    height = t.f64();
                    decided = true;
                }
                break;
            default:
                break;
        }
    }
    if (one) cell.text += *one;
    constexpr std::int64_t LIMIT = std::int64_t{1} << 32;
    if (span_cols && span_rows && *span_cols > 0 && *span_cols<LIMIT&& * span_rows> 0 && *span_rows < LIMIT &&
        !(*span_cols == 1 && *span_rows == 1)) {
        cell.merged = std::pair{static_cast<std::uint32_t>(*span_rows), static_cast<std::uint32_t>(*span_cols)};
    }
    if (decided && height && std::isfinite(*height) && *height > 0.0 && *height < 1e9) cell.textHeight = *height;
    return cell;
}

}  // namespace

plinwark_doc::entity::Table read_entity(std::span<const Tag> all) {
    std::span<const Tag> tags = all;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].code == 100 && all[i].str() == "AcDbTable") {
            tags = all.subspan(i);
            break;
        }
    }
    std::size_t first_cell = tags.size();
    std::size_t cell_marks = 0;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code != 171) continue;
        if (first_cell == tags.size()) first_cell = i;
        ++cell_marks;
    }
    const std::span<const Tag> head = tags.first(first_cell);
    const auto count = [&](std::int32_t code) -> std::int64_t {
        for (const Tag& t : head) {
            if (t.code == code) return std::clamp<std::int64_t>(t.value.as_i64(), 0, MAX_TABLE_ROWS);
        }
        return 0;
    };
    std::int64_t rows = count(91);
    std::int64_t cols = count(92);
    const std::int64_t n = rows * cols;
    if (n > 1'000'000 || (n > 10'000 && static_cast<std::int64_t>(cell_marks) < n)) {
        rows = 0;
        cols = 0;
    }

    plinwark_doc::entity::Table table;
    table.rowHeights.clear();
    table.colWidths.clear();
    for (const Tag& t : head) {
        if (t.code == 141 && static_cast<std::int64_t>(table.rowHeights.size()) < rows) {
            table.rowHeights.push_back(size_or(t, 0.27));
        } else if (t.code == 142 && static_cast<std::int64_t>(table.colWidths.size()) < cols) {
            table.colWidths.push_back(size_or(t, 0.27));
        }
    }
    table.rowHeights.resize(static_cast<std::size_t>(rows), 0.27);
    table.colWidths.resize(static_cast<std::size_t>(cols), 2.5);

    std::size_t cells_end = first_cell;
    while (cells_end < tags.size() && tags[cells_end].code < 1000) ++cells_end;
    const auto total = static_cast<std::size_t>(rows * cols);
    std::vector<plinwark_doc::entity::TableCell> flat;
    flat.reserve(total);
    std::size_t at = first_cell;
    while (at < cells_end && flat.size() < total) {
        std::size_t next = at + 1;
        while (next < cells_end && tags[next].code != 171) ++next;
        flat.push_back(read_cell(tags.subspan(at, next - at)));
        at = next;
    }
    flat.resize(total);
    table.cells = cols == 0 ? std::vector<std::vector<plinwark_doc::entity::TableCell>>(static_cast<std::size_t>(rows))
                            : plinwark_doc::entity::cells_into_rows(flat, static_cast<std::size_t>(cols));

    const auto group = dxf_ext::xdata(all, dxf_ext::APP);
    std::size_t marker = group.size();
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (group[i].code == 1000 && group[i].str() == "TABLE") {
            marker = i;
            break;
        }
    }
    if (marker < group.size()) {
        std::vector<std::int64_t> flags;
        std::optional<double> height;
        std::optional<std::string> style;
        for (std::size_t i = marker + 1; i < group.size(); ++i) {
            const Tag& t = group[i];
            if (t.code == 1070 && flags.size() < 2) flags.push_back(t.value.as_i64());
            if (t.code == 1040 && !height) height = t.f64();
            if (t.code == 1000 && !style) style = t.str();
        }
        table.title = !flags.empty() && flags[0] != 0;
        table.header = flags.size() >= 2 && flags[1] != 0;
        table.textHeight = height && std::isfinite(*height) && *height > 0.0 ? *height : 0.18;
        table.style = style.value_or("Standard");
    } else {
        const auto& first = flat.empty() ? std::optional<std::pair<std::uint32_t, std::uint32_t>>{} : flat[0].merged;
        table.title = cols >= 2 && first && first->first == 1 && first->second == static_cast<std::uint32_t>(cols);
        table.header = false;
        table.textHeight = 0.0;
        table.style = "Standard";
    }
    table.insert = plinwark_geom::Vec3{detail::real_or(all, 10, 0.0), detail::real_or(all, 20, 0.0),
                                       detail::real_or(all, 30, 0.0)};
    read_table_xdata(all, table);
    return table;
}

}  // namespace plinwark_io::dxf_table
