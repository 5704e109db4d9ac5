#pragma once
// Codecs: how each type is written and read, and the record descriptions
// from which the codecs of plain records are derived.
//
// Codec<T> has two static templates:
//   template <class S> static void write(S& s, const T& v);   // any serializer
//   template <class R> static bool read(R& r, T& out);        // any reader
// Codecs exist for booleans, integers (range-checked, named u8 ... i64),
// doubles, strings, optionals (null when absent), vectors, fixed arrays,
// maps keyed by text (written in key order, the later of repeated keys
// kept) or by 64-bit number (keys as decimal digits in quotes), and free
// JSON values. A type with a record description (see record.hpp) gets its
// codec from the description; a type with its own quirks specializes
// Codec<T>.

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "plinwark_support/shared.hpp"
#include "plinwark_support/json/error.hpp"
#include "plinwark_support/json/reader.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_support::json {

template <class T, class = void>
struct Codec;  // specialized per type

template <class T>
constexpr std::string_view int_type_name() {
    if constexpr (std::is_same_v<T, std::uint8_t>)
        return "u8";
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return "u16";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return "u64";
    else if constexpr (std::is_same_v<T, std::int8_t>)
        return "i8";
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return "i16";
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return "i32";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return "i64";
    else if constexpr (std::is_unsigned_v<T>)
        return "u64";
    else
        return "i64";
}

// Reads an integer of type T: a JSON integer inside T's range. Reals (also
// integers beyond the 64-bit range, which read as reals) are the wrong type;
// integers outside the range are invalid values.
template <std::integral T, class R>
bool read_integer(R& r, T& out, std::string_view expected = int_type_name<T>()) {
    Number n;
    if (!r.read_number(n, expected)) return false;
    switch (n.type) {
        case Number::Type::Float:
            return r.fail(msg_invalid_type(n.unexpected(), expected));
        case Number::Type::UInt:
            if (n.u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return r.fail(msg_invalid_value(n.unexpected(), expected));
            out = static_cast<T>(n.u);
            return true;
        case Number::Type::Int:
            if constexpr (std::is_unsigned_v<T>) {
                return r.fail(msg_invalid_value(n.unexpected(), expected));
            } else {
                if (n.i < static_cast<std::int64_t>(std::numeric_limits<T>::min()))
                    return r.fail(msg_invalid_value(n.unexpected(), expected));
                out = static_cast<T>(n.i);
                return true;
            }
    }
    return false;
}

template <>
struct Codec<bool> {
    template <class S>
    static void write(S& s, bool v) {
        s.boolean(v);
    }
    template <class R>
    static bool read(R& r, bool& out) {
        return r.read_bool(out, "a boolean");
    }
};

template <std::integral T>
requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>) struct Codec<T> {
    template <class S>
    static void write(S& s, T v) {
        if constexpr (std::is_unsigned_v<T>)
            s.u64(static_cast<std::uint64_t>(v));
        else
            s.i64(static_cast<std::int64_t>(v));
    }
    template <class R>
    static bool read(R& r, T& out) {
        return read_integer(r, out);
    }
};

template <>
struct Codec<double> {
    template <class S>
    static void write(S& s, double v) {
        s.f64(v);
    }
    template <class R>
    static bool read(R& r, double& out) {
        Number n;
        if (!r.read_number(n, "f64")) return false;
        out = n.as_double();
        return true;
    }
};

template <>
struct Codec<std::string> {
    template <class S>
    static void write(S& s, const std::string& v) {
        s.string(v);
    }
    template <class R>
    static bool read(R& r, std::string& out) {
        std::string_view sv;
        if (!r.read_string(sv, "a string")) return false;
        out.assign(sv);
        return true;
    }
};

template <class T>
struct Codec<std::optional<T>> {
    template <class S>
    static void write(S& s, const std::optional<T>& v) {
        if (v)
            Codec<T>::write(s, *v);
        else
            s.null();
    }
    template <class R>
    static bool read(R& r, std::optional<T>& out) {
        Kind k = Kind::Null;
        if (!r.peek(k)) return false;
        if (k == Kind::Null) {
            out.reset();
            return r.read_null("null");
        }
        out.emplace();
        return Codec<T>::read(r, *out);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    template <class S>
    static void write(S& s, const std::vector<T>& v) {
        s.begin_array();
        for (const T& e : v) {
            if (s.failed()) return;
            Codec<T>::write(s, e);
        }
        s.end_array();
    }
    template <class R>
    static bool read(R& r, std::vector<T>& out) {
        out.clear();
        if (!r.begin_array("a sequence")) return false;
        bool has = false;
        while (r.next_element(has) && has) {
            out.emplace_back();
            if (!Codec<T>::read(r, out.back())) return false;
        }
        return r.end_array();
    }
};

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
    template <class S>
    static void write(S& s, const std::array<T, N>& v) {
        s.begin_array();
        for (const T& e : v) Codec<T>::write(s, e);
        s.end_array();
    }
    template <class R>
    static bool read(R& r, std::array<T, N>& out) {
        static const std::string expected = "an array of length " + std::to_string(N);
        if (!r.begin_array(expected)) return false;
        for (std::size_t k = 0; k < N; ++k) {
            bool has = false;
            if (!r.next_element(has)) return false;
            if (!has) return r.fail(msg_invalid_length(k, expected));
            if (!Codec<T>::read(r, out[k])) return false;
        }
        return r.end_array();
    }
};

