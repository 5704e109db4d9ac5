#include "plinwark_dxf/codepage.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "codepage_internal.hpp"
#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"
#include "text.hpp"

namespace plinwark_dxf::codepage {
namespace detail {}  // namespace detail

namespace {

using detail::append_utf8;

constexpr std::string_view LOG_TARGET = "plinwark_dxf::codepage";
constexpr char32_t REPLACEMENT = 0xFFFD;

// Whether every byte is below 0x80, tested eight bytes at a time: most DXF
// files are plain ASCII, and this answers for them far faster than a full
// UTF-8 check.
bool is_ascii(std::string_view bytes) noexcept {
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & HIGH_BITS) != 0) return false;
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    }
    return true;
}

// --- Encodings -------------------------------------------------------------

struct EncodingInfo {
    Encoding encoding;
    const char* icu_name;  // the ICU converter that decodes it
    bool single_byte;
};

// The multibyte encodings use the ICU converters closest to the web's
// definitions: Shift_JIS as Windows-31J, GBK through the GB 18030 decoder
// (a superset), EUC-KR as the unified Hangul code, Big5 with the Hong Kong
// supplement.
constexpr std::array<EncodingInfo, 23> ENCODINGS{{
    {Encoding::Windows1250, "windows-1250", true},
    {Encoding::Windows1251, "windows-1251", true},
    {Encoding::Windows1252, "windows-1252", true},
    {Encoding::Windows1253, "windows-1253", true},
    {Encoding::Windows1254, "windows-1254", true},
    {Encoding::Windows1255, "windows-1255", true},
    {Encoding::Windows1256, "windows-1256", true},
    {Encoding::Windows1257, "windows-1257", true},
    {Encoding::Windows1258, "windows-1258", true},
    {Encoding::Windows874, "windows-874", true},
    {Encoding::ShiftJis, "windows-31j", false},
    {Encoding::Gbk, "gb18030", false},
    {Encoding::EucKr, "windows-949", false},
    {Encoding::Big5, "big5-hkscs", false},
    {Encoding::Iso8859_2, "ISO-8859-2", true},
    {Encoding::Iso8859_3, "ISO-8859-3", true},
    {Encoding::Iso8859_4, "ISO-8859-4", true},
    {Encoding::Iso8859_5, "ISO-8859-5", true},
    {Encoding::Iso8859_6, "ISO-8859-6", true},
    {Encoding::Iso8859_7, "ISO-8859-7", true},
    {Encoding::Iso8859_8, "ISO-8859-8", true},
    {Encoding::Macintosh, "macintosh", true},
    {Encoding::Ibm866, "IBM866", true},
}};

const EncodingInfo& info(Encoding encoding) noexcept { return ENCODINGS[static_cast<std::size_t>(encoding)]; }

