#pragma once
// The DXF tag reader: the bytes of a DXF file, ASCII or binary, to its flat
// list of tags.
//
// The reader knows nothing of sections, tables or entities. It reads group
// codes, chooses each value's type from the code (kind_of), undoes the DXF
// character escapes and stops at the code-0 "EOF" tag. Every read is bounded
// by the caller's maximum number of tags; malformed values that are present
// never fail (they read as 0, 0.0, false or the text as written), only
// missing data, bad group codes and too many tags do.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_dxf/codepage.hpp"
#include "plinwark_dxf/error.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_dxf {

// The 22 bytes that open a binary DXF file.
inline constexpr std::string_view BINARY_SENTINEL{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// Reads a DXF file one group at a time, in file order, so that a caller can
// build what it reads from each run of tags and let the tags go. It follows
// the rules of the whole-list readers below, which are this reader
// collecting every tag: the same values, the same limit and the same errors
// at the same group.
class TagReader {
public:
    // Where a group starts, to read the file again from there with seek().
    struct Mark {
        std::size_t pos = 0;
        std::uint64_t line = 0;
        std::uint64_t count = 0;
        codepage::BinaryText text;
        // Marked after the last group.
        bool done = false;
    };

    // A whole file, as parse_with_limit reads it.
    TagReader(std::string_view bytes, std::uint64_t max_tags);
    // ASCII text that is already decoded, as parse_ascii_with_limit reads it.
    static constexpr struct AsciiText {
    } ASCII_TEXT{};
    TagReader(AsciiText, std::string_view text, std::uint64_t max_tags);
    // The bytes after the sentinel of a binary file, as
    // parse_binary_with_limit reads them.
    static constexpr struct BinaryBytes {
    } BINARY_BYTES{};
    TagReader(BinaryBytes, std::string_view bytes, std::uint64_t max_tags);

    // The reader may hold the decoded text that it reads.
    TagReader(const TagReader&) = delete;
    TagReader& operator=(const TagReader&) = delete;

    // The code of the next group, or none once the code-0 "EOF" group has
    // been read or the input is used up. The group's value is decoded by
    // value(), or passed over by the next call. After an error every later
    // call gives the same error.
    [[nodiscard]] std::expected<std::optional<std::int32_t>, DxfError> next_code();
    // The value of the group that next_code() gave last; once only.
    [[nodiscard]] Value value();
    // The next whole group.
    [[nodiscard]] std::expected<std::optional<Tag>, DxfError> next();

    // The value line of the group that next_code() gave last, as written,
    // when the file is ASCII and the value is not decoded yet (a group-0
    // value is decoded as it is read); none otherwise. decode_value() of it
    // gives what value() gives, and may run on another thread, as long as
    // the reader lives.
    [[nodiscard]] std::optional<std::string_view> raw_value() const noexcept {
        if (binary_ || value_ready_) return std::nullopt;
        return raw_;
    }
    // The value of a group of an ASCII file from its code and value line.
    [[nodiscard]] static Value decode_value(std::int32_t code, std::string_view raw);

    // The groups read so far.
    [[nodiscard]] std::uint64_t count() const noexcept { return count_; }
    // About how many groups the input holds, for sizing a list of them.
    [[nodiscard]] std::uint64_t expected_count() const noexcept { return expected_; }

    // The place of the next group.
    [[nodiscard]] Mark mark() const { return Mark{pos_, line_, count_, text_state_, done_}; }
    // Reads on from a place this reader marked; errors met after it are
    // forgotten.
    void seek(const Mark& mark);

private:
    void start_ascii(std::string_view text, std::uint64_t max_tags, std::uint64_t line_feeds);
    void start_binary(std::string_view bytes, std::uint64_t max_tags);
    // The whole-list readers: every tag from here on.
    friend std::expected<std::vector<Tag>, DxfError> parse_with_limit(std::string_view, std::uint64_t);
    friend std::expected<std::vector<Tag>, DxfError> parse_ascii_with_limit(std::string_view, std::uint64_t);
    friend std::expected<std::vector<Tag>, DxfError> parse_binary_with_limit(std::string_view, std::uint64_t);
    std::expected<std::vector<Tag>, DxfError> collect();

    // Reads the next group: false at the end or on an error (kept in
    // error_).
    bool advance();
    bool fail(DxfError error);
    bool next_ascii();
    bool next_binary();
    std::optional<std::string_view> next_line() noexcept;
    bool counted_past_limit() noexcept;

    codepage::DecodedText decoded_{std::string_view{}};
    std::string_view input_;
    bool binary_ = false;
    bool one_byte_codes_ = false;
    std::uint64_t max_tags_ = 0;
    std::uint64_t expected_ = 0;
    std::size_t pos_ = 0;
    std::uint64_t line_ = 0;
    std::uint64_t count_ = 0;
    codepage::BinaryText text_state_;
    bool done_ = false;
    std::optional<DxfError> error_;
    // The group last read: its code, and its value either decoded already
    // or as the raw line of an ASCII file.
    std::int32_t code_ = 0;
    bool value_ready_ = false;
    Value value_;
    std::string_view raw_;
};

// Reads a whole DXF file, binary (recognised by its sentinel) or ASCII. An
// ASCII file whose estimated tag count (half its line feeds, rounded up)
// exceeds the limit is refused before it is decoded.
[[nodiscard]] std::expected<std::vector<Tag>, DxfError> parse_with_limit(std::string_view bytes,
                                                                         std::uint64_t max_tags);

// Reads ASCII DXF text that is already decoded.
[[nodiscard]] std::expected<std::vector<Tag>, DxfError> parse_ascii_with_limit(std::string_view text,
                                                                               std::uint64_t max_tags);

// Reads the bytes of a binary DXF file that follow its sentinel.
[[nodiscard]] std::expected<std::vector<Tag>, DxfError> parse_binary_with_limit(std::string_view bytes,
                                                                                std::uint64_t max_tags);

// Replaces the DXF character escapes in a text value: "\U+XXXX" (UTF-16 code
// units, surrogate pairs combined) and "\M+NXXXX" (a two-byte character of an
// East Asian character set). Escapes that do not decode stay as written.
[[nodiscard]] std::string unescape_unicode(std::string_view text);

// The 16-bit number of the "\U+XXXX" escape at byte `index` of `text`, or
// none when there is no complete escape there.
[[nodiscard]] std::optional<std::uint16_t> escape_at(std::string_view text, std::size_t index) noexcept;

}  // namespace plinwark_dxf
