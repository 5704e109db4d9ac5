#pragma once
// Readers: the one set of pull operations through which every record is read.
//
// TextReader reads JSON text directly (the stream path) and reports errors
// with their line and column. NodeReader reads an in-memory Value, either a
// value tree (the tree path) or buffered content (a value read whole before
// its record type was known). A record codec is written once as a template
// over the reader and works with both.
//
// Readers keep the first error; every operation returns false once failed.
// Strings handed out as string_view stay valid until the next operation.
//
// Object protocol: begin_object(expected); then next_key(key, has) until has
// is false, reading or skipping one value after each key; then end_object().
// Array protocol: begin_array(expected); next_element(has) before each
// element; end_array() (which refuses elements not read).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_support/json/error.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_support::json {

// Which path a reader serves; a few rules differ between them.
enum class Source : std::uint8_t { Text, Tree, Buffered };

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// A number as read: an unsigned integer, a negative integer, or a real.
struct Number {
    enum class Type : std::uint8_t { UInt, Int, Float };
    Type type = Type::UInt;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;

    double as_double() const {
        switch (type) {
            case Type::UInt:
                return static_cast<double>(u);
            case Type::Int:
                return static_cast<double>(i);
            case Type::Float:
                return f;
        }
        return f;
    }
    Unexpected unexpected() const {
        switch (type) {
            case Type::UInt:
                return Unexpected::unsigned_int(u);
            case Type::Int:
                return Unexpected::signed_int(i);
            case Type::Float:
                return Unexpected::floating(f);
        }
        return Unexpected::floating(f);
    }
};

// At most this many arrays or objects may be open at once while a value is
// read into a record or a tree.
inline constexpr unsigned MAX_READ_DEPTH = 127;

// Bounds on what one text read may hold, checked while reading: a value past
// a bound is refused at the first byte that exceeds it, before it is built.
// Zero means no bound.
struct Limits {
    // Longest string or key, in bytes once escapes are decoded.
    std::uint64_t max_string_bytes = 0;
    // Longest text; a longer one is refused before anything is read.
    std::uint64_t max_total_bytes = 0;
    // Most values (the top-level value, array elements and member values).
    std::uint64_t max_values = 0;

    // The native project's bounds, those its writer keeps to: strings and
    // keys of at most 4 MiB and at most 64 MiB in all.
    static Limits project();
};

class TextReader {
public:
    explicit TextReader(std::string_view text)
        : p_(text.data()), begin_(text.data()), end_(text.data() + text.size()) {}
    // Reads under the given bounds; a text longer than its total bound fails
    // at once.
    TextReader(std::string_view text, const Limits& limits);

    static constexpr Source source() { return Source::Text; }
    bool failed() const { return failed_; }
    const Error& error() const { return error_; }

    // Records the first error, with the position where reading stopped.
    bool fail(std::string text);
    // Refuses the next value as of the wrong type, describing what it is.
    bool fail_invalid_type_here(std::string_view expected);

    bool peek(Kind& kind);
    bool read_null(std::string_view expected);
    bool read_bool(bool& out, std::string_view expected);
    bool read_number(Number& out, std::string_view expected);
    bool read_string(std::string_view& out, std::string_view expected);

    bool begin_array(std::string_view expected);
    bool next_element(bool& has);
    bool end_array();
    bool begin_object(std::string_view expected);
    bool next_key(std::string_view& key, bool& has);
    bool end_object();

    // Reads and discards one well-formed value, at any depth.
    bool skip_value();
    // Reads one value whole, keeping key order and repeated keys.
    bool buffer_value(Value& out);
    // Reads one value into tree form: keys in order, last repeated key kept.
    bool read_tree(Value& out);
    // After the top-level value only white space may follow.
    bool finish();

private:
    bool syntax(std::string_view text);  // fails at the byte just looked at
    void skip_ws() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\t' || *p_ == '\r')) ++p_;
    }
    // Starts a value: consumes a pending ':' and white space; false at EOF.
    bool start_value();
    bool parse_string(std::string_view& out);
    bool parse_number(Number& out);
    bool parse_literal(std::string_view word);
    bool read_value(Value& out, bool tree);
    bool push_level(bool array);
    // Counts one more value against the value bound.
    bool count_value();
    Unexpected describe_next(std::string& storage);

    const char* p_;
    const char* begin_;
    const char* end_;
    bool failed_ = false;
    bool pending_colon_ = false;
    Limits limits_;
    std::uint64_t values_read_ = 1;  // the top-level value
    Error error_;
    std::string scratch_;
    // One entry per open container: whether no element or key was read yet.
    std::vector<std::uint8_t> first_;
    // Children of the containers being read into values.
    std::vector<Value> values_;
    std::vector<Value::Member> members_;
};

class NodeReader {
public:
    NodeReader(const Value& root, Source source) : cur_(&root), source_(source) {}

    Source source() const { return source_; }
    bool failed() const { return failed_; }
    const Error& error() const { return error_; }

    bool fail(std::string text);
    bool fail_invalid_type_here(std::string_view expected);

    bool peek(Kind& kind);
    bool read_null(std::string_view expected);
    bool read_bool(bool& out, std::string_view expected);
    bool read_number(Number& out, std::string_view expected);
    bool read_string(std::string_view& out, std::string_view expected);

    bool begin_array(std::string_view expected);
    bool next_element(bool& has);
    bool end_array();
    bool begin_object(std::string_view expected);
    bool next_key(std::string_view& key, bool& has);
    bool end_object();

    bool skip_value();
    bool buffer_value(Value& out);
    bool read_tree(Value& out);
    bool finish() { return !failed_; }

    // The value the next operation reads (for codecs that look at it whole).
    const Value* current() const { return cur_; }

private:
    struct Frame {
        const Value* node;
        std::size_t index;
    };
    const Value* take();
    static Unexpected describe(const Value& v);

    const Value* cur_;
    Source source_;
    bool failed_ = false;
    Error error_;
    std::vector<Frame> stack_;
};

}  // namespace plinwark_support::json
