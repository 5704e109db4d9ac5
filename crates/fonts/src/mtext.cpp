#include "plinwark_fonts/mtext.hpp"

#include <charconv>
#include <cmath>
#include <numbers>

#include "plinwark_fonts/ttf.hpp"
#include "utf8.hpp"

namespace plinwark_fonts::mtext {

using detail::append_utf8;

Arg arg(std::u32string_view chars, std::size_t start) {
    if (start >= chars.size()) return Arg{{}, start};
    const std::size_t semi = chars.find(U';', start);
    if (semi == std::u32string_view::npos) {
        return Arg{std::u32string(chars.substr(start)), chars.size()};
    }
    return Arg{std::u32string(chars.substr(start, semi - start)), semi + 1};
}

namespace {

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Reads the number syntax without the finiteness rule; infinities come only
// from overflow.
std::optional<double> read_number(std::u32string_view text) {
    text = detail::trim(text);
    std::size_t i = 0;
    const std::size_t n = text.size();
    std::string ascii;
    if (i < n && (text[i] == U'+' || text[i] == U'-')) {
        if (text[i] == U'-') ascii.push_back('-');
        ++i;
    }
    std::size_t int_digits = 0;
    while (i < n && is_digit(text[i])) {
        ascii.push_back(static_cast<char>(text[i]));
        ++i;
        ++int_digits;
    }
    std::size_t frac_digits = 0;
    if (i < n && text[i] == U'.') {
        ascii.push_back('.');
        ++i;
        while (i < n && is_digit(text[i])) {
            ascii.push_back(static_cast<char>(text[i]));
            ++i;
            ++frac_digits;
        }
    }
    if (int_digits + frac_digits == 0) return std::nullopt;
    if (i < n && (text[i] == U'e' || text[i] == U'E')) {
        ascii.push_back('e');
        ++i;
        if (i < n && (text[i] == U'+' || text[i] == U'-')) {
            ascii.push_back(static_cast<char>(text[i]));
            ++i;
        }
        std::size_t exp_digits = 0;
        while (i < n && is_digit(text[i])) {
            ascii.push_back(static_cast<char>(text[i]));
            ++i;
            ++exp_digits;
        }
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    double v = 0.0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow reads as an infinity of the text's sign, underflow as zero.
        const bool big = ascii.find('e') != std::string::npos && ascii[ascii.find('e') + 1] != '-';
        const bool neg = !ascii.empty() && ascii.front() == '-';
        if (big) return neg ? -HUGE_VAL : HUGE_VAL;
        return neg ? -0.0 : 0.0;
    }
    if (res.ec != std::errc{} || res.ptr != ascii.data() + ascii.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> num(std::u32string_view text) {
    auto v = read_number(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<double> num(std::string_view text) { return num(detail::to_chars(text)); }

namespace {

// An unsigned decimal integer with an optional leading '+', at most `max`.
std::optional<std::uint64_t> read_unsigned(std::u32string_view text, std::uint64_t max) {
    if (!text.empty() && text.front() == U'+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char32_t c : text) {
        if (!is_digit(c)) return std::nullopt;
        v = v * 10 + (c - U'0');
        if (v > max) return std::nullopt;
    }
    return v;
}

class Parser {
public:
    Parser(std::string_view contents, const Fmt& base) : chars_(detail::to_chars(contents)) {
        out_.formats.push_back(base);
    }

    Parsed run() {
        const std::size_t n = chars_.size();
        std::size_t i = 0;
        while (i < n) {
            if (out_.atoms.size() > MAX_ATOMS) break;
            const char32_t c = chars_[i];
            switch (c) {
                case U'\n':
                    end_word();
                    out_.atoms.emplace_back(Break{current_});
                    ++i;
                    break;
                case U'\r':
                    ++i;
                    break;
                case U' ':
                    end_word();
                    out_.atoms.emplace_back(Space{current_});
                    ++i;
                    break;
                case U'{':
                    if (braces_.size() < MAX_BRACE_DEPTH) braces_.push_back(current_);
                    ++i;
                    break;
                case U'}':
                    if (!braces_.empty()) {
                        current_ = braces_.back();
                        braces_.pop_back();
                    }
                    ++i;
                    break;
                case U'\\':
                    i = code(i + 1);
                    break;
                default:
                    add_char(c);
                    ++i;
                    break;
            }
        }
        end_word();
        return std::move(out_);
    }

private:
    void end_word() {
        if (word_.segs.empty()) return;
        out_.atoms.emplace_back(std::move(word_));
        word_ = Word{};
    }

    void add_char(char32_t c) {
        if (!word_.segs.empty() && word_.segs.back().fmt == current_) {
            if (auto* t = std::get_if<TextSeg>(&word_.segs.back().seg)) {
                detail::append_utf8(t->text, c);
                return;
            }
        }
        std::string text;
        detail::append_utf8(text, c);
        word_.segs.push_back(FmtSeg{TextSeg{std::move(text)}, current_});
    }

    template <class Change>
    void new_format(Change&& change) {
        if (out_.formats.size() >= MAX_FORMATS) return;
        Fmt f = out_.formats[current_];
        change(f);
        out_.formats.push_back(std::move(f));
        current_ = out_.formats.size() - 1;
    }

    const Fmt& fmt() const { return out_.formats[current_]; }

    // Reads the code whose letter is at `at`; returns where reading resumes.
    std::size_t code(std::size_t at) {
        if (at >= chars_.size()) return at;  // a trailing backslash is dropped
        const char32_t letter = chars_[at];
        const std::size_t after = at + 1;
        switch (letter) {
            case U'P':
            case U'N':
                end_word();
                out_.atoms.emplace_back(Break{current_});
                return after;
            case U'~':
                add_char(0x00A0);
                return after;
            case U'\\':
            case U'{':
            case U'}':
                add_char(letter);
                return after;
            case U'L':
                new_format([](Fmt& f) { f.underline = true; });
                return after;
            case U'l':
                new_format([](Fmt& f) { f.underline = false; });
                return after;
            case U'O':
                new_format([](Fmt& f) { f.overline = true; });
                return after;
            case U'o':
                new_format([](Fmt& f) { f.overline = false; });
                return after;
            case U'K':
            case U'k':
                return after;
            case U'S':
                return stack(after);
            default:
                break;
        }
        const Arg a = arg(chars_, after);
        const std::u32string_view body = a.text;
        switch (letter) {
            case U'H':
                height(body);
                break;
            case U'W':
                width(body);
                break;
            case U'Q': {
                const auto v = num(body);
                if (v && std::fabs(*v) < 85.0) {
                    new_format([v](Fmt& f) { f.oblique = *v * std::numbers::pi / 180.0; });
                }
                break;
            }
            case U'A': {
                if (const auto v = read_unsigned(detail::trim(body), 2)) {
                    new_format([v](Fmt& f) { f.align = static_cast<std::uint8_t>(*v); });
                }
                break;
            }
            case U'C': {
                if (const auto v = read_unsigned(detail::trim(body), 65535)) {
                    new_format([v](Fmt& f) {
                        if (*v >= 1 && *v <= 255) {
                            f.color = MTextColor::index(static_cast<std::uint16_t>(*v));
                        } else {
                            f.color.reset();
                        }
                    });
                }
                break;
            }
            case U'c': {
                if (const auto v = read_unsigned(detail::trim(body), 4294967295ULL)) {
                    new_format([v](Fmt& f) { f.color = MTextColor::rgb(static_cast<std::uint32_t>(*v)); });
                }
                break;
            }
            case U'F':
            case U'f':
                font(body);
                break;
            default:
                break;  // unknown codes swallow their argument
        }
        return a.next;
    }

    void height(std::u32string_view body) {
        std::u32string_view t = detail::trim(body);
        std::optional<double> v;
        bool relative = false;
        if (!t.empty() && (t.back() == U'x' || t.back() == U'X')) {
            relative = true;
            v = read_number(t.substr(0, t.size() - 1));
        } else {
            v = read_number(t);
        }
        if (!v || !std::isfinite(*v) || !(*v > 0.0) || !(*v < 1'000'000.0)) return;
        const double value = relative ? fmt().height * *v : *v;
        new_format([value](Fmt& f) { f.height = value; });
    }

    void width(std::u32string_view body) {
        while (!body.empty() && (body.back() == U'x' || body.back() == U'X')) body.remove_suffix(1);
        const auto v = num(body);
        if (!v || !(*v > 0.01) || !(*v < 100.0)) return;
        new_format([v](Fmt& f) { f.width_factor = *v; });
    }

    void font(std::u32string_view body) {
        std::vector<std::u32string_view> parts;
        std::size_t start = 0;
        while (true) {
            const std::size_t bar = body.find(U'|', start);
            if (bar == std::u32string_view::npos) {
                parts.push_back(body.substr(start));
                break;
            }
            parts.push_back(body.substr(start, bar - start));
            start = bar + 1;
        }
        const std::string family = detail::to_utf8(detail::trim(parts.front()));
        if (family.empty()) return;
        bool bold = false;
        bool italic = false;
        for (std::size_t k = 1; k < parts.size(); ++k) {
            if (parts[k] == U"b1") bold = true;
            if (parts[k] == U"i1") italic = true;
        }
        std::optional<TextFont> chosen;
        if (bold || italic) {
            const std::string style = bold && italic ? "bold italic" : bold ? "bold" : "italic";
            std::string joined = style;
            std::erase(joined, ' ');
            for (const std::string& name :
                 {family + " " + style, family + "-" + joined, family + (bold ? "bd" : "i")}) {
                if (auto face = ttf::find(name)) {
                    chosen = TextFont::of(*face);
                    break;
                }
            }
        }
        if (!chosen) chosen = TextFont::resolve(family);
        new_format([&chosen](Fmt& f) { f.font = std::move(*chosen); });
    }

    std::size_t stack(std::size_t at) {
        StackSeg st;
        bool separated = false;
        std::size_t i = at;
        const std::size_t n = chars_.size();
        while (i < n) {
            char32_t c = chars_[i];
            if (c == U';') {
                ++i;
                break;
            }
            if (c == U'\\') {
                if (i + 1 >= n) {
                    ++i;
                    break;
                }
                c = chars_[i + 1];
                i += 2;
                detail::append_utf8(separated ? st.bottom : st.top, c);
                continue;
            }
            ++i;
            if (!separated && (c == U'/' || c == U'#' || c == U'^')) {
                separated = true;
                st.kind = c;
                continue;
            }
            detail::append_utf8(separated ? st.bottom : st.top, c);
        }
        word_.segs.push_back(FmtSeg{std::move(st), current_});
        return i;
    }

    std::u32string chars_;
    Parsed out_;
    Word word_;
    std::vector<std::size_t> braces_;
    std::size_t current_ = 0;
};

}  // namespace

Parsed parse(std::string_view contents, const Fmt& base) { return Parser(contents, base).run(); }

std::string plain_mtext(std::string_view contents) {
    const std::u32string chars = detail::to_chars(contents);
    const std::size_t n = chars.size();
    std::string out;
    out.reserve(contents.size());
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = chars[i];
        if (c == U'\r' || c == U'{' || c == U'}') {
            ++i;
            continue;
        }
        if (c != U'\\') {
            append_utf8(out, c);
            ++i;
            continue;
        }
        if (i + 1 >= n) break;  // a trailing backslash is dropped
        const char32_t code = chars[i + 1];
        i += 2;
        switch (code) {
            case U'P':
            case U'N':
                out.push_back('\n');
                break;
            case U'~':
                out.push_back(' ');
                break;
            case U'\\':
            case U'{':
            case U'}':
                append_utf8(out, code);
                break;
            case U'K':
            case U'k':
            case U'L':
            case U'l':
            case U'O':
            case U'o':
                break;
            case U'S': {
                const Arg a = arg(chars, i);
                i = a.next;
                std::u32string stack = a.text;
                for (char32_t& s : stack) {
                    if (s == U'#' || s == U'^') s = U'/';
                }
                if (!out.empty() && out.back() >= '0' && out.back() <= '9' && !stack.empty() && stack.front() >= U'0' &&
                    stack.front() <= U'9') {
                    out.push_back(' ');
                }
                while (!stack.empty() && stack.back() == U'/') stack.pop_back();
                for (char32_t s : stack) append_utf8(out, s);
                break;
            }
            default:
                i = arg(chars, i).next;
                break;
        }
    }
    return out;
}

}  // namespace plinwark_fonts::mtext
