#include "plinwark_render/table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "names.hpp"
#include "plinwark_doc/tables/tablebreak.hpp"
#include "plinwark_fonts/mtext.hpp"
#include "plinwark_render/text_entity.hpp"

namespace plinwark_render::table {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::entity::Table;
using plinwark_doc::entity::TableCell;
using plinwark_doc::tables::CellStyle;
using plinwark_doc::tables::cellstyle::CellBorder;

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::uint32_t span_of(std::uint32_t n) { return n == 0 ? 1 : n; }

// An edge index outside the list reads as 0.
double at(const std::vector<double>& e, std::size_t i) { return i < e.size() ? e[i] : 0.0; }

// The style name a row takes by its position when neither the cell nor the
// row names one.
std::string_view positional_style(std::size_t row, bool title, bool header) {
    if (title && row == 0) return "Title";
    if (header && row == (title ? 1u : 0u)) return "Header";
    return "Data";
}

struct Slot {
    std::size_t row = 0;
    std::size_t col = 0;
    std::size_t row_span = 1;
    std::size_t col_span = 1;
    std::size_t style = 0;
};

// Appends a segment, extending the last line instead when it ends where the
// segment starts, looks the same and runs in the same direction.
void add_segment(std::vector<TableLine>& lines, Vec2 from, Vec2 to, const CellBorder& border) {
    if (!lines.empty()) {
        TableLine& last = lines.back();
        const double dxl = last.to.x - last.from.x;
        const double dyl = last.to.y - last.from.y;
        const double dxn = to.x - from.x;
        const double dyn = to.y - from.y;
        const double ll = std::hypot(dxl, dyl);
        const double ln = std::hypot(dxn, dyn);
        if (last.to.x == from.x && last.to.y == from.y && last.color == border.color &&
            last.lineweight == border.lineweight && std::fabs(dyn * dxl - dxn * dyl) <= (ll * ln + 1.0) * 1e-12) {
            last.to = to;
            return;
        }
    }
    lines.push_back(TableLine{from, to, border.color, border.lineweight});
}

// The border between two cells of a boundary (either may be missing): the
// style's inside border between cells of one style, else the later cell's
// own border, shown only when the earlier cell's facing border is shown too.
std::optional<CellBorder> border_between(const CellStyle* before, const CellStyle* after, bool same_style,
                                         bool horizontal) {
    const auto& lead = [&](const CellStyle& s) -> const CellBorder& {
        return horizontal ? s.borders.top : s.borders.left;
    };
    const auto& trail = [&](const CellStyle& s) -> const CellBorder& {
        return horizontal ? s.borders.bottom : s.borders.right;
    };
    CellBorder b;
    if (before == nullptr && after == nullptr) return std::nullopt;
    if (before == nullptr) {
        b = lead(*after);
    } else if (after == nullptr) {
        b = trail(*before);
    } else if (same_style) {
        b = horizontal ? after->borders.insideH : after->borders.insideV;
    } else {
        b = lead(*after);
        b.visible = trail(*before).visible && lead(*after).visible;
    }
    if (!b.visible) return std::nullopt;
    return b;
}

}  // namespace

std::vector<double> edges(std::span<const double> sizes, std::size_t count) {
    const std::size_t n = std::min(count, sizes.size());
    std::vector<double> out;
    out.reserve(n + 1);
    double sum = 0.0;
    out.push_back(sum);
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isfinite(sizes[i])) sum += sizes[i];
        out.push_back(sum);
    }
    return out;
}

plinwark_doc::tables::TableStyle table_style_of(const Drawing& d, const Table& t) {
    for (const auto& s : d.table_styles) {
        if (name_eq(detail::sv(s.name), detail::sv(t.style))) return s;
    }
    plinwark_doc::tables::TableStyle s;
    s.name = "Standard";
    s.textHeight = 0.18;
    s.margin = 0.06;
    s.title = true;
    s.header = true;
    s.cellStyles.clear();
    return s;
}

