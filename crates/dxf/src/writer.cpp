#include "plinwark_dxf/writer.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

#include <fmt/format.h>
#include <unicode/utf8.h>

#include "plinwark_dxf/reader.hpp"

namespace plinwark_dxf {
namespace {

// Output reserved per tag, enough for typical drawings to be written without
// reallocation.
constexpr std::size_t ASCII_BYTES_PER_TAG = 16;
constexpr std::size_t BINARY_BYTES_PER_TAG = 12;

// The group-code word that announces a 16-bit code in the one-byte code form;
// a code of this value is written escaped so that it reads back as itself.
constexpr std::int32_t ESCAPE_CODE = 255;

void append_text(std::string_view text, bool utf8, std::string& out) {
    // Plain ASCII without line breaks, the common case, goes over whole.
    const bool plain = std::all_of(text.begin(), text.end(), [utf8](char c) {
        return c != '\r' && c != '\n' && (utf8 || static_cast<unsigned char>(c) < 0x80);
    });
    if (plain) {
        out.append(text);
        return;
    }
    if (!utf8) {
        escape_unicode(text, out);
        return;
    }
    for (char c : text) out.push_back(c == '\r' || c == '\n' ? ' ' : c);
}

void append_le(std::string& out, std::uint64_t value, std::size_t bytes) {
    char buf[8];
    for (std::size_t k = 0; k < bytes; ++k) buf[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    out.append(buf, bytes);
}

void put_le(char* at, std::uint64_t value, std::size_t bytes) {
    for (std::size_t k = 0; k < bytes; ++k) at[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// The bytes of a group code, as append_code writes them, put at `at`;
// returns their number (2, or 4 for the escaped code).
std::size_t put_code(char* at, std::int32_t code) {
    std::size_t n = 0;
    if (code == ESCAPE_CODE) {
        put_le(at, static_cast<std::uint16_t>(ESCAPE_CODE), 2);
        n = 2;
    }
    put_le(at + n, static_cast<std::uint16_t>(static_cast<std::int16_t>(code)), 2);
    return n + 2;
}

void append_code(std::string& out, std::int32_t code) {
    if (code == ESCAPE_CODE) append_le(out, static_cast<std::uint16_t>(ESCAPE_CODE), 2);
    append_le(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(code)), 2);
}

std::int64_t clamped(std::int64_t value, std::int64_t low, std::int64_t high) { return std::clamp(value, low, high); }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes spelled by the hexadecimal digits of a text; other characters are
// skipped and a final single digit is dropped.
std::string hex_bytes(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2);
    int high = -1;
    for (char c : text) {
        const int d = hex_digit(c);
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<char>(high * 16 + d));
            high = -1;
        }
    }
    return out;
}

// The group code right-aligned in three places, then CR LF.
void append_code_line(std::string& out, std::int32_t code) {
    if (code >= 0 && code < 1000) {
        char line[5] = {' ', ' ', ' ', '\r', '\n'};
        int k = 2;
        do {
            line[k--] = static_cast<char>('0' + code % 10);
            code /= 10;
        } while (code != 0);
        out.append(line, 5);
        return;
    }
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, code);
    const auto n = static_cast<std::size_t>(r.ptr - buf);
    if (n < 3) out.append(3 - n, ' ');
    out.append(buf, n);
    out.append("\r\n");
}

