#pragma once
// The vocabulary every entity shares: its handle, the properties common to
// all kinds, and the small value types those properties use.

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_color/color.hpp"
#include "plinwark_doc/entity/name.hpp"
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

// The properties few entities set: kept out of line (see CommonExtras).
struct CommonExtra {
    double thickness = 0.0;
    Vec3 extrusion{0.0, 0.0, 1.0};
    std::vector<AnnoScale> annoScales;
    std::vector<RawTag> xdata;

    friend bool operator==(const CommonExtra&, const CommonExtra&) = default;
};

// The rarely set properties of an entity behind one pointer: none (the
// defaults) until one of them is set, then a shared, reference-counted block
// that copies share until one of them writes to it (copy on write). Equal
// when the properties are, however they are held.
class CommonExtras {
public:
    CommonExtras() noexcept = default;
    CommonExtras(const CommonExtras& other) noexcept : block_(other.block_) {
        if (block_ != nullptr) retain(block_);
    }
    CommonExtras(CommonExtras&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    CommonExtras& operator=(const CommonExtras& other) noexcept {
        CommonExtras(other).swap(*this);
        return *this;
    }
    CommonExtras& operator=(CommonExtras&& other) noexcept {
        CommonExtras(std::move(other)).swap(*this);
        return *this;
    }
    ~CommonExtras() {
        if (block_ != nullptr) release(block_);
    }

    // The properties, for reading.
    [[nodiscard]] const CommonExtra& get() const noexcept { return block_ == nullptr ? DEFAULTS : value(block_); }
    // The properties, for writing: a block of its own first.
    [[nodiscard]] CommonExtra& get_mut();
    // True while every property has its default without a block.
    [[nodiscard]] bool is_default() const noexcept { return block_ == nullptr; }

    friend bool operator==(const CommonExtras& a, const CommonExtras& b) {
        return a.block_ == b.block_ || a.get() == b.get();
    }

private:
    // The count and the properties (common.cpp).
    struct Block;

    static constinit const CommonExtra DEFAULTS;

    static void retain(Block* b) noexcept;
    static void release(Block* b) noexcept;
    static const CommonExtra& value(const Block* b) noexcept;

    void swap(CommonExtras& other) noexcept { std::swap(block_, other.block_); }

    Block* block_ = nullptr;
};

// The properties every entity carries. A default-constructed Common holds
// the defaults of a new entity.
//
// The names are interned (Name), so entities on one layer share its name.
// Thickness, extrusion, annotation scales and extended data, which few
// entities set, are kept behind one pointer (`extra`): read them through the
// accessors, write them through the setters or the *_mut() lists; setting a
// property to the value it has already allocates nothing.
struct Common {
    Name layer = Name::zero();
    Name linetype = Name::by_layer();
    Name plotStyle = Name::by_layer();
    double ltscale = 1.0;
    Color color = Color::by_layer();
    Lineweight lineweight = Lineweight::by_layer();
    Transparency transparency = Transparency::by_layer();
    bool visible = true;
    CommonExtras extra;

    [[nodiscard]] double thickness() const noexcept { return extra.get().thickness; }
    [[nodiscard]] const Vec3& extrusion() const noexcept { return extra.get().extrusion; }
    [[nodiscard]] const std::vector<AnnoScale>& annoScales() const noexcept { return extra.get().annoScales; }
    [[nodiscard]] const std::vector<RawTag>& xdata() const noexcept { return extra.get().xdata; }

    // A value is stored unless it is the very one held, bit for bit (so
    // that -0.0 replaces 0.0).
    void set_thickness(double t) {
        if (!same_bits(thickness(), t)) extra.get_mut().thickness = t;
    }
    void set_extrusion(const Vec3& v) {
        const Vec3& e = extrusion();
        if (!same_bits(e.x, v.x) || !same_bits(e.y, v.y) || !same_bits(e.z, v.z)) extra.get_mut().extrusion = v;
    }
    void set_annoScales(std::vector<AnnoScale> scales) {
        if (!(annoScales() == scales)) extra.get_mut().annoScales = std::move(scales);
    }
    void set_xdata(std::vector<RawTag> tags) {
        if (!(xdata() == tags)) extra.get_mut().xdata = std::move(tags);
    }
    [[nodiscard]] std::vector<AnnoScale>& annoScales_mut() { return extra.get_mut().annoScales; }
    [[nodiscard]] std::vector<RawTag>& xdata_mut() { return extra.get_mut().xdata; }

    friend bool operator==(const Common&, const Common&) = default;

private:
    static bool same_bits(double a, double b) noexcept {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    }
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
