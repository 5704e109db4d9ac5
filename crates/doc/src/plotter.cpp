#include "plinwark_doc/plotter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "plinwark_doc/plotter_json.hpp"
#include "plinwark_support/json/writer.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::plotter {

namespace {

namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The text without the control characters `drop` selects, cut to its first
// `max_chars` characters. Bytes that are not UTF-8 are kept as they are.
template <class Drop>
std::string filtered(std::string_view text, std::size_t max_chars, Drop drop) {
    std::string out;
    out.reserve(text.size());
    std::size_t chars = 0;
    for (std::size_t k = 0; k < text.size() && chars < max_chars;) {
        const std::size_t start = k;
        const auto c = unicode::next_code_point(text, k);
        if (c && drop(*c)) continue;
        out.append(text.substr(start, k - start));
        ++chars;
    }
    return out;
}

double paper_size(double v) { return std::isfinite(v) ? std::clamp(v, MIN_PAPER_MM, MAX_PAPER_MM) : MIN_PAPER_MM; }
double margin(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, MAX_MARGIN_MM) : 0.0; }

// ---------------------------------------------------------------- file text
//
// The layout of Python's json.dumps(obj, indent=2, sort_keys=True,
// ensure_ascii=False): the value tree keeps members in byte order already,
// strings are escaped as the shared writer escapes them, and reals are
// written as Python's repr writes them.

