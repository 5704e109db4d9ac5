#include "plinwark_doc/tables/cellstyle.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::tables::cellstyle {

namespace {

namespace unicode = plinwark_support::unicode;

// Trimmed of Unicode white space, then cut to its first 255 characters (a
// character starts at every byte that is not a UTF-8 continuation byte).
// White space that the cut leaves at the end goes too, so that the name
// stays trimmed.
std::string trimmed_name(std::string_view text) {
    text = unicode::trim(text);
    std::size_t chars = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) continue;
        if (chars == MAX_NAME_CHARS) return std::string(unicode::trim_end(text.substr(0, k)));
        ++chars;
    }
    return std::string(text);
}

double sanitized_height(double h) {
    if (!(h > 0.0) || !std::isfinite(h)) return 0.18;
    return std::min(h, MAX_LENGTH);
}

double sanitized_margin(double m) {
    if (!(m >= 0.0) || !std::isfinite(m)) return 0.0;
    return std::min(m, MAX_LENGTH);
}

}  // namespace

bool CellStyle::is_builtin(std::string_view name) noexcept {
    return unicode::eq_ignore_ascii_case(name, "data") || unicode::eq_ignore_ascii_case(name, "title") ||
           unicode::eq_ignore_ascii_case(name, "header");
}

CellStyle CellStyle::sanitized() const& { return CellStyle(*this).sanitized(); }

CellStyle CellStyle::sanitized() && {
    CellStyle s = std::move(*this);
    s.textHeight = sanitized_height(s.textHeight);
    s.marginH = sanitized_margin(s.marginH);
    s.marginV = sanitized_margin(s.marginV);
    if (s.align == 0 || s.align > 9) s.align = 4;
    s.precision = std::min(s.precision, MAX_PRECISION);
    s.name = trimmed_name(s.name);
    // A blank text style names no style; one with letters is kept as typed.
    if (unicode::trim(s.textStyle).empty()) s.textStyle = "Standard";
    return s;
}

std::string CellStyle::format_number(double x) const {
    if (!std::isfinite(x)) return std::string(NOT_A_NUMBER_TEXT);
    const int p = std::min(precision, MAX_PRECISION);
    switch (format) {
        case CellFormat::Decimal:
            return fmt::format("{:.{}f}", x, p);
        case CellFormat::Percent: {
            const double scaled = x * 100.0;
            // A finite number near the largest double overflows when scaled.
            if (!std::isfinite(scaled)) return std::string(NOT_A_NUMBER_TEXT);
            return fmt::format("{:.{}f}%", scaled, p);
        }
        case CellFormat::General:
        case CellFormat::Text:
            break;
    }
    std::string text = fmt::format("{:.{}f}", x, p);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        while (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

}  // namespace plinwark_doc::tables::cellstyle
