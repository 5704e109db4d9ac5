#pragma once
// The codecs of the entity kinds and of the entity envelope (declared in
// plinwark_doc/entity/json.hpp), for the source files that compile them.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "plinwark_doc/entity/json.hpp"
#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_doc/entity/json_values.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_doc::entity::json_detail {

// The kind tags in variant order, as the kind reader lists them.
inline constexpr std::array<std::string_view, KIND_COUNT> KIND_TAGS{
    "line",  "point", "circle", "arc",    "ellipse",  "lwPolyline", "polyline3d", "spline", "helix",     "ray",
    "xLine", "text",  "mText",  "attDef", "insert",   "dimension",  "mLine",      "leader", "mLeader",   "hatch",
    "solid", "trace", "face3d", "region", "viewport", "image",      "wipeout",    "table",  "tolerance", "unknown"};

// Reads the record of variant I from buffered members (an object without
// its tag, or the list of member values) into `out`.
template <std::size_t I, class R>
bool read_kind_record(R& r, EntityKind& out) {
    using Rec = KindRecord<I>;
    Rec rec{};
    if (!sj::Codec<Rec>::read(r, rec)) return false;
    out.template emplace<I>(std::move(rec));
    return true;
}

template <class R, std::size_t... I>
bool read_kind_at(R& r, std::size_t index, EntityKind& out, std::index_sequence<I...>) {
    bool ok = false;
    ((index == I ? (ok = read_kind_record<I>(r, out), true) : false) || ...);
    return ok;
}

// The name the record of variant `index` goes by in messages.
template <std::size_t... I>
std::string_view kind_record_name(std::size_t index, std::index_sequence<I...>) {
    std::string_view name;
    ((index == I ? (name = sj::description<KindRecord<I>>().name, true) : false) || ...);
    return name;
}

// The number of members of the record of variant `index`.
template <std::size_t... I>
std::size_t kind_member_count(std::size_t index, std::index_sequence<I...>) {
    std::size_t n = 0;
    ((index == I ? (n = sj::description<KindRecord<I>>().size, true) : false) || ...);
    return n;
}

// The position of the first member of record R, from `given` on, that an
// array form cannot leave off (one without a default, optional members
// included), or the member count when there is none.
template <class R>
std::size_t first_required_from(std::size_t given) {
    const auto& d = sj::description<R>();
    std::size_t found = d.size;
    if (d.all_default) return found;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    if (found == d.size && i >= given && !f.has_default()) found = i;
                    ++i;
                }(),
                ...);
        },
        d.fields);
    return found;
}

template <std::size_t... I>
std::size_t kind_first_required_from(std::size_t index, std::size_t given, std::index_sequence<I...>) {
    std::size_t at = 0;
    ((index == I ? (at = first_required_from<KindRecord<I>>(given), true) : false) || ...);
    return at;
}

// The tag of a kind, read where it stands in the text so that a bad or
// unknown tag is reported at its value.
template <class R>
bool read_kind_tag(R& r, std::size_t& index) {
    std::string_view name;
    if (!r.read_string(name, "variant identifier")) return false;
    for (std::size_t i = 0; i < KIND_TAGS.size(); ++i)
        if (KIND_TAGS[i] == name) {
            index = i;
            return true;
        }
    return r.fail(sj::msg_unknown_variant(name, KIND_TAGS));
}

// Reads the record of the kind at `index` from its buffered members (an
// object, or the list of member values). The record's errors carry no
// position of their own and take the one `r` has reached.
template <class R>
bool read_buffered_kind(R& r, std::size_t index, const sj::Value& members, EntityKind& out) {
    sj::NodeReader nr(members, sj::Source::Buffered);
    if (!read_kind_at(nr, index, out, std::make_index_sequence<KIND_COUNT>{}) || nr.failed())
        return r.fail(nr.error().text());
    return true;
}

// The object form: "type" may stand anywhere. It is taken out as it comes
// (a second one fails just past its key); every other member is buffered
// with its key, in reading order, for the record's reader.
template <class R>
bool read_kind_object(R& r, EntityKind& out) {
    if (!r.begin_object("internally tagged enum EntityKind")) return false;
    sj::Value buf = sj::Value::object();
    sj::Value::Object& members = buf.as_object();
    std::size_t index = KIND_TAGS.size();
    bool has = false;
    std::string_view key;
    for (;;) {
        if (!r.next_key(key, has)) return false;
        if (!has) break;
        if (key == "type") {
            if (index != KIND_TAGS.size()) return r.fail(sj::msg_duplicate_field("type"));
            if (!read_kind_tag(r, index)) return false;
            continue;
        }
        members.emplace_back(std::string(key), sj::Value{});
        if (!r.buffer_value(members.back().second)) return false;
    }
    if (!r.end_object()) return false;
    if (index == KIND_TAGS.size()) return r.fail(sj::msg_missing_field("type"));
    return read_buffered_kind(r, index, buf, out);
}

