#pragma once
// The JSON kernel: one reader and one writer logic for every stored record.
//
//   to_text(v)                compact JSON text
//   write_text(v, sink)       compact text into a sink (ByteCount,
//                             BoundedBytes, ...); the sink's refusal is the
//                             error
//   to_value(v)               the value tree
//   check_shape(v, state)     the project writer's shape check
//   from_text<T>(text)        the stream path; errors carry line and column
//   from_value<T>(tree)       the tree path
//   from_buffered<T>(value)   buffered content
//   parse(text)               text to value tree
//   print(value, layout)      value tree to text (compact or indented)

#include <expected>
#include <string>
#include <string_view>

#include "plinwark_support/json/codec.hpp"
#include "plinwark_support/json/error.hpp"
#include "plinwark_support/json/number.hpp"
#include "plinwark_support/json/reader.hpp"
#include "plinwark_support/json/record.hpp"
#include "plinwark_support/json/shape.hpp"
#include "plinwark_support/json/tagged.hpp"
#include "plinwark_support/json/value.hpp"
#include "plinwark_support/json/writer.hpp"

namespace plinwark_support::json {

template <class T>
std::string to_text(const T& v) {
    std::string out;
    StringSink sink{out};
    {
        TextWriter<StringSink> w(sink);
        Codec<T>::write(w, v);
    }
    return out;
}

template <class T, class Sink>
std::expected<void, Error> write_text(const T& v, Sink& sink) {
    TextWriter<Sink> w(sink);
    Codec<T>::write(w, v);
    if (!w.finish()) return std::unexpected(w.error());
    return {};
}

template <class T>
Value to_value(const T& v) {
    ValueWriter w;
    Codec<T>::write(w, v);
    return w.take();
}

template <class T>
std::expected<void, Error> check_shape(const T& v, shape::State& state) {
    Codec<T>::write(state, v);
    if (state.failed()) return std::unexpected(state.error());
    return {};
}

template <class T>
std::expected<T, Error> from_text(std::string_view text) {
    TextReader r(text);
    T out{};
    if (!Codec<T>::read(r, out) || !r.finish()) return std::unexpected(r.error());
    return out;
}

// The same under bounds on the text (see Limits): a text past a bound is
// refused with a message naming it, before the oversize value is built.
template <class T>
std::expected<T, Error> from_text(std::string_view text, const Limits& limits) {
    TextReader r(text, limits);
    if (r.failed()) return std::unexpected(r.error());
    T out{};
    if (!Codec<T>::read(r, out) || !r.finish()) return std::unexpected(r.error());
    return out;
}

template <class T>
std::expected<T, Error> from_value(const Value& v) {
    NodeReader r(v, Source::Tree);
    T out{};
    if (!Codec<T>::read(r, out)) return std::unexpected(r.error());
    return out;
}

template <class T>
std::expected<T, Error> from_buffered(const Value& v) {
    NodeReader r(v, Source::Buffered);
    T out{};
    if (!Codec<T>::read(r, out)) return std::unexpected(r.error());
    return out;
}

// Text to value tree: object members in key order, the last of repeated
// keys kept, integers kept as integers.
std::expected<Value, Error> parse(std::string_view text);
// Text to buffered content: members in text order, repeated keys kept.
std::expected<Value, Error> parse_buffered(std::string_view text);

// Prints a value: compact, or the settings-file form (two-space indent, one
// member or element a line, ": " after keys, empty containers as {} and []).
std::string print(const Value& v, Layout layout = Layout::Compact);

}  // namespace plinwark_support::json