struct ConverterCloser {
    void operator()(UConverter* c) const noexcept { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Called by ICU for every malformed or unmapped sequence: writes U+FFFD and
// notes that it happened.
void substitute_and_note(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                         UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
    *static_cast<bool*>(const_cast<void*>(context)) = true;
    const UChar replacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

// Decodes with an ICU converter. Malformed input becomes U+FFFD; `malformed`
// tells whether any did. Works in pieces so that a large input never needs
// a UTF-16 copy of its whole length.
std::string icu_decode(std::string_view bytes, const char* name, bool& malformed) {
    malformed = false;
    UErrorCode status = U_ZERO_ERROR;
    Converter conv(ucnv_open(name, &status));
    std::string out;
    if (U_FAILURE(status) || !conv) {
        // The converter data ships with ICU; without it every non-ASCII byte
        // is malformed.
        malformed = true;
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x80) {
                out.push_back(c);
            } else {
                append_utf8(out, REPLACEMENT);
            }
        }
        return out;
    }
    ucnv_setToUCallBack(conv.get(), substitute_and_note, &malformed, nullptr, nullptr, &status);
    out.reserve(bytes.size() + bytes.size() / 2);

    std::array<UChar, 16384> buffer{};
    const char* source = bytes.data();
    const char* const source_end = bytes.data() + bytes.size();
    UChar pending_high = 0;  // a high surrogate whose partner is in the next piece
    for (;;) {
        UChar* target = buffer.data();
        status = U_ZERO_ERROR;
        ucnv_toUnicode(conv.get(), &target, buffer.data() + buffer.size(), &source, source_end, nullptr, true, &status);
        for (UChar* p = buffer.data(); p < target; ++p) {
            const UChar u = *p;
            if (pending_high != 0) {
                if (U16_IS_TRAIL(u)) {
                    append_utf8(out, static_cast<char32_t>(U16_GET_SUPPLEMENTARY(pending_high, u)));
                    pending_high = 0;
                    continue;
                }
                append_utf8(out, REPLACEMENT);
                pending_high = 0;
            }
            if (U16_IS_LEAD(u)) {
                pending_high = u;
            } else if (U16_IS_TRAIL(u)) {
                append_utf8(out, REPLACEMENT);
            } else {
                append_utf8(out, u);
            }
        }
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
    }
    if (pending_high != 0) append_utf8(out, REPLACEMENT);
    return out;
}

// --- Single-byte tables -----------------------------------------------------

using HighTable = std::array<char32_t, 128>;

// The characters of the bytes 0x80 to 0xFF of a single-byte ICU converter;
// U+FFFD for bytes it does not map.
HighTable table_from_icu(const char* name) {
    HighTable table{};
    table.fill(REPLACEMENT);
    UErrorCode status = U_ZERO_ERROR;
    Converter conv(ucnv_open(name, &status));
    if (U_FAILURE(status) || !conv) return table;
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char in = static_cast<char>(b);
        std::array<UChar, 4> out{};
        status = U_ZERO_ERROR;
        ucnv_reset(conv.get());
        const int32_t n = ucnv_toUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()), &in, 1, &status);
        if (U_SUCCESS(status) && n == 1 && !U16_IS_SURROGATE(out[0])) table[b - 0x80] = out[0];
    }
    return table;
}

struct SingleByteTables {
    std::array<HighTable, 23> standard{};
    std::array<HighTable, 3> dos{};

    SingleByteTables() {
        for (const auto& e : ENCODINGS) {
            if (e.single_byte) standard[static_cast<std::size_t>(e.encoding)] = table_from_icu(e.icu_name);
        }
        // windows-874 has no characters at 0xDB-0xDE and 0xFC-0xFF; ICU maps
        // them to private-use code points, the web's definition leaves them
        // unmapped.
        auto& thai = standard[static_cast<std::size_t>(Encoding::Windows874)];
        for (int b : {0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF}) thai[b - 0x80] = REPLACEMENT;

        dos[static_cast<std::size_t>(DosTable::Cp437)] = table_from_icu("ibm-437");
        dos[static_cast<std::size_t>(DosTable::Cp850)] = table_from_icu("ibm-850");
        dos[static_cast<std::size_t>(DosTable::Cp852)] = table_from_icu("ibm-852");
        // Where IBM's tables in ICU differ from the published PC code pages.
        dos[static_cast<std::size_t>(DosTable::Cp437)][0xE6 - 0x80] = 0x00B5;  // micro sign
        dos[static_cast<std::size_t>(DosTable::Cp852)][0xAA - 0x80] = 0x00AC;  // not sign
    }
};

const SingleByteTables& tables() {
    static const SingleByteTables instance;
    return instance;
}

DecodedText decode_with_table(std::string_view bytes, const HighTable& table) {
    if (is_ascii(bytes)) return DecodedText(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            append_utf8(out, table[b - 0x80]);
        }
    }
    return DecodedText(std::move(out));
}

DecodedText decode_standard(std::string_view bytes, Encoding encoding) {
    const auto& e = info(encoding);
    if (e.single_byte) return decode_with_table(bytes, tables().standard[static_cast<std::size_t>(encoding)]);
    // Every one of the multibyte encodings keeps ASCII as it is.
    if (is_ascii(bytes)) return DecodedText(bytes);
    bool malformed = false;
    return DecodedText(icu_decode(bytes, e.icu_name, malformed));
}

// --- Names ------------------------------------------------------------------

struct NamedDecoder {
    std::string_view name;
    Decoder decoder;
};

