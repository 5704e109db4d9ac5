#include "plinwark_color/color.hpp"

#include <cmath>
#include <cstddef>

#include <fmt/format.h>

#include "plinwark_support/unicode.hpp"

namespace plinwark_color {

namespace {

using plinwark_support::unicode::trim;

// An optional leading '+', then one or more ASCII digits whose value is at
// most `max`. No minus sign, no inner blanks.
std::optional<unsigned> parse_decimal(std::string_view s, unsigned max) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > max) return std::nullopt;
    }
    return v;
}

std::optional<std::uint8_t> parse_u8(std::string_view s) {
    const auto v = parse_decimal(s, 255);
    if (!v) return std::nullopt;
    return static_cast<std::uint8_t>(*v);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::uint8_t component(double f, double level) {
    const double v = std::floor(f * level);
    if (!(v > 0.0)) return 0;
    if (v > 255.0) return 255;
    return static_cast<std::uint8_t>(v);
}

Rgb palette_entry(unsigned k) {
    static constexpr Rgb FIXED[10] = {
        {0, 0, 0},   {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
        {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192},
    };
    static constexpr std::uint8_t GREYS[6] = {51, 91, 132, 173, 214, 255};
    static constexpr double LEVELS[5] = {255.0, 165.0, 127.0, 76.0, 38.0};

    if (k < 10) return FIXED[k];
    if (k >= 250) {
        const std::uint8_t v = GREYS[k - 250];
        return {v, v, v};
    }

    const unsigned i = k - 10;
    const unsigned hue = i / 10;
    const unsigned sector = hue / 4;
    const double s = static_cast<double>(hue % 4) * 0.25;
    double f[3] = {0.0, 0.0, 0.0};
    switch (sector) {
        case 0:
            f[0] = 1.0;
            f[1] = s;
            f[2] = 0.0;
            break;
        case 1:
            f[0] = 1.0 - s;
            f[1] = 1.0;
            f[2] = 0.0;
            break;
        case 2:
            f[0] = 0.0;
            f[1] = 1.0;
            f[2] = s;
            break;
        case 3:
            f[0] = 0.0;
            f[1] = 1.0 - s;
            f[2] = 1.0;
            break;
        case 4:
            f[0] = s;
            f[1] = 0.0;
            f[2] = 1.0;
            break;
        default:
            f[0] = 1.0;
            f[1] = 0.0;
            f[2] = 1.0 - s;
            break;
    }
    // Odd entries are the paler twin of the even entry before them.
    if (k % 2 == 1)
        for (double& x : f) x = x * 0.5 + 0.5;
    const double level = LEVELS[(k % 10) / 2];
    return {component(f[0], level), component(f[1], level), component(f[2], level)};
}

// A layer or block reference colour as drawn for a by-layer or by-block
// entity: by-layer and by-block there fall back to white (entry 7).
Rgb resolve_inherited(const Color& c) {
    switch (c.kind()) {
        case Color::Kind::Index:
            return palette()[*c.as_index()];
        case Color::Kind::True:
            return *c.as_true();
        default:
            return palette()[7];
    }
}

}  // namespace

std::string Rgb::hex() const { return fmt::format("#{:02x}{:02x}{:02x}", r, g, b); }

std::optional<Rgb> Rgb::parse_hex(std::string_view text) {
    std::string_view s = trim(text);
    while (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>((v >> 8) & 255),
               static_cast<std::uint8_t>(v & 255)};
}

Color color_from_number(std::int64_t n) {
    if (n < 0) return Color::by_layer();
    const auto low = static_cast<std::uint16_t>(n);
    if (low == 0) return Color::by_block();
    if (low <= 255) return Color::index(static_cast<std::uint8_t>(low));
    return Color::by_layer();
}

std::string Color::name() const {
    static constexpr const char* NAMES[8] = {nullptr, "Red", "Yellow", "Green", "Cyan", "Blue", "Magenta", "White"};
    switch (kind_) {
        case Kind::ByLayer:
            return "ByLayer";
        case Kind::ByBlock:
            return "ByBlock";
        case Kind::Index:
            if (index_ >= 1 && index_ <= 7) return NAMES[index_];
            return fmt::format("Color {}", index_);
        case Kind::True:
            return fmt::format("{},{},{}", rgb_.r, rgb_.g, rgb_.b);
    }
    return {};
}

std::optional<Color> Color::parse(std::string_view text) {
    const std::string t = plinwark_support::unicode::ascii_lower(trim(text));

    // Colour names.
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named NAMED[] = {
        {"red", Color::index(1)},       {"yellow", Color::index(2)}, {"green", Color::index(3)},
        {"cyan", Color::index(4)},      {"blue", Color::index(5)},   {"magenta", Color::index(6)},
        {"white", Color::index(7)},     {"black", Color::index(7)},  {"bylayer", Color::by_layer()},
        {"byblock", Color::by_block()},
    };
    for (const auto& n : NAMED)
        if (t == n.name) return n.color;

    // "color n": a palette index 1 to 255 and nothing else.
    const std::string_view tv = t;
    if (tv.starts_with("color ")) {
        const auto n = parse_u8(trim(tv.substr(6)));
        if (n && *n >= 1) return Color::index(*n);
        return std::nullopt;
    }

    // A bare number: 0 by block, 256 by layer, 1-255 an index.
    if (const auto n = parse_decimal(tv, 65535)) {
        if (*n <= 256) return color_from_number(*n);
        return std::nullopt;
    }

    if (tv.starts_with('#')) {
        if (const auto rgb = Rgb::parse_hex(tv)) return Color::true_color(*rgb);
        return std::nullopt;
    }

    // "r, g, b": exactly three components.
    std::optional<std::uint8_t> parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = tv.find(',', start);
        const std::string_view piece =
            tv.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (count == 3) return std::nullopt;
        parts[count] = parse_u8(trim(piece));
        if (!parts[count]) return std::nullopt;
        ++count;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count != 3) return std::nullopt;
    return Color::true_color(Rgb{*parts[0], *parts[1], *parts[2]});
}

Rgb Color::resolve(const Color& layer, const Color& block) const {
    switch (kind_) {
        case Kind::Index:
            return palette()[index_];
        case Kind::True:
            return rgb_;
        case Kind::ByLayer:
            return resolve_inherited(layer);
        case Kind::ByBlock:
            return resolve_inherited(block);
    }
    return palette()[7];
}

Palette build_palette() {
    Palette p{};
    for (unsigned k = 0; k < p.size(); ++k) p[k] = palette_entry(k);
    return p;
}

const Palette& palette() {
    // A function-local static is initialised exactly once; concurrent first
    // callers wait for it.
    static const Palette table = build_palette();
    return table;
}

std::string debug_string(const Rgb& rgb) { return fmt::format("Rgb({}, {}, {})", rgb.r, rgb.g, rgb.b); }

std::string debug_string(const Color& color) {
    switch (color.kind()) {
        case Color::Kind::ByLayer:
            return "ByLayer";
        case Color::Kind::ByBlock:
            return "ByBlock";
        case Color::Kind::Index:
            return fmt::format("Index({})", *color.as_index());
        case Color::Kind::True:
            return fmt::format("True({})", debug_string(*color.as_true()));
    }
    return {};
}

}  // namespace plinwark_color
