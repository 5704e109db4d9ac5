#include "plinwark_doc/library/files.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <span>

#include <fmt/format.h>

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::library::files {

namespace {

namespace unicode = plinwark_support::unicode;

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters of UTF-8 text: every byte that does not continue a sequence
// starts one.
std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += is_continuation(c) ? 0 : 1;
    return n;
}

// The length in bytes of the control character at `k` (U+0000 to U+001F,
// U+007F to U+009F), or 0 when none starts there.
std::size_t control_at(std::string_view text, std::size_t k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c < 0x20 || c == 0x7F) return 1;
    if (c == 0xC2 && k + 1 < text.size()) {
        const auto d = static_cast<unsigned char>(text[k + 1]);
        if (d >= 0x80 && d <= 0x9F) return 2;
    }
    return 0;
}

bool has_control(std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k)
        if (control_at(text, k) != 0) return true;
    return false;
}

std::string without_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        if (const std::size_t n = control_at(text, k); n != 0) {
            k += n;
            continue;
        }
        out.push_back(text[k++]);
    }
    return out;
}

// Calls `each(number, line)` for every line of the text, numbered from 1,
// after leading byte-order marks; a carriage return before a line feed
// belongs to the line break. Stops when `each` answers false.
template <class F>
void for_each_line(std::string_view text, F&& each) {
    while (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
    std::size_t number = 0;
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (!each(++number, line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// A decimal real: an optional sign, digits with an optional point (at least
// one digit on either side) and an optional exponent.
std::optional<double> decimal(std::string_view t) {
    std::size_t k = 0;
    bool negative = false;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
    const std::size_t start = k;
    std::size_t digits = 0;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k, ++digits;
    if (k < t.size() && t[k] == '.') {
        ++k;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        ++k;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
        std::size_t exponent_digits = 0;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k, ++exponent_digits;
        if (exponent_digits == 0) return std::nullopt;
    }
    if (k != t.size()) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(t.data() + start, t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> bounded(std::string_view text, double limit) {
    const auto value = decimal(unicode::trim(text));
    if (!value || !std::isfinite(*value) || std::fabs(*value) > limit) return std::nullopt;
    return value;
}

// ---------------------------------------------------------------- linetypes

// Splits a pattern line at the commas outside quotes and brackets; every
// field trimmed.
std::expected<std::vector<std::string_view>, std::string> lin_fields(std::string_view line) {
    constexpr std::size_t MAX_FIELDS = 2 * MAX_ELEMENTS + 1;
    std::vector<std::string_view> fields;
    bool quoted = false;
    int depth = 0;
    std::size_t start = 0;
    const auto add = [&](std::size_t end) -> bool {
        if (fields.size() == MAX_FIELDS) return false;
        fields.push_back(unicode::trim(line.substr(start, end - start)));
        start = end + 1;
        return true;
    };
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = line[k];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth == 0) return std::unexpected("a ] without its [");
            --depth;
        } else if (c == ',' && depth == 0) {
            if (!add(k)) return std::unexpected(fmt::format("more than {} elements", MAX_ELEMENTS));
        }
    }
    if (!add(line.size())) return std::unexpected(fmt::format("more than {} elements", MAX_ELEMENTS));
    if (quoted || depth != 0) return std::unexpected("an unclosed [ or \"");
    return fields;
}

struct TextOptions {
    double scale = 1.0;
    double rotation = 0.0;
    bool absolute = false;
    double x = 0.0;
    double y = 0.0;
};

std::expected<void, std::string> read_text_option(std::string_view part, TextOptions& o) {
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) return std::unexpected(fmt::format("text element: `{}` is not key=value", part));
    const std::string key = unicode::ascii_upper(unicode::trim(part.substr(0, eq)));
    const std::string_view value = part.substr(eq + 1);
    if (key == "A" || key == "R" || key == "U") {
        const auto a = angle(value);
        if (!a) return std::unexpected(fmt::format("text element: bad rotation `{}`", value));
        o.rotation = *a;
        o.absolute = key == "A";
    } else if (key == "S") {
        const auto s = number(value);
        if (!s || !(*s > 0.0)) return std::unexpected(fmt::format("text element: bad scale `{}`", value));
        o.scale = *s;
    } else if (key == "X") {
        const auto x = number(value);
        if (!x) return std::unexpected(fmt::format("text element: bad X offset `{}`", value));
        o.x = *x;
    } else if (key == "Y") {
        const auto y = number(value);
        if (!y) return std::unexpected(fmt::format("text element: bad Y offset `{}`", value));
        o.y = *y;
    } else {
        return std::unexpected(fmt::format("text element: unknown option `{}`", key));
    }
    return {};
}

// A text element's content, from its opening quote on, attached to the
// element before it or to a new zero-length element.
std::expected<void, std::string> add_text_element(std::string_view content, std::vector<tables::DashElement>& out) {
    const std::size_t close = content.find('"', 1);
    if (close == std::string_view::npos) return std::unexpected("unclosed text quote");
    const std::string_view text = content.substr(1, close - 1);
    if (char_count(text) > MAX_TEXT_CHARS || has_control(text))
        return std::unexpected("embedded text that is too long or has control characters");

    std::vector<std::string_view> parts;
    std::string_view rest = content.substr(close + 1);
    for (;;) {
        const std::size_t comma = rest.find(',');
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (!unicode::trim(parts[0]).empty()) return std::unexpected("text element: expected a comma after the text");
    const std::string_view style = parts.size() > 1 ? unicode::trim(parts[1]) : std::string_view();
    if (style.empty() || style.find('=') != std::string_view::npos)
        return std::unexpected("text element: the text style is missing");
    TextOptions options;
    for (std::size_t k = 2; k < parts.size(); ++k) {
        const std::string_view part = unicode::trim(parts[k]);
        if (part.empty()) continue;
        if (auto read = read_text_option(part, options); !read) return read;
    }

    if (out.empty() || out.back().text) out.push_back(tables::DashElement{});
    tables::DashElement& e = out.back();
    e.text = std::string(text);
    e.style = std::string(style);
    e.scale = options.scale;
    e.rotation = options.rotation;
    e.offset = {options.x, options.y};
    e.absolute = options.absolute;
    return {};
}

// The elements of one pattern line; shape elements are left out with a
// warning on the line.
std::expected<std::vector<tables::DashElement>, std::string> lin_elements(std::string_view line, std::string_view name,
                                                                          std::size_t line_number,
                                                                          Parsed<Linetype>& parsed) {
    auto fields = lin_fields(line);
    if (!fields) return std::unexpected(std::move(fields).error());
    std::span<const std::string_view> rest(*fields);
    if (rest.front() == "A" || rest.front() == "a") {
        rest = rest.subspan(1);
    } else if (!number(rest.front()) && !rest.front().starts_with('[')) {
        return std::unexpected(fmt::format("unknown alignment `{}` (expected A)", rest.front()));
    }

    std::vector<tables::DashElement> out;
    for (std::string_view field : rest) {
        if (field.empty()) continue;
        if (out.size() == MAX_ELEMENTS) return std::unexpected(fmt::format("more than {} elements", MAX_ELEMENTS));
        if (!field.starts_with('[')) {
            const auto length = number(field);
            if (!length) return std::unexpected(fmt::format("`{}` is not a dash length", field));
            tables::DashElement e;
            e.length = *length;
            out.push_back(std::move(e));
            continue;
        }
        if (field.size() < 2 || !field.ends_with(']'))
            return std::unexpected(fmt::format("`{}` is not a complete [ ] element", field));
        const std::string_view content = unicode::trim(field.substr(1, field.size() - 2));
        if (!content.starts_with('"')) {
            const std::string_view shape = unicode::trim(content.substr(0, content.find(',')));
            parsed.warn(line_number,
                        fmt::format("linetype {}: shape {} needs an SHX shape file, which TARKO Brenk can't read; "
                                    "left out",
                                    name, shape));
            continue;
        }
        if (auto added = add_text_element(content, out); !added) return std::unexpected(std::move(added).error());
    }
    if (out.empty()) return std::unexpected("no dashes");
    const bool all_zero =
        std::all_of(out.begin(), out.end(), [](const tables::DashElement& e) { return e.length == 0.0 && !e.text; });
    if (all_zero) return std::unexpected("every element has zero length");
    return out;
}

// ---------------------------------------------------------------- patterns

std::expected<PatternLine, std::string> pattern_family(std::string_view line) {
    constexpr std::size_t MAX_NUMBERS = MAX_DASHES + 5;
    std::vector<double> numbers;
    for (;;) {
        const std::size_t comma = line.find(',');
        if (numbers.size() == MAX_NUMBERS)
            return std::unexpected(fmt::format("more than {} dashes in a line family", MAX_DASHES));
        const std::string_view part = unicode::trim(line.substr(0, comma));
        if (!(part.empty() && numbers.size() >= 5)) {
            const auto value = number(part);
            if (!value) return std::unexpected(fmt::format("`{}` is not a number", part));
            numbers.push_back(*value);
        }
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    if (numbers.size() < 5) return std::unexpected("a line family needs angle, x, y, delta-x and delta-y");
    if (std::fabs(numbers[4]) < 1e-9) return std::unexpected("a line family with zero spacing (delta-y)");
    PatternLine out;
    out.angle = numbers[0];
    out.origin = {numbers[1], numbers[2]};
    out.delta = {numbers[3], numbers[4]};
    out.dashes.assign(numbers.begin() + 5, numbers.end());
    return out;
}

struct OpenPattern {
    UserPattern pattern;
    std::size_t line = 0;
    bool skipped = false;
};

void finish_pattern(std::optional<OpenPattern>& open, Parsed<UserPattern>& parsed) {
    if (!open) return;
    OpenPattern p = std::move(*open);
    open.reset();
    if (p.skipped) return;
    const std::string& name = p.pattern.name;
    if (p.pattern.lines.empty()) {
        parsed.warn(p.line, fmt::format("pattern {} has no line families; skipped", name));
    } else if (parsed.items.size() >= MAX_ITEMS) {
        parsed.warn(p.line, fmt::format("more than {} patterns; {} skipped", MAX_ITEMS, name));
    } else if (std::any_of(parsed.items.begin(), parsed.items.end(),
                           [&](const UserPattern& u) { return unicode::eq_ignore_ascii_case(u.name, name); })) {
        parsed.warn(p.line, fmt::format("pattern {} is defined twice; the first definition is kept", name));
    } else {
        parsed.items.push_back(std::move(p.pattern));
    }
}

}  // namespace

template <class T>
void Parsed<T>::warn(std::size_t line, std::string_view message) {
    if (warnings.size() < MAX_WARNINGS) {
        warnings.push_back(fmt::format("line {}: {}", line, message));
    } else if (warnings.size() == MAX_WARNINGS) {
        warnings.emplace_back("more problems not listed");
    }
}

template struct Parsed<Linetype>;
template struct Parsed<UserPattern>;

std::optional<double> number(std::string_view text) { return bounded(text, MAX_NUMBER); }

std::optional<double> angle(std::string_view text) {
    text = unicode::trim(text);
    char unit = 'd';
    if (!text.empty()) {
        const char last = static_cast<char>(text.back() | 0x20);
        if (last == 'd' || last == 'g' || last == 'r') {
            unit = last;
            text.remove_suffix(1);
        }
    }
    const auto value = bounded(text, MAX_ANGLE);
    if (!value) return std::nullopt;
    switch (unit) {
        case 'g':
            return *value * std::numbers::pi / 200.0;
        case 'r':
            return *value;
        default:
            return *value * 0.017453292519943295;
    }
}

std::expected<std::pair<std::string, std::string>, std::string> header(std::string_view text) {
    const std::size_t comma = text.find(',');
    const std::string_view name = unicode::trim(text.substr(0, comma));
    if (name.empty()) return std::unexpected("a definition without a name");
    if (char_count(name) > MAX_NAME_CHARS || has_control(name))
        return std::unexpected("a definition name that is too long or has control characters");
    std::string description;
    if (comma != std::string_view::npos) {
        description = without_controls(unicode::trim(text.substr(comma + 1)));
        description.resize(unicode::prefix_chars(description, MAX_DESCRIPTION_CHARS).size());
    }
    return std::pair{std::string(name), std::move(description)};
}

Parsed<Linetype> parse_lin(std::string_view text) {
    struct Pending {
        std::string name;
        std::string description;
        std::size_t line = 0;
    };
    Parsed<Linetype> parsed;
    std::optional<Pending> pending;
    const auto drop_pending = [&] {
        if (pending) parsed.warn(pending->line, fmt::format("linetype {} has no pattern line; skipped", pending->name));
        pending.reset();
    };
    bool stopped = false;
    for_each_line(text, [&](std::size_t number, std::string_view raw) {
        const std::string_view line = unicode::trim(raw);
        if (line.empty() || line.starts_with(';')) return true;
        if (char_count(line) > MAX_LINE_CHARS) {
            parsed.warn(number, "line too long; skipped");
            return true;
        }
        if (line.starts_with('*')) {
            drop_pending();
            auto h = header(line.substr(1));
            if (!h) {
                parsed.warn(number, fmt::format("{}; skipped", h.error()));
            } else {
                pending = Pending{std::move(h->first), std::move(h->second), number};
            }
            return true;
        }
        if (!pending) {
            parsed.warn(number, "pattern line without a *NAME line before it; skipped");
            return true;
        }
        Pending head = std::move(*pending);
        pending.reset();
        if (parsed.items.size() >= MAX_ITEMS) {
            parsed.warn(number, fmt::format("more than {} linetypes; the rest are skipped", MAX_ITEMS));
            stopped = true;
            return false;
        }
        if (std::any_of(parsed.items.begin(), parsed.items.end(),
                        [&](const Linetype& l) { return unicode::eq_ignore_ascii_case(l.name, head.name); })) {
            parsed.warn(number, fmt::format("linetype {} is defined twice; the first definition is kept", head.name));
            return true;
        }
        auto elements = lin_elements(line, head.name, number, parsed);
        if (!elements) {
            parsed.warn(number, fmt::format("linetype {}: {}; skipped", head.name, elements.error()));
            return true;
        }
        parsed.items.push_back(Linetype{std::move(head.name), std::move(head.description), std::move(*elements)});
        return true;
    });
    if (!stopped) drop_pending();
    return parsed;
}

Parsed<UserPattern> parse_pat(std::string_view text) {
    Parsed<UserPattern> parsed;
    std::optional<OpenPattern> open;
    for_each_line(text, [&](std::size_t number, std::string_view raw) {
        const std::string_view line = unicode::trim(raw.substr(0, raw.find(';')));
        if (line.empty()) return true;
        if (char_count(line) > MAX_LINE_CHARS) {
            parsed.warn(number, "line too long; skipped");
            return true;
        }
        if (line.starts_with('*')) {
            finish_pattern(open, parsed);
            auto h = header(line.substr(1));
            if (!h) {
                parsed.warn(number, fmt::format("{}; skipped", h.error()));
            } else {
                open = OpenPattern{UserPattern{unicode::ascii_upper(h->first), std::move(h->second), {}}, number};
            }
            return true;
        }
        if (!open) {
            parsed.warn(number, "line family without a *NAME line before it; skipped");
            return true;
        }
        if (open->skipped) return true;
        if (open->pattern.lines.size() >= MAX_FAMILIES) {
            parsed.warn(number, fmt::format("pattern {}: more than {} line families; skipped", open->pattern.name,
                                            MAX_FAMILIES));
            open->skipped = true;
            return true;
        }
        auto family = pattern_family(line);
        if (!family) {
            parsed.warn(number, fmt::format("pattern {}: {}; skipped", open->pattern.name, family.error()));
            open->skipped = true;
            return true;
        }
        open->pattern.lines.push_back(std::move(*family));
        return true;
    });
    finish_pattern(open, parsed);
    return parsed;
}

}  // namespace plinwark_doc::library::files