// Python's repr of a finite double: the shortest round-trip digits,
// positional while the decimal exponent of the first digit lies in -4 to 15
// (with ".0" for an integral value), else scientific with a signed exponent
// of at least two digits ("1e-05", "1.5e+16").
void append_real(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
        return;
    }
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    if (sci.starts_with('-')) {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    const std::size_t e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    std::from_chars(sci.data() + e_pos + (sci[e_pos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
    const int point = exponent + 1;  // digits before the decimal point
    const int count = static_cast<int>(digits.size());
    if (point <= -4 || point > 16) {
        out.push_back(digits[0]);
        if (count > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out += fmt::format("e{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    } else if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(point));
    }
}

void newline(std::string& out, std::size_t depth) {
    out.push_back('\n');
    out.append(2 * depth, ' ');
}

void append_value(std::string& out, const json::Value& v, std::size_t depth) {
    switch (v.type()) {
        case json::Value::Type::Null:
            out += "null";
            return;
        case json::Value::Type::Bool:
            out += v.as_bool() ? "true" : "false";
            return;
        case json::Value::Type::UInt:
            out += fmt::format("{}", v.as_uint());
            return;
        case json::Value::Type::Int:
            out += fmt::format("{}", v.as_int());
            return;
        case json::Value::Type::Float:
            append_real(out, v.as_float());
            return;
        case json::Value::Type::String:
            json::append_escaped(out, v.as_string());
            return;
        case json::Value::Type::Array: {
            const auto& items = v.as_array();
            if (items.empty()) {
                out += "[]";
                return;
            }
            out.push_back('[');
            for (std::size_t k = 0; k < items.size(); ++k) {
                if (k > 0) out.push_back(',');
                newline(out, depth + 1);
                append_value(out, items[k], depth + 1);
            }
            newline(out, depth);
            out.push_back(']');
            return;
        }
        case json::Value::Type::Object: {
            const auto& members = v.as_object();
            if (members.empty()) {
                out += "{}";
                return;
            }
            out.push_back('{');
            for (std::size_t k = 0; k < members.size(); ++k) {
                if (k > 0) out.push_back(',');
                newline(out, depth + 1);
                json::append_escaped(out, members[k].first);
                out += ": ";
                append_value(out, members[k].second, depth + 1);
            }
            newline(out, depth);
            out.push_back('}');
            return;
        }
    }
}

}  // namespace

std::optional<PlotOutput> parse_output(std::string_view text) {
    const std::string word = unicode::ascii_lower(unicode::trim(text));
    if (word == "pdf") return PlotOutput::Pdf;
    if (word == "png") return PlotOutput::Png;
    if (word == "svg") return PlotOutput::Svg;
    return std::nullopt;
}

std::string clean_name(std::string_view text) {
    const std::string kept = filtered(unicode::trim(text), MAX_NAME_CHARS, is_control);
    return std::string(unicode::trim(kept));
}

std::string key(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t k = 0; k < name.size();) {
        const std::size_t start = k;
        const auto c = unicode::next_code_point(name, k);
        if (c && (unicode::is_white_space(*c) || *c == '-' || *c == '_')) continue;
        out.append(name.substr(start, k - start));
    }
    return unicode::ascii_lower(out);
}

std::optional<std::string> plotter_file_name(std::string_view name) {
    constexpr std::string_view KEPT = " ()+,-_";
    const std::string cleaned = clean_name(name);
    std::string out;
    out.reserve(cleaned.size());
    for (std::size_t k = 0; k < cleaned.size();) {
        const std::size_t start = k;
        const auto c = unicode::next_code_point(cleaned, k);
        const bool keep = c && (unicode::is_alphanumeric(*c) ||
                                (*c < 0x80 && KEPT.find(static_cast<char>(*c)) != std::string_view::npos));
        if (keep) {
            out.append(cleaned, start, k - start);
        } else {
            out.push_back('_');
        }
    }
    const std::string_view trimmed = unicode::trim(out);
    if (trimmed.empty()) return std::nullopt;
    return fmt::format("{}{}", trimmed, FILE_SUFFIX);
}

DevicePaper DevicePaper::sanitized() const& { return DevicePaper(*this).sanitized(); }

DevicePaper DevicePaper::sanitized() && {
    const double a = paper_size(width);
    const double b = paper_size(height);
    width = std::min(a, b);
    height = std::max(a, b);
    for (double& m : margins) m = margin(m);
    if (margins[0] + margins[2] >= width || margins[1] + margins[3] >= height) margins = {};
    name = clean_name(name);
    if (name.empty()) name = fmt::format("User ({:.2f} x {:.2f} MM)", width, height);
    return std::move(*this);
}

PlotterConfig PlotterConfig::sanitized() const& { return PlotterConfig(*this).sanitized(); }

PlotterConfig PlotterConfig::sanitized() && {
    name = clean_name(name);
    description = filtered(description, MAX_DESCRIPTION_CHARS, [](char32_t c) { return c != '\n' && is_control(c); });
    resolution = std::clamp(resolution, MIN_RESOLUTION, MAX_RESOLUTION);

    std::vector<DevicePaper> kept;
    std::vector<std::string> keys;
    const std::size_t considered = std::min(papers.size(), MAX_PAPERS);
    for (std::size_t k = 0; k < considered; ++k) {
        DevicePaper p = std::move(papers[k]).sanitized();
        std::string k_key = key(p.name);
        if (std::find(keys.begin(), keys.end(), k_key) != keys.end()) continue;
        keys.push_back(std::move(k_key));
        kept.push_back(std::move(p));
    }
    papers = std::move(kept);

    if (const DevicePaper* p = paper(defaultPaper)) {
        defaultPaper = p->name;
    } else {
        defaultPaper = papers.empty() ? std::string() : papers.front().name;
    }
    return std::move(*this);
}

const DevicePaper* PlotterConfig::paper(std::string_view paper_name) const {
    const std::string wanted = key(paper_name);
    if (wanted.empty()) return nullptr;
    for (const DevicePaper& p : papers)
        if (key(p.name) == wanted) return &p;
    return nullptr;
}

const DevicePaper* PlotterConfig::default_paper() const {
    if (const DevicePaper* p = paper(defaultPaper)) return p;
    return papers.empty() ? nullptr : &papers.front();
}

std::expected<PlotterConfig, std::string> PlotterConfig::from_file_text(std::string_view text) {
    if (text.size() > MAX_FILE_BYTES) return std::unexpected("the plotter configuration file is too large");
    auto tree = json::parse(text);
    if (!tree)
        return std::unexpected(fmt::format("not a TARKO Brenk plotter configuration: {}", tree.error().message()));
    // Only version 1 is written; a version 0 reads like it.
    const json::Value* version = tree->find(FORMAT_KEY);
    if (version == nullptr || version->type() != json::Value::Type::UInt)
        return std::unexpected(fmt::format("not a TARKO Brenk plotter configuration (no `{}`)", FORMAT_KEY));
    if (version->as_uint() > FORMAT_VERSION)
        return std::unexpected(fmt::format(
            "plotter configuration format version {} is newer than this TARKO Brenk reads", version->as_uint()));
    auto config = json::from_value<PlotterConfig>(*tree);
    if (!config) return std::unexpected(fmt::format("bad plotter configuration: {}", config.error().message()));
    PlotterConfig clean = std::move(*config).sanitized();
    if (clean.name.empty()) return std::unexpected("the plotter configuration has no name");
    return clean;
}

std::string PlotterConfig::to_file_text() const {
    json::Value tree = json::to_value(sanitized());
    tree.set(std::string(FORMAT_KEY), json::Value(FORMAT_VERSION));
    std::string out;
    append_value(out, tree, 0);
    return out;
}

}  // namespace plinwark_doc::plotter