// A shared value is written and read as the value itself; each place that
// reads one gets its own.
template <class T>
struct Codec<Shared<T>> {
    template <class S>
    static void write(S& s, const Shared<T>& v) {
        Codec<T>::write(s, *v);
    }
    template <class R>
    static bool read(R& r, Shared<T>& out) {
        T v{};
        if (!Codec<T>::read(r, v)) return false;
        out = make_shared_value<T>(std::move(v));
        return true;
    }
};

// A pair is a two-element array.
template <class A, class B>
struct Codec<std::pair<A, B>> {
    static constexpr std::string_view EXPECTED = "a tuple of size 2";

    template <class S>
    static void write(S& s, const std::pair<A, B>& v) {
        s.begin_array();
        Codec<A>::write(s, v.first);
        Codec<B>::write(s, v.second);
        s.end_array();
    }
    template <class R>
    static bool read(R& r, std::pair<A, B>& out) {
        if (!r.begin_array(EXPECTED)) return false;
        bool has = false;
        if (!r.next_element(has)) return false;
        if (!has) return r.fail(msg_invalid_length(0, EXPECTED));
        if (!Codec<A>::read(r, out.first)) return false;
        if (!r.next_element(has)) return false;
        if (!has) return r.fail(msg_invalid_length(1, EXPECTED));
        if (!Codec<B>::read(r, out.second)) return false;
        return r.end_array();
    }
};

// Map keyed by text: an object in ascending byte order of the keys; when a
// key repeats, the later value replaces the earlier one.
template <class T>
struct Codec<std::map<std::string, T>> {
    template <class S>
    static void write(S& s, const std::map<std::string, T>& m) {
        s.begin_map();
        for (const auto& [k, v] : m) {
            if (s.failed()) return;
            s.map_key(k);
            Codec<T>::write(s, v);
        }
        s.end_map();
    }
    template <class R>
    static bool read(R& r, std::map<std::string, T>& out) {
        out.clear();
        if (!r.begin_object("a map")) return false;
        bool has = false;
        std::string_view key;
        while (r.next_key(key, has) && has) {
            T v{};
            std::string k(key);
            if (!Codec<T>::read(r, v)) return false;
            out.insert_or_assign(std::move(k), std::move(v));
        }
        return r.end_object();
    }
};

// Reads a map key that must hold a 64-bit unsigned number: decimal digits,
// following the JSON number grammar, and nothing else. Returns the message
// of the refusal, or an empty string.
std::string parse_u64_key(std::string_view key, std::uint64_t& out);

// Map keyed by a 64-bit number (handles): keys are the decimal digits in
// quotes, in ascending numeric order; the later of repeated keys is kept.
template <class T>
struct Codec<std::map<std::uint64_t, T>> {
    template <class S>
    static void write(S& s, const std::map<std::uint64_t, T>& m) {
        s.begin_map();
        for (const auto& [k, v] : m) {
            if (s.failed()) return;
            s.map_key_u64(k);
            Codec<T>::write(s, v);
        }
        s.end_map();
    }
    template <class R>
    static bool read(R& r, std::map<std::uint64_t, T>& out) {
        out.clear();
        if (!r.begin_object("a map")) return false;
        bool has = false;
        std::string_view key;
        while (r.next_key(key, has) && has) {
            std::uint64_t k = 0;
            std::string refusal = parse_u64_key(key, k);
            if (!refusal.empty()) return r.fail(std::move(refusal));
            T v{};
            if (!Codec<T>::read(r, v)) return false;
            out.insert_or_assign(k, std::move(v));
        }
        return r.end_object();
    }
};

// Free JSON: written as it is (objects as maps), read into tree form.
template <>
struct Codec<Value> {
    template <class S>
    static void write(S& s, const Value& v) {
        switch (v.type()) {
            case Value::Type::Null:
                s.null();
                return;
            case Value::Type::Bool:
                s.boolean(v.as_bool());
                return;
            case Value::Type::UInt:
                s.u64(v.as_uint());
                return;
            case Value::Type::Int:
                s.i64(v.as_int());
                return;
            case Value::Type::Float:
                s.f64(v.as_float());
                return;
            case Value::Type::String:
                s.string(v.as_string());
                return;
            case Value::Type::Array:
                s.begin_array();
                for (const Value& e : v.as_array()) {
                    if (s.failed()) return;
                    write(s, e);
                }
                s.end_array();
                return;
            case Value::Type::Object:
                s.begin_map();
                for (const auto& [k, e] : v.as_object()) {
                    if (s.failed()) return;
                    s.map_key(k);
                    write(s, e);
                }
                s.end_map();
                return;
        }
    }
    template <class R>
    static bool read(R& r, Value& out) {
        return r.read_tree(out);
    }
};

}  // namespace plinwark_support::json
