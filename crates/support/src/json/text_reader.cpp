#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "plinwark_support/json/reader.hpp"
#include "plinwark_support/json/shape.hpp"
#include "plinwark_support/json/writer.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_support::json {

namespace {

// Byte classes for the string scanner: 0 plain, 1 quote, 2 backslash,
// 3 control character, 4 start of a multi-byte sequence.
constexpr auto make_string_table() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = 3;
    t['"'] = 1;
    t['\\'] = 2;
    for (int c = 0x80; c < 0x100; ++c) t[c] = 4;
    return t;
}
constexpr auto STRING_CLASS = make_string_table();

// Length of the valid UTF-8 sequence at p (p < end, *p >= 0x80), or 0.
std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
    const unsigned c = p[0];
    auto cont = [&](std::size_t k) { return p + k < end && (p[k] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (c == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether the decimal exponent of the first significant digit of a
// well-formed JSON number is negative (the number lies below one).
bool decimal_exponent_negative(const char* p, const char* end) {
    if (*p == '-') ++p;
    long long mag = -1;
    bool seen = false;
    long long int_digits = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        if (seen || *p != '0') {
            if (!seen) mag = -1;
            seen = true;
            ++int_digits;
        }
        ++p;
    }
    if (seen) mag = int_digits - 1;
    if (p < end && *p == '.') {
        ++p;
        long long zeros = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            if (!seen) {
                if (*p == '0') {
                    ++zeros;
                } else {
                    seen = true;
                    mag = -(zeros + 1);
                }
            }
            ++p;
        }
    }
    long long ex = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool neg = false;
        if (*p == '+' || *p == '-') neg = *p++ == '-';
        while (p < end && *p >= '0' && *p <= '9') {
            if (ex < 1'000'000'000) ex = ex * 10 + (*p - '0');
            ++p;
        }
        if (neg) ex = -ex;
    }
    return mag + ex < 0;
}

// A byte count as a limit is named: "4 MiB", "16 KiB" or "1000 bytes".
std::string byte_size(std::uint64_t n) {
    if (n != 0 && n % (1024 * 1024) == 0) return fmt::format("{} MiB", n / (1024 * 1024));
    if (n != 0 && n % 1024 == 0) return fmt::format("{} KiB", n / 1024);
    return fmt::format("{} bytes", n);
}

}  // namespace

Limits Limits::project() {
    Limits l;
    l.max_string_bytes = shape::MAX_STRING_BYTES;
    l.max_total_bytes = PROJECT_MAX_BYTES;
    return l;
}

TextReader::TextReader(std::string_view text, const Limits& limits) : TextReader(text) {
    limits_ = limits;
    if (limits_.max_total_bytes != 0 && text.size() > limits_.max_total_bytes) {
        fail(fmt::format("the JSON text of {} bytes exceeds the limit of {}", text.size(),
                         byte_size(limits_.max_total_bytes)));
    }
}

bool TextReader::count_value() {
    ++values_read_;
    if (limits_.max_values != 0 && values_read_ > limits_.max_values) {
        return fail(fmt::format("the JSON text holds more than {} values, the limit", limits_.max_values));
    }
    return true;
}

bool TextReader::fail(std::string text) {
    if (failed_) return false;
    failed_ = true;
    // Line and column of the last byte consumed: the column counts the
    // bytes read so far on that line.
    const char* stop = p_ > end_ ? end_ : p_;
    std::uint64_t line = 1;
    const char* line_start = begin_;
    for (const char* q = begin_; q < stop; ++q) {
        q = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(stop - q)));
        if (q == nullptr) break;
        ++line;
        line_start = q + 1;
    }
    error_ = Error(std::move(text), line, static_cast<std::uint64_t>(stop - line_start));
    return false;
}

bool TextReader::syntax(std::string_view text) {
    if (p_ < end_) ++p_;
    return fail(std::string(text));
}

