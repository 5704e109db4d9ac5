#include "plinwark_fonts/bidi.hpp"

#include <algorithm>

#include <fribidi.h>

#include "utf8.hpp"

namespace plinwark_fonts::bidi {

namespace {

FriBidiParType par_type(std::uint8_t direction) {
    switch (direction) {
        case DIR_LTR:
            return FRIBIDI_PAR_LTR;
        case DIR_RTL:
            return FRIBIDI_PAR_RTL;
        default:
            return FRIBIDI_PAR_ON;
    }
}

// Resolved levels of one paragraph taken as one line, after the line rules.
std::vector<std::uint8_t> levels_of(std::u32string_view chars, std::uint8_t direction) {
    const auto n = static_cast<FriBidiStrIndex>(chars.size());
    std::vector<std::uint8_t> out;
    if (n == 0) return out;
    std::vector<FriBidiChar> str(chars.begin(), chars.end());
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size());
    fribidi_get_bidi_types(str.data(), n, types.data());
    fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
    FriBidiParType base = par_type(direction);
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) == 0) {
        out.assign(chars.size(), direction == DIR_RTL ? 1 : 0);
        return out;
    }
    const FriBidiLevel max_level = fribidi_reorder_line(0, types.data(), n, 0, base, levels.data(), nullptr, nullptr);
    if (max_level == 0 && false) return out;
    out.assign(levels.begin(), levels.end());
    return out;
}

}  // namespace

std::vector<std::uint8_t> char_levels(std::string_view text, std::uint8_t direction) {
    return levels_of(detail::to_chars(text), direction);
}

