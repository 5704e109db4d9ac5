#include "plinwark_dxf/reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "codepage_internal.hpp"
#include "huge_pages.hpp"
#include "plinwark_dxf/codepage.hpp"
#include "plinwark_support/unicode.hpp"
#include "text.hpp"

namespace plinwark_dxf {
namespace {

// The longest group-code text quoted in a bad-group-code message, in
// characters.
constexpr std::size_t MAX_QUOTED_CODE = 40;

// About the bytes one binary tag takes in a drawing: a 16-bit code and a real
// or a short text.
constexpr std::size_t TYPICAL_BINARY_TAG_BYTES = 8;

// How a binary file with one-byte group codes begins.
constexpr std::string_view ONE_BYTE_CODE_START{"\0SECTION\0", 9};

bool is_hex(char c) noexcept { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

unsigned hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return static_cast<unsigned>(c - 'a' + 10);
}

// Four hexadecimal digits at `index` as one number.
std::optional<std::uint16_t> hex4(std::string_view text, std::size_t index) noexcept {
    if (index > text.size() || text.size() - index < 4) return std::nullopt;
    unsigned value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const char c = text[index + k];
        if (!is_hex(c)) return std::nullopt;
        value = value * 16 + hex_value(c);
    }
    return static_cast<std::uint16_t>(value);
}

bool is_high_surrogate(std::uint16_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(std::uint16_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }

// The number of characters in UTF-8 text.
std::size_t count_chars(std::string_view text) noexcept {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `n` characters of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t n) noexcept {
    return plinwark_support::unicode::prefix_chars(text, n);
}

// The multibyte escape "\M+NXXXX" at `index`: its character when it decodes
// to exactly one.
std::optional<std::string> multibyte_escape_at(std::string_view text, std::size_t index) {
    if (text.size() - index < 8 || text.compare(index, 3, "\\M+") != 0) return std::nullopt;
    codepage::Encoding encoding{};
    switch (text[index + 3]) {
        case '1':
            encoding = codepage::Encoding::ShiftJis;
            break;
        case '2':
            encoding = codepage::Encoding::Big5;
            break;
        case '3':
            encoding = codepage::Encoding::EucKr;
            break;
        case '5':
            encoding = codepage::Encoding::Gbk;
            break;
        default:
            return std::nullopt;
    }
    const auto code = hex4(text, index + 4);
    if (!code) return std::nullopt;
    const char bytes[2] = {static_cast<char>(*code >> 8), static_cast<char>(*code & 0xFF)};
    auto decoded = codepage::detail::decode_strict(std::string_view(bytes, 2), encoding);
    if (!decoded || count_chars(*decoded) != 1) return std::nullopt;
    return decoded;
}

bool has_escape(std::string_view text) noexcept {
    return text.find("\\U+") != std::string_view::npos || text.find("\\M+") != std::string_view::npos;
}

std::string unescape(std::string_view text) {
    if (text.find('\\') == std::string_view::npos || !has_escape(text)) return std::string(text);
    return unescape_unicode(text);
}

std::string unescape(std::string&& text) {
    if (text.find('\\') == std::string::npos || !has_escape(text)) return std::move(text);
    return unescape_unicode(text);
}

DxfError too_large(std::size_t count, std::uint64_t limit) {
    return DxfError::TooLarge{static_cast<std::uint64_t>(count), limit};
}

// --- ASCII -------------------------------------------------------------------

// The first line feed of `size` bytes, or null. DXF lines are mostly a few
// characters long, so the first bytes are looked at eight at a time and only
// a long line is left to memchr.
const char* find_line_feed(const char* begin, std::size_t size) noexcept {
    constexpr std::size_t SHORT_LINE = 32;
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i < SHORT_LINE && size - i >= 8; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, begin + i, 8);
        // The lowest set top bit marks the first byte equal to a line feed
        // (bytes are in memory order, lowest first).
        const std::uint64_t x = word ^ (ONES * '\n');
        const std::uint64_t found = (x - ONES) & ~x & HIGH_BITS;
        if (found != 0) return begin + i + static_cast<std::size_t>(std::countr_zero(found) / 8);
    }
    if (i < SHORT_LINE) {
        for (; i < size; ++i) {
            if (begin[i] == '\n') return begin + i;
        }
        return nullptr;
    }
    return static_cast<const char*>(std::memchr(begin + i, '\n', size - i));
}

