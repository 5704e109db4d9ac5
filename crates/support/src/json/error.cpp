#include "plinwark_support/json/error.hpp"

#include <fmt/format.h>

#include "plinwark_support/json/number.hpp"
#include "plinwark_support/json/writer.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_support::json {

std::string Error::message() const {
    if (line_ == 0) return text_;
    return fmt::format("{} at line {} column {}", text_, line_, column_);
}

std::string Unexpected::describe() const {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return b ? "boolean `true`" : "boolean `false`";
        case Kind::Unsigned:
            return fmt::format("integer `{}`", u);
        case Kind::Signed:
            return fmt::format("integer `{}`", i);
        case Kind::Float:
            return fmt::format("floating point `{}`", format_f64(f));
        case Kind::Str: {
            std::string out = "string ";
            append_escaped(out, unicode::shorten(s, MAX_QUOTED_CHARS));
            return out;
        }
        case Kind::Seq:
            return "sequence";
        case Kind::Map:
            return "map";
    }
    return "value";
}

std::string msg_invalid_type(const Unexpected& got, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", got.describe(), expected);
}

std::string msg_invalid_value(const Unexpected& got, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", got.describe(), expected);
}

std::string msg_invalid_length(std::uint64_t len, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", len, expected);
}

std::string msg_missing_field(std::string_view field) { return fmt::format("missing field `{}`", field); }

std::string msg_duplicate_field(std::string_view field) { return fmt::format("duplicate field `{}`", unicode::shorten(field, MAX_QUOTED_CHARS)); }

std::string one_of(std::span<const std::string_view> names) {
    switch (names.size()) {
        case 0:
            return {};
        case 1:
            return fmt::format("`{}`", names[0]);
        case 2:
            return fmt::format("`{}` or `{}`", names[0], names[1]);
        default: {
            std::string out = "one of ";
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (k) out += ", ";
                out += '`';
                out += names[k];
                out += '`';
            }
            return out;
        }
    }
}

std::string msg_unknown_field(std::string_view field, std::span<const std::string_view> expected) {
    const std::string quoted = unicode::shorten(field, MAX_QUOTED_CHARS);
    if (expected.empty()) return fmt::format("unknown field `{}`, there are no fields", quoted);
    return fmt::format("unknown field `{}`, expected {}", quoted, one_of(expected));
}

std::string msg_unknown_variant(std::string_view variant, std::span<const std::string_view> expected) {
    const std::string quoted = unicode::shorten(variant, MAX_QUOTED_CHARS);
    if (expected.empty()) return fmt::format("unknown variant `{}`, there are no variants", quoted);
    return fmt::format("unknown variant `{}`, expected {}", quoted, one_of(expected));
}

std::string struct_with_elements(std::string_view name, std::size_t count) {
    return fmt::format("struct {} with {} element{}", name, count, count == 1 ? "" : "s");
}

}  // namespace plinwark_support::json
