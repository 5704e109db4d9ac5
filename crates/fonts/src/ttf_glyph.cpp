// Glyph outlines in a 1000-unit em, the process-wide glyph cache and the
// character-by-character TrueType shaper.

#include <algorithm>
#include <cmath>
#include <shared_mutex>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include "common.hpp"
#include "ft.hpp"
#include "plinwark_fonts/complex.hpp"
#include "plinwark_fonts/ttf.hpp"
#include "sfnt.hpp"
#include "utf8.hpp"

namespace plinwark_fonts::ttf {

namespace {

struct GlyphKey {
    const std::uint8_t* address;
    std::size_t length;
    std::uint32_t index;
    bool by_glyph;
    std::uint32_t code;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const noexcept {
        std::size_t h = std::hash<const void*>{}(k.address);
        auto mix = [&h](std::uint64_t v) {
            h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        };
        mix(k.length);
        mix(k.index);
        mix(k.by_glyph ? 1 : 0);
        mix(k.code);
        return h;
    }
};

struct GlyphCache {
    std::shared_mutex mutex;
    std::unordered_map<GlyphKey, OutlineRef, GlyphKeyHash> map;
};

GlyphCache& glyph_cache() {
    static GlyphCache cache;
    return cache;
}

struct Decompose {
    Pen* pen;
    double scale;
    FT_Vector last{0, 0};
    bool has_last = false;
};

float fx(const Decompose& d, FT_Pos v) { return static_cast<float>(static_cast<double>(v) * d.scale); }

int on_move(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decompose*>(user);
    d->pen->move_to(fx(*d, to->x), fx(*d, to->y));
    d->last = *to;
    d->has_last = true;
    return 0;
}
int on_line(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decompose*>(user);
    // FreeType closes every contour with a segment back to its start; a contour
    // the font already closed would otherwise repeat its last point.
    if (d->has_last && to->x == d->last.x && to->y == d->last.y) return 0;
    d->pen->line_to(fx(*d, to->x), fx(*d, to->y));
    d->last = *to;
    return 0;
}
int on_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decompose*>(user);
    d->pen->quad_to(fx(*d, c->x), fx(*d, c->y), fx(*d, to->x), fx(*d, to->y));
    d->last = *to;
    return 0;
}
int on_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decompose*>(user);
    d->pen->curve_to(fx(*d, c1->x), fx(*d, c1->y), fx(*d, c2->x), fx(*d, c2->y), fx(*d, to->x), fx(*d, to->y));
    d->last = *to;
    return 0;
}

constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

double cap_height_of(const detail::FtFaceBox& f) {
    const double scale = 1000.0 / detail::units_per_em(f);
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
        os2 != nullptr && os2->version >= 2 && os2->version != 0xFFFF) {
        const double cap = os2->sCapHeight * scale;
        if (cap > 0.0 && std::isfinite(cap)) return std::max(cap, 1.0);
    }
    if (const std::uint32_t h = detail::char_index(f, U'H'); h != 0) {
        if (FT_Load_Glyph(f.face, h, LOAD_FLAGS) == 0 && f.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
            f.face->glyph->outline.n_points > 0) {
            FT_BBox box;
            FT_Outline_Get_CBox(&f.face->glyph->outline, &box);
            const double top = box.yMax * scale;
            if (top > 0.0 && std::isfinite(top)) return std::max(top, 1.0);
        }
    }
    return std::max(f.face->ascender * scale * 0.72, 1.0);
}

OutlineRef make_outline(const Face& face, bool by_glyph_index, std::uint32_t code) {
    const auto f = detail::open_face(face.data, face.index);
    if (!f) return plinwark_support::make_shared_value<GlyphOutline>();
    GlyphOutline out;
    out.data = face.data;
    out.index = face.index;
    if (by_glyph_index) {
        out.glyph_id = code;
        out.found = true;
    } else {
        const auto cmap = detail::table(face.data.bytes(), face.index, detail::tag("cmap"));
        const std::uint32_t gid = cmap && cmap->size() >= 4 ? detail::char_index(*f, code) : 0;
        out.glyph_id = gid;
        out.found = gid != 0;
    }
    const double scale = 1000.0 / detail::units_per_em(*f);
    if (out.glyph_id < static_cast<std::uint32_t>(f->face->num_glyphs) &&
        FT_Load_Glyph(f->face, out.glyph_id, LOAD_FLAGS) == 0 && f->face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        Pen pen;
        Decompose d{&pen, scale};
        FT_Outline_Funcs funcs{};
        funcs.move_to = on_move;
        funcs.line_to = on_line;
        funcs.conic_to = on_conic;
        funcs.cubic_to = on_cubic;
        FT_Outline_Decompose(&f->face->glyph->outline, &funcs, &d);
        out.contours = std::move(pen).finish();
    }
    FT_Fixed adv = 0;
    if (out.glyph_id < static_cast<std::uint32_t>(f->face->num_glyphs) &&
        FT_Get_Advance(f->face, out.glyph_id, FT_LOAD_NO_SCALE, &adv) == 0) {
        out.advance = static_cast<double>(adv) * scale;
    } else {
        out.advance = 500.0;
    }
    out.cap_height = cap_height_of(*f);
    return plinwark_support::make_shared_value<GlyphOutline>(std::move(out));
}

}  // namespace

using detail::sanitize_height;
using detail::sanitize_width;
using detail::slant_of;

