#include "plinwark_engine/mtext_edit.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::mtext_edit {

namespace para = plinwark_fonts::mtext::para;

namespace {

// The characters of UTF-8 text; a byte that starts no well-formed sequence
// reads as U+FFFD.
std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size() || !plinwark_support::unicode::is_valid_utf8(s.substr(i, len))) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += len;
    }
    return out;
}

std::size_t line_feeds(std::u32string_view s) { return static_cast<std::size_t>(std::ranges::count(s, U'\n')); }

// A height with four decimals, trailing zeros and a trailing point removed.
std::string height_text(double h) {
    std::string s = fmt::format("{:.4f}", h);
    if (s.find('.') != std::string::npos) {
        while (s.ends_with('0')) s.pop_back();
        if (s.ends_with('.')) s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string clean_font(std::string_view font) {
    std::string out;
    for (char c : font)
        if (c != '\\' && c != '{' && c != '|' && c != '}' && c != ';') out.push_back(c);
    return out;
}

bool same_run(const CharFmt& a, const CharFmt& b) {
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.overline == b.overline &&
           a.font == b.font && a.height == b.height && a.color == b.color;
}

}  // namespace

Formatted::Formatted() : paras_(1) {}

std::string Formatted::text() const {
    std::string out;
    for (char32_t c : text_) plinwark_support::unicode::append_utf8(out, c);
    return out;
}

bool Formatted::set_text(std::string_view utf8, const CharFmt& insert) {
    std::u32string next = decode(utf8);
    if (next == text_) return true;
    if (next.size() > MAX_CHARS || line_feeds(next) > MAX_LINE_FEEDS) return false;

    const std::size_t old_len = text_.size();
    const std::size_t new_len = next.size();
    std::size_t p = 0;
    while (p < old_len && p < new_len && text_[p] == next[p]) ++p;
    std::size_t s = 0;
    while (s < old_len - p && s < new_len - p && text_[old_len - 1 - s] == next[new_len - 1 - s]) ++s;

    const std::u32string_view old_view(text_);
    const std::u32string_view new_view(next);
    const std::size_t k = line_feeds(old_view.substr(0, p));
    const std::size_t m = line_feeds(old_view.substr(p, old_len - s - p));
    const std::size_t n = line_feeds(new_view.substr(p, new_len - s - p));

    const std::size_t first = std::min(k + 1, paras_.size());
    const std::size_t last = std::min(k + 1 + m, paras_.size());
    paras_.erase(paras_.begin() + static_cast<std::ptrdiff_t>(first),
                 paras_.begin() + static_cast<std::ptrdiff_t>(last));
    const ParaProps templ = k < paras_.size() ? paras_[k] : !paras_.empty() ? paras_.back() : ParaProps{};
    const std::size_t at = std::min(k + 1, paras_.size());
    paras_.insert(paras_.begin() + static_cast<std::ptrdiff_t>(at), n, templ);

    const std::size_t from = std::min(p, formats_.size());
    const std::size_t to = std::min(old_len - s, formats_.size());
    formats_.erase(formats_.begin() + static_cast<std::ptrdiff_t>(from),
                   formats_.begin() + static_cast<std::ptrdiff_t>(to));
    formats_.insert(formats_.begin() + static_cast<std::ptrdiff_t>(from), new_len - s - p, insert);

    text_ = std::move(next);
    if (paras_.empty()) paras_.emplace_back();
    return true;
}

std::pair<std::size_t, std::size_t> Formatted::paras_of(std::size_t start, std::size_t end) const {
    const std::u32string_view t(text_);
    const std::size_t a = line_feeds(t.substr(0, std::min(start, t.size())));
    const std::size_t b = line_feeds(t.substr(0, std::min(std::max(start, end), t.size())));
    const std::size_t last = paras_.empty() ? 0 : paras_.size() - 1;
    return {std::min(a, last), std::min(b, last) + 1};
}

void Formatted::add_tab(std::size_t start, std::size_t end, TabKind kind, double position) {
    if (!std::isfinite(position) || position < 0.0 || position > MAX_POSITION) return;
    const auto [first, last] = paras_of(start, end);
    if (first >= last || last > paras_.size()) return;
    for (std::size_t i = first; i < last; ++i) {
        auto& tabs = paras_[i].tabs;
        if (tabs.size() >= MAX_TAB_STOPS) continue;
        if (std::ranges::any_of(tabs, [&](const para::TabStop& t) { return std::abs(t.position - position) < 1e-6; }))
            continue;
        auto at = std::ranges::find_if(tabs, [&](const para::TabStop& t) { return !(t.position < position); });
        tabs.insert(at, para::TabStop{position, kind});
    }
}

void Formatted::make_list(std::size_t start, std::size_t end, ListStyle style, double indent) {
    indent = std::isfinite(indent) && indent > 0.0 ? std::min(indent, MAX_POSITION) : 3.0;
    const auto [first, last] = paras_of(start, end);

    std::u32string text;
    std::vector<CharFmt> formats;
    std::size_t o = 0;
    auto fmt_at = [&](std::size_t i) { return i < formats_.size() ? formats_[i] : CharFmt{}; };
    auto label_fmt = [&]() {
        if (o < formats_.size()) return formats_[o];
        return formats_.empty() ? CharFmt{} : formats_.back();
    };
    std::size_t index = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t lf = text_.find(U'\n', pos);
        const std::size_t stop = lf == std::u32string::npos ? text_.size() : lf;
        if (index > 0) {
            text.push_back(U'\n');
            formats.push_back(fmt_at(o));
            ++o;
        }
        if (index >= first && index < last) {
            std::u32string label;
            for (char32_t c : decode(para::label(style, index - first))) label.push_back(c);
            label.push_back(U'\t');
            const CharFmt f = label_fmt();
            text += label;
            formats.insert(formats.end(), label.size(), f);
        }
        for (std::size_t i = pos; i < stop; ++i) {
            text.push_back(text_[i]);
            if (o + (i - pos) < formats_.size()) formats.push_back(formats_[o + (i - pos)]);
        }
        o += stop - pos;
        if (lf == std::u32string::npos) break;
        pos = lf + 1;
        ++index;
    }
    if (formats.size() > MAX_CHARS) return;
    text_ = std::move(text);
    formats_ = std::move(formats);
    for (std::size_t i = first; i < last && i < paras_.size(); ++i) {
        ParaProps props;
        props.tabs = {para::TabStop{indent, TabKind::Left}};
        props.first_indent = -indent;
        props.left_indent = indent;
        paras_[i] = std::move(props);
    }
}

