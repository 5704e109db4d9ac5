#include "plinwark_doc/tables/table_style.hpp"

#include <algorithm>
#include <utility>

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::tables {

namespace {

using plinwark_support::unicode::eq_ignore_ascii_case;

const CellStyle* find_stored(const std::vector<CellStyle>& styles, std::string_view name) {
    const auto it = std::find_if(styles.begin(), styles.end(),
                                 [&](const CellStyle& s) { return eq_ignore_ascii_case(s.name, name); });
    return it == styles.end() ? nullptr : &*it;
}

}  // namespace

std::optional<CellStyle> TableStyle::base_cell_style(std::string_view name) const {
    CellStyle s;
    s.textHeight = textHeight;
    s.marginH = margin;
    s.marginV = margin;
    if (eq_ignore_ascii_case(name, "data")) {
        s.name = "Data";
        return s;
    }
    if (eq_ignore_ascii_case(name, "title")) {
        s.name = "Title";
        s.textHeight = textHeight * 1.4;
        s.merge = true;
        s.align = 5;
        return s;
    }
    if (eq_ignore_ascii_case(name, "header")) {
        s.name = "Header";
        s.align = 5;
        return s;
    }
    return std::nullopt;
}

CellStyle TableStyle::cell_style(std::string_view name) const {
    if (const CellStyle* stored = find_stored(cellStyles, name)) return *stored;
    if (auto builtin = base_cell_style(name)) return *std::move(builtin);
    if (const CellStyle* data = find_stored(cellStyles, "data")) return *data;
    return *base_cell_style("data");
}

void TableStyle::set_cell_style(CellStyle style) {
    CellStyle s = std::move(style).sanitized();
    std::erase_if(cellStyles, [&](const CellStyle& c) { return eq_ignore_ascii_case(c.name, s.name); });
    if (auto builtin = base_cell_style(s.name)) {
        builtin->name = s.name;
        if (*builtin == s) return;
    }
    if (cellStyles.size() >= MAX_CELL_STYLES) return;
    cellStyles.push_back(std::move(s));
}

std::vector<std::string> TableStyle::cell_style_names() const {
    std::vector<std::string> names{"Title", "Header", "Data"};
    for (const CellStyle& s : cellStyles)
        if (!CellStyle::is_builtin(s.name)) names.push_back(s.name);
    return names;
}

}  // namespace plinwark_doc::tables
