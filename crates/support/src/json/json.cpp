#include "plinwark_support/json.hpp"

namespace plinwark_support::json {

namespace {

std::expected<Value, Error> parse_with(std::string_view text, bool tree) {
    TextReader r(text);
    Value out;
    const bool ok = tree ? r.read_tree(out) : r.buffer_value(out);
    if (!ok || !r.finish()) return std::unexpected(r.error());
    return out;
}

}  // namespace

std::expected<Value, Error> parse(std::string_view text) { return parse_with(text, true); }

std::expected<Value, Error> parse_buffered(std::string_view text) { return parse_with(text, false); }

std::string print(const Value& v, Layout layout) {
    std::string out;
    StringSink sink{out};
    {
        TextWriter<StringSink> w(sink, layout);
        Codec<Value>::write(w, v);
    }
    return out;
}

std::string parse_u64_key(std::string_view key, std::uint64_t& out) {
    if (key.empty() || !(key[0] == '-' || (key[0] >= '0' && key[0] <= '9')))
        return "invalid value: expected key to be a number in quotes";
    // The key must be exactly one JSON number.
    TextReader r(key);
    Number n;
    if (!r.read_number(n, "u64")) return r.error().text();
    if (!r.finish()) return "expected `\"`";
    switch (n.type) {
        case Number::Type::UInt:
            out = n.u;
            return {};
        case Number::Type::Int:
            return msg_invalid_value(n.unexpected(), "u64");
        case Number::Type::Float:
            return msg_invalid_type(n.unexpected(), "u64");
    }
    return {};
}

}  // namespace plinwark_support::json
