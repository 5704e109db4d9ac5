#include "plinwark_doc/entity/gdt.hpp"

#include <algorithm>
#include <array>

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::entity {

namespace {

namespace unicode = plinwark_support::unicode;

struct SymbolInfo {
    std::string_view name;
    char letter;
};

// Name and font letter of every symbol, in value order.
constexpr std::array<SymbolInfo, GDT_SYMBOL_COUNT> SYMBOLS{{
    {"position", 'j'},
    {"concentricity", 'r'},
    {"symmetry", 'i'},
    {"parallelism", 'f'},
    {"perpendicularity", 'b'},
    {"angularity", 'a'},
    {"cylindricity", 'g'},
    {"flatness", 'c'},
    {"circularity", 'e'},
    {"straightness", 'u'},
    {"surfaceprofile", 'd'},
    {"lineprofile", 'k'},
    {"circularrunout", 'h'},
    {"totalrunout", 't'},
    {"diameter", 'n'},
    {"mmc", 'm'},
    {"lmc", 'l'},
    {"rfs", 's'},
    {"projected", 'p'},
}};

struct Alias {
    std::string_view form;
    GdtSymbol symbol;
};

// Every accepted (normalised) form of a symbol name.
constexpr Alias ALIASES[] = {
    {"pos", GdtSymbol::Position},
    {"position", GdtSymbol::Position},
    {"trueposition", GdtSymbol::Position},
    {"concentricity", GdtSymbol::Concentricity},
    {"coaxiality", GdtSymbol::Concentricity},
    {"symmetry", GdtSymbol::Symmetry},
    {"parallelism", GdtSymbol::Parallelism},
    {"perpendicularity", GdtSymbol::Perpendicularity},
    {"angularity", GdtSymbol::Angularity},
    {"cylindricity", GdtSymbol::Cylindricity},
    {"flatness", GdtSymbol::Flatness},
    {"circularity", GdtSymbol::Circularity},
    {"roundness", GdtSymbol::Circularity},
    {"straightness", GdtSymbol::Straightness},
    {"surfaceprofile", GdtSymbol::SurfaceProfile},
    {"profile", GdtSymbol::SurfaceProfile},
    {"surface", GdtSymbol::SurfaceProfile},
    {"profileofasurface", GdtSymbol::SurfaceProfile},
    {"lineprofile", GdtSymbol::LineProfile},
    {"line", GdtSymbol::LineProfile},
    {"profileofaline", GdtSymbol::LineProfile},
    {"circularrunout", GdtSymbol::CircularRunout},
    {"runout", GdtSymbol::CircularRunout},
    {"totalrunout", GdtSymbol::TotalRunout},
    {"total", GdtSymbol::TotalRunout},
    {"diameter", GdtSymbol::Diameter},
    {"dia", GdtSymbol::Diameter},
    {"\xC3\xB8", GdtSymbol::Diameter},      // ø
    {"\xE2\x8C\x80", GdtSymbol::Diameter},  // ⌀
    {"%%c", GdtSymbol::Diameter},
    {"mmc", GdtSymbol::Mmc},
    {"m", GdtSymbol::Mmc},
    {"lmc", GdtSymbol::Lmc},
    {"l", GdtSymbol::Lmc},
    {"rfs", GdtSymbol::Rfs},
    {"s", GdtSymbol::Rfs},
    {"projected", GdtSymbol::Projected},
};

// One character of a text: its code point and its bytes. A byte that does
// not start a valid UTF-8 sequence is a character of its own whose code
// point matches no markup.
struct Ch {
    char32_t cp;
    std::string_view bytes;
};

constexpr char32_t INVALID = 0xFFFFFFFF;

// Length of the valid UTF-8 sequence at the start of `s`, 0 when there is
// none.
std::size_t utf8_len(std::string_view s, char32_t& cp) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c0 = b(0);
    if (c0 < 0x80) {
        cp = c0;
        return 1;
    }
    std::size_t len = 0;
    char32_t v = 0;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        len = 2;
        v = c0 & 0x1F;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        len = 3;
        v = c0 & 0x0F;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        len = 4;
        v = c0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        v = (v << 6) | (b(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF)) {
        return 0;
    }
    cp = v;
    return len;
}

// The first `limit` characters of `text`.
std::vector<Ch> chars(std::string_view text, std::size_t limit) {
    std::vector<Ch> out;
    std::size_t pos = 0;
    while (pos < text.size() && out.size() < limit) {
        char32_t cp = INVALID;
        std::size_t len = utf8_len(text.substr(pos), cp);
        if (len == 0) {
            cp = INVALID;
            len = 1;
        }
        out.push_back({cp, text.substr(pos, len)});
        pos += len;
    }
    return out;
}

char32_t ascii_lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

// Builds the rows of a frame, appending runs to the last cell of the last
// row.
class FrameBuilder {
public:
    FrameBuilder() : rows_{GdtRow{GdtCell{}}} {}

    void text(std::string_view s) {
        GdtCell& cell = rows_.back().back();
        if (!cell.empty()) {
            if (auto* last = std::get_if<std::string>(&cell.back().value)) {
                last->append(s);
                return;
            }
        }
        cell.push_back(GdtRun::text(std::string(s)));
    }

    void symbol(GdtSymbol s) { rows_.back().back().push_back(GdtRun::symbol(s)); }

    void new_cell() {
        if (rows_.back().size() < GDT_MAX_CELLS) rows_.back().emplace_back();
    }

    // False when the frame already has its largest number of rows.
    bool new_row() {
        if (rows_.size() >= GDT_MAX_ROWS) return false;
        rows_.push_back(GdtRow{GdtCell{}});
        return true;
    }

    std::vector<GdtRow> finish() && { return std::move(rows_); }

private:
    std::vector<GdtRow> rows_;
};

// Concatenated bytes of the characters [from, to).
std::string_view span_bytes(const std::vector<Ch>& cs, std::size_t from, std::size_t to) {
    if (from >= to) return {};
    const char* begin = cs[from].bytes.data();
    const char* end = cs[to - 1].bytes.data() + cs[to - 1].bytes.size();
    return {begin, static_cast<std::size_t>(end - begin)};
}

// Index of the first ';' at or after `from`, or none.
std::optional<std::size_t> find_semicolon(const std::vector<Ch>& cs, std::size_t from) {
    for (std::size_t i = from; i < cs.size(); ++i) {
        if (cs[i].cp == U';') return i;
    }
    return std::nullopt;
}

std::string symbol_markup(GdtSymbol s) {
    std::string out = "{\\Fgdt;";
    out.push_back(font_letter(s));
    out.push_back('}');
    return out;
}

// The material-condition symbol markup named by `material`, empty unless it
// names mmc, lmc or rfs.
std::string material_markup(const std::optional<std::string>& material) {
    if (!material) return {};
    const auto s = parse_gdt_symbol(*material);
    if (s == GdtSymbol::Mmc || s == GdtSymbol::Lmc || s == GdtSymbol::Rfs) return symbol_markup(*s);
    return {};
}

std::string tol_cell(const std::optional<GdtTol>& tol) {
    if (!tol) return {};
    const std::string_view value = unicode::trim(tol->value);
    const std::string material = material_markup(tol->material);
    if (value.empty() && !tol->diameter && material.empty()) return {};
    std::string out;
    if (tol->diameter) out += symbol_markup(GdtSymbol::Diameter);
    out += escape(value);
    out += material;
    return out;
}

}  // namespace

