#pragma once
// The writer and reader every solid record derives from its description.
//
// A record is described once, as json::record<T>(name, fields...) returned
// by Fields<T>::get() (describe.hpp); a tagged record (a std::variant whose
// alternatives are described records) lists its tag values in TagNames<V>.
// From these come:
// - the writer: an object of the members in declared order, "kind" first
//   for a tagged record, optional members written as null unless the
//   description leaves them out;
// - the reader of a plain record: an object whose members may come in any
//   order (unknown, repeated and missing members refused), or an array of
//   the members in declared order (trailing members with a default may be
//   left off);
// - the reader of a tagged record: the whole value is buffered, the "kind"
//   member is found wherever it stands (first in an array), and the chosen
//   variant is read from the buffer.
// Points and fixed-size arrays have their own member codecs here: the
// records write a point as [x, y], and a buffered array that is too long is
// refused as "N elements in sequence".

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_solid/json.hpp"
#include "plinwark_solid/storage.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/finite.hpp"

namespace plinwark_solid::json_engine {

namespace json = plinwark_support::json;
using json::Kind;
using json::NodeReader;
using json::Source;
using json::TextReader;
using json::Value;

// The description of a plain record or of one variant of a tagged record.
template <class T>
struct Fields;

// The tag values of a tagged record, in variant order, and the expected text
// of its type refusal. Feature tags are names only.
template <class V>
struct TagNames;

template <class T>
const auto& fields_of() {
    static constexpr auto d = Fields<T>::get();
    return d;
}

inline std::string elements_in_sequence(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " element in sequence" : " elements in sequence");
}

// Ends an array of which `read` elements were taken: from text, anything more
// is "trailing characters"; from a buffer or tree, the whole length is
// reported against the `expected` count.
template <class R>
bool finish_array(R& r, std::size_t read, std::size_t expected) {
    if constexpr (std::is_same_v<R, TextReader>) {
        return r.end_array();
    } else {
        bool has = false;
        if (!r.next_element(has)) return false;
        if (!has) return r.end_array();
        std::size_t total = read;
        while (has) {
            ++total;
            if (!r.skip_value()) return false;
            if (!r.next_element(has)) return false;
        }
        return r.fail(json::msg_invalid_length(total, elements_in_sequence(expected)));
    }
}

// ---------------------------------------------------------------- members

// How a member of a solid record is written and read: by its type's codec,
// except for points, fixed-size arrays and the lists and optionals of them.
template <class M>
struct Member {
    template <class S>
    static void write(S& s, const M& v) {
        json::Codec<M>::write(s, v);
    }
    template <class R>
    static bool read(R& r, M& out) {
        return json::Codec<M>::read(r, out);
    }
};

template <class T, std::size_t N>
struct FixedArray {
    static const std::string& expected() {
        static const std::string text = "an array of length " + std::to_string(N);
        return text;
    }
    template <class S>
    static void write(S& s, const T* v) {
        s.begin_array();
        for (std::size_t k = 0; k < N; ++k) Member<T>::write(s, v[k]);
        s.end_array();
    }
    template <class R>
    static bool read(R& r, T* out) {
        if (!r.begin_array(expected())) return false;
        for (std::size_t k = 0; k < N; ++k) {
            bool has = false;
            if (!r.next_element(has)) return false;
            if (!has) return r.fail(json::msg_invalid_length(k, expected()));
            if (!Member<T>::read(r, out[k])) return false;
        }
        return finish_array(r, N, N);
    }
};

template <>
struct Member<Point> {
    template <class S>
    static void write(S& s, const Point& p) {
        const double v[2] = {p.x, p.y};
        FixedArray<double, 2>::write(s, v);
    }
    template <class R>
    static bool read(R& r, Point& out) {
        double v[2] = {0.0, 0.0};
        if (!FixedArray<double, 2>::read(r, v)) return false;
        out = Point{v[0], v[1]};
        return true;
    }
};

template <class T, std::size_t N>
struct Member<std::array<T, N>> {
    template <class S>
    static void write(S& s, const std::array<T, N>& v) {
        FixedArray<T, N>::write(s, v.data());
    }
    template <class R>
    static bool read(R& r, std::array<T, N>& out) {
        return FixedArray<T, N>::read(r, out.data());
    }
};