constexpr NamedDecoder NAMES[] = {
    {"UTF8", Utf8{}},
    {"UTF_8", Utf8{}},
    {"UNICODE", Utf8{}},
    {"ASCII", Standard{Encoding::Windows1252}},
    {"ANSI_1252", Standard{Encoding::Windows1252}},
    {"ISO8859_1", Standard{Encoding::Windows1252}},
    {"ISO_8859_1", Standard{Encoding::Windows1252}},
    {"ANSI_1250", Standard{Encoding::Windows1250}},
    {"ANSI_1251", Standard{Encoding::Windows1251}},
    {"ANSI_1253", Standard{Encoding::Windows1253}},
    {"ANSI_1254", Standard{Encoding::Windows1254}},
    {"ISO8859_9", Standard{Encoding::Windows1254}},
    {"ISO_8859_9", Standard{Encoding::Windows1254}},
    {"ANSI_1255", Standard{Encoding::Windows1255}},
    {"ANSI_1256", Standard{Encoding::Windows1256}},
    {"ANSI_1257", Standard{Encoding::Windows1257}},
    {"ANSI_1258", Standard{Encoding::Windows1258}},
    {"ANSI_874", Standard{Encoding::Windows874}},
    {"ANSI_932", Standard{Encoding::ShiftJis}},
    {"DOS932", Standard{Encoding::ShiftJis}},
    {"SHIFT_JIS", Standard{Encoding::ShiftJis}},
    {"ANSI_936", Standard{Encoding::Gbk}},
    {"GB2312", Standard{Encoding::Gbk}},
    {"GBK", Standard{Encoding::Gbk}},
    {"ANSI_949", Standard{Encoding::EucKr}},
    {"KOREAN", Standard{Encoding::EucKr}},
    {"KSC5601", Standard{Encoding::EucKr}},
    {"ANSI_950", Standard{Encoding::Big5}},
    {"BIG5", Standard{Encoding::Big5}},
    {"ISO8859_2", Standard{Encoding::Iso8859_2}},
    {"ISO_8859_2", Standard{Encoding::Iso8859_2}},
    {"ISO8859_3", Standard{Encoding::Iso8859_3}},
    {"ISO_8859_3", Standard{Encoding::Iso8859_3}},
    {"ISO8859_4", Standard{Encoding::Iso8859_4}},
    {"ISO_8859_4", Standard{Encoding::Iso8859_4}},
    {"ISO8859_5", Standard{Encoding::Iso8859_5}},
    {"ISO_8859_5", Standard{Encoding::Iso8859_5}},
    {"ISO8859_6", Standard{Encoding::Iso8859_6}},
    {"ISO_8859_6", Standard{Encoding::Iso8859_6}},
    {"ISO8859_7", Standard{Encoding::Iso8859_7}},
    {"ISO_8859_7", Standard{Encoding::Iso8859_7}},
    {"ISO8859_8", Standard{Encoding::Iso8859_8}},
    {"ISO_8859_8", Standard{Encoding::Iso8859_8}},
    {"MACINTOSH", Standard{Encoding::Macintosh}},
    {"MAC_ROMAN", Standard{Encoding::Macintosh}},
    {"DOS866", Standard{Encoding::Ibm866}},
    {"DOS437", Dos{DosTable::Cp437}},
    {"DOS850", Dos{DosTable::Cp850}},
    {"DOS852", Dos{DosTable::Cp852}},
};

// Bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes) {
    if (plinwark_support::unicode::is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX));
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            append_utf8(out, REPLACEMENT);
        } else {
            out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return out;
}

void warn_unknown(std::string_view name) {
    namespace log = plinwark_support::log;
    if (!log::level_enabled(log::Level::Warn)) return;
    log::log(log::Level::Warn, LOG_TARGET,
             fmt::format("DXF: unknown code page `{}`; reading the text as ANSI_1252", name));
}

}  // namespace