std::vector<std::vector<bool>> table_covered(const Table& t) {
    const std::size_t cols = std::min(t.colWidths.size(), MAX_ROWS_OR_COLUMNS);
    const std::size_t rows = std::min(t.rowHeights.size(), MAX_ROWS_OR_COLUMNS);
    if (cols * rows > MAX_GRID_POSITIONS) return std::vector<std::vector<bool>>(rows);
    std::vector<std::vector<bool>> grid(rows, std::vector<bool>(cols, false));
    for (std::size_t r = 0; r < std::min(rows, t.cells.size()); ++r) {
        const auto& row = t.cells[r];
        for (std::size_t c = 0; c < std::min(cols, row.size()); ++c) {
            if (!row[c].merged) continue;
            const std::size_t rs = span_of(row[c].merged->first);
            const std::size_t cs = span_of(row[c].merged->second);
            const std::size_t r_end = rs >= rows - r ? rows : r + rs;
            const std::size_t c_end = cs >= cols - c ? cols : c + cs;
            for (std::size_t r2 = r; r2 < r_end; ++r2) {
                for (std::size_t c2 = c; c2 < c_end; ++c2) {
                    if (r2 != r || c2 != c) grid[r2][c2] = true;
                }
            }
        }
    }
    return grid;
}

TableGeom layout(const Drawing& d, const Table& t) {
    const auto style = table_style_of(d, t);
    const std::size_t cols = std::min(t.colWidths.size(), MAX_ROWS_OR_COLUMNS);
    const std::size_t rows = std::min(t.rowHeights.size(), MAX_ROWS_OR_COLUMNS);
    const std::vector<double> ce = edges(t.colWidths, cols);
    const std::vector<double> re = edges(t.rowHeights, rows);
    const double ix = t.insert.x;
    const double iy = t.insert.y;
    TableGeom g;
    if (t.colWidths.empty() || t.rowHeights.empty()) return g;
    if (rows * cols > MAX_GRID_POSITIONS) {
        // Too many cells to lay out one by one: the outline only.
        const double w = ce.back();
        const double h = re.back();
        const Vec2 tl{ix, iy}, tr{ix + w, iy}, br{ix + w, iy - h}, bl{ix, iy - h};
        for (const auto& [a, b] : {std::pair{tl, tr}, std::pair{tr, br}, std::pair{br, bl}, std::pair{bl, tl}}) {
            g.lines.push_back(TableLine{a, b, Color::by_block(), Lineweight::by_block()});
        }
        return g;
    }
    double f = t.textHeight / style.textHeight;
    if (!std::isfinite(f) || !(f > 0.0)) f = 1.0;

    const auto covered = table_covered(t);
    std::vector<std::size_t> owner(rows * cols, NONE);
    std::vector<CellStyle> resolved;
    std::unordered_map<std::string, std::size_t> cache;
    std::vector<Slot> slots;
    const auto cell_at = [&](std::size_t r, std::size_t c) -> const TableCell* {
        if (r < t.cells.size() && c < t.cells[r].size()) return &t.cells[r][c];
        return nullptr;
    };
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            if (covered[r][c]) continue;
            const TableCell* cell = cell_at(r, c);
            Slot s{r, c, 1, 1, 0};
            if (cell != nullptr && cell->merged) {
                s.row_span = std::min<std::size_t>(span_of(cell->merged->first), rows - r);
                s.col_span = std::min<std::size_t>(span_of(cell->merged->second), cols - c);
            }
            std::string_view name = cell != nullptr ? trim(cell->style) : std::string_view{};
            if (name.empty() && r < t.rowStyles.size()) name = trim(t.rowStyles[r]);
            if (name.empty()) name = positional_style(r, t.title, t.header);
            std::string key = lower(name);
            if (const auto it = cache.find(key); it != cache.end()) {
                s.style = it->second;
            } else {
                CellStyle cs = style.cell_style(name);
                cs.textHeight *= f;
                cs.marginH *= f;
                cs.marginV *= f;
                resolved.push_back(std::move(cs));
                s.style = resolved.size() - 1;
                cache.emplace(std::move(key), s.style);
            }
            const std::size_t index = slots.size();
            slots.push_back(s);
            for (std::size_t r2 = r; r2 < r + s.row_span; ++r2) {
                for (std::size_t c2 = c; c2 < c + s.col_span; ++c2) {
                    if (owner[r2 * cols + c2] == NONE) owner[r2 * cols + c2] = index;
                }
            }
        }
    }

    for (const Slot& s : slots) {
        const auto& fill = resolved[s.style].fill;
        if (!fill) continue;
        const double x0 = ix + at(ce, s.col);
        const double x1 = ix + at(ce, s.col + s.col_span);
        const double y0 = iy - at(re, s.row + s.row_span);
        const double y1 = iy - at(re, s.row);
        g.fills.push_back(TableFill{{Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}, *fill});
    }

    const auto slot_style = [&](std::size_t slot) -> const CellStyle* {
        return slot == NONE ? nullptr : &resolved[slots[slot].style];
    };
    const auto same_style = [&](std::size_t a, std::size_t b) {
        return a != NONE && b != NONE && slots[a].style == slots[b].style;
    };
    for (std::size_t b = 0; b <= rows; ++b) {
        for (std::size_t k = 0; k < cols; ++k) {
            const std::size_t above = b > 0 ? owner[(b - 1) * cols + k] : NONE;
            const std::size_t below = b < rows ? owner[b * cols + k] : NONE;
            if (above != NONE && above == below) continue;
            const auto border = border_between(slot_style(above), slot_style(below), same_style(above, below), true);
            if (!border) continue;
            const double y = iy - at(re, b);
            add_segment(g.lines, {ix + at(ce, k), y}, {ix + at(ce, k + 1), y}, *border);
        }
    }
    for (std::size_t b = 0; b <= cols; ++b) {
        for (std::size_t k = 0; k < rows; ++k) {
            const std::size_t left = b > 0 ? owner[k * cols + b - 1] : NONE;
            const std::size_t right = b < cols ? owner[k * cols + b] : NONE;
            if (left != NONE && left == right) continue;
            const auto border = border_between(slot_style(left), slot_style(right), same_style(left, right), false);
            if (!border) continue;
            const double x = ix + at(ce, b);
            add_segment(g.lines, {x, iy - at(re, k)}, {x, iy - at(re, k + 1)}, *border);
        }
    }

    for (const Slot& s : slots) {
        const TableCell* cell = cell_at(s.row, s.col);
        if (cell == nullptr || cell->text.empty()) continue;
        const CellStyle& cs = resolved[s.style];
        const std::uint8_t align = cs.align == 0 ? 1 : std::min<std::uint8_t>(cs.align, 9);
        const int vpart = (align - 1) / 3;
        const int hpart = (align - 1) % 3;
        double hx = 0.0;
        if (hpart == 0) {
            hx = at(ce, s.col) + cs.marginH;
        } else if (hpart == 1) {
            hx = (at(ce, s.col) + at(ce, s.col + s.col_span)) / 2.0;
        } else {
            hx = at(ce, s.col + s.col_span) - cs.marginH;
        }
        double vy = 0.0;
        if (vpart == 0) {
            vy = at(re, s.row) + cs.marginV;
        } else if (vpart == 1) {
            vy = (at(re, s.row) + at(re, s.row + s.row_span)) / 2.0;
        } else {
            vy = at(re, s.row + s.row_span) - cs.marginV;
        }
        TableText text;
        text.text_style = cs.textStyle;
        text.text = cell->text;
        text.row = s.row;
        text.col = s.col;
        text.position = {ix + hx, iy - vy};
        const bool own = cell->textHeight && std::isfinite(*cell->textHeight) && *cell->textHeight > 0.0;
        text.height = own ? *cell->textHeight * f : cs.textHeight;
        text.color = cs.textColor;
        text.align = align;
        g.texts.push_back(std::move(text));
    }
    return g;
}

