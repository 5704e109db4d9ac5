#pragma once
// JSON codecs of the entity model's small values whose forms are not plain
// records: handles (plain numbers), pairs (two-element arrays), lineweight
// and transparency (a name, or a one-member object for the variant with a
// number), and the dimension kinds and association snaps (a name, or a
// one-member object holding the variant's member record).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/entity/boxed.hpp"
#include "plinwark_doc/entity/common.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_support::json {

// A handle is a plain JSON integer, 0 to 2^64 - 1.
template <>
struct Codec<plinwark_doc::entity::Handle> {
    template <class S>
    static void write(S& s, plinwark_doc::entity::Handle h) {
        s.u64(h.value);
    }
    template <class R>
    static bool read(R& r, plinwark_doc::entity::Handle& out) {
        return read_integer(r, out.value, "u64");
    }
};

// A name is its text.
template <>
struct Codec<plinwark_doc::entity::Name> {
    template <class S>
    static void write(S& s, plinwark_doc::entity::Name n) {
        s.string(n.view());
    }
    template <class R>
    static bool read(R& r, plinwark_doc::entity::Name& out) {
        std::string_view text;
        if (!r.read_string(text, "a string")) return false;
        out = text;
        return true;
    }
};

// A boxed record is written and read as the record.
template <class T>
struct Codec<plinwark_doc::entity::Boxed<T>> {
    template <class S>
    static void write(S& s, const plinwark_doc::entity::Boxed<T>& v) {
        Codec<T>::write(s, v.get());
    }
    template <class R>
    static bool read(R& r, plinwark_doc::entity::Boxed<T>& out) {
        T v{};
        if (!Codec<T>::read(r, v)) return false;
        out = std::move(v);
        return true;
    }
};

}  // namespace plinwark_support::json

namespace plinwark_doc::entity::json_detail {

namespace sj = plinwark_support::json;

// The outer-tagged form of Lineweight and Transparency: a variant without
// data is its name; the variant with data (the last one) is a one-member
// object {"name": n}.
template <std::size_t N>
struct OuterTag {
    std::array<std::string_view, N> names;

    template <class S>
    void write(S& s, std::size_t variant, std::uint64_t payload) const {
        if (variant + 1 < N) {
            s.string(names[variant]);
            return;
        }
        s.begin_variant(names[N - 1]);
        s.u64(payload);
        s.end_variant();
    }

    // Reads the variant and, for the last one, its payload. Anything that
    // is neither a name nor a one-member object fails with "expected value".
    template <class R, class P>
    bool read(R& r, std::size_t& variant, P& payload) const {
        sj::Kind k{};
        if (!r.peek(k)) return false;
        std::string_view name;
        if (k == sj::Kind::String) {
            if (!r.read_string(name, "variant identifier")) return false;
            if (!find(r, name, variant)) return false;
            if (variant + 1 == N) return r.fail("invalid type: unit variant, expected newtype variant");
            return true;
        }
        if (k != sj::Kind::Object) return r.fail("expected value");
        if (!r.begin_object("variant identifier")) return false;
        bool has = false;
        if (!r.next_key(name, has)) return false;
        if (!has) return r.fail("expected value");
        if (!find(r, name, variant)) return false;
        if (variant + 1 == N) {
            if (!sj::read_integer(r, payload)) return false;
        } else if (!r.read_null("unit variant")) {
            return false;
        }
        if (!r.next_key(name, has)) return false;
        if (has) return r.fail("expected value");
        return r.end_object();
    }

private:
    template <class R>
    bool find(R& r, std::string_view name, std::size_t& variant) const {
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == name) {
                variant = i;
                return true;
            }
        return r.fail(sj::msg_unknown_variant(name, names));
    }
};

inline constexpr OuterTag<4> LINEWEIGHT_FORM{{"byLayer", "byBlock", "default", "mm100"}};
inline constexpr OuterTag<3> TRANSPARENCY_FORM{{"byLayer", "byBlock", "percent"}};

// The payload records of the dimension kinds and snaps with data. Their
// names appear in the array-form length message ("struct variant
// DimKind::Linear with 1 element").
struct LinearData {
    double rotation = 0.0;
};
struct OrdinateData {
    bool x_type = false;
};
struct OnCircleData {
    double angle = 0.0;
};
struct IntersectionData {
    std::uint64_t other = 0;
};
struct VertexData {
    std::uint64_t index = 0;
};

constexpr auto describe(sj::Tag<LinearData>) {
    return sj::record<LinearData>("variant DimKind::Linear", sj::field("rotation", &LinearData::rotation));
}
constexpr auto describe(sj::Tag<OrdinateData>) {
    return sj::record<OrdinateData>("variant DimKind::Ordinate", sj::field("x_type", &OrdinateData::x_type));
}
constexpr auto describe(sj::Tag<OnCircleData>) {
    return sj::record<OnCircleData>("variant AssocSnap::OnCircle", sj::field("angle", &OnCircleData::angle));
}
constexpr auto describe(sj::Tag<IntersectionData>) {
    return sj::record<IntersectionData>("variant AssocSnap::Intersection",
                                        sj::field("other", &IntersectionData::other));
}
constexpr auto describe(sj::Tag<VertexData>) {
    return sj::record<VertexData>("variant AssocSnap::Vertex", sj::field("index", &VertexData::index));
}

