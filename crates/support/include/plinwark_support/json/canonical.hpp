#pragma once
// Canonical JSON text (the JSON Canonicalization Scheme of RFC 8785): the
// bytes two programs agree on when they hash or compare a value.
//
// It is the kernel's text writer in its Canonical layout (no white space,
// numbers in ECMAScript form, integers written as the double they are),
// fed from a value tree whose object members are emitted in the order of
// their keys' UTF-16 code units. Strings take the writer's escaping, which
// is the scheme's minimal one: '"', '\\', \b \t \n \f \r by name and other
// control characters as \u00xx in lower case.
//
//   canonical_text(value, max)   the canonical bytes, refused past max bytes
//   to_canonical(record, max)    the same for a described record, through
//                                its value tree

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_support/json/codec.hpp"
#include "plinwark_support/json/error.hpp"
#include "plinwark_support/json/value.hpp"
#include "plinwark_support/json/writer.hpp"

namespace plinwark_support::json {

// True when key a sorts before key b by UTF-16 code units (the order the
// scheme sorts members in). It differs from byte order only between a
// character above U+FFFF and one from U+E000 to U+FFFF.
bool utf16_less(std::string_view a, std::string_view b);

// A string that holds at most `max` bytes. A write that would pass the
// bound fails and appends nothing; the refusal's text is the caller's.
class CappedSink {
public:
    CappedSink(std::size_t max, std::string_view refusal) : max_(max), refusal_(refusal) {}
    bool write(const char* p, std::size_t n) {
        if (n > max_ - out_.size()) return false;
        out_.append(p, n);
        return true;
    }
    const std::string& bytes() const { return out_; }
    std::string take() { return std::move(out_); }
    std::string_view error_text() const { return refusal_; }

private:
    std::size_t max_;
    std::string_view refusal_;
    std::string out_;
};

// Emits v into a writer (of any sink) with members in canonical order.
// Numbers go through the writer's number events, so the layout decides
// their form; a canonical text needs Layout::Canonical.
template <class W>
void emit_canonical(W& w, const Value& v);

namespace detail {
void sorted_members(const Value::Object& obj, std::vector<const Value::Member*>& out);
}

template <class W>
void emit_canonical(W& w, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            w.null();
            return;
        case Value::Type::Bool:
            w.boolean(v.as_bool());
            return;
        case Value::Type::UInt:
            w.u64(v.as_uint());
            return;
        case Value::Type::Int:
            w.i64(v.as_int());
            return;
        case Value::Type::Float:
            w.f64(v.as_float());
            return;
        case Value::Type::String:
            w.string(v.as_string());
            return;
        case Value::Type::Array:
            w.begin_array();
            for (const Value& e : v.as_array()) {
                if (w.failed()) return;
                emit_canonical(w, e);
            }
            w.end_array();
            return;
        case Value::Type::Object: {
            std::vector<const Value::Member*> members;
            detail::sorted_members(v.as_object(), members);
            w.begin_map();
            for (const Value::Member* m : members) {
                if (w.failed()) return;
                w.map_key(m->first);
                emit_canonical(w, m->second);
            }
            w.end_map();
            return;
        }
    }
}

// The canonical text of v into any sink; the sink's refusal is the error.
template <class Sink>
std::expected<void, Error> write_canonical(const Value& v, Sink& sink) {
    TextWriter<Sink> w(sink, Layout::Canonical);
    emit_canonical(w, v);
    if (!w.finish()) return std::unexpected(w.error());
    return {};
}

// The canonical text of v, refused with `refusal` when it would pass `max`
// bytes.
std::expected<std::string, Error> canonical_text(const Value& v, std::size_t max, std::string_view refusal);

// The canonical text of a described record, through its value tree (where
// a real that is not finite is null).
template <class T>
std::expected<std::string, Error> to_canonical(const T& record, std::size_t max, std::string_view refusal) {
    ValueWriter w;
    Codec<T>::write(w, record);
    return canonical_text(w.take(), max, refusal);
}

}  // namespace plinwark_support::json