bool TextReader::start_value() {
    if (failed_) return false;
    skip_ws();
    if (pending_colon_) {
        if (p_ >= end_) return fail("EOF while parsing an object");
        if (*p_ != ':') return syntax("expected `:`");
        ++p_;
        pending_colon_ = false;
        skip_ws();
    }
    if (p_ >= end_) return fail("EOF while parsing a value");
    return true;
}

bool TextReader::peek(Kind& kind) {
    if (!start_value()) return false;
    switch (*p_) {
        case 'n':
            kind = Kind::Null;
            return true;
        case 't':
        case 'f':
            kind = Kind::Bool;
            return true;
        case '"':
            kind = Kind::String;
            return true;
        case '[':
            kind = Kind::Array;
            return true;
        case '{':
            kind = Kind::Object;
            return true;
        default:
            if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) {
                kind = Kind::Number;
                return true;
            }
            return syntax("expected value");
    }
}

bool TextReader::parse_literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size()) {
        p_ = end_;
        return fail("EOF while parsing a value");
    }
    for (char c : word) {
        if (*p_ != c) return syntax("expected ident");
        ++p_;
    }
    return true;
}

Unexpected TextReader::describe_next(std::string& storage) {
    // The caller has checked that a value starts here.
    Kind k = Kind::Null;
    peek(k);
    switch (k) {
        case Kind::Null:
            if (!parse_literal("null")) return {};
            return Unexpected::null();
        case Kind::Bool: {
            const bool v = *p_ == 't';
            if (!parse_literal(v ? "true" : "false")) return {};
            return Unexpected::boolean(v);
        }
        case Kind::Number: {
            Number n;
            if (!parse_number(n)) return {};
            return n.unexpected();
        }
        case Kind::String: {
            std::string_view s;
            if (!parse_string(s)) return {};
            // Only what a message can quote is kept: one character more
            // than the quote, so that the message still shows it was cut.
            storage.assign(unicode::prefix_chars(s, MAX_QUOTED_CHARS + 1));
            return Unexpected::str(storage);
        }
        case Kind::Array:
            ++p_;
            return Unexpected::seq();
        case Kind::Object:
            ++p_;
            return Unexpected::map();
    }
    return {};
}

bool TextReader::fail_invalid_type_here(std::string_view expected) {
    if (!start_value()) return false;
    std::string storage;
    const Unexpected u = describe_next(storage);
    if (failed_) return false;
    return fail(msg_invalid_type(u, expected));
}

bool TextReader::read_null(std::string_view expected) {
    if (!start_value()) return false;
    if (*p_ != 'n') return fail_invalid_type_here(expected);
    return parse_literal("null");
}

bool TextReader::read_bool(bool& out, std::string_view expected) {
    if (!start_value()) return false;
    if (*p_ == 't') {
        out = true;
        return parse_literal("true");
    }
    if (*p_ == 'f') {
        out = false;
        return parse_literal("false");
    }
    return fail_invalid_type_here(expected);
}

bool TextReader::read_number(Number& out, std::string_view expected) {
    if (!start_value()) return false;
    if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return parse_number(out);
    return fail_invalid_type_here(expected);
}

bool TextReader::parse_number(Number& out) {
    const char* start = p_;
    bool neg = false;
    if (*p_ == '-') {
        neg = true;
        ++p_;
    }
    if (p_ >= end_) return fail("EOF while parsing a value");
    std::uint64_t mag = 0;
    bool overflow = false;
    if (*p_ == '0') {
        ++p_;
        if (p_ < end_ && *p_ >= '0' && *p_ <= '9') return syntax("invalid number");
    } else if (*p_ >= '1' && *p_ <= '9') {
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
            const unsigned d = static_cast<unsigned>(*p_ - '0');
            if (mag > (UINT64_MAX - d) / 10) overflow = true;
            mag = mag * 10 + d;
            ++p_;
        }
    } else {
        return syntax("invalid number");
    }
    bool integer = true;
    if (p_ < end_ && *p_ == '.') {
        integer = false;
        ++p_;
        if (p_ >= end_) return fail("EOF while parsing a value");
        if (!(*p_ >= '0' && *p_ <= '9')) return syntax("invalid number");
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        integer = false;
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ >= end_) return fail("EOF while parsing a value");
        if (!(*p_ >= '0' && *p_ <= '9')) return syntax("invalid number");
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (integer && !overflow) {
        if (!neg) {
            out.type = Number::Type::UInt;
            out.u = mag;
            return true;
        }
        if (mag != 0 && mag <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
            out.type = Number::Type::Int;
            out.i = static_cast<std::int64_t>(0 - mag);
            return true;
        }
        // "-0" keeps its sign as a real; integers below the 64-bit range
        // are reals too.
    }
    double v = 0.0;
    const auto r = std::from_chars(start, p_, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small reads as zero; too large is refused.
        if (!decimal_exponent_negative(start, p_)) return fail("number out of range");
        v = neg ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != p_) {
        return fail("invalid number");
    }
    if (!std::isfinite(v)) return fail("number out of range");
    out.type = Number::Type::Float;
    out.f = v;
    return true;
}

