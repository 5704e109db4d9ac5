#pragma once

// The process-wide database of the system's TrueType and OpenType fonts, the
// font preferences (FONTALT, FONTFALLBACK), glyph outlines in a 1000-unit em
// and the character-by-character TrueType shaper.
//
// The font folders are listed once, at the first font request; files are read
// whole only when a face of theirs is needed, and then kept for the life of
// the process. Every function here may be called from several threads.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plinwark_fonts/shaped.hpp"
#include "plinwark_fonts/ttf/face.hpp"
#include "plinwark_fonts/ttf/preferences.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_fonts::ttf {

// Limits of the database.
inline constexpr std::size_t SCAN_ENTRY_LIMIT = 20'000;
inline constexpr std::uint64_t MAX_FILE_BYTES = 0x6000000;
inline constexpr std::uint64_t MAX_TOTAL_BYTES = 0xFFFFFFF;
inline constexpr std::uint32_t MAX_COLLECTION_FACES = 32;
inline constexpr std::size_t BY_NAME_LIMIT = 4'096;
inline constexpr std::size_t BY_CHAR_LIMIT = 49'999;
inline constexpr std::size_t FALLBACK_FACE_LIMIT = 256;
inline constexpr std::size_t FALLBACK_FILE_LIMIT = 23;
inline constexpr std::uint64_t FALLBACK_BYTE_LIMIT = 0x9FFFFFF;
inline constexpr std::size_t SCRIPT_CANDIDATES = 4;
inline constexpr std::size_t FALLBACK_NAMES_KEPT = 16;
inline constexpr std::size_t PREF_NAME_CHARS = 255;

// Where a known font file comes from.
struct Source {
    std::string path;
};

struct CharHit {
    bool found = false;
    std::size_t position = 0;
};

// The font database. Reached only through `lock()`.
struct Db {
    std::unordered_map<std::string, Source> files;
    std::unordered_map<std::string, FontData> loaded;
    std::unordered_map<std::string, std::optional<Face>> by_name;
    std::uint64_t total_bytes = 0;
    bool scanned = false;
    std::vector<Face> fallback_faces;
    std::optional<std::vector<std::string>> candidates;
    std::size_t next_candidate = 0;
    std::size_t fallback_files = 0;
    std::uint64_t fallback_bytes = 0;
    std::unordered_map<char32_t, CharHit> by_char;

    // The bytes of the known file whose key is `name`, read on first request.
    // Call with the lock held.
    std::optional<FontData> file(const std::string& name);
};

// Exclusive access to the database; scans the font folders on first use.
class DbLock {
public:
    Db* operator->() const noexcept { return db_; }
    Db& operator*() const noexcept { return *db_; }

private:
    friend DbLock lock();
    DbLock(std::unique_lock<std::mutex> guard, Db* db) : guard_(std::move(guard)), db_(db) {}
    std::unique_lock<std::mutex> guard_;
    Db* db_;
};

[[nodiscard]] DbLock lock();

// Replaces the font folders listed by the scan, in reading order (the first
// folder's files win over later ones under the same name). Takes effect only
// before the first font request of the process; tests use it to see a fixed
// set of fonts.
void set_font_folders(std::vector<std::string> folders);

// The faces of a font file, in order (at most 32 of a collection).
[[nodiscard]] std::vector<Face> faces(const FontData& data);

// The face a font name stands for, or none (also for the stroke font's
// names and SHX fonts, without touching the database).
[[nodiscard]] std::optional<Face> find(std::string_view name);

// A face that can draw `ch`: the preferred fallback fonts, then the alternate
// font, then the script lists and the general fallback list.
[[nodiscard]] std::optional<Face> fallback_for(char32_t ch);

// Spaces, hyphens and underscores removed, full Unicode lower case.
[[nodiscard]] std::string normalize(std::string_view name);
// Number of style words that `name` (normalized here) holds and `query` lacks.
[[nodiscard]] std::uint32_t weight_penalty(std::string_view name, std::string_view query);
// Number of equal leading characters (scalar values).
[[nodiscard]] std::size_t common_prefix(std::string_view a, std::string_view b);

// ---- the preferences the database consults (FONTALT, FONTFALLBACK)

// A copy of them.
[[nodiscard]] FontPreferences preferences();
// Replaces them and answers the ones replaced.
FontPreferences set_preferences(FontPreferences prefs);

// One preference at a time, as FontPreferences sets and shows it.
void set_font_alt(std::string_view value);
[[nodiscard]] std::string font_alt();
void set_fallback_fonts(std::string_view value);
[[nodiscard]] std::string fallback_fonts();

// ---------------------------------------------------------------------------
// Glyph outlines

// One glyph in a 1000-unit em: closed contours, advance and the face's cap
// height (never below 1).
struct GlyphOutline {
    std::vector<Polyline> contours;
    double advance = 0.0;
    double cap_height = 1.0;
    std::optional<FontData> data;
    std::uint32_t index = 0;
    std::uint32_t glyph_id = 0;
    bool found = false;
};

using OutlineRef = plinwark_support::Shared<GlyphOutline>;

inline constexpr std::size_t GLYPH_CACHE_LIMIT = 40'000;

// The outline of a character (or, with `by_glyph_index`, of a glyph index)
// of a face, cached process-wide. A face that cannot be opened gives an empty
// outline with cap height 1 and advance 0.
[[nodiscard]] OutlineRef outline(const Face& face, bool by_glyph_index, std::uint32_t code);

// The face's glyph, or a fallback face's when the face lacks a visible
// character.
[[nodiscard]] OutlineRef glyph_or_fallback(const Face& face, char32_t ch);

// The glyph of `ch` in the fallback face chosen for it, if any.
[[nodiscard]] std::optional<OutlineRef> fallback_glyph(char32_t ch);

// Shapes one line of single-line text (%% codes not yet decoded) in a face;
// none when the face cannot be opened.
[[nodiscard]] std::optional<Shaped> shape(const Face& face, std::string_view text, double height, double width_factor,
                                          double oblique);

// The advance of one line of text in a face; none when it cannot be opened.
[[nodiscard]] std::optional<double> width(const Face& face, std::string_view text, double height, double width_factor);

// The glyph record of an outline placed at (x, y) with scale k, width factor
// w and slant s; none for glyph indexes above 16 bits, missing glyphs and
// outlines without data.
[[nodiscard]] std::optional<TextGlyph> text_glyph_at(const GlyphOutline& outline, char32_t ch, double x, double y,
                                                     double k, double w, double s);

// The contours of an outline placed at (x, y) with scale k, width factor w
// and slant s.
[[nodiscard]] std::vector<Polyline> place_glyph_at(const GlyphOutline& outline, double x, double y, double k, double w,
                                                   double s);

// Receives an outline's drawing commands and flattens curves (6 points per
// quadratic, 8 per cubic segment). Every finished contour ends where it
// starts; pieces of fewer than 3 points are dropped.
class Pen {
public:
    void move_to(float x, float y);
    void line_to(float x, float y);
    void quad_to(float cx, float cy, float x, float y);
    void curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void close();
    void flush();

    [[nodiscard]] std::vector<Polyline> finish() && {
        flush();
        return std::move(done_);
    }

private:
    Vec2 last() const { return current_.empty() ? Vec2{0.0, 0.0} : current_.back(); }
    std::vector<Polyline> done_;
    Polyline current_;
};

}  // namespace plinwark_fonts::ttf