// format_real's text appended in place: the shortest round-trip digits laid
// out positionally, ".0" added when there is no fraction.
// Powers of ten exact in a double.
constexpr double POW10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The short form of most drawing values: a value that is a decimal of at
// most 15 significant digits and at most 9 decimals. Such a decimal is the
// only one of at most 15 digits that reads back as the value (doubles hold
// every 15-digit decimal apart), so it is the shortest round-trip text and
// the text the general path below gives. The test is exact: n / 10^k, both
// exact doubles, is correctly rounded, as reading the text would be.
bool append_short_real(std::string& out, double value, bool line_end = false) {
    constexpr double LIMIT = 1e15;
    const double magnitude = std::fabs(value);
    if (!(magnitude < LIMIT)) return false;
    for (int k = 0; k < 10; ++k) {
        const double scaled = magnitude * POW10[k];
        if (!(scaled < LIMIT)) return false;
        const auto n = static_cast<std::uint64_t>(scaled + 0.5);
        if (static_cast<double>(n) / POW10[k] != magnitude) continue;
        char buf[40];
        char* end = buf + sizeof buf;
        char* p = end;
        if (line_end) {
            *--p = '\n';
            *--p = '\r';
        }
        std::uint64_t rest = n;
        for (int d = 0; d < k; ++d) {
            *--p = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        if (k == 0) {
            *--p = '0';
            *--p = '.';
        } else {
            *--p = '.';
        }
        do {
            *--p = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (std::signbit(value)) *--p = '-';
        out.append(p, static_cast<std::size_t>(end - p));
        return true;
    }
    return false;
}

void append_real(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.append("0.0");
        return;
    }
    if (append_short_real(out, value)) return;
    char sci[64];
    const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const std::string_view text(sci, static_cast<std::size_t>(r.ptr - sci));
    const bool negative = text.front() == '-';
    const std::size_t e_pos = text.find('e');
    char digits[32];
    std::size_t n = 0;
    for (std::size_t k = negative ? 1 : 0; k < e_pos; ++k) {
        if (text[k] != '.') digits[n++] = text[k];
    }
    int exponent = 0;
    std::from_chars(text.data() + e_pos + (text[e_pos + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
    const long point = static_cast<long>(exponent) + 1;
    const auto count = static_cast<long>(n);
    if (negative) out.push_back('-');
    if (point <= 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits, n);
    } else if (point >= count) {
        out.append(digits, n);
        out.append(static_cast<std::size_t>(point - count), '0');
        out.append(".0");
    } else {
        out.append(digits, static_cast<std::size_t>(point));
        out.push_back('.');
        out.append(digits + point, n - static_cast<std::size_t>(point));
    }
}

}  // namespace

void escape_unicode(std::string_view text, std::string& out) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    std::int64_t i = 0;
    while (i < length) {
        const auto byte = s[i];
        if (byte < 0x80) {
            out.push_back(byte == '\r' || byte == '\n' ? ' ' : static_cast<char>(byte));
            ++i;
            continue;
        }
        // ICU's macro works on 32-bit offsets; decode each character from its
        // own start so that text of any length is handled.
        const std::int32_t window = static_cast<std::int32_t>(std::min<std::int64_t>(length - i, 4));
        std::int32_t used = 0;
        UChar32 c = 0;
        U8_NEXT(s + i, used, window, c);
        i += used;
        if (c < 0) c = 0xFFFD;  // ill-formed bytes
        if (c <= 0xFFFF) {
            fmt::format_to(std::back_inserter(out), "\\U+{:04X}", static_cast<unsigned>(c));
        } else {
            const auto v = static_cast<unsigned>(c) - 0x10000;
            fmt::format_to(std::back_inserter(out), "\\U+{:04X}\\U+{:04X}", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
        }
    }
}

void append_ascii_real(std::string& out, std::int32_t code, double value) {
    append_code_line(out, code);
    if (!std::isfinite(value) || !append_short_real(out, value, true)) {
        append_real(out, value);
        out.append("\r\n");
    }
}

void append_ascii_int(std::string& out, std::int32_t code, std::int64_t value) {
    append_code_line(out, code);
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf - 2, value);
    res.ptr[0] = '\r';
    res.ptr[1] = '\n';
    out.append(buf, static_cast<std::size_t>(res.ptr + 2 - buf));
}

void append_ascii_text(std::string& out, std::int32_t code, std::string_view text, bool utf8) {
    append_code_line(out, code);
    append_text(text, utf8, out);
    out.append("\r\n");
}

void append_ascii(std::string& out, const Tag& tag, bool utf8) {
    const Value& v = tag.value;
    if (const auto* s = v.get_if<Value::Str>()) {
        append_ascii_text(out, tag.code, s->text, utf8);
    } else if (const auto* r = v.get_if<Value::Real>()) {
        append_ascii_real(out, tag.code, r->value);
    } else if (const auto* i = v.get_if<Value::Int>()) {
        append_ascii_int(out, tag.code, i->value);
    } else {
        append_code_line(out, tag.code);
        if (const auto* b = v.get_if<Value::Binary>()) {
            out.append(b->hex);
        } else {
            out.append(v.as_str());
        }
        out.append("\r\n");
    }
}

std::string write_ascii_as(std::span<const Tag> tags, bool utf8) {
    std::string out;
    out.reserve(tags.size() * ASCII_BYTES_PER_TAG);
    for (const Tag& tag : tags) append_ascii(out, tag, utf8);
    return out;
}

void append_binary_real(std::string& out, std::int32_t code, double value) {
    char buf[12];
    const std::size_t n = put_code(buf, code);
    put_le(buf + n, std::bit_cast<std::uint64_t>(std::isfinite(value) ? value : 0.0), 8);
    out.append(buf, n + 8);
}

void append_binary_int(std::string& out, std::int32_t code, std::int64_t value) {
    constexpr auto i16_min = std::numeric_limits<std::int16_t>::min();
    constexpr auto i16_max = std::numeric_limits<std::int16_t>::max();
    constexpr auto i32_min = std::numeric_limits<std::int32_t>::min();
    constexpr auto i32_max = std::numeric_limits<std::int32_t>::max();
    char buf[12];
    std::size_t n = put_code(buf, code);
    switch (kind_of(code)) {
        case Kind::Int16:
            put_le(buf + n, static_cast<std::uint64_t>(clamped(value, i16_min, i16_max)), 2);
            n += 2;
            break;
        case Kind::Int32:
            put_le(buf + n, static_cast<std::uint64_t>(clamped(value, i32_min, i32_max)), 4);
            n += 4;
            break;
        case Kind::Int64:
            put_le(buf + n, static_cast<std::uint64_t>(value), 8);
            n += 8;
            break;
        case Kind::Bool:
            buf[n++] = value != 0 ? '\1' : '\0';
            break;
        default:
            break;
    }
    out.append(buf, n);
}

void append_binary_text(std::string& out, std::int32_t code, std::string_view text, bool utf8) {
    append_code(out, code);
    const std::size_t from = out.size();
    append_text(text, utf8, out);
    if (std::find(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '\0') != out.end()) {
        out.erase(std::remove(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '\0'), out.end());
    }
    out.push_back('\0');
}

void append_binary(std::string& out, const Tag& tag, bool utf8) {
    if (tag.code < std::numeric_limits<std::int16_t>::min() || tag.code > std::numeric_limits<std::int16_t>::max()) {
        return;
    }
    const Kind kind = kind_of(tag.code);
    switch (kind) {
        case Kind::Binary: {
            // One group per chunk of at most 255 bytes; one empty group when
            // there are no bytes at all.
            const std::string bytes = hex_bytes(tag.str());
            std::size_t pos = 0;
            do {
                const std::size_t n = std::min<std::size_t>(255, bytes.size() - pos);
                append_code(out, tag.code);
                out.push_back(static_cast<char>(n));
                out.append(bytes, pos, n);
                pos += n;
            } while (pos < bytes.size());
            break;
        }
        case Kind::Real:
            append_binary_real(out, tag.code, tag.f64());
            break;
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
        case Kind::Bool:
            append_binary_int(out, tag.code, tag.value.as_i64());
            break;
        case Kind::Text:
            if (const auto* s = tag.value.get_if<Value::Str>()) {
                append_binary_text(out, tag.code, s->text, utf8);
            } else {
                append_binary_text(out, tag.code, tag.str(), utf8);
            }
            break;
    }
}

std::string write_binary(std::span<const Tag> tags, bool utf8) {
    std::string out;
    out.reserve(BINARY_SENTINEL.size() + tags.size() * BINARY_BYTES_PER_TAG);
    out.append(BINARY_SENTINEL);
    for (const Tag& tag : tags) append_binary(out, tag, utf8);
    return out;
}

}  // namespace plinwark_dxf