std::string_view name(GdtSymbol symbol) { return SYMBOLS.at(static_cast<std::size_t>(symbol)).name; }

char font_letter(GdtSymbol symbol) { return SYMBOLS.at(static_cast<std::size_t>(symbol)).letter; }

std::optional<GdtSymbol> parse_gdt_symbol(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '-' && c != '_') kept.push_back(c);
    }
    const std::string form = unicode::to_lower(kept);
    for (const Alias& a : ALIASES) {
        if (a.form == form) return a.symbol;
    }
    return std::nullopt;
}

std::optional<GdtSymbol> gdt_symbol_from_code(char32_t c) {
    for (std::size_t i = 0; i < SYMBOLS.size(); ++i) {
        if (static_cast<char32_t>(SYMBOLS[i].letter) == c) return static_cast<GdtSymbol>(i);
    }
    return std::nullopt;
}

std::vector<GdtRow> parse_frame(std::string_view text) {
    const std::vector<Ch> cs = chars(text, GDT_MAX_FRAME_CHARS);
    const std::size_t n = cs.size();
    FrameBuilder frame;
    bool symbol_font = false;
    std::vector<bool> saved;

    std::size_t i = 0;
    while (i < n) {
        const char32_t c = cs[i].cp;
        const char32_t next = i + 1 < n ? cs[i + 1].cp : INVALID;

        if (c == U'%' && next == U'%') {
            if (i + 2 >= n) break;
            switch (ascii_lower(cs[i + 2].cp)) {
                case U'%':
                    frame.text("%");
                    break;
                case U'c':
                    frame.symbol(GdtSymbol::Diameter);
                    break;
                case U'd':
                    frame.text("\xC2\xB0");
                    break;  // °
                case U'p':
                    frame.text("\xC2\xB1");
                    break;  // ±
                case U'v':
                    frame.new_cell();
                    break;
                default:
                    frame.text("%%" + unicode::to_lower(cs[i + 2].bytes));
                    break;
            }
            i += 3;
            continue;
        }
        if (c == U'\r') {
            ++i;
            continue;
        }
        const bool caret_break = c == U'^' && (next == U'j' || next == U'J');
        const bool paragraph = c == U'\\' && next == U'P';
        if (c == U'\n' || caret_break || paragraph) {
            if (!frame.new_row()) break;
            i += c == U'\n' ? 1 : 2;
            continue;
        }
        if (c == U'\\') {
            if (i + 1 >= n) break;
            switch (next) {
                case U'A':
                case U'C':
                case U'H':
                case U'Q':
                case U'S':
                case U'T':
                case U'W':
                case U'c': {
                    // A formatting code with an argument: skipped through its ';'.
                    const auto semi = find_semicolon(cs, i + 2);
                    if (!semi) return std::move(frame).finish();
                    i = *semi + 1;
                    continue;
                }
                case U'F':
                case U'f': {
                    const auto semi = find_semicolon(cs, i + 2);
                    if (!semi) return std::move(frame).finish();
                    std::string_view font = span_bytes(cs, i + 2, *semi);
                    font = font.substr(0, font.find('|'));
                    symbol_font = unicode::ascii_lower(unicode::trim(font)).starts_with("gdt");
                    i = *semi + 1;
                    continue;
                }
                case U'K':
                case U'L':
                case U'O':
                case U'k':
                case U'l':
                case U'o':
                    i += 2;
                    continue;
                case U'\\':
                case U'{':
                case U'}':
                    frame.text(cs[i + 1].bytes);
                    i += 2;
                    continue;
                case U'~':
                    frame.text(" ");
                    i += 2;
                    continue;
                default:
                    // Not a code: the backslash is text and the next
                    // character is read on its own.
                    frame.text("\\");
                    ++i;
                    continue;
            }
        }
        if (c == U'{') {
            if (saved.size() < GDT_MAX_BRACE_DEPTH) saved.push_back(symbol_font);
            ++i;
            continue;
        }
        if (c == U'}') {
            if (saved.empty()) {
                symbol_font = false;
            } else {
                symbol_font = saved.back();
                saved.pop_back();
            }
            ++i;
            continue;
        }
        if (symbol_font) {
            if (const auto s = gdt_symbol_from_code(c)) {
                frame.symbol(*s);
                ++i;
                continue;
            }
        }
        frame.text(cs[i].bytes);
        ++i;
    }
    return std::move(frame).finish();
}