// The externally tagged form of DimKind and AssocSnap: a variant without
// data is its name; one with data is {"name": {member}} (or
// {"name": [value]} when read). A unit variant may also be read as
// {"name": null} or {"name": {}}.
template <class R>
bool read_variant_name(R& r, std::span<const std::string_view> names, std::size_t& variant, bool& object_form) {
    sj::Kind k{};
    if (!r.peek(k)) return false;
    std::string_view name;
    if (k == sj::Kind::String) {
        object_form = false;
        if (!r.read_string(name, "string or map")) return false;
    } else if (k == sj::Kind::Object) {
        object_form = true;
        if (!r.begin_object("string or map")) return false;
        bool has = false;
        if (!r.next_key(name, has)) return false;
        if (!has) return r.fail(sj::msg_invalid_value(sj::Unexpected::map(), "map with a single key"));
    } else {
        return r.fail_invalid_type_here("string or map");
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) {
            variant = i;
            return true;
        }
    return r.fail(sj::msg_unknown_variant(name, names));
}

// After the value of a one-member variant object: no second member.
template <class R>
bool end_variant_object(R& r) {
    bool has = false;
    std::string_view key;
    if (!r.next_key(key, has)) return false;
    if (has) return r.fail(sj::msg_invalid_value(sj::Unexpected::map(), "map with a single key"));
    return r.end_object();
}

// The value of a unit variant inside its object: null or an empty object;
// anything else is refused as "expected unit".
template <class R>
bool read_unit_value(R& r) {
    sj::Kind k{};
    if (!r.peek(k)) return false;
    if (k == sj::Kind::Null) return r.read_null("unit");
    if (k != sj::Kind::Object) return r.fail_invalid_type_here("unit");
    if (!r.begin_object("unit")) return false;
    bool has = false;
    std::string_view key;
    if (!r.next_key(key, has)) return false;
    if (has) return r.fail(sj::msg_invalid_type(sj::Unexpected::map(), "unit"));
    return r.end_object();
}

// Enumerations of unit variants only (the text justifications, the column
// type, the helix constraint, the multiline justification): written as the
// variant's name; read from the name, or from a one-member object whose key
// is the name and whose value is null or an empty object.
template <class E>
struct UnitEnumCodec {
    template <class S>
    static void write(S& s, E v) {
        const auto& d = sj::enum_description<E>();
        const auto i = static_cast<std::size_t>(v);
        s.string(i < d.names.size() ? d.names[i] : std::string_view{});
    }
    template <class R>
    static bool read(R& r, E& out) {
        const auto& d = sj::enum_description<E>();
        std::size_t variant = 0;
        bool object_form = false;
        if (!read_variant_name(r, d.names, variant, object_form)) return false;
        if (object_form && (!read_unit_value(r) || !end_variant_object(r))) return false;
        out = static_cast<E>(variant);
        return true;
    }
};

// The value of a variant with data: its payload record as an object or an
// array.
template <class D, class R>
bool read_variant_data(R& r, D& out) {
    sj::Kind k{};
    if (!r.peek(k)) return false;
    if (k != sj::Kind::Object && k != sj::Kind::Array) return r.fail_invalid_type_here("struct variant");
    return sj::Codec<D>::read(r, out);
}

template <class S, class D>
void write_variant_data(S& s, std::string_view name, const D& data) {
    s.begin_variant(name);
    sj::write_record(s, data);
    s.end_variant();
}

inline constexpr std::array<std::string_view, 8> DIM_KIND_NAMES{"linear",   "aligned", "angular",  "angular3P",
                                                                "diameter", "radius",  "ordinate", "arcLength"};
inline constexpr std::array<std::string_view, 7> ASSOC_SNAP_NAMES{"start",    "end",          "mid",   "center",
                                                                  "onCircle", "intersection", "vertex"};

}  // namespace plinwark_doc::entity::json_detail

