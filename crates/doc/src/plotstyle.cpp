#include "plinwark_doc/plotstyle.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "plinwark_doc/plotstyle_json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::plotstyle {

namespace {

namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;

// Trimmed of Unicode white space, then cut to its first 255 characters (a
// character starts at every byte that is not a UTF-8 continuation byte).
// White space that the cut leaves at the end goes too, so that the text
// stays trimmed and sanitising it again changes nothing.
std::string trimmed_text(std::string_view text) {
    text = unicode::trim(text);
    std::size_t chars = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) continue;
        if (chars == MAX_TEXT_CHARS) return std::string(unicode::trim_end(text.substr(0, k)));
        ++chars;
    }
    return std::string(text);
}

void sanitize_style(PlotStyle& s) {
    s.name = trimmed_text(s.name);
    s.description = trimmed_text(s.description);
    s.screening = std::min(s.screening, FULL_SCREENING);
    if (s.lineweight) s.lineweight = std::min(*s.lineweight, MAX_LINEWEIGHT);
    if (s.linetype) {
        s.linetype = trimmed_text(*s.linetype);
        if (s.linetype->empty()) s.linetype.reset();
    }
}

void sanitize_named(std::vector<PlotStyle>& styles) {
    std::unordered_set<std::string> seen;
    std::vector<PlotStyle> kept;
    kept.reserve(std::min(styles.size(), MAX_NAMED_STYLES));
    for (PlotStyle& s : styles) {
        if (kept.size() == MAX_NAMED_STYLES) break;
        if (s.name.empty() || !seen.insert(unicode::to_lower(s.name)).second) continue;
        kept.push_back(std::move(s));
    }
    const auto normal = std::find_if(
        kept.begin(), kept.end(), [](const PlotStyle& s) { return unicode::eq_ignore_ascii_case(s.name, "normal"); });
    if (normal != kept.end()) {
        std::rotate(kept.begin(), normal, normal + 1);
    } else {
        kept.insert(kept.begin(), PlotStyle::object("Normal"));
        if (kept.size() > MAX_NAMED_STYLES) kept.pop_back();
    }
    kept.front().name = "Normal";
    styles = std::move(kept);
}

void sanitize_color_dependent(std::vector<PlotStyle>& styles) {
    if (styles.size() > COLOR_STYLES) styles.resize(COLOR_STYLES);
    while (styles.size() < COLOR_STYLES) styles.push_back(PlotStyle::object(""));
    for (std::size_t n = 0; n < styles.size(); ++n) styles[n].name = fmt::format("Color_{}", n + 1);
}

PlotStyleTable color_dependent(std::string_view name, std::string_view description, PlotStyle (*style)(std::uint8_t)) {
    PlotStyleTable t{std::string(name), std::string(description), PlotStyleKind::ColorDependent, {}};
    t.styles.reserve(COLOR_STYLES);
    for (std::size_t n = 1; n <= COLOR_STYLES; ++n) t.styles.push_back(style(static_cast<std::uint8_t>(n)));
    return t;
}

constexpr Rgb BLACK{0, 0, 0};

}  // namespace

PlotStyle PlotStyle::object(std::string name) {
    PlotStyle s;
    s.name = std::move(name);
    return s;
}

PlotStyle monochrome_color_style(std::uint8_t number) {
    PlotStyle s = PlotStyle::object(fmt::format("Color_{}", number));
    s.color = BLACK;
    return s;
}

PlotStyleTable PlotStyleTable::sanitized() const& { return PlotStyleTable(*this).sanitized(); }

PlotStyleTable PlotStyleTable::sanitized() && {
    PlotStyleTable t = std::move(*this);
    t.name = trimmed_text(t.name);
    t.description = trimmed_text(t.description);
    for (PlotStyle& s : t.styles) sanitize_style(s);
    if (t.kind == PlotStyleKind::Named)
        sanitize_named(t.styles);
    else
        sanitize_color_dependent(t.styles);
    return t;
}

PlotStyleTable PlotStyleTable::named(std::string name, std::string description, std::vector<PlotStyle> styles) {
    PlotStyleTable t{std::move(name), std::move(description), PlotStyleKind::Named, {}};
    t.styles.reserve(styles.size() + 1);
    t.styles.push_back(PlotStyle::object("Normal"));
    for (PlotStyle& s : styles) t.styles.push_back(std::move(s));
    return std::move(t).sanitized();
}