bool TextReader::read_string(std::string_view& out, std::string_view expected) {
    if (!start_value()) return false;
    if (*p_ != '"') return fail_invalid_type_here(expected);
    return parse_string(out);
}

bool TextReader::parse_string(std::string_view& out) {
    ++p_;  // opening quote
    const char* run = p_;
    bool escaped = false;
    const std::uint64_t cap = limits_.max_string_bytes;
    for (;;) {
        // Fast scan over plain bytes; under a string bound, at most to the
        // first byte past it.
        const char* scan_end = end_;
        if (cap != 0) {
            const std::uint64_t done = (escaped ? scratch_.size() : 0) + static_cast<std::uint64_t>(p_ - run);
            if (done > cap) return fail(fmt::format("string exceeds the limit of {}", byte_size(cap)));
            const std::uint64_t room = cap - done + 1;
            if (room < static_cast<std::uint64_t>(end_ - p_)) scan_end = p_ + room;
        }
        while (p_ < scan_end && STRING_CLASS[static_cast<unsigned char>(*p_)] == 0) ++p_;
        if (p_ == scan_end && p_ < end_) return fail(fmt::format("string exceeds the limit of {}", byte_size(cap)));
        if (p_ >= end_) return fail("EOF while parsing a string");
        switch (STRING_CLASS[static_cast<unsigned char>(*p_)]) {
            case 1:  // closing quote
                if (escaped) {
                    scratch_.append(run, p_);
                    out = scratch_;
                } else {
                    out = std::string_view(run, static_cast<std::size_t>(p_ - run));
                }
                ++p_;
                return true;
            case 3:
                return syntax("control character (\\u0000-\\u001F) found while parsing a string");
            case 4: {
                const std::size_t n = utf8_sequence(reinterpret_cast<const unsigned char*>(p_),
                                                    reinterpret_cast<const unsigned char*>(end_));
                if (n == 0) return syntax("invalid unicode code point");
                p_ += n;
                break;
            }
            case 2: {
                if (!escaped) {
                    scratch_.clear();
                    escaped = true;
                }
                scratch_.append(run, p_);
                ++p_;
                if (p_ >= end_) return fail("EOF while parsing a string");
                const char c = *p_++;
                switch (c) {
                    case '"':
                        scratch_.push_back('"');
                        break;
                    case '\\':
                        scratch_.push_back('\\');
                        break;
                    case '/':
                        scratch_.push_back('/');
                        break;
                    case 'b':
                        scratch_.push_back('\b');
                        break;
                    case 'f':
                        scratch_.push_back('\f');
                        break;
                    case 'n':
                        scratch_.push_back('\n');
                        break;
                    case 'r':
                        scratch_.push_back('\r');
                        break;
                    case 't':
                        scratch_.push_back('\t');
                        break;
                    case 'u': {
                        auto hex4 = [&](std::uint32_t& v) {
                            if (end_ - p_ < 4) {
                                p_ = end_;
                                return fail("EOF while parsing a string");
                            }
                            v = 0;
                            for (int k = 0; k < 4; ++k) {
                                const int d = hex_digit(*p_);
                                if (d < 0) return syntax("invalid escape");
                                v = v * 16 + static_cast<std::uint32_t>(d);
                                ++p_;
                            }
                            return true;
                        };
                        std::uint32_t cp = 0;
                        if (!hex4(cp)) return false;
                        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
                        if (cp >= 0xD800 && cp <= 0xDBFF) {
                            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                                if (p_ < end_) ++p_;
                                return fail("unexpected end of hex escape");
                            }
                            p_ += 2;
                            std::uint32_t lo = 0;
                            if (!hex4(lo)) return false;
                            if (lo < 0xDC00 || lo > 0xDFFF) return fail("lone leading surrogate in hex escape");
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                        }
                        unicode::append_utf8(scratch_, static_cast<char32_t>(cp));
                        break;
                    }
                    default:
                        return fail("invalid escape");
                }
                run = p_;
                break;
            }
        }
    }
}

