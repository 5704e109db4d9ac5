// Paragraph properties, their code form, list labels and the paragraph scan.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "plinwark_fonts/mtext/para.hpp"
#include "plinwark_support/unicode.hpp"
#include "utf8.hpp"

namespace plinwark_fonts::mtext::para {

namespace {

// Four decimals, trailing zeros and point removed, minus zero as 0.
std::string number(double v) {
    std::string s = fmt::format("{:.4f}", v);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string_view trim(std::string_view s) { return plinwark_support::unicode::trim(s); }

std::optional<double> value(std::string_view text) {
    const auto v = num(text);
    if (!v || std::fabs(*v) > MAX_VALUE) return std::nullopt;
    return v;
}

void add_stop(ParaProps& p, double position, TabKind kind) {
    if (!(position >= 0.0) || std::fabs(position) > MAX_VALUE || p.tabs.size() >= MAX_TABS) return;
    auto it =
        std::find_if(p.tabs.begin(), p.tabs.end(), [position](const TabStop& t) { return !(t.position < position); });
    p.tabs.insert(it, TabStop{position, kind});
}

std::optional<TabKind> kind_letter(char c) {
    switch (c) {
        case 'c':
            return TabKind::Center;
        case 'd':
            return TabKind::Decimal;
        case 'r':
            return TabKind::Right;
        default:
            return std::nullopt;
    }
}

// A stop written as a kind letter and a number ("*" for 0).
std::optional<double> stop_position(std::string_view rest) {
    if (trim(rest) == "*") return 0.0;
    return num(rest);
}

}  // namespace

bool operator==(const ParaProps& a, const ParaProps& b) {
    if (!(a.first_indent == b.first_indent && a.left_indent == b.left_indent && a.right_indent == b.right_indent &&
          a.space_before == b.space_before && a.space_after == b.space_after && a.align == b.align &&
          a.tabs.size() == b.tabs.size())) {
        return false;
    }
    for (std::size_t i = 0; i < a.tabs.size(); ++i) {
        if (!(a.tabs[i].position == b.tabs[i].position) || a.tabs[i].kind != b.tabs[i].kind) {
            return false;
        }
    }
    return true;
}

std::string ParaProps::code() const {
    std::vector<std::string> items;
    items.push_back("i" + number(first_indent));
    items.push_back("l" + number(left_indent));
    if (right_indent > 0.0) items.push_back("r" + number(right_indent));
    if (space_before > 0.0) items.push_back("b" + number(space_before));
    if (space_after > 0.0) items.push_back("a" + number(space_after));
    switch (align) {
        case ParaAlign::Unset:
            break;
        case ParaAlign::Left:
            items.emplace_back("ql");
            break;
        case ParaAlign::Center:
            items.emplace_back("qc");
            break;
        case ParaAlign::Right:
            items.emplace_back("qr");
            break;
        case ParaAlign::Justify:
            items.emplace_back("qj");
            break;
        case ParaAlign::Distribute:
            items.emplace_back("qd");
            break;
    }
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        std::string item = i == 0 ? "t" : "";
        switch (tabs[i].kind) {
            case TabKind::Left:
                break;
            case TabKind::Center:
                item += 'c';
                break;
            case TabKind::Right:
                item += 'r';
                break;
            case TabKind::Decimal:
                item += 'd';
                break;
        }
        items.push_back(item + number(tabs[i].position));
    }
    std::string out = "\\px";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += items[i];
    }
    out += ';';
    return out;
}