template <class T>
struct Member<std::vector<T>> {
    template <class S>
    static void write(S& s, const std::vector<T>& v) {
        s.begin_array();
        for (const T& e : v) {
            if (s.failed()) return;
            Member<T>::write(s, e);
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
            if (!Member<T>::read(r, out.back())) return false;
        }
        return r.end_array();
    }
};

template <class T>
struct Member<std::optional<T>> {
    template <class S>
    static void write(S& s, const std::optional<T>& v) {
        if (v)
            Member<T>::write(s, *v);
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
        return Member<T>::read(r, *out);
    }
};

// ---------------------------------------------------------------- records

// Writes the members; one named `skip` (if any) is passed over.
template <class T, class S>
void write_fields(S& s, const T& v, std::string_view skip = {}) {
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    if (f.omitted(v) || f.key == skip) return;
                    s.field(f.key);
                    Member<typename std::decay_t<decltype(f)>::member_type>::write(s, v.*f.ptr);
                }(),
                ...);
        },
        fields_of<T>().fields);
}

// The member the project writer's shape check does not visit: a body's
// identifier and a model's next identifier cost it no work.
template <class T>
constexpr std::string_view unshaped_member() {
    if constexpr (std::is_same_v<T, Body>)
        return "id";
    else if constexpr (std::is_same_v<T, Model>)
        return "next_id";
    else
        return {};
}

template <class T, class S>
void write_plain(S& s, const T& v) {
    s.begin_object();
    if constexpr (std::is_same_v<S, json::shape::State>)
        write_fields(s, v, unshaped_member<T>());
    else
        write_fields(s, v);
    s.end_object();
}

template <class T>
const std::string& struct_text() {
    static const std::string text = "struct " + std::string(fields_of<T>().name);
    return text;
}

template <class T>
const std::string& length_text() {
    static const std::string text = json::struct_with_elements(fields_of<T>().name, fields_of<T>().size);
    return text;
}

template <class T, class F>
void set_default(T& out, const F& f) {
    if (f.make_default != nullptr) {
        f.make_default(out.*f.ptr);
    } else {
        static const T def{};
        out.*f.ptr = def.*f.ptr;
    }
}

template <class T, class R, std::size_t... I>
bool read_member_at(R& r, T& out, std::size_t idx, std::index_sequence<I...>) {
    const auto& d = fields_of<T>();
    bool ok = false;
    (void)((idx == I
                ? (ok = Member<typename std::tuple_element_t<I, std::decay_t<decltype(d.fields)>>::member_type>::read(
                       r, out.*std::get<I>(d.fields).ptr),
                   true)
                : false) ||
           ...);
    return ok;
}

// The object form. With `tagged`, the "kind" member (the tag, already
// checked by the tag scan) is passed over. A record without members (a unit
// variant) takes no member of its own and ignores every other.
template <class T, class R>
bool read_object(R& r, T& out, bool tagged) {
    const auto& d = fields_of<T>();
    constexpr std::size_t N = std::decay_t<decltype(d)>::size;
    if (!r.begin_object(struct_text<T>())) return false;
    std::array<bool, N + 1> seen{};
    bool has = false;
    std::string_view key;
    while (r.next_key(key, has) && has) {
        if ((tagged && key == "kind") || N == 0) {
            if (!r.skip_value()) return false;
            continue;
        }
        const std::size_t idx = d.find(key);
        if (idx == N) return r.fail(json::msg_unknown_field(key, d.keys));
        if (seen[idx]) return r.fail(json::msg_duplicate_field(d.keys[idx]));
        seen[idx] = true;
        if (!read_member_at(r, out, idx, std::make_index_sequence<N>{})) return false;
    }
    if (!r.end_object()) return false;
    std::size_t i = 0;
    bool ok = true;
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    const std::size_t at = i++;
                    if (!ok || seen[at]) return;
                    if (f.has_default()) {
                        set_default(out, f);
                    } else if constexpr (std::decay_t<decltype(f)>::optional) {
                        (out.*f.ptr).reset();
                    } else {
                        ok = false;
                        r.fail(json::msg_missing_field(f.key));
                    }
                }(),
                ...);
        },
        d.fields);
    return ok;
}