TableGeom table_geometry(const Drawing& d, const Table& t) {
    const auto parts = plinwark_doc::tables::tablebreak::parts(t);
    if (parts.size() < 2) return layout(d, t);
    TableGeom out;
    for (const auto& part : parts) {
        Table pt;
        pt.colWidths = t.colWidths;
        pt.style = t.style;
        pt.textHeight = t.textHeight;
        pt.insert = {part.origin.x, part.origin.y, t.insert.z};
        pt.title = false;
        pt.header = false;
        for (const std::size_t i : part.rows) {
            pt.rowHeights.push_back(i < t.rowHeights.size() ? t.rowHeights[i] : 0.0);
            std::vector<TableCell> row = i < t.cells.size() ? t.cells[i] : std::vector<TableCell>{};
            row.resize(t.colWidths.size());
            pt.cells.push_back(std::move(row));
            std::string_view name = i < t.rowStyles.size() ? trim(t.rowStyles[i]) : std::string_view{};
            if (name.empty()) name = positional_style(i, t.title, t.header);
            pt.rowStyles.emplace_back(name);
        }
        // A merge ends where the part stops showing consecutive table rows.
        for (std::size_t p = 0; p < pt.cells.size(); ++p) {
            for (auto& cell : pt.cells[p]) {
                if (!cell.merged) continue;
                const std::size_t rs = span_of(cell.merged->first);
                std::size_t k = 1;
                while (k < rs && p + k < part.rows.size() && part.rows[p + k] == part.rows[p] + k) ++k;
                if (k <= 1 && span_of(cell.merged->second) <= 1) {
                    cell.merged.reset();
                } else {
                    cell.merged->first = static_cast<std::uint32_t>(k);
                }
            }
        }
        TableGeom g = layout(d, pt);
        for (auto& text : g.texts) text.row = text.row < part.rows.size() ? part.rows[text.row] : text.row;
        out.fills.insert(out.fills.end(), g.fills.begin(), g.fills.end());
        out.lines.insert(out.lines.end(), g.lines.begin(), g.lines.end());
        for (auto& text : g.texts) out.texts.push_back(std::move(text));
    }
    return out;
}

