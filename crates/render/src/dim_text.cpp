#include "plinwark_render/dim_text.hpp"

#include "dim_kinds.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_render/text_entity.hpp"
#include "plinwark_render/units.hpp"

namespace plinwark_render {

namespace {

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

bool unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// True when the UTF-8 text holds white space only; a byte that does not start
// a well-formed sequence counts as a visible character.
bool all_white_space(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t c = 0;
        std::size_t n = 0;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        } else {
            return false;
        }
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) return false;
            c = (c << 6) | (cb & 0x3F);
        }
        if (!unicode_space(c)) return false;
        i += n;
    }
    return true;
}

// The relative height of stacked tolerance and limit text, as "\H" wants it.
std::string height_code(const plinwark_doc::tables::DimStyle& s) {
    const double h = (s.tolScale > 0.0 && std::isfinite(s.tolScale)) ? s.tolScale / 0.7 : 1.0 / 0.7;
    return units::format_decimal(4, 8, ".", h) + "x";
}

bool zero_text(std::string_view s) { return s.find_first_not_of("0.,") == std::string_view::npos; }

}  // namespace

DimTextFont dim_text(const plinwark_doc::Drawing& d, const plinwark_doc::tables::DimStyle& style) {
    const auto ts = text_style(d, style.textStyle);
    return DimTextFont{plinwark_fonts::TextFont::resolve(ts.font), ts.height, ts.widthFactor, ts.oblique};
}

namespace dim {

std::string post(std::string_view templ, std::string_view value) {
    if (templ.find("<>") != std::string_view::npos) return replace_all(templ, "<>", value);
    return std::string(value) + std::string(templ);
}

std::string inspected(std::string_view text, const plinwark_doc::entity::Dimension& dimension) {
    if (!dimension.marks.inspect) return std::string(text);
    const auto& in = *dimension.marks.inspect;
    std::string out;
    for (std::string_view part : {std::string_view(in.label), text, std::string_view(in.rate)}) {
        if (part.empty()) continue;
        if (!out.empty()) out += "  ";
        out += part;
    }
    return out;
}

std::string linear_text(const plinwark_doc::entity::Dimension& dimension, const plinwark_doc::tables::DimStyle& s,
                        std::string_view prefix, double measured) {
    const double m = measured * s.linearFactor;
    units::LinearFormat main;
    main.separator = s.decimalSeparator;
    main.round_off = s.round;
    main.unit = s.linearUnit;
    main.precision = s.decimals;
    main.zero_suppression = s.zeroSuppression;
    main.fraction_format = s.fractionFormat;

    std::string value;
    if (s.limits) {
        value = "{\\H" + height_code(s) + ";\\S" + units::format_linear(main, m + s.tolPlus) + "^" +
                units::format_linear(main, m - s.tolMinus) + ";}";
    } else {
        value = std::string(prefix) + units::format_linear(main, m);
    }
    std::string text = post(s.post, value);

    if (!s.limits && s.tolerance) {
        units::LinearFormat tol = main;
        tol.precision = s.tolDecimals;
        tol.zero_suppression = s.tolZeroSuppression;
        tol.round_off = 0.0;
        const auto mark = s.post.find("<>");
        const std::string suffix = mark == std::string::npos ? s.post : s.post.substr(mark + 2);
        if (std::fabs(s.tolPlus - s.tolMinus) < 1e-12) {
            text += "%%p" + units::format_linear(tol, s.tolPlus) + suffix;
        } else {
            std::string plus = units::format_linear(tol, s.tolPlus) + suffix;
            std::string minus = units::format_linear(tol, s.tolMinus) + suffix;
            if (!zero_text(plus) && !(s.tolPlus < 0.0)) plus.insert(0, 1, '+');
            if (s.tolMinus < 0.0) {
                minus.erase(0, minus.find_first_not_of('-'));
                minus.insert(0, 1, '+');
            } else if (!zero_text(minus)) {
                minus.insert(0, 1, '-');
            }
            const std::string align =
                s.tolJust == 1 ? std::string() : "\\A" + std::to_string(std::min<int>(s.tolJust, 2)) + ";";
            text += "{\\H" + height_code(s) + ";" + align + "\\S" + plus + "^" + minus + ";}";
        }
    }

    if (s.alt) {
        units::LinearFormat alt;
        switch (s.altUnit) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                alt.unit = s.altUnit;
                alt.fraction_format = s.fractionFormat;
                break;
            case 6:
                alt.unit = 4;
                alt.fraction_format = 2;
                break;
            case 7:
                alt.unit = 5;
                alt.fraction_format = 2;
                break;
            default:
                alt.unit = 2;
                alt.fraction_format = s.fractionFormat;
                break;
        }
        alt.precision = s.altDecimals;
        alt.zero_suppression = s.altZeroSuppression;
        alt.round_off = s.altRound;
        alt.separator = s.decimalSeparator;
        text += " [" + post(s.altPost, units::format_linear(alt, m * s.altFactor)) + "]";
    }

    return inspected(detail::user_text(dimension.text, text), dimension);
}

std::string detail::user_text(std::string_view user, std::string_view composed) {
    if (user.empty()) return std::string(composed);
    if (all_white_space(user)) return {};
    return replace_all(user, "<>", composed);
}

}  // namespace dim

}  // namespace plinwark_render