bool TextReader::push_level(bool) {
    if (first_.size() >= MAX_READ_DEPTH) {
        ++p_;
        return fail("recursion limit exceeded");
    }
    ++p_;
    first_.push_back(1);
    return true;
}

bool TextReader::begin_array(std::string_view expected) {
    if (!start_value()) return false;
    if (*p_ != '[') return fail_invalid_type_here(expected);
    return push_level(true);
}

bool TextReader::next_element(bool& has) {
    if (failed_) return false;
    skip_ws();
    if (p_ >= end_) return fail("EOF while parsing a list");
    if (first_.back()) {
        first_.back() = 0;
        has = *p_ != ']';
        return !has || count_value();
    }
    if (*p_ == ']') {
        has = false;
        return true;
    }
    if (*p_ != ',') return syntax("expected `,` or `]`");
    ++p_;
    skip_ws();
    if (p_ >= end_) return fail("EOF while parsing a value");
    if (*p_ == ']') return syntax("trailing comma");
    has = true;
    return count_value();
}

bool TextReader::end_array() {
    if (failed_) return false;
    skip_ws();
    if (p_ >= end_) return fail("EOF while parsing a list");
    if (*p_ != ']') return syntax("trailing characters");
    ++p_;
    first_.pop_back();
    return true;
}

bool TextReader::begin_object(std::string_view expected) {
    if (!start_value()) return false;
    if (*p_ != '{') return fail_invalid_type_here(expected);
    return push_level(false);
}

bool TextReader::next_key(std::string_view& key, bool& has) {
    if (failed_) return false;
    if (pending_colon_) return fail("internal reader error: a member value was not read");
    skip_ws();
    if (p_ >= end_) return fail("EOF while parsing an object");
    if (first_.back()) {
        first_.back() = 0;
    } else if (*p_ == ',') {
        ++p_;
        skip_ws();
        if (p_ >= end_) return fail("EOF while parsing a value");
        if (*p_ == '}') return syntax("trailing comma");
    } else if (*p_ != '}') {
        return syntax("expected `,` or `}`");
    }
    if (*p_ == '}') {
        has = false;
        return true;
    }
    if (*p_ != '"') return syntax("key must be a string");
    if (!parse_string(key)) return false;
    pending_colon_ = true;
    has = true;
    return count_value();
}

bool TextReader::end_object() {
    if (failed_) return false;
    skip_ws();
    if (p_ >= end_) return fail("EOF while parsing an object");
    if (*p_ != '}') return syntax("expected `,` or `}`");
    ++p_;
    first_.pop_back();
    return true;
}