// The array form. With `tagged`, the first element is the tag and the
// members follow it.
template <class T, class R>
bool read_array(R& r, T& out, bool tagged) {
    const auto& d = fields_of<T>();
    constexpr std::size_t N = std::decay_t<decltype(d)>::size;
    if (!r.begin_array(struct_text<T>())) return false;
    bool has = false;
    if (tagged) {
        if (!r.next_element(has)) return false;
        if (has && !r.skip_value()) return false;
    }
    bool ok = true;
    bool ended = false;
    std::size_t position = 0;
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    if (!ok) return;
                    const std::size_t at = position++;
                    if (!ended) {
                        if (!r.next_element(has)) {
                            ok = false;
                            return;
                        }
                        if (!has) ended = true;
                    }
                    if (!ended) {
                        if (!Member<typename std::decay_t<decltype(f)>::member_type>::read(r, out.*f.ptr)) ok = false;
                        return;
                    }
                    if (f.has_default()) {
                        set_default(out, f);
                        return;
                    }
                    ok = false;
                    r.fail(json::msg_invalid_length(at, length_text<T>()));
                }(),
                ...);
        },
        d.fields);
    if (!ok) return false;
    if (ended) return r.end_array();
    return finish_array(r, N, N);
}

template <class T, class R>
bool read_plain(R& r, T& out) {
    Kind k = Kind::Null;
    if (!r.peek(k)) return false;
    if (k == Kind::Array) return read_array(r, out, false);
    if (k != Kind::Object) return r.fail_invalid_type_here(struct_text<T>());
    return read_object(r, out, false);
}

// ---------------------------------------------------------------- tagged

template <class V, class S>
void write_tagged(S& s, const V& v) {
    s.begin_object();
    s.field("kind");
    s.string(TagNames<V>::names[v.index()]);
    std::visit([&](const auto& alt) { write_fields(s, alt); }, v);
    s.end_object();
}

// Finds the tag of a buffered object or array: its variant index, or the
// refusal text. `numeric` admits an unsigned variant index as the tag.
template <class V>
bool scan_tag(const Value& v, bool numeric, std::size_t& index, std::string& refusal) {
    const auto& names = TagNames<V>::names;
    constexpr std::size_t n = std::size(TagNames<V>::names);
    auto match = [&](const Value& tag) {
        if (tag.is_string()) {
            for (std::size_t i = 0; i < n; ++i)
                if (names[i] == tag.as_string()) {
                    index = i;
                    return true;
                }
            refusal = json::msg_unknown_variant(tag.as_string(), names);
            return false;
        }
        if (numeric && tag.type() == Value::Type::UInt) {
            if (tag.as_uint() < n) {
                index = static_cast<std::size_t>(tag.as_uint());
                return true;
            }
            refusal = json::msg_invalid_value(json::Unexpected::unsigned_int(tag.as_uint()),
                                              "variant index 0 <= i < " + std::to_string(n));
            return false;
        }
        NodeReader probe(tag, Source::Buffered);
        probe.fail_invalid_type_here("variant identifier");
        refusal = probe.error().text();
        return false;
    };
    if (v.is_array()) {
        const auto& a = v.as_array();
        if (a.empty()) {
            refusal = json::msg_missing_field("kind");
            return false;
        }
        return match(a.front());
    }
    bool found = false;
    for (const auto& [key, value] : v.as_object()) {
        if (key != "kind") continue;
        if (found) {
            refusal = json::msg_duplicate_field("kind");
            return false;
        }
        found = true;
        if (!match(value)) return false;
    }
    if (!found) {
        refusal = json::msg_missing_field("kind");
        return false;
    }
    return true;
}

