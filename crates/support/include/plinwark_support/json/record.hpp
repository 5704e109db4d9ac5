#pragma once
// Record descriptions.
//
// A record is described once, as the ordered list of its members, by a
// constexpr function found next to the type:
//
//   constexpr auto describe(json::Tag<PolyVertex>) {
//       return json::record<PolyVertex>("PolyVertex",
//           json::field("p", &PolyVertex::p),
//           json::field("bulge", &PolyVertex::bulge).defaulted(), ...);
//   }
//
// From it come the writer (an object, members in declaration order), the
// reader (object form with members in any order, unknown keys skipped or
// refused, repeated keys refused, missing members defaulted or refused; and
// the array form, members by position), the shape check (through the
// writer) and member-wise equality.
//
// Member kinds:
//   field(key, &T::m)                 required
//   .defaulted()                      missing: the member of a default T
//   .default_with(fn)                 missing: fn sets the member
//   std::optional members             missing or null: absent; written as null;
//                                     in the array form required (null for
//                                     absent) unless .defaulted()
//   .omit_if_none() / .omit_if_empty() left out when absent / empty (and
//                                     then defaulted when missing)
//   .omit_if(pred)                    left out when pred(member) holds
// Record options:
//   .with_defaults()       every member defaults when missing
//   .deny_unknown_fields() an unknown key is refused
//   .with_tag(key, name)   an inner tag written first (e.g. "type":"line");
//                          the reader leaves it to the tagged dispatch

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "plinwark_support/json/codec.hpp"

namespace plinwark_support::json {

template <class T>
struct Tag {};

namespace detail {
template <class M>
struct is_optional : std::false_type {};
template <class M>
struct is_optional<std::optional<M>> : std::true_type {};
}  // namespace detail

template <class T, class M>
struct Field {
    using record_type = T;
    using member_type = M;
    enum : std::uint8_t { DEFAULT = 1, OMIT_IF_NONE = 2, OMIT_IF_EMPTY = 4 };

    std::string_view key;
    M T::*ptr;
    std::uint8_t flags = 0;
    void (*make_default)(M&) = nullptr;
    bool (*omit_when)(const M&) = nullptr;

    constexpr Field defaulted() const {
        Field f = *this;
        f.flags |= DEFAULT;
        return f;
    }
    constexpr Field default_with(void (*fn)(M&)) const {
        Field f = *this;
        f.flags |= DEFAULT;
        f.make_default = fn;
        return f;
    }
    constexpr Field omit_if_none() const {
        Field f = *this;
        f.flags |= OMIT_IF_NONE | DEFAULT;
        return f;
    }
    constexpr Field omit_if_empty() const {
        Field f = *this;
        f.flags |= OMIT_IF_EMPTY | DEFAULT;
        return f;
    }
    // Left out when `pred` holds for the member, and then defaulted when
    // missing.
    constexpr Field omit_if(bool (*pred)(const M&)) const {
        Field f = *this;
        f.flags |= DEFAULT;
        f.omit_when = pred;
        return f;
    }

    constexpr bool has_default() const { return (flags & DEFAULT) != 0; }
    static constexpr bool optional = detail::is_optional<M>::value;

    bool omitted(const T& v) const {
        if (omit_when != nullptr && omit_when(v.*ptr)) return true;
        if constexpr (optional) {
            if ((flags & OMIT_IF_NONE) && !(v.*ptr).has_value()) return true;
        }
        if constexpr (requires(const M& m) { m.empty(); }) {
            if ((flags & OMIT_IF_EMPTY) && (v.*ptr).empty()) return true;
        }
        return false;
    }
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*ptr) {
    return Field<T, M>{key, ptr, 0, nullptr, nullptr};
}

template <class T, class... Fs>
struct RecordDesc {
    static constexpr std::size_t size = sizeof...(Fs);

    std::string_view name;
    std::tuple<Fs...> fields;
    std::array<std::string_view, sizeof...(Fs)> keys;
    bool deny_unknown = false;
    bool all_default = false;
    std::string_view tag_key;
    std::string_view tag_name;

    constexpr RecordDesc deny_unknown_fields() const {
        RecordDesc d = *this;
        d.deny_unknown = true;
        return d;
    }
    constexpr RecordDesc with_defaults() const {
        RecordDesc d = *this;
        d.all_default = true;
        return d;
    }
    constexpr RecordDesc with_tag(std::string_view key, std::string_view value) const {
        RecordDesc d = *this;
        d.tag_key = key;
        d.tag_name = value;
        return d;
    }