bool TextReader::skip_value() {
    // Iterative, so that any depth is skipped without recursion.
    std::vector<char> stack;
    std::string_view sv;
    Number num;
    for (;;) {
        // A value starts here.
        if (!start_value()) return false;
        const char c = *p_;
        bool done_value = true;
        if (c == '{' || c == '[') {
            ++p_;
            skip_ws();
            if (p_ >= end_) return fail(c == '{' ? "EOF while parsing an object" : "EOF while parsing a list");
            if (*p_ == (c == '{' ? '}' : ']')) {
                ++p_;
            } else {
                if (!count_value()) return false;
                stack.push_back(c);
                if (c == '{') {
                    if (*p_ != '"') return syntax("key must be a string");
                    if (!parse_string(sv)) return false;
                    pending_colon_ = true;
                }
                done_value = false;
            }
        } else if (c == '"') {
            if (!parse_string(sv)) return false;
        } else if (c == 'n') {
            if (!parse_literal("null")) return false;
        } else if (c == 't') {
            if (!parse_literal("true")) return false;
        } else if (c == 'f') {
            if (!parse_literal("false")) return false;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            if (!parse_number(num)) return false;
        } else {
            return syntax("expected value");
        }
        if (!done_value) continue;
        // After a value: close containers or move to the next member.
        for (;;) {
            if (stack.empty()) return true;
            skip_ws();
            const char open = stack.back();
            const char close = open == '{' ? '}' : ']';
            if (p_ >= end_) return fail(open == '{' ? "EOF while parsing an object" : "EOF while parsing a list");
            if (*p_ == close) {
                ++p_;
                stack.pop_back();
                continue;
            }
            if (*p_ != ',') return syntax(open == '{' ? "expected `,` or `}`" : "expected `,` or `]`");
            ++p_;
            skip_ws();
            if (p_ >= end_) return fail("EOF while parsing a value");
            if (*p_ == close) return syntax("trailing comma");
            if (!count_value()) return false;
            if (open == '{') {
                if (*p_ != '"') return syntax("key must be a string");
                if (!parse_string(sv)) return false;
                pending_colon_ = true;
            }
            break;
        }
    }
}

bool TextReader::read_value(Value& out, bool tree) {
    Kind k = Kind::Null;
    if (!peek(k)) return false;
    switch (k) {
        case Kind::Null:
            out = Value();
            return read_null("null");
        case Kind::Bool: {
            bool b = false;
            if (!read_bool(b, "a boolean")) return false;
            out = Value(b);
            return true;
        }
        case Kind::Number: {
            Number n;
            if (!parse_number(n)) return false;
            switch (n.type) {
                case Number::Type::UInt:
                    out = Value(n.u);
                    break;
                case Number::Type::Int:
                    out = Value(n.i);
                    break;
                case Number::Type::Float:
                    out = Value(n.f);
                    break;
            }
            return true;
        }
        case Kind::String: {
            std::string_view s;
            if (!parse_string(s)) return false;
            out = Value(s);
            return true;
        }
        case Kind::Array: {
            if (!push_level(true)) return false;
            // Elements gather on a shared stack and move into an array of
            // exactly their number, so that no array grows step by step.
            const std::size_t base = values_.size();
            bool has = false;
            while (next_element(has) && has) {
                // Read into a local: the stack may move while the value is read.
                Value v;
                if (!read_value(v, tree)) return false;
                values_.push_back(std::move(v));
            }
            if (!end_array()) return false;
            Value::Array arr(std::make_move_iterator(values_.begin() + static_cast<std::ptrdiff_t>(base)),
                             std::make_move_iterator(values_.end()));
            values_.resize(base);
            out = Value(std::move(arr));
            return true;
        }
        case Kind::Object: {
            if (!push_level(false)) return false;
            const std::size_t base = members_.size();
            bool has = false;
            std::string_view key;
            while (next_key(key, has) && has) {
                std::string k(key);
                Value v;
                if (!read_value(v, tree)) return false;
                members_.emplace_back(std::move(k), std::move(v));
            }
            if (!end_object()) return false;
            Value::Object obj(std::make_move_iterator(members_.begin() + static_cast<std::ptrdiff_t>(base)),
                              std::make_move_iterator(members_.end()));
            members_.resize(base);
            if (tree) normalize_object(obj);
            out = Value(std::move(obj));
            return true;
        }
    }
    return false;
}

bool TextReader::buffer_value(Value& out) { return read_value(out, false); }

bool TextReader::read_tree(Value& out) { return read_value(out, true); }

bool TextReader::finish() {
    if (failed_) return false;
    skip_ws();
    if (p_ < end_) return syntax("trailing characters");
    return true;
}

}  // namespace plinwark_support::json