void Formatted::edit(std::size_t start, std::size_t end, std::string_view font) {
    start = std::min(start, formats_.size());
    end = std::min(end, formats_.size());
    for (std::size_t i = start; i < end; ++i) formats_[i].font = std::string(font);
}

std::string Formatted::to_contents() const {
    std::string out;
    ParaProps remembered;
    std::size_t c = 0;
    const CharFmt none;
    auto fmt_of = [&](std::size_t i) -> const CharFmt& { return i < formats_.size() ? formats_[i] : none; };
    auto write_char = [&](char32_t ch) {
        if (ch == U'\\' || ch == U'{' || ch == U'}') {
            out.push_back('\\');
            out.push_back(static_cast<char>(ch));
        } else if (ch >= FIRST_PLACEHOLDER && ch <= LAST_PLACEHOLDER) {
            const std::size_t i = ch - FIRST_PLACEHOLDER;
            if (i < raw_.size()) out += raw_[i];
        } else {
            plinwark_support::unicode::append_utf8(out, ch);
        }
    };
    for (std::size_t p = 0; p < paras_.size(); ++p) {
        if (p > 0) out += "\\P";
        if (!(paras_[p] == remembered)) {
            out += paras_[p].code();
            remembered = paras_[p];
        }
        std::size_t stop = text_.find(U'\n', c);
        if (stop == std::u32string::npos) stop = text_.size();
        while (c < stop) {
            const CharFmt& f = fmt_of(c);
            std::size_t e = c + 1;
            while (e < stop && same_run(fmt_of(e), f)) ++e;
            if (!f.any()) {
                for (std::size_t i = c; i < e; ++i) write_char(text_[i]);
            } else {
                out += '{';
                if (f.underline) out += "\\L";
                if (f.overline) out += "\\O";
                if (f.font || f.bold || f.italic) {
                    out += fmt::format("\\f{}|b{}|i{};", clean_font(f.font ? *f.font : default_font_), f.bold ? 1 : 0,
                                       f.italic ? 1 : 0);
                }
                if (f.height) out += fmt::format("\\H{};", height_text(*f.height));
                if (f.color) {
                    if (const auto* idx = std::get_if<ColorIndex>(&*f.color)) {
                        out += fmt::format("\\C{};", idx->index);
                    } else {
                        out += fmt::format("\\c{};", std::get<TrueColor>(*f.color).value);
                    }
                }
                for (std::size_t i = c; i < e; ++i) write_char(text_[i]);
                out += '}';
            }
            c = e;
        }
        if (c < text_.size()) ++c;  // the line feed
    }
    return out;
}

}  // namespace plinwark_engine::mtext_edit