    constexpr std::size_t find(std::string_view key) const {
        for (std::size_t k = 0; k < size; ++k)
            if (keys[k] == key) return k;
        return size;
    }
};

template <class T, class... Fs>
constexpr RecordDesc<T, Fs...> record(std::string_view name, Fs... fs) {
    return RecordDesc<T, Fs...>{name, std::tuple<Fs...>(fs...), {fs.key...}, false, false, {}, {}};
}

// A type is described when describe(Tag<T>) is found for it.
template <class T>
concept Described = requires {
    describe(Tag<T>{});
};

template <Described T>
constexpr const auto& description() {
    static constexpr auto d = describe(Tag<T>{});
    return d;
}

namespace detail {

template <class T, class D>
const std::string& struct_name() {
    static const std::string s = "struct " + std::string(description<T>().name);
    return s;
}

template <class T, class F>
void set_default(T& out, const F& f) {
    using M = typename F::member_type;
    if (f.make_default != nullptr) {
        f.make_default(out.*f.ptr);
    } else {
        static const T def{};
        out.*f.ptr = def.*f.ptr;
    }
    (void)sizeof(M);
}

// Reads the member at runtime index `idx` (compile-time dispatch).
template <class T, class D, class R, std::size_t... I>
bool read_member_at(R& r, T& out, const D& d, std::size_t idx, std::index_sequence<I...>) {
    bool ok = false;
    ((idx == I ? (ok = Codec<typename std::tuple_element_t<I, decltype(d.fields)>::member_type>::read(
                      r, out.*std::get<I>(d.fields).ptr),
                  true)
               : false) ||
     ...);
    return ok;
}

}  // namespace detail

// Writes the members of a record (key and value each, in declaration
// order) into an object the caller has opened: used where a variant's
// record shares one object with its tag.
template <class T, class S>
void write_record_fields(S& s, const T& v) {
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    if (f.omitted(v)) return;
                    s.field(f.key);
                    Codec<typename std::decay_t<decltype(f)>::member_type>::write(s, v.*f.ptr);
                }(),
                ...);
        },
        description<T>().fields);
}

template <class T, class S>
void write_record(S& s, const T& v) {
    const auto& d = description<T>();
    s.begin_object();
    if (!d.tag_key.empty()) {
        s.field(d.tag_key);
        s.string(d.tag_name);
    }
    write_record_fields(s, v);
    s.end_object();
}

template <class T, class R>
bool read_record_array(R& r, T& out) {
    const auto& d = description<T>();
    using D = std::decay_t<decltype(d)>;
    if (!r.begin_array(detail::struct_name<T, D>())) return false;
    bool ok = true;
    // The position of the member at hand: once the array has ended, the
    // first member without a default is reported by its position, which is
    // the number of elements given whenever the defaulted members come last.
    std::size_t position = 0;
    bool ended = false;
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    if (!ok) return;
                    const std::size_t at = position++;
                    bool has = false;
                    if (!ended) {
                        if (!r.next_element(has)) {
                            ok = false;
                            return;
                        }
                        if (!has) ended = true;
                    }
                    if (!ended) {
                        using M = typename std::decay_t<decltype(f)>::member_type;
                        if (!Codec<M>::read(r, out.*f.ptr)) ok = false;
                        return;
                    }
                    if (d.all_default || f.has_default()) {
                        detail::set_default(out, f);
                        return;
                    }
                    ok = false;
                    r.fail(msg_invalid_length(at, struct_with_elements(d.name, D::size)));
                }(),
                ...);
        },
        d.fields);
    if (!ok) return false;
    return r.end_array();
}