namespace detail {

std::optional<std::string> decode_strict(std::string_view bytes, Encoding encoding) {
    const auto& e = info(encoding);
    if (e.single_byte) {
        const auto& table = tables().standard[static_cast<std::size_t>(encoding)];
        std::string out;
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                out.push_back(c);
            } else if (table[b - 0x80] == REPLACEMENT) {
                return std::nullopt;
            } else {
                append_utf8(out, table[b - 0x80]);
            }
        }
        return out;
    }
    bool malformed = false;
    std::string out = icu_decode(bytes, e.icu_name, malformed);
    if (malformed) return std::nullopt;
    return out;
}

}  // namespace detail

std::optional<Decoder> decoder(std::string_view name) {
    const auto trimmed = plinwark_dxf::detail::trim(name);
    std::string key;
    key.reserve(trimmed.size());
    for (char c : trimmed) {
        if (c == ' ' || c == '-') {
            key.push_back('_');
        } else if (c >= 'a' && c <= 'z') {
            key.push_back(static_cast<char>(c - 'a' + 'A'));
        } else {
            key.push_back(c);
        }
    }
    for (const auto& entry : NAMES) {
        if (entry.name == key) return entry.decoder;
    }
    return std::nullopt;
}

DecodedText decode(std::string_view bytes, const Decoder& decoder) {
    if (std::holds_alternative<Utf8>(decoder)) {
        if (plinwark_support::unicode::is_valid_utf8(bytes)) return DecodedText(bytes);
        return decode_with_table(bytes, tables().standard[static_cast<std::size_t>(Encoding::Windows1252)]);
    }
    if (const auto* standard = std::get_if<Standard>(&decoder)) return decode_standard(bytes, standard->encoding);
    const auto& dos = std::get<Dos>(decoder);
    return decode_with_table(bytes, tables().dos[static_cast<std::size_t>(dos.table)]);
}

std::optional<std::string> decode_code_page(std::string_view bytes, std::string_view name) {
    const auto d = decoder(name);
    if (!d) return std::nullopt;
    return decode(bytes, *d).into_string();
}

DecodedText decode_ascii_file(std::string_view bytes) {
    if (is_ascii(bytes) || plinwark_support::unicode::is_valid_utf8(bytes)) return DecodedText(bytes);

    // Look for $DWGCODEPAGE in the header: the first section only.
    std::optional<Decoder> found;
    std::size_t pos = 0;
    auto next_line = [&](std::string_view& line) {
        if (pos > bytes.size()) return false;
        const std::size_t end = std::min(bytes.find('\n', pos), bytes.size());
        line = plinwark_dxf::detail::trim_ascii(bytes.substr(pos, end - pos));
        pos = end + 1;
        return true;
    };
    std::string_view line;
    while (next_line(line)) {
        if (plinwark_support::unicode::eq_ignore_ascii_case(line, "$DWGCODEPAGE")) {
            std::string_view code;
            std::string_view value;
            if (next_line(code) && code == "3" && next_line(value)) {
                const std::string name = utf8_lossy(value);
                found = decoder(name);
                if (!found) warn_unknown(plinwark_dxf::detail::trim(name));
            }
            break;
        }
        if (line == "ENDSEC") break;
    }
    return decode(bytes, found ? *found : Decoder{Utf8{}});
}

std::string BinaryText::string(std::int32_t code, std::string_view bytes) {
    const Decoder chosen = utf8_ || !code_page_ ? Decoder{Utf8{}} : *code_page_;
    std::string text = decode(bytes, chosen).into_string();

    const Pending previous = pending_;
    pending_ = Pending::Neither;
    if (code == 9) {
        const auto name = plinwark_dxf::detail::trim(text);
        if (name == "$ACADVER") {
            pending_ = Pending::AcadVer;
        } else if (name == "$DWGCODEPAGE") {
            pending_ = Pending::DwgCodePage;
        }
    } else if (code == 1 && previous == Pending::AcadVer) {
        const auto version = plinwark_dxf::detail::trim(text);
        const auto number =
            version.starts_with("AC") ? plinwark_dxf::detail::parse_u32(version.substr(2)) : std::nullopt;
        utf8_ = number && *number > 1020;
    } else if (code == 3 && previous == Pending::DwgCodePage) {
        code_page_ = decoder(text);
        if (!code_page_) warn_unknown(plinwark_dxf::detail::trim(text));
    }
    return text;
}

}  // namespace plinwark_dxf::codepage