std::string escape(std::string_view text) {
    std::string out;
    for (const Ch& ch : chars(text, GDT_MAX_ESCAPE_CHARS)) {
        switch (ch.cp) {
            case U'\\':
                out += "\\\\";
                break;
            case U'{':
                out += "\\{";
                break;
            case U'}':
                out += "\\}";
                break;
            case U'%':
                out += "%%%";
                break;
            case U'^':
            case U'\n':
            case U'\r':
                out += ' ';
                break;
            default:
                out += ch.bytes;
                break;
        }
    }
    return out;
}

std::string compose_frame(const GdtFrame& frame) {
    std::vector<std::string> rows;
    for (const GdtLine& line : frame.lines) {
        std::vector<std::string> cells;
        cells.push_back(line.symbol ? symbol_markup(*line.symbol) : std::string{});
        cells.push_back(tol_cell(line.tol1));
        cells.push_back(tol_cell(line.tol2));
        for (std::size_t d = 0; d < 3; ++d) {
            if (d < line.datums.size()) {
                const GdtDatum& datum = line.datums[d];
                cells.push_back(escape(unicode::trim(datum.letter)) + material_markup(datum.material));
            } else {
                cells.emplace_back();
            }
        }
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
        if (cells.empty()) continue;
        std::string row;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (k > 0) row += "%%v";
            row += cells[k];
        }
        rows.push_back(std::move(row));
    }

    const std::string_view height = unicode::trim(frame.height);
    if (!height.empty() || frame.projected) {
        std::string row = escape(height);
        if (frame.projected) row += symbol_markup(GdtSymbol::Projected);
        rows.push_back(std::move(row));
    }
    const std::string_view datum_id = unicode::trim(frame.datum_id);
    if (!datum_id.empty()) rows.push_back(escape(datum_id));

    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out += "^J";
        out += rows[r];
    }
    return out;
}

}  // namespace plinwark_doc::entity