std::optional<PlotStyleTable> PlotStyleTable::builtin(std::string_view name) {
    std::string key = unicode::ascii_lower(unicode::trim(name));
    if (!key.ends_with(".ctb") && !key.ends_with(".stb")) key += ".ctb";

    if (key == "default.ctb")
        return color_dependent("default.ctb", "Object colours, linetypes and lineweights",
                               [](std::uint8_t n) { return PlotStyle::object(fmt::format("Color_{}", n)); });
    if (key == "monochrome.ctb")
        return color_dependent("monochrome.ctb", "Every colour prints black", monochrome_color_style);
    if (key == "grayscale.ctb")
        return color_dependent("grayscale.ctb", "Every colour prints as the grey of its luminance", [](std::uint8_t n) {
            PlotStyle s = PlotStyle::object(fmt::format("Color_{}", n));
            s.grayscale = true;
            return s;
        });
    if (key == "default.stb") {
        PlotStyle black = PlotStyle::object("Black");
        black.color = BLACK;
        PlotStyle screened = PlotStyle::object("Screened 50%");
        screened.screening = 50;
        PlotStyle thick = PlotStyle::object("Thick");
        thick.lineweight = 50;
        return named("default.stb", "Normal keeps object properties; Black, Screened 50% and Thick",
                     {std::move(black), std::move(screened), std::move(thick)});
    }
    if (key == "monochrome.stb") {
        PlotStyle screened = PlotStyle::object("Screened 50%");
        screened.color = BLACK;
        screened.screening = 50;
        PlotStyleTable t =
            named("monochrome.stb", "Normal prints black; Screened 50% prints grey", {std::move(screened)});
        t.styles.front().color = BLACK;
        return t;
    }
    return std::nullopt;
}

std::string PlotStyleTable::to_file_text() const {
    json::Value tree = json::to_value(*this);
    tree.set(std::string(FORMAT_KEY), json::Value(FORMAT_VERSION));
    return json::print(tree, json::Layout::Pretty);
}

std::expected<PlotStyleTable, std::string> PlotStyleTable::from_file_text(std::string_view text) {
    if (text.size() > MAX_FILE_BYTES) return std::unexpected("the plot style table file is too large");
    auto tree = json::parse(text);
    if (!tree) return std::unexpected(fmt::format("not a TARKO Brenk plot style table: {}", tree.error().message()));
    const json::Value* version = tree->find(FORMAT_KEY);
    if (version == nullptr || version->type() != json::Value::Type::UInt)
        return std::unexpected(fmt::format("not a TARKO Brenk plot style table (no `{}`)", FORMAT_KEY));
    if (version->as_uint() > FORMAT_VERSION)
        return std::unexpected(
            fmt::format("plot style table format version {} is newer than this TARKO Brenk reads", version->as_uint()));
    auto table = json::from_value<PlotStyleTable>(*tree);
    if (!table) return std::unexpected(fmt::format("bad plot style table: {}", table.error().message()));
    return std::move(*table).sanitized();
}

std::optional<PlotStyleTable> plot_style_table(std::span<const PlotStyleTable> own, std::string_view name) {
    name = unicode::trim(name);
    if (name.empty() || unicode::eq_ignore_ascii_case(name, "none")) return std::nullopt;
    for (const PlotStyleTable& t : own)
        if (unicode::eq_ignore_ascii_case(t.name, name)) return t;
    return PlotStyleTable::builtin(name);
}

std::vector<std::string> plot_style_table_names(std::span<const PlotStyleTable> own) {
    std::vector<std::string> names;
    names.reserve(own.size() + std::size(BUILTIN_TABLE_NAMES));
    for (const PlotStyleTable& t : own) names.push_back(t.name);
    for (std::string_view builtin : BUILTIN_TABLE_NAMES) {
        const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return unicode::eq_ignore_ascii_case(n, builtin);
        });
        if (!listed) names.emplace_back(builtin);
    }
    return names;
}

namespace rgb_hex {

std::optional<Rgb> parse(std::string_view text) {
    for (int pass = 0; pass < 2; ++pass) {
        text = unicode::trim(text);
        while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    }
    if (text.size() != 6) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::uint8_t c[3]{};
    for (std::size_t k = 0; k < 3; ++k) {
        const int hi = digit(text[2 * k]);
        const int lo = digit(text[2 * k + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[k] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Rgb{c[0], c[1], c[2]};
}

}  // namespace rgb_hex

}  // namespace plinwark_doc::plotstyle