// The group code of a line in its usual form, blanks and then at most nine
// digits; none for any other form, which the general parse then reads.
std::optional<std::int32_t> plain_group_code(std::string_view line) noexcept {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t digits_begin = i;
    std::int32_t value = 0;
    while (i < line.size() && i - digits_begin < 9 && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + (line[i] - '0');
        ++i;
    }
    if (i == digits_begin || i != line.size()) return std::nullopt;
    return value;
}

std::int64_t read_int(std::string_view trimmed) noexcept {
    if (const auto i = detail::parse_i64(trimmed)) return *i;
    if (const auto r = detail::parse_real(trimmed)) return detail::saturating_i64(*r);
    return 0;
}

// A number's text without the blanks around it. Text that starts and ends
// with a printable ASCII character has none, and is not looked at further.
std::string_view trim_number(std::string_view line) noexcept {
    if (!line.empty()) {
        const auto front = static_cast<unsigned char>(line.front());
        const auto back = static_cast<unsigned char>(line.back());
        if (front > ' ' && front < 0x80 && back > ' ' && back < 0x80) return line;
    }
    return detail::trim(line);
}

// kind_of for the codes a file uses, looked up rather than worked out for
// every group.
Kind kind_of_code(std::int32_t code) noexcept {
    constexpr std::uint32_t TABLED = 1072;
    static const std::array<Kind, TABLED> table = [] {
        std::array<Kind, TABLED> kinds{};
        for (std::uint32_t c = 0; c < TABLED; ++c) kinds[c] = kind_of(static_cast<std::int32_t>(c));
        return kinds;
    }();
    const auto c = static_cast<std::uint32_t>(code);
    return c < TABLED ? table[c] : kind_of(code);
}

Value ascii_value(Kind kind, std::string_view line) {
    switch (kind) {
        case Kind::Text: {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            return Value::Str{unescape(line)};
        }
        case Kind::Real: {
            const auto r = detail::parse_real(trim_number(line));
            return Value::Real{r && std::isfinite(*r) ? *r : 0.0};
        }
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
            return Value::Int{read_int(trim_number(line))};
        case Kind::Bool: {
            const auto i = detail::parse_i64(trim_number(line));
            return Value::Bool{i && *i != 0};
        }
        case Kind::Binary:
            return Value::Binary{std::string(detail::trim(line))};
    }
    return {};
}

// --- Binary ------------------------------------------------------------------

class ByteCursor {
public:
    explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

    [[nodiscard]] std::size_t remaining() const noexcept { return bytes_.size() - pos_; }

    // Little-endian unsigned number of `n` bytes; none when fewer remain.
    std::optional<std::uint64_t> take(std::size_t n) noexcept {
        if (remaining() < n) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < n; ++k) {
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[pos_ + k])) << (8 * k);
        }
        pos_ += n;
        return value;
    }

    std::optional<std::string_view> take_bytes(std::size_t n) noexcept {
        if (remaining() < n) return std::nullopt;
        const auto out = bytes_.substr(pos_, n);
        pos_ += n;
        return out;
    }

    // The bytes up to the next zero byte, which is consumed too.
    std::optional<std::string_view> take_zero_terminated() noexcept {
        const char* begin = bytes_.data() + pos_;
        const auto* zero = static_cast<const char*>(std::memchr(begin, 0, remaining()));
        if (zero == nullptr) return std::nullopt;
        const auto out = std::string_view(begin, static_cast<std::size_t>(zero - begin));
        pos_ += out.size() + 1;
        return out;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

std::int64_t sign_extend(std::uint64_t value, unsigned bits) noexcept {
    const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
    const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (sign << 1) - 1;
    value &= mask;
    return static_cast<std::int64_t>((value ^ sign) - sign);
}

std::string to_hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(DIGITS[b >> 4]);
        out.push_back(DIGITS[b & 0x0F]);
    }
    return out;
}

}  // namespace

std::optional<std::uint16_t> escape_at(std::string_view text, std::size_t index) noexcept {
    if (index >= text.size() || text.size() - index < 7) return std::nullopt;
    if (text.compare(index, 3, "\\U+") != 0) return std::nullopt;
    return hex4(text, index + 3);
}