std::vector<std::size_t> reorder_by_levels(const std::vector<std::uint8_t>& levels) {
    std::vector<std::size_t> order(levels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (levels.empty()) return order;
    std::uint8_t highest = 0;
    std::uint8_t lowest_odd = 255;
    for (std::uint8_t l : levels) {
        highest = std::max(highest, l);
        if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
    }
    if (lowest_odd == 255) return order;
    for (int level = highest; level >= lowest_odd; --level) {
        std::size_t i = 0;
        while (i < order.size()) {
            if (levels[order[i]] >= level) {
                std::size_t j = i;
                while (j < order.size() && levels[order[j]] >= level) ++j;
                std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                             order.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            } else {
                ++i;
            }
        }
    }
    return order;
}

std::vector<VisualRun> visual_runs(std::u32string_view chars, std::uint8_t direction) {
    std::vector<VisualRun> runs;
    const std::vector<std::uint8_t> levels = levels_of(chars, direction);
    std::vector<std::uint8_t> run_levels;
    std::size_t i = 0;
    while (i < levels.size()) {
        std::size_t j = i;
        while (j < levels.size() && levels[j] == levels[i]) ++j;
        runs.push_back({i, j, levels[i] % 2 == 1});
        run_levels.push_back(levels[i]);
        i = j;
    }
    std::vector<VisualRun> ordered;
    for (std::size_t k : reorder_by_levels(run_levels)) ordered.push_back(runs[k]);
    return ordered;
}

bool is_rtl_class(char32_t ch) {
    const FriBidiCharType t = fribidi_get_bidi_type(ch);
    return t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_RLE || t == FRIBIDI_TYPE_RLI ||
           t == FRIBIDI_TYPE_RLO;
}

bool is_strong_rtl(char32_t ch) {
    const FriBidiCharType t = fribidi_get_bidi_type(ch);
    return t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_RTL;
}

bool is_strong_ltr(char32_t ch) { return fribidi_get_bidi_type(ch) == FRIBIDI_TYPE_LTR; }

bool is_nsm(char32_t ch) { return fribidi_get_bidi_type(ch) == FRIBIDI_TYPE_NSM; }

std::uint8_t joining_type(char32_t c) {
    auto in = [c](char32_t a, char32_t b) { return c >= a && c <= b; };
    if (in(0x0622, 0x0625) || c == 0x0627 || c == 0x0629 || in(0x062F, 0x0632) || c == 0x0648 || in(0x0671, 0x0673) ||
        in(0x0675, 0x0677) || in(0x0688, 0x0699) || c == 0x06C0 || in(0x06C3, 0x06CB) || c == 0x06CD || c == 0x06CF ||
        c == 0x06D2 || c == 0x06D3 || c == 0x06D5 || c == 0x06EE || c == 0x06EF || in(0x0759, 0x075B) || c == 0x076B ||
        c == 0x076C || c == 0x0771 || c == 0x0773 || c == 0x0774 || c == 0x0778 || c == 0x0779) {
        return JOIN_R;
    }
    if (c == 0x0620 || c == 0x0626 || c == 0x0628 || in(0x062A, 0x062E) || in(0x0633, 0x063F) || in(0x0641, 0x0647) ||
        c == 0x0649 || c == 0x064A || c == 0x066E || c == 0x066F || in(0x0678, 0x0687) || in(0x069A, 0x06BF) ||
        c == 0x06C1 || c == 0x06C2 || c == 0x06CC || c == 0x06CE || c == 0x06D0 || c == 0x06D1 || in(0x06FA, 0x06FC) ||
        c == 0x06FF || in(0x0750, 0x0758) || in(0x075C, 0x076A) || in(0x076D, 0x0770) || c == 0x0772 ||
        in(0x0775, 0x0777) || in(0x077A, 0x077F)) {
        return JOIN_D;
    }
    if (c == 0x0640 || c == 0x200D) return JOIN_C;
    if (is_nsm(c)) return JOIN_T;
    return JOIN_U;
}

std::vector<std::uint8_t> joining_forms(std::u32string_view chars) {
    const std::size_t n = chars.size();
    std::vector<std::uint8_t> types(n);
    for (std::size_t i = 0; i < n; ++i) types[i] = joining_type(chars[i]);
    std::vector<std::uint8_t> forms(n, FORM_NONE);
    for (std::size_t i = 0; i < n; ++i) {
        if (types[i] != JOIN_R && types[i] != JOIN_D) continue;
        bool backward = false;
        for (std::size_t j = i; j-- > 0;) {
            if (types[j] == JOIN_T) continue;
            backward = types[j] == JOIN_D || types[j] == JOIN_C;
            break;
        }
        bool forward = false;
        if (types[i] == JOIN_D) {
            for (std::size_t j = i + 1; j < n; ++j) {
                if (types[j] == JOIN_T) continue;
                forward = types[j] != JOIN_U;
                break;
            }
        }
        forms[i] = backward ? (forward ? FORM_MEDIAL : FORM_FINAL) : (forward ? FORM_INITIAL : FORM_ISOLATED);
    }
    return forms;
}

std::optional<char32_t> presentation_form(char32_t c, std::uint8_t form) {
    char32_t base = 0;
    std::uint8_t count = 0;
    auto range = [&](char32_t first, char32_t last, std::initializer_list<char32_t> bases, std::uint8_t forms) {
        if (c < first || c > last) return false;
        base = *(bases.begin() + (c - first));
        count = forms;
        return true;
    };
    auto one = [&](char32_t letter, char32_t b, std::uint8_t forms) {
        if (c != letter) return false;
        base = b;
        count = forms;
        return true;
    };
    const bool known = one(0x0621, 0xFE80, 1) || range(0x0622, 0x0625, {0xFE81, 0xFE83, 0xFE85, 0xFE87}, 2) ||
                       one(0x0626, 0xFE89, 4) || one(0x0627, 0xFE8D, 2) || one(0x0628, 0xFE8F, 4) ||
                       one(0x0629, 0xFE93, 2) || range(0x062A, 0x062E, {0xFE95, 0xFE99, 0xFE9D, 0xFEA1, 0xFEA5}, 4) ||
                       range(0x062F, 0x0632, {0xFEA9, 0xFEAB, 0xFEAD, 0xFEAF}, 2) ||
                       range(0x0633, 0x063A, {0xFEB1, 0xFEB5, 0xFEB9, 0xFEBD, 0xFEC1, 0xFEC5, 0xFEC9, 0xFECD}, 4) ||
                       range(0x0641, 0x0647, {0xFED1, 0xFED5, 0xFED9, 0xFEDD, 0xFEE1, 0xFEE5, 0xFEE9}, 4) ||
                       range(0x0648, 0x0649, {0xFEED, 0xFEEF}, 2) || one(0x064A, 0xFEF1, 4) || one(0x0671, 0xFB50, 2) ||
                       one(0x0679, 0xFB66, 4) || one(0x067E, 0xFB56, 4) || one(0x0686, 0xFB7A, 4) ||
                       one(0x0688, 0xFB88, 2) || one(0x0691, 0xFB8C, 2) || one(0x0698, 0xFB8A, 2) ||
                       one(0x06A9, 0xFB8E, 4) || one(0x06AF, 0xFB92, 4) || one(0x06BA, 0xFB9E, 2) ||
                       one(0x06BE, 0xFBAA, 4) || one(0x06C0, 0xFBA4, 2) || one(0x06C1, 0xFBA6, 4) ||
                       one(0x06CC, 0xFBFC, 4) || one(0x06D2, 0xFBAE, 2);
    if (!known) return std::nullopt;
    std::uint8_t f = form;
    if (f >= count) f = f % 2;
    if (f >= count) return std::nullopt;
    return base + f;
}

}  // namespace plinwark_fonts::bidi
