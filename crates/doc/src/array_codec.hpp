#pragma once
// The record descriptions and the kind codec of the array parameters, for
// the files that compile them (array_json.cpp) or test them.

#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

#include "plinwark_doc/array.hpp"
#include "plinwark_doc/array_json.hpp"
#include "plinwark_doc/entity/json_values.hpp"
#include "plinwark_geom/json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_doc::array {

// ------------------------------------------------------------------- JSON

constexpr auto describe(plinwark_support::json::Tag<RectArray>) {
    namespace json = plinwark_support::json;
    using R = RectArray;
    return json::record<R>("RectArray", json::field("cols", &R::cols), json::field("rows", &R::rows),
                           json::field("colSpacing", &R::colSpacing), json::field("rowSpacing", &R::rowSpacing),
                           json::field("axisAngle", &R::axisAngle).defaulted(),
                           json::field("rowElevation", &R::rowElevation).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<PolarArray>) {
    namespace json = plinwark_support::json;
    using P = PolarArray;
    return json::record<P>("PolarArray", json::field("center", &P::center), json::field("items", &P::items),
                           json::field("fill", &P::fill), json::field("rotate", &P::rotate),
                           json::field("rows", &P::rows).defaulted(),
                           json::field("rowSpacing", &P::rowSpacing).defaulted(),
                           json::field("rowElevation", &P::rowElevation).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<ReplacedItem>) {
    namespace json = plinwark_support::json;
    using R = ReplacedItem;
    return json::record<R>("ReplacedItem", json::field("i", &R::i), json::field("j", &R::j),
                           json::field("level", &R::level).defaulted(), json::field("block", &R::block));
}

// `sourceEdit` is left out of the description: it is never written, and a
// record read has none.
constexpr auto describe(plinwark_support::json::Tag<ArrayParams>) {
    namespace json = plinwark_support::json;
    using A = ArrayParams;
    return json::record<A>("ArrayParams", json::field("source", &A::source), json::field("kind", &A::kind),
                           json::field("levels", &A::levels).defaulted(),
                           json::field("levelSpacing", &A::levelSpacing).defaulted(),
                           json::field("replaced", &A::replaced).omit_if_empty());
}

namespace json_detail {

inline constexpr std::array<std::string_view, 2> KIND_TAGS{"rect", "polar"};

// Reads the record of the variant `index` from a buffered object (tag
// removed) or array (tag removed).
template <class R>
bool read_kind_at(R& r, std::size_t index, ArrayKind& out) {
    namespace json = plinwark_support::json;
    if (index == 0) {
        RectArray rect;
        if (!json::Codec<RectArray>::read(r, rect)) return false;
        out = rect;
        return true;
    }
    PolarArray polar;
    if (!json::Codec<PolarArray>::read(r, polar)) return false;
    out = polar;
    return true;
}

// [tag, members...]: the tag first, then the variant's members by position.
template <class R>
bool read_kind_array(R& r, ArrayKind& out) {
    namespace json = plinwark_support::json;
    json::Value buf;
    if (!r.buffer_value(buf)) return false;
    json::Value::Array& items = buf.as_array();
    if (items.empty()) return r.fail(json::msg_missing_field("type"));
    if (!items.front().is_string()) {
        json::NodeReader probe(items.front(), json::Source::Buffered);
        probe.fail_invalid_type_here("variant identifier");
        return r.fail(probe.error().text());
    }
    std::size_t index = KIND_TAGS.size();
    for (std::size_t i = 0; i < KIND_TAGS.size(); ++i)
        if (KIND_TAGS[i] == items.front().as_string()) index = i;
    if (index == KIND_TAGS.size()) return r.fail(json::msg_unknown_variant(items.front().as_string(), KIND_TAGS));
    items.erase(items.begin());
    json::NodeReader nr(buf, json::Source::Buffered);
    if (!read_kind_at(nr, index, out) || nr.failed()) return r.fail(nr.error().text());
    return true;
}

}  // namespace json_detail

}  // namespace plinwark_doc::array

namespace plinwark_support::json {

// The kind is one object: "type" first, then the variant's members.
template <>
struct Codec<plinwark_doc::array::ArrayKind> {
    using T = plinwark_doc::array::ArrayKind;

    template <class S>
    static void write(S& s, const T& v) {
        s.begin_object();
        s.field("type");
        s.string(v.tag());
        std::visit([&](const auto& rec) { write_record_fields(s, rec); },
                   static_cast<const plinwark_doc::array::ArrayKindVariant&>(v));
        s.end_object();
    }

    template <class R>
    static bool read(R& r, T& out) {
        namespace d = plinwark_doc::array::json_detail;
        Kind k{};
        if (!r.peek(k)) return false;
        if (k == Kind::Array) return d::read_kind_array(r, out);
        return read_internally_tagged(r, "type", "ArrayKind", d::KIND_TAGS, [&](std::size_t index, NodeReader& nr) {
            return d::read_kind_at(nr, index, out);
        });
    }
};

}  // namespace plinwark_support::json
