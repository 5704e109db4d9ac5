#pragma once
// Legacy code pages of DXF files.
//
// Files written before the 2007 format store text in the code page named by
// the header variable $DWGCODEPAGE; later files store UTF-8. Every decoding
// here is total: bytes that do not fit the chosen encoding become U+FFFD or
// are mapped by the stated fallbacks, and nothing fails.
//
// An unknown code page is reported with a warning line on standard error
// (target plinwark_dxf::codepage) and the text is read as UTF-8, falling
// back to windows-1252.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace plinwark_dxf::codepage {

// The standard encodings a code-page name can resolve to (the encodings of
// the web's encoding standard under these labels).
enum class Encoding : std::uint8_t {
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    Windows874,
    ShiftJis,
    Gbk,
    EucKr,
    Big5,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Macintosh,
    Ibm866,
};

// The IBM PC code pages held as tables for the bytes 0x80 to 0xFF.
enum class DosTable : std::uint8_t { Cp437, Cp850, Cp852 };

// UTF-8, falling back to windows-1252 for input that is not valid UTF-8.
struct Utf8 {
    friend bool operator==(const Utf8&, const Utf8&) = default;
};
// A standard encoding; malformed sequences become U+FFFD. A leading
// byte-order mark is decoded like any other bytes.
struct Standard {
    Encoding encoding;
    friend bool operator==(const Standard&, const Standard&) = default;
};
// An IBM PC code page: bytes below 0x80 are ASCII, the others come from the
// table.
struct Dos {
    DosTable table;
    friend bool operator==(const Dos&, const Dos&) = default;
};

using Decoder = std::variant<Utf8, Standard, Dos>;

// Text that either borrows the decoded input (when no change was needed) or
// owns a new string.
class DecodedText {
public:
    explicit DecodedText(std::string_view borrowed) : data_(borrowed) {}
    explicit DecodedText(std::string owned) : data_(std::move(owned)) {}

    [[nodiscard]] std::string_view view() const noexcept {
        if (const auto* s = std::get_if<std::string>(&data_)) return *s;
        return std::get<std::string_view>(data_);
    }
    [[nodiscard]] bool is_borrowed() const noexcept { return std::holds_alternative<std::string_view>(data_); }
    [[nodiscard]] std::string into_string() && {
        if (auto* s = std::get_if<std::string>(&data_)) return std::move(*s);
        return std::string(std::get<std::string_view>(data_));
    }

private:
    std::variant<std::string_view, std::string> data_;
};

// The decoder a code-page name resolves to, or none for an unknown name. The
// name is trimmed, upper-cased (ASCII letters) and has blanks and hyphens
// turned into underscores before the lookup, so "ansi-1252" and "Ansi 1252"
// both mean ANSI_1252.
[[nodiscard]] std::optional<Decoder> decoder(std::string_view name);

// Decodes bytes; the result borrows `bytes` when they are already the text.
[[nodiscard]] DecodedText decode(std::string_view bytes, const Decoder& decoder);

// decoder() of the name, then decode(); none when the name is unknown.
[[nodiscard]] std::optional<std::string> decode_code_page(std::string_view bytes, std::string_view name);

// The text of a whole ASCII DXF file: the bytes themselves when they are valid
// UTF-8, else decoded in the code page named by $DWGCODEPAGE in the header
// (windows-1252 when none is named or the name is unknown).
[[nodiscard]] DecodedText decode_ascii_file(std::string_view bytes);

// The decoding state of one binary DXF read. Text values are passed through
// string() in file order; the state follows $ACADVER and $DWGCODEPAGE as they
// go by.
class BinaryText {
public:
    // Decodes the text value of a group with this code and updates the state.
    [[nodiscard]] std::string string(std::int32_t code, std::string_view bytes);

    [[nodiscard]] const std::optional<Decoder>& code_page() const noexcept { return code_page_; }
    [[nodiscard]] bool utf8() const noexcept { return utf8_; }

private:
    enum class Pending : std::uint8_t { Neither, AcadVer, DwgCodePage };

    std::optional<Decoder> code_page_;
    bool utf8_ = false;
    Pending pending_ = Pending::Neither;
};

}  // namespace plinwark_dxf::codepage
