#include "plinwark_support/unicode.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace plinwark_support::unicode {
namespace {

const std::uint8_t* bytes_of(std::string_view text) noexcept {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Decodes the character starting at `i` and advances `i` past it. An ill-formed
// sequence is consumed as its maximal invalid prefix and yields a negative value.
UChar32 next_char(const std::uint8_t* s, std::size_t& i, std::size_t length) noexcept {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    return c;
}

bool is_white_space(UChar32 c) noexcept { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) != 0; }

// Offset of the first byte that does not belong to leading white space.
std::size_t leading_space_end(std::string_view text) noexcept {
    const auto* s = bytes_of(text);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i;
        if (!is_white_space(next_char(s, next, text.size()))) break;
        i = next;
    }
    return i;
}

// Offset just past the last character that is not white space. The scan runs
// forward so that invalid bytes are grouped exactly as a forward reader sees
// them.
std::size_t trailing_space_start(std::string_view text) noexcept {
    const auto* s = bytes_of(text);
    std::size_t i = 0;
    std::size_t end = 0;
    while (i < text.size()) {
        if (!is_white_space(next_char(s, i, text.size()))) end = i;
    }
    return end;
}

// ICU takes lengths as int32_t; longer text is mapped in pieces cut at
// character boundaries.
constexpr std::size_t MAX_CASE_MAP_PIECE = std::numeric_limits<std::int32_t>::max() / 2;

std::size_t piece_length(std::string_view text) noexcept {
    if (text.size() <= MAX_CASE_MAP_PIECE) return text.size();
    std::size_t cut = MAX_CASE_MAP_PIECE;
    // Step back over continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut == 0 ? MAX_CASE_MAP_PIECE : cut;
}

}  // namespace

std::string_view trim_start(std::string_view text) noexcept { return text.substr(leading_space_end(text)); }

std::string_view trim_end(std::string_view text) noexcept { return text.substr(0, trailing_space_start(text)); }

std::string_view trim(std::string_view text) noexcept { return trim_end(trim_start(text)); }

std::string to_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    icu::StringByteSink<std::string> sink(&out);
    while (!text.empty()) {
        const std::size_t n = piece_length(text);
        UErrorCode status = U_ZERO_ERROR;
        // "" selects the root locale: no Turkish or Lithuanian special rules, and
        // no dependence on the process locale. Ill-formed bytes are copied as-is.
        icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(n)), sink, nullptr,
                                  status);
        // With valid arguments the only failure left is running out of memory.
        if (U_FAILURE(status)) throw std::bad_alloc();
        text.remove_prefix(n);
    }
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return out;
}

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    const auto fold = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool is_valid_utf8(std::string_view text) noexcept {
    const auto* s = bytes_of(text);
    std::size_t i = 0;
    while (i < text.size()) {
        if (next_char(s, i, text.size()) < 0) return false;
    }
    return true;
}

std::optional<char32_t> next_code_point(std::string_view text, std::size_t& i) noexcept {
    const UChar32 c = next_char(bytes_of(text), i, text.size());
    if (c < 0) return std::nullopt;
    return static_cast<char32_t>(c);
}

bool is_white_space(char32_t c) noexcept { return is_white_space(static_cast<UChar32>(c)); }

bool is_alphanumeric(char32_t c) noexcept {
    const auto u = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC) != 0) return true;
    const auto type = u_charType(u);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string from_utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    const auto* s = bytes_of(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        if (next_char(s, i, bytes.size()) < 0) {
            out.append("\xEF\xBF\xBD");
        } else {
            out.append(bytes.data() + start, i - start);
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string_view prefix_chars(std::string_view text, std::size_t max_chars) noexcept {
    std::size_t chars = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) continue;
        if (chars == max_chars) return text.substr(0, k);
        ++chars;
    }
    return text;
}

std::string shorten(std::string_view text, std::size_t max_chars) {
    const std::string_view head = prefix_chars(text, max_chars);
    std::string out(head);
    if (head.size() < text.size()) out += "\u2026";
    return out;
}

}  // namespace plinwark_support::unicode
