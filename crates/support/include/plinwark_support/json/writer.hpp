#pragma once
// Serializers: the one set of events through which every record is written.
//
// A record's codec calls begin_object / field / ... / end_object and the
// scalar events; the serializer decides what that means:
// - TextWriter<Sink> produces JSON text (compact, or the indented settings
//   form) into a sink: a string, the byte counter, the bounded buffer;
// - ValueWriter builds a value tree;
// - shape::State (shape.hpp) checks the project's work and nesting limits.
// Serializers keep the first error and ignore every event after it, so a
// codec needs no error plumbing; loops over long sequences may test
// failed() to stop early.
//
// Events:
//   begin_object() field(key)... end_object()      a record
//   begin_map() map_key(k)/map_key_u64(h)... end_map()  a map or free object
//   begin_array() ... end_array()
//   begin_variant(name) <value> end_variant()      {"name": value}
//   null() boolean(b) u64(v) i64(v) f64(v) string(s)

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_support/json/error.hpp"
#include "plinwark_support/json/number.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_support::json {

// Appends the JSON string form of s (quotes included) to out: '"' and '\\'
// escaped, \b \t \n \f \r by name, other control characters as \u00xx, all
// else unchanged.
void append_escaped(std::string& out, std::string_view s);

// ---------------------------------------------------------------- sinks

// Appends to a caller-owned string. Never fails.
struct StringSink {
    std::string& out;
    bool write(const char* p, std::size_t n) {
        out.append(p, n);
        return true;
    }
    std::string_view error_text() const { return {}; }
};

// The native project's size bound: 64 MiB.
inline constexpr std::uint64_t PROJECT_MAX_BYTES = 67'108'864;
inline constexpr std::string_view PROJECT_TOO_LARGE = "native project exceeds 64 MiB";

// Counts bytes only. A write that would bring the total past 64 MiB fails
// and is not counted.
class ByteCount {
public:
    bool write(const char*, std::size_t n) {
        if (n > PROJECT_MAX_BYTES - count_) return false;
        count_ += n;
        return true;
    }
    std::uint64_t count() const { return count_; }
    std::string_view error_text() const { return PROJECT_TOO_LARGE; }

private:
    std::uint64_t count_ = 0;
};

// A growable output buffer bounded at 64 MiB. A write that would grow it past
// the bound fails and appends nothing.
class BoundedBytes {
public:
    bool write(const char* p, std::size_t n) {
        if (n > PROJECT_MAX_BYTES - buf_.size()) return false;
        buf_.append(p, n);
        return true;
    }
    const std::string& bytes() const { return buf_; }
    std::string take() { return std::move(buf_); }
    std::string_view error_text() const { return PROJECT_TOO_LARGE; }

private:
    std::string buf_;
};

// ---------------------------------------------------------------- text

enum class Layout : std::uint8_t {
    Compact,    // no white space at all
    Pretty,     // two-space indent, one member or element a line, ": "
    Canonical,  // compact, every number in ECMAScript form (canonical.hpp)
};

// Which bytes of a string need an escape: 0 none, else the letter after
// the backslash ('u' for the \u00xx form).
inline constexpr std::array<char, 256> ESCAPE_TABLE = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 'u';
    t['\b'] = 'b';
    t['\t'] = 't';
    t['\n'] = 'n';
    t['\f'] = 'f';
    t['\r'] = 'r';
    t['"'] = '"';
    t['\\'] = '\\';
    return t;
}();

// Writes JSON text into a sink. Output is gathered in a buffer and handed
// to the sink in blocks; finish() hands over the rest and reports the
// sink's refusal, if any. Text layout is the same for every sink.
template <class Sink>
class TextWriter {
public:
    explicit TextWriter(Sink& sink, Layout layout = Layout::Compact)
        : sink_(sink), pretty_(layout == Layout::Pretty), ecma_(layout == Layout::Canonical) {}
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    ~TextWriter() { flush(); }

    bool failed() const { return failed_; }
    const Error& error() const { return error_; }

    // Hands all buffered text to the sink; false when the sink refused.
    bool finish() {
        flush();
        return !failed_;
    }

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_map() { open('{'); }
    void end_map() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    void field(std::string_view key) { key_text(key); }
    void map_key(std::string_view key) { key_text(key); }
    void map_key_u64(std::uint64_t key) {
        char buf[24];
        std::size_t n = format_u64(key, buf);
        key_text(std::string_view(buf, n));
    }

    void begin_variant(std::string_view name) {
        open('{');
        key_text(name);
    }
    void end_variant() { close('}'); }

    void null() { scalar("null", 4); }
    void boolean(bool v) { v ? scalar("true", 4) : scalar("false", 5); }
    void u64(std::uint64_t v) {
        if (ecma_) return f64(static_cast<double>(v));
        char b[24];
        scalar(b, format_u64(v, b));
    }
    void i64(std::int64_t v) {
        if (ecma_) return f64(static_cast<double>(v));
        char b[24];
        scalar(b, format_i64(v, b));
    }
    void f64(double v) {
        if (failed_) return;
        before_value();
        reserve(F64_TEXT_MAX);
        len_ += ecma_ ? format_f64_ecma(v, buf_ + len_) : format_f64(v, buf_ + len_);
    }
    void string(std::string_view s) {
        if (failed_) return;
        before_value();
        quoted(s);
    }

private:
    static constexpr std::size_t BUF = 1 << 16;
    struct Level {
        bool first = true;
        bool array = false;
    };

