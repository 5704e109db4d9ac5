#pragma once
// Errors of the JSON kernel and the texts they carry.
//
// The reader reports the same kinds of failure whatever it reads from (JSON
// text, a value tree or buffered content): missing, duplicate and unknown
// fields, values of the wrong type or out of range, arrays of the wrong
// length and unknown variant names. The message builders below give every
// record the same wording. On the text path the reader adds
// " at line L column C" to the message.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plinwark_support::json {

class Error {
public:
    Error() = default;
    explicit Error(std::string text, std::uint64_t line = 0, std::uint64_t column = 0)
        : text_(std::move(text)), line_(line), column_(column) {}

    // The message without its position.
    const std::string& text() const { return text_; }
    // 1-based line and column (in bytes) where reading stopped; 0 when the
    // error has no position (tree path, writers).
    std::uint64_t line() const { return line_; }
    std::uint64_t column() const { return column_; }

    // The full sentence for the user: the text, then the position if any.
    std::string message() const;

    friend bool operator==(const Error&, const Error&) = default;

private:
    std::string text_;
    std::uint64_t line_ = 0;
    std::uint64_t column_ = 0;
};

// A description of a value met where another was expected, as it appears
// inside "invalid type" and "invalid value" messages.
struct Unexpected {
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, Str, Seq, Map };
    Kind kind = Kind::Null;
    bool b = false;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
    std::string_view s;

    static Unexpected null() { return {}; }
    static Unexpected boolean(bool v) {
        Unexpected e;
        e.kind = Kind::Bool;
        e.b = v;
        return e;
    }
    static Unexpected unsigned_int(std::uint64_t v) {
        Unexpected e;
        e.kind = Kind::Unsigned;
        e.u = v;
        return e;
    }
    static Unexpected signed_int(std::int64_t v) {
        Unexpected e;
        e.kind = Kind::Signed;
        e.i = v;
        return e;
    }
    static Unexpected floating(double v) {
        Unexpected e;
        e.kind = Kind::Float;
        e.f = v;
        return e;
    }
    static Unexpected str(std::string_view v) {
        Unexpected e;
        e.kind = Kind::Str;
        e.s = v;
        return e;
    }
    static Unexpected seq() {
        Unexpected e;
        e.kind = Kind::Seq;
        return e;
    }
    static Unexpected map() {
        Unexpected e;
        e.kind = Kind::Map;
        return e;
    }

    // "null", "boolean `true`", "integer `5`", "floating point `7.0`",
    // "string \"x\"", "sequence", "map".
    std::string describe() const;
};

// Outside input quoted in a message (a string value, an unknown key or
// variant name) is cut to this many characters, then "…", so that no message
// grows with the input.
inline constexpr std::size_t MAX_QUOTED_CHARS = 100;

// Message builders. Each returns the message text without position.
std::string msg_invalid_type(const Unexpected& got, std::string_view expected);
std::string msg_invalid_value(const Unexpected& got, std::string_view expected);
std::string msg_invalid_length(std::uint64_t len, std::string_view expected);
std::string msg_missing_field(std::string_view field);
std::string msg_duplicate_field(std::string_view field);
std::string msg_unknown_field(std::string_view field, std::span<const std::string_view> expected);
std::string msg_unknown_variant(std::string_view variant, std::span<const std::string_view> expected);

// The list of names inside unknown-field and unknown-variant messages: one
// name alone in backticks, two joined by " or ", three or more as
// "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);

// "struct Name with N elements" ("1 element" for one).
std::string struct_with_elements(std::string_view name, std::size_t count);

}  // namespace plinwark_support::json
