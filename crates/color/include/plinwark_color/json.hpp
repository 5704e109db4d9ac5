#pragma once
// The JSON form of colours.
//
// A Color is an object with a "kind" member naming its variant and, for the
// variants that carry data, a "value" member holding it:
//
//   {"kind":"byLayer"}
//   {"kind":"byBlock"}
//   {"kind":"index","value":7}
//   {"kind":"true","value":[255,128,0]}
//
// An Rgb is always the array of its three components, red first. The codecs
// write through the serializer events, so JSON text, the value tree and the
// project's shape check all see the same structure (a colour costs the shape
// check 2, 3 or 6 units).
//
// Reading accepts "kind" and "value" in either order (other keys skipped,
// repeated ones refused), "kind" given as a one-member object {"index":null},
// and the two-element array form ["index",7]; buffered content may also name
// the variant of the array form by its position ([2,7]).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_color/color.hpp"
#include "plinwark_support/json/codec.hpp"
#include "plinwark_support/json/error.hpp"
#include "plinwark_support/json/reader.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_color::json_detail {

namespace sj = plinwark_support::json;

// The variant names in JSON, in variant order (also the order in which the
// unknown-variant message lists them).
inline constexpr std::array<std::string_view, 4> KIND_NAMES = {"byLayer", "byBlock", "index", "true"};

inline constexpr std::string_view KIND_KEY = "kind";
inline constexpr std::string_view VALUE_KEY = "value";

// Expectation texts of the reader's messages.
inline constexpr std::string_view COLOR_EXPECTED = "adjacently tagged enum Color";
inline constexpr std::string_view RGB_EXPECTED = "tuple struct Rgb";
inline constexpr std::string_view RGB_LENGTH_EXPECTED = "tuple struct Rgb with 3 elements";
inline constexpr std::string_view VARIANT_EXPECTED = "variant identifier";
inline constexpr std::string_view VARIANT_INDEX_EXPECTED = "variant index 0 <= i < 4";

constexpr std::string_view kind_name(Color::Kind kind) { return KIND_NAMES[static_cast<std::size_t>(kind)]; }

// The variant of a JSON name, compared byte for byte; none for any other text.
std::optional<Color::Kind> kind_from_name(std::string_view name);

// "unit variant Color::ByLayer" or "unit variant Color::ByBlock".
std::string_view unit_expected(Color::Kind kind);

// The unknown-variant message for a name that is not one of KIND_NAMES.
std::string unknown_kind(std::string_view name);

// The refusal of a variant-naming object that does not hold exactly one key.
std::string not_single_key();

// Reads the variant name as a string compared with KIND_NAMES. As the value
// of "kind" (array_form false) the name may also be a one-member object
// {"name":null}; as the first element of the array form read from buffered
// content it may be the variant's position 0-3.
template <class R>
bool read_kind(R& r, Color::Kind& out, bool array_form) {
    sj::Kind next{};
    if (!r.peek(next)) return false;
    if (next == sj::Kind::String) {
        std::string_view name;
        if (!r.read_string(name, VARIANT_EXPECTED)) return false;
        const auto kind = kind_from_name(name);
        if (!kind) return r.fail(unknown_kind(name));
        out = *kind;
        return true;
    }
    if (next == sj::Kind::Object && !array_form) {
        if (!r.begin_object(VARIANT_EXPECTED)) return false;
        bool has = false;
        std::string_view key;
        if (!r.next_key(key, has)) return false;
        if (!has) return r.fail(not_single_key());
        const auto kind = kind_from_name(key);
        if (!kind) return r.fail(unknown_kind(key));
        if (!r.read_null("unit variant")) return false;
        if (!r.next_key(key, has)) return false;
        if (has) return r.fail(not_single_key());
        if (!r.end_object()) return false;
        out = *kind;
        return true;
    }
    if (next == sj::Kind::Number && array_form && r.source() == sj::Source::Buffered) {
        sj::Number n;
        if (!r.read_number(n, VARIANT_EXPECTED)) return false;
        if (n.type != sj::Number::Type::UInt) return r.fail(sj::msg_invalid_type(n.unexpected(), VARIANT_EXPECTED));
        if (n.u >= KIND_NAMES.size()) return r.fail(sj::msg_invalid_value(n.unexpected(), VARIANT_INDEX_EXPECTED));
        out = static_cast<Color::Kind>(n.u);
        return true;
    }
    return r.fail_invalid_type_here(VARIANT_EXPECTED);
}

}  // namespace plinwark_color::json_detail

namespace plinwark_support::json {

template <>
struct Codec<plinwark_color::Rgb> {
    template <class S>
    static void write(S& s, const plinwark_color::Rgb& v) {
        s.begin_array();
        s.u64(v.r);
        s.u64(v.g);
        s.u64(v.b);
        s.end_array();
    }