// The array form: the tag, then the record's member values in declared
// order. Too few values fail at the first member that cannot be left off,
// named by its position; too many with the count given.
template <class R>
bool read_kind_array(R& r, EntityKind& out) {
    if (!r.begin_array("internally tagged enum EntityKind")) return false;
    bool has = false;
    if (!r.next_element(has)) return false;
    if (!has) {
        if (!r.end_array()) return false;
        return r.fail(sj::msg_missing_field("type"));
    }
    std::size_t index = KIND_TAGS.size();
    if (!read_kind_tag(r, index)) return false;
    sj::Value buf = sj::Value::array();
    sj::Value::Array& items = buf.as_array();
    for (;;) {
        if (!r.next_element(has)) return false;
        if (!has) break;
        items.emplace_back();
        if (!r.buffer_value(items.back())) return false;
    }
    if (!r.end_array()) return false;
    const std::size_t members = kind_member_count(index, std::make_index_sequence<KIND_COUNT>{});
    if (items.size() > members) {
        const std::string expected =
            std::to_string(members) + (members == 1 ? " element in sequence" : " elements in sequence");
        return r.fail(sj::msg_invalid_length(items.size(), expected));
    }
    const std::size_t required = kind_first_required_from(index, items.size(), std::make_index_sequence<KIND_COUNT>{});
    if (required < members) {
        const std::string_view name = kind_record_name(index, std::make_index_sequence<KIND_COUNT>{});
        return r.fail(sj::msg_invalid_length(required, sj::struct_with_elements(name, members)));
    }
    return read_buffered_kind(r, index, buf, out);
}

}  // namespace plinwark_doc::entity::json_detail

namespace plinwark_support::json {

// A kind is one object: "type" with the kind's tag first, then the members
// of its record. Read from an object whose "type" may stand anywhere, or
// from an array holding the tag and then the member values.
template <>
struct CodecImpl<plinwark_doc::entity::EntityKind> {
    using T = plinwark_doc::entity::EntityKind;

    template <class S>
    static void write(S& s, const T& v) {
        s.begin_object();
        s.field("type");
        s.string(v.tag());
        v.visit([&](const auto& rec) { write_record_fields(s, rec); });
        s.end_object();
    }

    template <class R>
    static bool read(R& r, T& out) {
        namespace d = plinwark_doc::entity::json_detail;
        Kind k{};
        if (!r.peek(k)) return false;
        if (k == Kind::Array) return d::read_kind_array(r, out);
        if (k == Kind::Object) return d::read_kind_object(r, out);
        return r.fail_invalid_type_here("internally tagged enum EntityKind");
    }
};

// {"handle":7,"common":{...},"kind":{...}}. Reading takes the members in
// any order (others skipped, repeated ones refused); a missing "common" is
// the default one. The array form is [handle, common, kind] with "common"
// optional only when the kind is also left off, which then fails.
template <>
struct CodecImpl<plinwark_doc::entity::Entity> {
    using T = plinwark_doc::entity::Entity;
    static constexpr std::string_view EXPECTED = "struct Entity";

    template <class S>
    static void write(S& s, const T& v) {
        s.begin_object();
        s.field("handle");
        Codec<plinwark_doc::entity::Handle>::write(s, v.handle);
        s.field("common");
        Codec<plinwark_doc::entity::Common>::write(s, v.common);
        s.field("kind");
        Codec<plinwark_doc::entity::EntityKind>::write(s, v.kind);
        s.end_object();
    }

    template <class R>
    static bool read(R& r, T& out) {
        Kind k{};
        if (!r.peek(k)) return false;
        if (k == Kind::Array) return read_array(r, out);
        if (k != Kind::Object) return r.fail_invalid_type_here(EXPECTED);
        if (!r.begin_object(EXPECTED)) return false;
        T e;
        bool seen_handle = false;
        bool seen_common = false;
        bool seen_kind = false;
        bool has = false;
        std::string_view key;
        while (r.next_key(key, has) && has) {
            if (key == "handle") {
                if (seen_handle) return r.fail(msg_duplicate_field("handle"));
                seen_handle = true;
                if (!Codec<plinwark_doc::entity::Handle>::read(r, e.handle)) return false;
            } else if (key == "common") {
                if (seen_common) return r.fail(msg_duplicate_field("common"));
                seen_common = true;
                if (!Codec<plinwark_doc::entity::Common>::read(r, e.common)) return false;
            } else if (key == "kind") {
                if (seen_kind) return r.fail(msg_duplicate_field("kind"));
                seen_kind = true;
                if (!Codec<plinwark_doc::entity::EntityKind>::read(r, e.kind)) return false;
            } else if (!r.skip_value()) {
                return false;
            }
        }
        if (!r.end_object()) return false;
        if (!seen_handle) return r.fail(msg_missing_field("handle"));
        if (!seen_kind) return r.fail(msg_missing_field("kind"));
        out = std::move(e);
        return true;
    }

private:
    template <class R>
    static bool read_array(R& r, T& out) {
        static const std::string with_elements = struct_with_elements("Entity", 3);
        if (!r.begin_array(EXPECTED)) return false;
        T e;
        bool has = false;
        if (!r.next_element(has)) return false;
        if (!has) return r.fail(msg_invalid_length(0, with_elements));
        if (!Codec<plinwark_doc::entity::Handle>::read(r, e.handle)) return false;
        if (!r.next_element(has)) return false;
        if (has) {
            if (!Codec<plinwark_doc::entity::Common>::read(r, e.common)) return false;
            if (!r.next_element(has)) return false;
        }
        // The kind is required; its absence is reported as two elements
        // given, the common properties counting as given by their default.
        if (!has) return r.fail(msg_invalid_length(2, with_elements));
        if (!Codec<plinwark_doc::entity::EntityKind>::read(r, e.kind)) return false;
        if (!r.end_array()) return false;
        out = std::move(e);
        return true;
    }
};

}  // namespace plinwark_support::json