namespace {

Ink ink_for(Color c, const Ink& entity) {
    switch (c.kind()) {
        case Color::Kind::ByLayer:
        case Color::Kind::ByBlock:
            return entity;
        default:
            break;
    }
    const plinwark_color::Rgb rgb = c.resolve(Color::index(7), Color::index(7));
    const auto index = c.as_index();
    return Ink{index && *index == 7, rgb.r, rgb.g, rgb.b, index ? *index : std::uint8_t{0}};
}

float width_for(const Drawing& d, Lineweight lw, float entity) {
    switch (lw.kind) {
        case Lineweight::Kind::ByLayer:
        case Lineweight::Kind::ByBlock:
            return entity;
        case Lineweight::Kind::Default:
            return default_lineweight_mm(d);
        case Lineweight::Kind::Mm100:
            break;
    }
    return static_cast<float>(static_cast<double>(lw.mm100) / 100.0);
}

}  // namespace

void draw(Builder& b, const Ctx& ctx, const Table& t, const Ink& ink, float lineweight) {
    const Drawing& d = *ctx.drawing;
    const TableGeom g = table_geometry(d, t);
    if (b.options->fill) {
        for (const auto& f : g.fills) {
            const auto& c = f.corners;
            b.tris_at(ctx.owner, ink_for(f.color, ink), {c[0], c[1], c[2], c[0], c[2], c[3]}, ctx.xform);
        }
    }
    // Without shown lineweights every border is drawn thin, as other lines are.
    const bool weights = b.options->lineweights;
    for (const auto& l : g.lines) {
        const float width = weights ? width_for(d, l.lineweight, lineweight) : 0.0f;
        b.polyline(ctx, ink_for(l.color, ink), std::vector<Vec2>{l.from, l.to}, width);
    }
    if (!b.options->text) return;
    for (const auto& text : g.texts) {
        const auto style = text_style(d, text.text_style);
        plinwark_fonts::mtext::MTextParams p;
        p.insert = text.position;
        p.height = text.height;
        p.attach = text.align;
        p.width = 0.0;
        p.rotation = 0.0;
        p.line_spacing = 1.0;
        p.font = plinwark_fonts::TextFont::resolve(detail::sv(style.font));
        p.width_factor = style.widthFactor;
        p.oblique = style.oblique;
        const auto laid = plinwark_fonts::mtext::layout_mtext_with(text.text, p);
        const Ink text_ink = ink_for(text.color, ink);
        for (const auto& piece : laid.pieces) b.shaped(ctx, text_ink, piece.shaped, lineweight);
    }
}

}  // namespace plinwark_render::table