template <class T>
bool read_variant_body(NodeReader& r, T& out, bool array) {
    const auto& d = fields_of<T>();
    constexpr std::size_t N = std::decay_t<decltype(d)>::size;
    if constexpr (N == 0) {
        if (!array) return read_object(r, out, true);
        // A unit variant admits no element after its tag.
        if (!r.begin_array(struct_text<T>())) return false;
        bool has = false;
        if (!r.next_element(has)) return false;
        if (has && !r.skip_value()) return false;
        return finish_array(r, 0, 0);
    } else {
        return array ? read_array(r, out, true) : read_object(r, out, true);
    }
}

template <class V, std::size_t... I>
bool read_alternative(NodeReader& r, V& out, std::size_t index, bool array, std::index_sequence<I...>) {
    bool ok = false;
    (void)((index == I ? (out.template emplace<I>(), ok = read_variant_body(r, std::get<I>(out), array), true)
                       : false) ||
           ...);
    return ok;
}

template <class V, class R>
bool read_tagged(R& r, V& out) {
    Kind k = Kind::Null;
    if (!r.peek(k)) return false;
    if (k != Kind::Object && k != Kind::Array) return r.fail_invalid_type_here(TagNames<V>::expected);
    // Only a record nested in buffered content takes a numeric tag.
    const bool numeric = TagNames<V>::numeric && r.source() == Source::Buffered;
    Value held;
    const Value* v = nullptr;
    if constexpr (std::is_same_v<R, TextReader>) {
        if (!r.buffer_value(held)) return false;
        v = &held;
    } else {
        v = r.current();
    }
    std::size_t index = 0;
    std::string refusal;
    if (!scan_tag<V>(*v, numeric, index, refusal)) return r.fail(std::move(refusal));
    NodeReader body(*v, Source::Buffered);
    if (!read_alternative(body, out, index, k == Kind::Array, std::make_index_sequence<std::variant_size_v<V>>{})) {
        return r.fail(body.error().text());
    }
    if constexpr (!std::is_same_v<R, TextReader>) return r.skip_value();
    return true;
}

// ---------------------------------------------------------------- dispatch

template <class T>
concept TaggedRecord = requires {
    TagNames<T>::names;
};

template <class T>
struct Impl {
    template <class S>
    static void write(S& s, const T& v) {
        if constexpr (TaggedRecord<T>)
            write_tagged(s, v);
        else
            write_plain(s, v);
    }
    template <class R>
    static bool read(R& r, T& out) {
        if constexpr (TaggedRecord<T>)
            return read_tagged(r, out);
        else
            return read_plain(r, out);
    }
};

}  // namespace plinwark_solid::json_engine

namespace plinwark_support::json {

template <class T>
void SolidCompiled<T>::write(TextWriter<StringSink>& s, const T& v) {
    plinwark_solid::json_engine::Impl<T>::write(s, v);
}
template <class T>
void SolidCompiled<T>::write(TextWriter<ByteCount>& s, const T& v) {
    plinwark_solid::json_engine::Impl<T>::write(s, v);
}
template <class T>
void SolidCompiled<T>::write(TextWriter<BoundedBytes>& s, const T& v) {
    plinwark_solid::json_engine::Impl<T>::write(s, v);
}
template <class T>
void SolidCompiled<T>::write(TextWriter<plinwark_solid::StorageCounter>& s, const T& v) {
    plinwark_solid::json_engine::Impl<T>::write(s, v);
}
template <class T>
void SolidCompiled<T>::write(ValueWriter& s, const T& v) {
    plinwark_solid::json_engine::Impl<T>::write(s, v);
}
template <class T>
void SolidCompiled<T>::write(shape::State& s, const T& v) {
    plinwark_solid::json_engine::Impl<T>::write(s, v);
}
template <class T>
void SolidCompiled<T>::write(FiniteCheck& s, const T& v) {
    plinwark_solid::json_engine::Impl<T>::write(s, v);
}
template <class T>
bool SolidCompiled<T>::read(TextReader& r, T& out) {
    return plinwark_solid::json_engine::Impl<T>::read(r, out);
}
template <class T>
bool SolidCompiled<T>::read(NodeReader& r, T& out) {
    return plinwark_solid::json_engine::Impl<T>::read(r, out);
}

}  // namespace plinwark_support::json