std::string unescape_unicode(std::string_view text) {
    if (!has_escape(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (auto mb = multibyte_escape_at(text, i)) {
            out.append(*mb);
            i += 8;
            continue;
        }
        if (const auto unit = escape_at(text, i)) {
            if (!is_high_surrogate(*unit) && !is_low_surrogate(*unit)) {
                codepage::detail::append_utf8(out, *unit);
                i += 7;
                continue;
            }
            if (is_high_surrogate(*unit)) {
                const auto low = escape_at(text, i + 7);
                if (low && is_low_surrogate(*low)) {
                    const char32_t combined = 0x10000 + ((static_cast<char32_t>(*unit) - 0xD800) << 10) +
                                              (static_cast<char32_t>(*low) - 0xDC00);
                    codepage::detail::append_utf8(out, combined);
                    i += 14;
                    continue;
                }
            }
        }
        // Not an escape that decodes: the backslash is an ordinary character.
        out.push_back('\\');
        ++i;
    }
    return out;
}

namespace {

// What one look at a whole file finds: its line feeds, and whether it is
// plain ASCII.
struct Survey {
    std::uint64_t line_feeds = 0;
    bool ascii = true;
};

// Looks at eight bytes at a time: a whole file is surveyed before it is
// read, and a byte-by-byte look costs a good part of reading it.
Survey survey(std::string_view text) noexcept {
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7FULL;
    const char* p = text.data();
    std::size_t left = text.size();
    std::uint64_t count = 0;
    std::uint64_t all = 0;
    while (left >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        all |= word;
        // A byte of `x` is zero exactly where the text has a line feed; the
        // top bit of each byte of `nonzero` is set where `x` is not zero.
        const std::uint64_t x = word ^ (ONES * '\n');
        const std::uint64_t nonzero = ((x & LOW7) + LOW7) | x;
        const std::uint64_t zero_bits = (~nonzero >> 7) & ONES;
        count += (zero_bits * ONES) >> 56;
        p += 8;
        left -= 8;
    }
    for (; left > 0; --left, ++p) {
        all |= static_cast<unsigned char>(*p);
        if (*p == '\n') ++count;
    }
    return Survey{count, (all & (ONES * 0x80)) == 0};
}

std::uint64_t count_line_feeds(std::string_view text) noexcept { return survey(text).line_feeds; }

}  // namespace

// --- The reader --------------------------------------------------------------

TagReader::TagReader(std::string_view bytes, std::uint64_t max_tags) {
    if (bytes.size() >= BINARY_SENTINEL.size() && bytes.substr(0, BINARY_SENTINEL.size()) == BINARY_SENTINEL) {
        start_binary(bytes.substr(BINARY_SENTINEL.size()), max_tags);
        return;
    }
    // Refuse an oversized file on its raw bytes, before decoding anything: a
    // well-formed file has one tag per two lines.
    const Survey found = survey(bytes);
    const std::uint64_t line_feeds = found.line_feeds;
    const std::uint64_t estimate = line_feeds / 2 + line_feeds % 2;
    if (estimate > max_tags) {
        max_tags_ = max_tags;
        error_ = DxfError::TooLarge{estimate, max_tags};
        return;
    }
    // The count also sizes a list of the tags: decoding keeps line feeds as
    // they are.
    // Plain ASCII reads as it is, whatever code page the file names.
    decoded_ = found.ascii ? codepage::DecodedText(bytes) : codepage::decode_ascii_file(bytes);
    start_ascii(decoded_.view(), max_tags, line_feeds);
}

TagReader::TagReader(AsciiText, std::string_view text, std::uint64_t max_tags) {
    start_ascii(text, max_tags, count_line_feeds(text));
}

TagReader::TagReader(BinaryBytes, std::string_view bytes, std::uint64_t max_tags) { start_binary(bytes, max_tags); }

void TagReader::start_ascii(std::string_view text, std::uint64_t max_tags, std::uint64_t line_feeds) {
    input_ = text;
    max_tags_ = max_tags;
    // One tag per two lines, as in a well-formed file.
    expected_ = std::min<std::uint64_t>(line_feeds / 2 + 1, max_tags);
}

void TagReader::start_binary(std::string_view bytes, std::uint64_t max_tags) {
    binary_ = true;
    input_ = bytes;
    max_tags_ = max_tags;
    // As many tags as a drawing of this size typically holds.
    expected_ = std::min<std::uint64_t>(bytes.size() / TYPICAL_BINARY_TAG_BYTES + 1, max_tags);
    if (bytes.empty()) {
        error_ = DxfError::NotDxf{};
    } else if (bytes.size() == 1) {
        error_ = DxfError::UnexpectedEof{};
    }
    // Files of the R12 format and older write each group code as one byte
    // (255 escapes a 16-bit code); later files write 16-bit codes. The first
    // group, code 0 "SECTION", tells them apart: as one byte it is followed
    // directly by the text, as 16 bits by a second zero byte.
    one_byte_codes_ = bytes.starts_with(ONE_BYTE_CODE_START);
}

void TagReader::seek(const Mark& mark) {
    pos_ = mark.pos;
    line_ = mark.line;
    count_ = mark.count;
    text_state_ = mark.text;
    done_ = mark.done;
    error_.reset();
    value_ready_ = false;
}

bool TagReader::fail(DxfError error) {
    error_.emplace(std::move(error));
    return false;
}

bool TagReader::counted_past_limit() noexcept {
    ++count_;
    return count_ > max_tags_;
}

bool TagReader::advance() {
    if (error_ || done_) return false;
    value_ready_ = false;
    if (!(binary_ ? next_binary() : next_ascii())) return false;
    if (counted_past_limit()) return fail(too_large(static_cast<std::size_t>(count_), max_tags_));
    // The code-0 "EOF" group ends the tags.
    if (code_ == 0) {
        if (!value_ready_) {
            value_ = ascii_value(Kind::Text, raw_);
            value_ready_ = true;
        }
        const auto* s = value_.get_if<Value::Str>();
        done_ = s != nullptr && s->text == "EOF";
    }
    return true;
}

std::expected<std::optional<std::int32_t>, DxfError> TagReader::next_code() {
    if (advance()) return code_;
    if (error_) return std::unexpected(*error_);
    return std::nullopt;
}

Value TagReader::value() {
    if (value_ready_) {
        value_ready_ = false;
        return std::move(value_);
    }
    return ascii_value(kind_of_code(code_), raw_);
}

Value TagReader::decode_value(std::int32_t code, std::string_view raw) { return ascii_value(kind_of_code(code), raw); }

std::expected<std::optional<Tag>, DxfError> TagReader::next() {
    auto code = next_code();
    if (!code) return std::unexpected(std::move(code.error()));
    if (!*code) return std::nullopt;
    return Tag{**code, value()};
}

std::optional<std::string_view> TagReader::next_line() noexcept {
    if (pos_ >= input_.size()) return std::nullopt;
    ++line_;
    const char* begin = input_.data() + pos_;
    const auto* lf = find_line_feed(begin, input_.size() - pos_);
    std::string_view line;
    if (lf == nullptr) {
        line = input_.substr(pos_);
        pos_ = input_.size();
    } else {
        line = std::string_view(begin, static_cast<std::size_t>(lf - begin));
        pos_ += line.size() + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    return line;
}

bool TagReader::next_ascii() {
    // The usual group-code line, blanks and at most nine digits ending the
    // line, is read in place; any other form takes the general way below.
    {
        const char* const text = input_.data();
        const std::size_t size = input_.size();
        std::size_t i = pos_;
        while (i < size && text[i] == ' ') ++i;
        const std::size_t digits_begin = i;
        std::int32_t value = 0;
        while (i < size && i - digits_begin < 9 && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        if (i != digits_begin && i < size) {
            std::size_t end = i;
            if (text[end] == '\r' && end + 1 < size) ++end;
            if (text[end] == '\n') {
                // The value line, found as next_line() finds it.
                pos_ = end + 1;
                ++line_;
                if (pos_ >= size) return fail(DxfError::UnexpectedEof{});
                ++line_;
                const char* begin = text + pos_;
                const char* lf = find_line_feed(begin, size - pos_);
                std::string_view line;
                if (lf == nullptr) {
                    line = input_.substr(pos_);
                    pos_ = size;
                } else {
                    line = std::string_view(begin, static_cast<std::size_t>(lf - begin));
                    pos_ += line.size() + 1;
                    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                }
                code_ = value;
                raw_ = line;
                return true;
            }
        }
    }
    // Group-code line; blank lines between groups are skipped.
    std::optional<std::int32_t> code;
    while (const auto line = next_line()) {
        code = plain_group_code(*line);
        if (code) break;
        const std::string_view code_text = detail::trim(*line);
        if (!code_text.empty()) {
            code = detail::parse_i32(code_text);
            if (!code) {
                return fail(DxfError::BadGroupCode{std::string(first_chars(code_text, MAX_QUOTED_CODE)), line_});
            }
            break;
        }
    }
    if (!code) {
        if (count_ == 0) return fail(DxfError::NotDxf{});
        done_ = true;
        return false;
    }
    const auto value_line = next_line();
    if (!value_line) return fail(DxfError::UnexpectedEof{});
    code_ = *code;
    raw_ = *value_line;
    return true;
}

bool TagReader::next_binary() {
    if (pos_ >= input_.size()) {
        if (count_ == 0) return fail(DxfError::NotDxf{});
        done_ = true;
        return false;
    }
    ByteCursor in(input_.substr(pos_));
    const auto eof = [this] { return fail(DxfError::UnexpectedEof{}); };

    std::int32_t code = 0;
    if (one_byte_codes_) {
        const auto byte = *in.take(1);
        if (byte == 255) {
            const auto word = in.take(2);
            if (!word) return eof();
            code = static_cast<std::int32_t>(sign_extend(*word, 16));
        } else {
            code = static_cast<std::int32_t>(byte);
        }
    } else {
        const auto word = in.take(2);
        if (!word) return eof();
        if (*word == 255) {
            const auto escaped = in.take(2);
            if (!escaped) return eof();
            code = static_cast<std::int32_t>(sign_extend(*escaped, 16));
        } else {
            code = static_cast<std::int32_t>(sign_extend(*word, 16));
        }
    }

    Value value;
    switch (kind_of(code)) {
        case Kind::Text: {
            const auto raw = in.take_zero_terminated();
            if (!raw) return eof();
            value = Value::Str{unescape(text_state_.string(code, *raw))};
            break;
        }
        case Kind::Real: {
            const auto bits = in.take(8);
            if (!bits) return eof();
            value = Value::Real{std::bit_cast<double>(*bits)};
            break;
        }
        case Kind::Int16: {
            const auto v = in.take(2);
            if (!v) return eof();
            value = Value::Int{sign_extend(*v, 16)};
            break;
        }
        case Kind::Int32: {
            const auto v = in.take(4);
            if (!v) return eof();
            value = Value::Int{sign_extend(*v, 32)};
            break;
        }
        case Kind::Int64: {
            const auto v = in.take(8);
            if (!v) return eof();
            value = Value::Int{sign_extend(*v, 64)};
            break;
        }
        case Kind::Bool: {
            const auto v = in.take(1);
            if (!v) return eof();
            value = Value::Bool{*v != 0};
            break;
        }
        case Kind::Binary: {
            const auto length = in.take(1);
            if (!length) return eof();
            const auto chunk = in.take_bytes(static_cast<std::size_t>(*length));
            if (!chunk) return eof();
            value = Value::Binary{to_hex(*chunk)};
            break;
        }
    }
    pos_ = input_.size() - in.remaining();
    code_ = code;
    value_ = std::move(value);
    value_ready_ = true;
    return true;
}

// --- Whole lists ---------------------------------------------------------------

namespace {}  // namespace

std::expected<std::vector<Tag>, DxfError> TagReader::collect() {
    // Room for every tag the input should hold, so that the list is never
    // moved while it grows.
    std::vector<Tag> tags;
    tags.reserve(static_cast<std::size_t>(expected_count()));
    detail::advise_huge_pages(tags);
    while (advance()) tags.push_back(Tag{code_, value()});
    if (error_) return std::unexpected(*error_);
    return tags;
}

std::expected<std::vector<Tag>, DxfError> parse_with_limit(std::string_view bytes, std::uint64_t max_tags) {
    TagReader reader(bytes, max_tags);
    return reader.collect();
}

std::expected<std::vector<Tag>, DxfError> parse_ascii_with_limit(std::string_view text, std::uint64_t max_tags) {
    TagReader reader(TagReader::ASCII_TEXT, text, max_tags);
    return reader.collect();
}

std::expected<std::vector<Tag>, DxfError> parse_binary_with_limit(std::string_view bytes, std::uint64_t max_tags) {
    TagReader reader(TagReader::BINARY_BYTES, bytes, max_tags);
    return reader.collect();
}

}  // namespace plinwark_dxf