namespace plinwark_support::json {

template <>
struct Codec<plinwark_doc::entity::Lineweight> {
    using T = plinwark_doc::entity::Lineweight;
    template <class S>
    static void write(S& s, const T& v) {
        plinwark_doc::entity::json_detail::LINEWEIGHT_FORM.write(s, static_cast<std::size_t>(v.kind), v.mm100);
    }
    // Read from the entity's text (the common properties), a value that is
    // neither a name nor a one-member object is "expected value"; read from
    // a buffered kind record (an attribute's override) the enumeration rules
    // of buffered content apply.
    template <class R>
    static bool read(R& r, T& out) {
        namespace d = plinwark_doc::entity::json_detail;
        std::size_t variant = 0;
        std::uint16_t width = 0;
        if (r.source() == Source::Buffered) {
            if (!read_buffered(r, variant, width)) return false;
        } else if (!d::LINEWEIGHT_FORM.read(r, variant, width)) {
            return false;
        }
        out = T{static_cast<T::Kind>(variant), width};
        return true;
    }

private:
    template <class R>
    static bool read_buffered(R& r, std::size_t& variant, std::uint16_t& width) {
        namespace d = plinwark_doc::entity::json_detail;
        constexpr std::size_t MM100 = 3;
        bool object_form = false;
        if (!d::read_variant_name(r, d::LINEWEIGHT_FORM.names, variant, object_form)) return false;
        if (!object_form) {
            if (variant == MM100) return r.fail("invalid type: unit variant, expected newtype variant");
            return true;
        }
        if (variant == MM100 ? !read_integer(r, width) : !d::read_unit_value(r)) return false;
        return d::end_variant_object(r);
    }
};

template <>
struct Codec<plinwark_doc::entity::Transparency> {
    using T = plinwark_doc::entity::Transparency;
    template <class S>
    static void write(S& s, const T& v) {
        plinwark_doc::entity::json_detail::TRANSPARENCY_FORM.write(s, static_cast<std::size_t>(v.kind), v.percent);
    }
    template <class R>
    static bool read(R& r, T& out) {
        std::size_t variant = 0;
        std::uint8_t percent = 0;
        if (!plinwark_doc::entity::json_detail::TRANSPARENCY_FORM.read(r, variant, percent)) return false;
        out = T{static_cast<T::Kind>(variant), percent};
        return true;
    }
};

template <>
struct Codec<plinwark_doc::entity::DimKind> {
    using T = plinwark_doc::entity::DimKind;
    template <class S>
    static void write(S& s, const T& v) {
        namespace d = plinwark_doc::entity::json_detail;
        const std::string_view name = d::DIM_KIND_NAMES[static_cast<std::size_t>(v.kind)];
        if (v.kind == T::Kind::Linear)
            d::write_variant_data(s, name, d::LinearData{v.rotation});
        else if (v.kind == T::Kind::Ordinate)
            d::write_variant_data(s, name, d::OrdinateData{v.x_type});
        else
            s.string(name);
    }
    template <class R>
    static bool read(R& r, T& out) {
        namespace d = plinwark_doc::entity::json_detail;
        std::size_t variant = 0;
        bool object_form = false;
        if (!d::read_variant_name(r, d::DIM_KIND_NAMES, variant, object_form)) return false;
        T v = T::plain(static_cast<T::Kind>(variant));
        const bool has_data = v.kind == T::Kind::Linear || v.kind == T::Kind::Ordinate;
        if (!object_form) {
            if (has_data) return r.fail("invalid type: unit variant, expected struct variant");
            out = v;
            return true;
        }
        if (v.kind == T::Kind::Linear) {
            d::LinearData data;
            if (!d::read_variant_data(r, data)) return false;
            v.rotation = data.rotation;
        } else if (v.kind == T::Kind::Ordinate) {
            d::OrdinateData data;
            if (!d::read_variant_data(r, data)) return false;
            v.x_type = data.x_type;
        } else if (!d::read_unit_value(r)) {
            return false;
        }
        if (!d::end_variant_object(r)) return false;
        out = v;
        return true;
    }
};

template <>
struct Codec<plinwark_doc::entity::AssocSnap> {
    using T = plinwark_doc::entity::AssocSnap;
    template <class S>
    static void write(S& s, const T& v) {
        namespace d = plinwark_doc::entity::json_detail;
        const std::string_view name = d::ASSOC_SNAP_NAMES[static_cast<std::size_t>(v.kind)];
        switch (v.kind) {
            case T::Kind::OnCircle:
                d::write_variant_data(s, name, d::OnCircleData{v.angle});
                return;
            case T::Kind::Intersection:
                d::write_variant_data(s, name, d::IntersectionData{v.other});
                return;
            case T::Kind::Vertex:
                d::write_variant_data(s, name, d::VertexData{v.index});
                return;
            default:
                s.string(name);
                return;
        }
    }
    template <class R>
    static bool read(R& r, T& out) {
        namespace d = plinwark_doc::entity::json_detail;
        std::size_t variant = 0;
        bool object_form = false;
        if (!d::read_variant_name(r, d::ASSOC_SNAP_NAMES, variant, object_form)) return false;
        T v = T::plain(static_cast<T::Kind>(variant));
        const bool has_data =
            v.kind == T::Kind::OnCircle || v.kind == T::Kind::Intersection || v.kind == T::Kind::Vertex;
        if (!object_form) {
            if (has_data) return r.fail("invalid type: unit variant, expected struct variant");
            out = v;
            return true;
        }
        bool ok = true;
        switch (v.kind) {
            case T::Kind::OnCircle: {
                d::OnCircleData data;
                ok = d::read_variant_data(r, data);
                v.angle = data.angle;
                break;
            }
            case T::Kind::Intersection: {
                d::IntersectionData data;
                ok = d::read_variant_data(r, data);
                v.other = data.other;
                break;
            }
            case T::Kind::Vertex: {
                d::VertexData data;
                ok = d::read_variant_data(r, data);
                v.index = data.index;
                break;
            }
            default:
                ok = d::read_unit_value(r);
                break;
        }
        if (!ok || !d::end_variant_object(r)) return false;
        out = v;
        return true;
    }
};

}  // namespace plinwark_support::json