    void flush() {
        if (len_ == 0 || failed_) {
            len_ = 0;
            return;
        }
        if (!sink_.write(buf_, len_)) {
            failed_ = true;
            error_ = Error(std::string(sink_.error_text()));
        }
        len_ = 0;
    }
    void reserve(std::size_t n) {
        if (BUF - len_ < n) flush();
    }
    void put(const char* p, std::size_t n) {
        if (BUF - len_ < n) {
            flush();
            if (n > BUF) {
                if (!failed_ && !sink_.write(p, n)) {
                    failed_ = true;
                    error_ = Error(std::string(sink_.error_text()));
                }
                return;
            }
        }
        std::memcpy(buf_ + len_, p, n);
        len_ += n;
    }
    void put(char c) {
        if (len_ == BUF) flush();
        buf_[len_++] = c;
    }
    void quoted(std::string_view s) {
        std::size_t k = 0;
        while (k < s.size() && ESCAPE_TABLE[static_cast<unsigned char>(s[k])] == 0) ++k;
        if (k == s.size()) {
            put('"');
            put(s.data(), s.size());
            put('"');
            return;
        }
        scratch_.clear();
        append_escaped(scratch_, s);
        put(scratch_.data(), scratch_.size());
    }
    void newline_indent(std::size_t depth) {
        put('\n');
        for (std::size_t k = 0; k < depth; ++k) put("  ", 2);
    }
    // Separator before a value: in an array, the comma (and line break);
    // in an object the key has written it already.
    void before_value() {
        if (stack_.empty()) return;
        Level& l = stack_.back();
        if (!l.array) return;
        if (!l.first) put(',');
        l.first = false;
        if (pretty_) newline_indent(stack_.size());
    }
    void key_text(std::string_view key) {
        if (failed_) return;
        Level& l = stack_.back();
        const bool comma = !l.first;
        l.first = false;
        if (pretty_) {
            if (comma) put(',');
            newline_indent(stack_.size());
            quoted(key);
            put(": ", 2);
            return;
        }
        if (key.size() <= 256 && plain(key)) {
            // Fast path: ,"key": in one go.
            reserve(key.size() + 4);
            char* o = buf_ + len_;
            if (comma) *o++ = ',';
            *o++ = '"';
            std::memcpy(o, key.data(), key.size());
            o += key.size();
            *o++ = '"';
            *o++ = ':';
            len_ = static_cast<std::size_t>(o - buf_);
            return;
        }
        if (comma) put(',');
        quoted(key);
        put(':');
    }
    static bool plain(std::string_view s) {
        for (char c : s)
            if (ESCAPE_TABLE[static_cast<unsigned char>(c)] != 0) return false;
        return true;
    }
    void scalar(const char* p, std::size_t n) {
        if (failed_) return;
        before_value();
        put(p, n);
    }
    void open(char c) {
        if (failed_) return;
        before_value();
        put(c);
        stack_.push_back(Level{true, c == '['});
    }
    void close(char c) {
        if (failed_) return;
        const bool empty = stack_.back().first;
        stack_.pop_back();
        if (pretty_ && !empty) newline_indent(stack_.size());
        put(c);
    }

    Sink& sink_;
    bool pretty_;
    bool ecma_;
    bool failed_ = false;
    Error error_;
    std::vector<Level> stack_;
    std::string scratch_;
    std::size_t len_ = 0;
    char buf_[BUF];
};

// ---------------------------------------------------------------- tree

// Builds a value tree: objects in key order, non-finite reals as null.
class ValueWriter {
public:
    bool failed() const { return false; }
    const Error& error() const { return error_; }

    void begin_object() { open(Value::object()); }
    void end_object() { stack_.pop_back(); }
    void begin_map() { open(Value::object()); }
    void end_map() { stack_.pop_back(); }
    void begin_array() { open(Value::array()); }
    void end_array() { stack_.pop_back(); }
    void field(std::string_view key) { key_.assign(key); }
    void map_key(std::string_view key) { key_.assign(key); }
    void map_key_u64(std::uint64_t key) { key_ = std::to_string(key); }
    void begin_variant(std::string_view name) {
        open(Value::object());
        key_.assign(name);
    }
    void end_variant() { stack_.pop_back(); }

    void null() { put(Value()); }
    void boolean(bool v) { put(Value(v)); }
    void u64(std::uint64_t v) { put(Value(v)); }
    void i64(std::int64_t v) { put(Value(v)); }
    void f64(double v);
    void string(std::string_view s) { put(Value(s)); }

    Value take() { return std::move(root_); }

private:
    Value* put(Value v);
    void open(Value v) { stack_.push_back(put(std::move(v))); }

    Value root_;
    std::vector<Value*> stack_;
    std::string key_;
    Error error_;
};

}  // namespace plinwark_support::json