void ParaProps::apply(std::string_view body) {
    body = trim(body);
    if (!body.empty() && body.front() == 'x') body.remove_prefix(1);
    bool tab_list = false;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find(',', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view item = trim(body.substr(start, end - start));
        start = end + 1;
        if (item.empty()) continue;
        const char first = item.front();

        if (tab_list) {
            if (const auto kind = kind_letter(first)) {
                if (const auto pos = stop_position(item.substr(1))) add_stop(*this, *pos, *kind);
                continue;  // an unreadable number skips the item, the list stays open
            }
            if (first >= '0' && first <= '9') {
                if (const auto pos = num(item)) add_stop(*this, *pos, TabKind::Left);
                continue;
            }
            if (first == '-' || first == '.') {
                if (const auto pos = num(item)) {
                    add_stop(*this, *pos, TabKind::Left);
                    continue;
                }
            }
        }
        tab_list = false;

        switch (first) {
            case 'a':
            case 'b':
            case 'i':
            case 'l':
            case 'r': {
                const std::string_view rest = trim(item.substr(1));
                std::optional<double> v = rest == "*" ? std::optional<double>(0.0) : value(rest);
                if (v) {
                    double& field = first == 'a'   ? space_after
                                    : first == 'b' ? space_before
                                    : first == 'i' ? first_indent
                                    : first == 'l' ? left_indent
                                                   : right_indent;
                    field = *v;
                }
                left_indent = std::max(left_indent, 0.0);
                right_indent = std::max(right_indent, 0.0);
                space_before = std::max(space_before, 0.0);
                space_after = std::max(space_after, 0.0);
                break;
            }
            case 'q': {
                const char c = item.size() > 1 ? item[1] : '*';
                switch (c) {
                    case 'l':
                        align = ParaAlign::Left;
                        break;
                    case 'c':
                        align = ParaAlign::Center;
                        break;
                    case 'r':
                        align = ParaAlign::Right;
                        break;
                    case 'j':
                        align = ParaAlign::Justify;
                        break;
                    case 'd':
                        align = ParaAlign::Distribute;
                        break;
                    case '*':
                        align = ParaAlign::Unset;
                        break;
                    default:
                        break;
                }
                break;
            }
            case 't': {
                tabs.clear();
                tab_list = true;
                const std::string_view rest = item.substr(1);
                if (rest.empty() || rest == "*" || rest == "z") break;
                if (const auto kind = kind_letter(rest.front())) {
                    if (const auto pos = stop_position(rest.substr(1))) add_stop(*this, *pos, *kind);
                } else if (const auto pos = num(rest)) {
                    add_stop(*this, *pos, TabKind::Left);
                }
                break;
            }
            default:
                break;
        }
    }
}

std::string label(ListStyle style, std::uint64_t index) {
    const std::uint64_t n = index == std::numeric_limits<std::uint64_t>::max() ? index : index + 1;
    switch (style) {
        case ListStyle::Bullet:
            return "\xE2\x80\xA2";
        case ListStyle::Number:
            return std::to_string(n) + ".";
        case ListStyle::Lower:
        case ListStyle::Upper: {
            const char a = style == ListStyle::Lower ? 'a' : 'A';
            std::string letters;
            std::uint64_t v = n;
            while (v > 0 && letters.size() < 16) {
                const std::uint64_t d = (v - 1) % 26;
                letters.push_back(static_cast<char>(a + d));
                v = (v - 1) / 26;
            }
            std::reverse(letters.begin(), letters.end());
            return letters + ".";
        }
    }
    return {};
}

std::string list_contents(const std::vector<std::string>& items, ListStyle style, double indent) {
    const double ind = indent > 0.0 && std::isfinite(indent) ? std::min(indent, MAX_VALUE) : 3.0;
    ParaProps props;
    props.first_indent = -ind;
    props.left_indent = ind;
    props.tabs.push_back(TabStop{ind, TabKind::Left});
    std::string out = props.code();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += "\\P";
        out += label(style, i);
        out += '\t';
        out += items[i];
    }
    return out;
}

const ParaProps& Paragraphs::of(std::size_t para) const {
    static const ParaProps default_props;
    if (props.empty()) return default_props;
    if (para_props.empty()) return props.front();
    const std::size_t idx = para_props[std::min(para, para_props.size() - 1)];
    return idx < props.size() ? props[idx] : props.front();
}

Paragraphs Paragraphs::scan(std::string_view contents) {
    Paragraphs out;
    out.props.emplace_back();
    std::size_t current = 0;
    const std::u32string chars = detail::to_chars(contents);
    const std::size_t n = chars.size();
    auto end_para = [&](std::uint8_t kind) {
        out.para_props.push_back(current);
        out.ends.push_back(kind);
    };
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = chars[i];
        if (c == U'\n') {
            end_para(0);
            ++i;
            continue;
        }
        if (c != U'\\') {
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            ++i;  // a trailing backslash skips nothing further
            continue;
        }
        const char32_t code = chars[i + 1];
        i += 2;
        switch (code) {
            case U'P':
                end_para(0);
                break;
            case U'N':
                end_para(1);
                break;
            case U'p': {
                const Arg a = arg(chars, i);
                i = a.next;
                if (out.props.size() < MAX_PROPS) {
                    ParaProps next = out.props[current];
                    next.apply(detail::to_utf8(a.text));
                    out.props.push_back(std::move(next));
                    current = out.props.size() - 1;
                }
                break;
            }
            case U'S':
                while (i < n && chars[i] != U';') i += chars[i] == U'\\' ? 2 : 1;
                if (i < n) ++i;
                break;
            case U'K':
            case U'L':
            case U'O':
            case U'k':
            case U'l':
            case U'o':
            case U'\\':
            case U'{':
            case U'}':
            case U'~':
                break;
            default:
                i = arg(chars, i).next;
                break;
        }
    }
    end_para(0);
    return out;
}

bool needed(std::string_view contents, const MTextParams& params) {
    return params.columns.has_value() || contents.find('\t') != std::string_view::npos ||
           contents.find("\\p") != std::string_view::npos;
}

}  // namespace plinwark_fonts::mtext::para