template <class T, class R>
bool read_record(R& r, T& out) {
    const auto& d = description<T>();
    using D = std::decay_t<decltype(d)>;
    constexpr std::size_t N = D::size;
    Kind k = Kind::Null;
    if (!r.peek(k)) return false;
    if (k == Kind::Array) return read_record_array(r, out);
    if (k != Kind::Object) return r.fail_invalid_type_here(detail::struct_name<T, D>());
    if (!r.begin_object(detail::struct_name<T, D>())) return false;
    std::array<bool, N + 1> seen{};
    bool has = false;
    std::string_view key;
    while (r.next_key(key, has) && has) {
        const std::size_t idx = d.find(key);
        if (idx == N) {
            if (d.deny_unknown) return r.fail(msg_unknown_field(key, d.keys));
            if (!r.skip_value()) return false;
            continue;
        }
        if (seen[idx]) return r.fail(msg_duplicate_field(d.keys[idx]));
        seen[idx] = true;
        if (!detail::read_member_at(r, out, d, idx, std::make_index_sequence<N>{})) return false;
    }
    if (!r.end_object()) return false;
    // Settle the members that did not appear, in declaration order.
    std::size_t idx = 0;
    bool ok = true;
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    const std::size_t i = idx++;
                    if (!ok || seen[i]) return;
                    if (d.all_default || f.has_default()) {
                        detail::set_default(out, f);
                    } else if constexpr (std::decay_t<decltype(f)>::optional) {
                        (out.*f.ptr).reset();
                    } else {
                        ok = false;
                        r.fail(msg_missing_field(f.key));
                    }
                }(),
                ...);
        },
        d.fields);
    return ok;
}

// Member-wise equality from the description.
template <Described T>
bool record_equal(const T& a, const T& b) {
    return std::apply([&](const auto&... f) { return ((a.*f.ptr == b.*f.ptr) && ...); }, description<T>().fields);
}

template <Described T>
struct Codec<T> {
    template <class S>
    static void write(S& s, const T& v) {
        write_record(s, v);
    }
    template <class R>
    static bool read(R& r, T& out) {
        return read_record(r, out);
    }
};

}  // namespace plinwark_support::json

namespace plinwark_support::json {

// Enums written as plain names: the variant's name as a string. Reading
// matches the name exactly; a one-member object whose key is the name and
// whose value is null is accepted too. Described once next to the enum:
//
//   constexpr auto describe_enum(json::Tag<KnotParam>) {
//       return json::enum_names<KnotParam>("KnotParam", "Chord", "SqrtChord", "Uniform");
//   }
//
// The names are those of the enumerators 0, 1, 2, ... in order.
template <class E, std::size_t N>
struct EnumDesc {
    std::string_view name;
    std::array<std::string_view, N> names;
};

template <class E, class... S>
constexpr EnumDesc<E, sizeof...(S)> enum_names(std::string_view enum_name, S... names) {
    return EnumDesc<E, sizeof...(S)>{enum_name, {std::string_view(names)...}};
}

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires {
    describe_enum(Tag<E>{});
};

template <DescribedEnum E>
constexpr const auto& enum_description() {
    static constexpr auto d = describe_enum(Tag<E>{});
    return d;
}

template <DescribedEnum E>
struct Codec<E> {
    template <class S>
    static void write(S& s, E v) {
        const auto& d = enum_description<E>();
        const auto i = static_cast<std::size_t>(v);
        s.string(i < d.names.size() ? d.names[i] : std::string_view{});
    }

    template <class R>
    static bool read(R& r, E& out) {
        const auto& d = enum_description<E>();
        Kind k = Kind::Null;
        if (!r.peek(k)) return false;
        std::string_view name;
        if (k == Kind::String) {
            if (!r.read_string(name, "variant identifier")) return false;
            return pick(r, name, out);
        }
        if (k != Kind::Object) return r.fail_invalid_type_here("string or map");
        if (!r.begin_object("string or map")) return false;
        bool has = false;
        if (!r.next_key(name, has)) return false;
        if (!has) return r.fail(msg_invalid_value(Unexpected::map(), "map with a single key"));
        const std::string key(name);
        if (!pick(r, key, out)) return false;
        static const std::string unit = "unit variant " + std::string(d.name) + "::";
        if (!r.read_null(unit + key)) return false;
        if (!r.next_key(name, has)) return false;
        if (has) return r.fail(msg_invalid_value(Unexpected::map(), "map with a single key"));
        return r.end_object();
    }

private:
    template <class R>
    static bool pick(R& r, std::string_view name, E& out) {
        const auto& d = enum_description<E>();
        for (std::size_t i = 0; i < d.names.size(); ++i)
            if (d.names[i] == name) {
                out = static_cast<E>(i);
                return true;
            }
        return r.fail(msg_unknown_variant(name, d.names));
    }
};

}  // namespace plinwark_support::json