    // Exactly three integers 0-255; fewer is an invalid length, more is
    // refused by the reader's end of array.
    template <class R>
    static bool read(R& r, plinwark_color::Rgb& out) {
        namespace cj = plinwark_color::json_detail;
        if (!r.begin_array(cj::RGB_EXPECTED)) return false;
        std::array<std::uint8_t, 3> c{};
        for (std::size_t k = 0; k < c.size(); ++k) {
            bool has = false;
            if (!r.next_element(has)) return false;
            if (!has) return r.fail(msg_invalid_length(k, cj::RGB_LENGTH_EXPECTED));
            if (!read_integer(r, c[k])) return false;
        }
        if (!r.end_array()) return false;
        out = plinwark_color::Rgb{c[0], c[1], c[2]};
        return true;
    }
};

template <>
struct Codec<plinwark_color::Color> {
    using Color = plinwark_color::Color;

    template <class S>
    static void write(S& s, const Color& v) {
        namespace cj = plinwark_color::json_detail;
        s.begin_object();
        s.field(cj::KIND_KEY);
        s.string(cj::kind_name(v.kind()));
        if (const auto index = v.as_index()) {
            s.field(cj::VALUE_KEY);
            s.u64(*index);
        } else if (const auto rgb = v.as_true()) {
            s.field(cj::VALUE_KEY);
            Codec<plinwark_color::Rgb>::write(s, *rgb);
        }
        s.end_object();
    }

    // An object or the two-element array form; anything else is refused.
    // `out` is only written when the whole colour was read.
    template <class R>
    static bool read(R& r, Color& out) {
        Kind next{};
        if (!r.peek(next)) return false;
        if (next == Kind::Object) return read_object(r, out);
        if (next == Kind::Array) return read_array(r, out);
        return r.fail_invalid_type_here(plinwark_color::json_detail::COLOR_EXPECTED);
    }

private:
    // The payload of a variant: null for the two variants without data, an
    // integer 0-255 for an index, the component array for a true colour.
    template <class R>
    static bool read_payload(R& r, Color::Kind kind, Color& out) {
        switch (kind) {
            case Color::Kind::ByLayer:
            case Color::Kind::ByBlock:
                if (!r.read_null(plinwark_color::json_detail::unit_expected(kind))) return false;
                out = kind == Color::Kind::ByLayer ? Color::by_layer() : Color::by_block();
                return true;
            case Color::Kind::Index: {
                std::uint8_t n = 0;
                if (!read_integer(r, n)) return false;
                out = Color::index(n);
                return true;
            }
            case Color::Kind::True: {
                plinwark_color::Rgb rgb;
                if (!Codec<plinwark_color::Rgb>::read(r, rgb)) return false;
                out = Color::true_color(rgb);
                return true;
            }
        }
        return r.fail("internal reader error: unknown colour variant");
    }

    // Object form. A "value" met before "kind" is buffered whole and read
    // once the variant is known; errors found in it are reported by `r`, at
    // its position.
    template <class R>
    static bool read_object(R& r, Color& out) {
        namespace cj = plinwark_color::json_detail;
        if (!r.begin_object(cj::COLOR_EXPECTED)) return false;
        std::optional<Color::Kind> kind;
        bool has_value = false;
        Value held;
        Color result;
        bool has = false;
        std::string_view key;
        while (r.next_key(key, has) && has) {
            if (key == cj::KIND_KEY) {
                if (kind) return r.fail(msg_duplicate_field(cj::KIND_KEY));
                Color::Kind k{};
                if (!cj::read_kind(r, k, false)) return false;
                kind = k;
                if (has_value) {
                    NodeReader inner(held, Source::Buffered);
                    if (!read_payload(inner, k, result)) return r.fail(inner.error().text());
                }
            } else if (key == cj::VALUE_KEY) {
                if (has_value) return r.fail(msg_duplicate_field(cj::VALUE_KEY));
                has_value = true;
                if (kind) {
                    if (!read_payload(r, *kind, result)) return false;
                } else if (!r.buffer_value(held)) {
                    return false;
                }
            } else if (!r.skip_value()) {
                return false;
            }
        }
        if (!r.end_object()) return false;
        if (!kind) return r.fail(msg_missing_field(cj::KIND_KEY));
        if (!has_value) {
            // A missing "value" counts as null: enough for the variants
            // without data, missing for the others.
            if (*kind == Color::Kind::Index || *kind == Color::Kind::True)
                return r.fail(msg_missing_field(cj::VALUE_KEY));
            result = *kind == Color::Kind::ByLayer ? Color::by_layer() : Color::by_block();
        }
        out = result;
        return true;
    }

    // Array form: the variant, then its payload (null for the variants
    // without data); more elements are refused by the reader's end of array.
    template <class R>
    static bool read_array(R& r, Color& out) {
        namespace cj = plinwark_color::json_detail;
        if (!r.begin_array(cj::COLOR_EXPECTED)) return false;
        bool has = false;
        if (!r.next_element(has)) return false;
        if (!has) return r.fail(msg_invalid_length(0, cj::COLOR_EXPECTED));
        Color::Kind kind{};
        if (!cj::read_kind(r, kind, true)) return false;
        if (!r.next_element(has)) return false;
        if (!has) return r.fail(msg_invalid_length(1, cj::COLOR_EXPECTED));
        Color result;
        if (!read_payload(r, kind, result)) return false;
        if (!r.end_array()) return false;
        out = result;
        return true;
    }
};

}  // namespace plinwark_support::json
