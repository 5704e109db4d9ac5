#pragma once
// Readers of enums whose variant is told by something other than a field
// of fixed type: an inner tag (a member of the variant's own object, such
// as an entity's "type") and no tag at all (variants tried in order).
// Both read the value whole first (buffered content) and then read the
// chosen variant from the buffer.

#include <span>
#include <string>
#include <string_view>

#include "plinwark_support/json/error.hpp"
#include "plinwark_support/json/reader.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_support::json {

// Reads an object whose member `tag` names its variant among `variants`.
// read_variant(index, NodeReader&) reads the variant from the buffered
// object, the tag member removed. Errors of the variant's reader are
// reported by r, at its position.
template <class R, class F>
bool read_internally_tagged(R& r, std::string_view tag, std::string_view enum_name,
                            std::span<const std::string_view> variants, F&& read_variant) {
    Kind k = Kind::Null;
    if (!r.peek(k)) return false;
    if (k != Kind::Object) return r.fail_invalid_type_here("internally tagged enum " + std::string(enum_name));
    Value buf;
    if (!r.buffer_value(buf)) return false;
    Value::Object& obj = buf.as_object();
    std::size_t at = obj.size();
    for (std::size_t i = 0; i < obj.size(); ++i) {
        if (obj[i].first != tag) continue;
        if (at != obj.size()) return r.fail(msg_duplicate_field(tag));
        at = i;
    }
    if (at == obj.size()) return r.fail(msg_missing_field(tag));
    const Value& name = obj[at].second;
    if (!name.is_string()) {
        NodeReader probe(name, Source::Buffered);
        probe.fail_invalid_type_here("variant identifier");
        return r.fail(probe.error().text());
    }
    std::size_t index = variants.size();
    for (std::size_t i = 0; i < variants.size(); ++i)
        if (variants[i] == name.as_string()) index = i;
    if (index == variants.size()) return r.fail(msg_unknown_variant(name.as_string(), variants));
    obj.erase(obj.begin() + static_cast<std::ptrdiff_t>(at));
    NodeReader nr(buf, Source::Buffered);
    if (!read_variant(index, nr) || nr.failed()) return r.fail(nr.error().text());
    return true;
}

// Reads a value of an untagged enum: each attempt(NodeReader&) is tried in
// order on the buffered value; the first that succeeds wins. When none
// does: "data did not match any variant of untagged enum {enum_name}".
template <class R, class... Attempts>
bool read_untagged(R& r, std::string_view enum_name, Attempts&&... attempts) {
    Value buf;
    if (!r.buffer_value(buf)) return false;
    auto try_one = [&](auto& attempt) {
        NodeReader nr(buf, Source::Buffered);
        return attempt(nr) && !nr.failed();
    };
    if ((try_one(attempts) || ...)) return true;
    return r.fail("data did not match any variant of untagged enum " + std::string(enum_name));
}

}  // namespace plinwark_support::json
