#pragma once
// The vocabulary every entity shares: its handle, the properties common to
// all kinds, and the small value types those properties use.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_color/color.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_doc::entity {

using plinwark_color::Color;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

// Identifier of an entity (or other object) within its drawing. Stored
// records hold the plain number; the text form is upper-case hexadecimal
// without prefix or leading zeros (42 is "2A").
struct Handle {
    std::uint64_t value = 0;

    constexpr Handle() = default;
    constexpr explicit Handle(std::uint64_t v) : value(v) {}
    constexpr explicit operator std::uint64_t() const { return value; }

    friend constexpr bool operator==(Handle, Handle) = default;
    friend constexpr auto operator<=>(Handle, Handle) = default;

    // The text form: upper-case hexadecimal, "0" for the zero handle.
    [[nodiscard]] std::string hex() const;

    // Reads a handle from text. Surrounding Unicode white space is trimmed
    // and one leading '+' is dropped; what remains must be hexadecimal
    // digits of either case, at most 64 bits of value (leading zeros do not
    // count against the limit). None for anything else.
    [[nodiscard]] static std::optional<Handle> parse_hex(std::string_view text);
};

// Line width: by layer, by block, the drawing's default, or a fixed width
// in hundredths of a millimetre (any value 0 to 65535 is kept).
struct Lineweight {
    enum class Kind : std::uint8_t { ByLayer = 0, ByBlock = 1, Default = 2, Mm100 = 3 };

    Kind kind = Kind::ByLayer;
    // The width of a Mm100 lineweight; ignored by the other variants.
    std::uint16_t mm100 = 0;

    [[nodiscard]] static constexpr Lineweight by_layer() { return {Kind::ByLayer, 0}; }
    [[nodiscard]] static constexpr Lineweight by_block() { return {Kind::ByBlock, 0}; }
    [[nodiscard]] static constexpr Lineweight default_width() { return {Kind::Default, 0}; }
    [[nodiscard]] static constexpr Lineweight width(std::uint16_t hundredths) { return {Kind::Mm100, hundredths}; }
    // The lineweight a lineweight code stands for. Only the low 16 bits of
    // the code count, read as a signed number: -3 is the default, -2 by
    // block, 0 to 211 that width, anything else (-1 among them) by layer.
    [[nodiscard]] static Lineweight from_code(std::int64_t code);

    // "ByLayer", "ByBlock", "Default", or the width in millimetres with two
    // decimals and " mm" ("0.25 mm").
    [[nodiscard]] std::string name() const;

    friend constexpr bool operator==(const Lineweight& a, const Lineweight& b) {
        return a.kind == b.kind && (a.kind != Kind::Mm100 || a.mm100 == b.mm100);
    }
};

// Transparency: by layer, by block, or a percentage kept as given (no range
// check).
struct Transparency {
    enum class Kind : std::uint8_t { ByLayer = 0, ByBlock = 1, Percent = 2 };

    Kind kind = Kind::ByLayer;
    // The percentage of a Percent transparency; ignored by the other variants.
    std::uint8_t percent = 0;

    [[nodiscard]] static constexpr Transparency by_layer() { return {Kind::ByLayer, 0}; }
    [[nodiscard]] static constexpr Transparency by_block() { return {Kind::ByBlock, 0}; }
    [[nodiscard]] static constexpr Transparency percentage(std::uint8_t p) { return {Kind::Percent, p}; }

    // "ByLayer", "ByBlock", or the percentage in plain decimal ("50").
    [[nodiscard]] std::string name() const;

    friend constexpr bool operator==(const Transparency& a, const Transparency& b) {
        return a.kind == b.kind && (a.kind != Kind::Percent || a.percent == b.percent);
    }
};

// One preserved group-code/value pair: extended data, and the tags of entity
// types the model does not understand.
struct RawTag {
    std::int32_t code = 0;
    std::string value;

    friend bool operator==(const RawTag&, const RawTag&) = default;
};

// An annotation scale: a name such as "1:1" and the ratio
// paperUnits : drawingUnits.
struct AnnoScale {
    std::string name;
    double paperUnits = 0.0;
    double drawingUnits = 0.0;

    friend bool operator==(const AnnoScale&, const AnnoScale&) = default;
};

// The properties every entity carries. A default-constructed Common holds
// the defaults of a new entity.
struct Common {
    std::string layer = "0";
    Color color = Color::by_layer();
    std::string linetype = "ByLayer";
    Lineweight lineweight = Lineweight::by_layer();
    double ltscale = 1.0;
    Transparency transparency = Transparency::by_layer();
    bool visible = true;
    double thickness = 0.0;
    Vec3 extrusion{0.0, 0.0, 1.0};
    std::string plotStyle = "ByLayer";
    std::vector<AnnoScale> annoScales;
    std::vector<RawTag> xdata;

    friend bool operator==(const Common&, const Common&) = default;
};

// The style name given to a text, multiline text, dimension, multileader or
// table record read without one.
[[nodiscard]] constexpr std::string_view standard() { return "Standard"; }

}  // namespace plinwark_doc::entity

template <>
struct std::hash<plinwark_doc::entity::Handle> {
    std::size_t operator()(plinwark_doc::entity::Handle h) const noexcept {
        return std::hash<std::uint64_t>{}(h.value);
    }
};