OutlineRef outline(const Face& face, bool by_glyph_index, std::uint32_t code) {
    const GlyphKey key{face.data.id(), face.data.size(), face.index, by_glyph_index, code};
    GlyphCache& cache = glyph_cache();
    {
        std::shared_lock read(cache.mutex);
        if (auto it = cache.map.find(key); it != cache.map.end()) return it->second;
    }
    if (!detail::open_face(face.data, face.index)) return plinwark_support::make_shared_value<GlyphOutline>();
    OutlineRef made = make_outline(face, by_glyph_index, code);
    std::unique_lock write(cache.mutex);
    if (cache.map.size() > GLYPH_CACHE_LIMIT) cache.map.clear();
    cache.map.insert_or_assign(key, made);
    return made;
}

std::optional<OutlineRef> fallback_glyph(char32_t ch) {
    const auto face = fallback_for(ch);
    if (!face) return std::nullopt;
    OutlineRef o = outline(*face, false, ch);
    if (!o->found) return std::nullopt;
    return o;
}

OutlineRef glyph_or_fallback(const Face& face, char32_t ch) {
    OutlineRef own = outline(face, false, ch);
    if (own->found || is_white_space(ch)) return own;
    if (auto other = fallback_glyph(ch)) return *other;
    return own;
}

std::vector<Polyline> place_glyph_at(const GlyphOutline& o, double x, double y, double k, double w, double s) {
    std::vector<Polyline> out;
    out.reserve(o.contours.size());
    for (const Polyline& c : o.contours) {
        Polyline placed;
        placed.reserve(c.size());
        for (const Vec2& p : c) {
            const double yy = k * p.y + y;
            placed.emplace_back(x + k * w * p.x + s * yy, yy);
        }
        out.push_back(std::move(placed));
    }
    return out;
}

std::optional<TextGlyph> text_glyph_at(const GlyphOutline& o, char32_t ch, double x, double y, double k, double w,
                                       double s) {
    if (o.glyph_id >= 65'536 || !o.found || !o.data) return std::nullopt;
    const double em = k * 1000.0;
    if (!(em > 0.0) || !std::isfinite(em)) return std::nullopt;
    TextGlyph g;
    g.font = TextFont{o.data, o.index};
    g.outline = 0;
    g.origin = Vec2{x, y};
    g.x_axis = Vec2{w * em, 0.0};
    g.y_axis = Vec2{s * em, em};
    g.ch = ch;
    g.glyph_id = static_cast<std::uint16_t>(o.glyph_id);
    return g;
}

std::optional<Shaped> shape(const Face& face, std::string_view text, double height, double width_factor,
                            double oblique) {
    if (!detail::open_face(face.data, face.index)) return std::nullopt;
    if (complex::is_complex(text)) {
        if (auto run = complex::shape(TextFont::of(face), text, height, width_factor, oblique)) {
            return run;
        }
    }
    const double h = sanitize_height(height);
    const double w = sanitize_width(width_factor);
    const double s = slant_of(oblique);
    Shaped run;
    std::vector<DecorSpan> spans;
    double x = 0.0;
    for (const DecodedChar& d : decode_controls(text)) {
        if (is_invisible_format(d.ch)) continue;
        const OutlineRef o = glyph_or_fallback(face, d.ch);
        const double k = h / o->cap_height;
        if (!is_white_space(d.ch)) {
            auto contours = place_glyph_at(*o, x, 0.0, k, w, s);
            if (!contours.empty()) {
                run.push_glyph(std::move(contours), text_glyph_at(*o, d.ch, x, 0.0, k, w, s));
            }
        }
        const double advance = o->advance * h / o->cap_height;
        spans.push_back({x, x + advance * w, d.underline, d.overline});
        x += advance * w;
    }
    for (Polyline& l : decorations(spans, h)) run.lines.push_back(std::move(l));
    run.advance = x;
    return run;
}

std::optional<double> width(const Face& face, std::string_view text, double height, double width_factor) {
    if (!detail::open_face(face.data, face.index)) return std::nullopt;
    if (complex::is_complex(text)) {
        if (auto run = complex::shape(TextFont::of(face), text, height, width_factor, 0.0)) {
            return run->advance;
        }
    }
    const double w = sanitize_width(width_factor);
    double sum = 0.0;
    for (const DecodedChar& d : decode_controls(text)) {
        if (is_invisible_format(d.ch)) continue;
        const OutlineRef o = glyph_or_fallback(face, d.ch);
        sum += o->advance * height / o->cap_height * w;
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Pen

void Pen::move_to(float x, float y) {
    flush();
    current_.emplace_back(static_cast<double>(x), static_cast<double>(y));
}

void Pen::line_to(float x, float y) { current_.emplace_back(static_cast<double>(x), static_cast<double>(y)); }

void Pen::quad_to(float cx, float cy, float x, float y) {
    const Vec2 p0 = last();
    const Vec2 c{cx, cy};
    const Vec2 p{x, y};
    for (int i = 1; i <= 6; ++i) {
        const double t = i / 6.0;
        const double u = 1.0 - t;
        current_.push_back(p0 * (u * u) + c * (2.0 * u * t) + p * (t * t));
    }
}

void Pen::curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    const Vec2 p0 = last();
    const Vec2 c1{c1x, c1y};
    const Vec2 c2{c2x, c2y};
    const Vec2 p{x, y};
    for (int i = 1; i <= 8; ++i) {
        const double t = i / 8.0;
        const double u = 1.0 - t;
        current_.push_back(p0 * (u * u * u) + c1 * (3.0 * u * u * t) + c2 * (3.0 * u * t * t) + p * (t * t * t));
    }
}

void Pen::close() { flush(); }

void Pen::flush() {
    if (current_.size() < 3) {
        current_.clear();
        return;
    }
    if (current_.back().x != current_.front().x || current_.back().y != current_.front().y) {
        current_.push_back(current_.front());
    }
    done_.push_back(std::move(current_));
    current_.clear();
}

}  // namespace plinwark_fonts::ttf
