#include "plinwark_fonts/complex.hpp"

#include <algorithm>
#include <cmath>

#include <hb.h>

#include "common.hpp"
#include "ft.hpp"
#include "plinwark_fonts/bidi.hpp"
#include "plinwark_fonts/stroke.hpp"
#include "plinwark_fonts/ttf.hpp"
#include "utf8.hpp"

namespace plinwark_fonts::complex {

namespace {

enum class Kind : std::uint8_t { Stroke, Missing, Invisible, Face };

// A drawing source; a face is held as its position in the call's face list,
// so two face sources are equal exactly when they are the same face.
struct Src {
    Kind kind = Kind::Missing;
    std::size_t face = 0;
    bool operator==(const Src&) const = default;
};

struct FaceList {
    std::vector<ttf::Face> faces;
    Src add(const ttf::Face& f) {
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if (faces[i] == f) return Src{Kind::Face, i};
        }
        faces.push_back(f);
        return Src{Kind::Face, faces.size() - 1};
    }
};

struct Segment {
    Src src;
    std::size_t start = 0;
    std::size_t end = 0;
};

char32_t mirrored(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> PAIRS[] = {
        {0x28, 0x29}, {0x3C, 0x3E}, {0x5B, 0x5D}, {0x7B, 0x7D}, {0xAB, 0xBB}, {0x2039, 0x203A}, {0x2264, 0x2265}};
    for (auto [a, b] : PAIRS) {
        if (c == a) return b;
        if (c == b) return a;
    }
    return c;
}

bool is_arabic_block(char32_t c) { return c >= 0x0600 && c <= 0x08FF; }

std::optional<char32_t> lam_alef(char32_t alef, bool final_form) {
    char32_t isolated = 0;
    switch (alef) {
        case 0x0622:
            isolated = 0xFEF5;
            break;
        case 0x0623:
            isolated = 0xFEF7;
            break;
        case 0x0625:
            isolated = 0xFEF9;
            break;
        case 0x0627:
            isolated = 0xFEFB;
            break;
        default:
            return std::nullopt;
    }
    return final_form ? isolated + 1 : isolated;
}

struct HbFace {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    ~HbFace() {
        if (buffer != nullptr) hb_buffer_destroy(buffer);
        if (font != nullptr) hb_font_destroy(font);
        if (face != nullptr) hb_face_destroy(face);
        if (blob != nullptr) hb_blob_destroy(blob);
    }
};

void shape_face_segment(Shaped& run, std::vector<DecorSpan>& spans, double& pen, bool& stroke_like,
                        const ttf::Face& face, const std::vector<DecodedChar>& decoded, const Segment& seg, bool rtl,
                        double height, double w, double s) {
    if (!detail::open_face(face.data, face.index)) return;
    const auto bytes = face.data.bytes();
    HbFace hb;
    hb.blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb.face = hb_face_create(hb.blob, face.index);
    hb.font = hb_font_create(hb.face);
    hb.buffer = hb_buffer_create();

    auto cluster_of = [](std::size_t i) { return static_cast<unsigned>(std::min<std::size_t>(i, 4'294'967'295u)); };
    bool needs_forms = false;
    for (std::size_t i = seg.start; i < seg.end; ++i) {
        if (is_arabic_block(decoded[i].ch)) needs_forms = true;
    }
    if (needs_forms && !face.has_joining_features()) {
        std::u32string chars;
        for (std::size_t i = seg.start; i < seg.end; ++i) chars.push_back(decoded[i].ch);
        const auto forms = bidi::joining_forms(chars);
        for (std::size_t e = 0; e < chars.size(); ++e) {
            const char32_t c = chars[e];
            const std::size_t cluster = seg.start + e;
            if (c == 0x0644 && forms[e] != bidi::FORM_NONE && e + 1 < chars.size()) {
                const bool final_form = forms[e] == bidi::FORM_FINAL || forms[e] == bidi::FORM_MEDIAL;
                if (auto lig = lam_alef(chars[e + 1], final_form); lig && face.has_glyph(*lig)) {
                    hb_buffer_add(hb.buffer, *lig, cluster_of(cluster));
                    ++e;
                    continue;
                }
            }
            if (forms[e] == bidi::FORM_NONE) {
                hb_buffer_add(hb.buffer, c, cluster_of(cluster));
                continue;
            }
            const auto pf = bidi::presentation_form(c, forms[e]);
            hb_buffer_add(hb.buffer, pf && face.has_glyph(*pf) ? *pf : c, cluster_of(cluster));
        }
    } else {
        for (std::size_t i = seg.start; i < seg.end; ++i) {
            hb_buffer_add(hb.buffer, decoded[i].ch, cluster_of(i));
        }
    }
    hb_buffer_set_content_type(hb.buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
    hb_buffer_set_direction(hb.buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(hb.buffer);
    hb_shape(hb.font, hb.buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(hb.buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(hb.buffer, &count);
    const unsigned upem_raw = hb_face_get_upem(hb.face);
    const double to_em = 1000.0 / (upem_raw == 0 ? 1.0 : static_cast<double>(upem_raw));
    for (unsigned g = 0; g < count; ++g) {
        const double x_advance = pos[g].x_advance * to_em;
        const double x_offset = pos[g].x_offset * to_em;
        const double y_offset = pos[g].y_offset * to_em;
        const ttf::OutlineRef o = ttf::outline(face, true, info[g].codepoint);
        const double k = height / o->cap_height;
        const double ox = pen + x_offset * k * w;
        const double d = y_offset * k;
        std::vector<Polyline> contours;
        for (const Polyline& c : o->contours) {
            if (c.empty()) continue;
            Polyline placed;
            placed.reserve(c.size());
            for (const Vec2& p : c) {
                placed.emplace_back(ox + k * (p.x * w + s * p.y) + s * d, k * p.y + d);
            }
            contours.push_back(std::move(placed));
        }
        if (!contours.empty()) run.outlines.push_back(std::move(contours));
        const std::size_t cluster = info[g].cluster;
        const bool under = cluster < decoded.size() && decoded[cluster].underline;
        const bool over = cluster < decoded.size() && decoded[cluster].overline;
        spans.push_back({pen, pen + x_advance * k * w, under, over});
        pen += x_advance * k * w;
    }
    if (count > 0) stroke_like = false;
}

// The drawing source of one character, given the face of the segment before it.
Src source_of(char32_t c, const Src* prev, FaceList& list, const std::optional<ttf::Face>& given) {
    const bool prev_is_face = prev != nullptr && prev->kind == Kind::Face;
    if (prev_is_face && (is_invisible_format(c) || bidi::is_nsm(c))) return *prev;
    if (is_invisible_format(c)) return Src{Kind::Invisible};
    if (given) {
        if (is_white_space(c) || given->has_glyph(c)) return list.add(*given);
    } else if (is_white_space(c) || stroke::glyph(c)) {
        return Src{Kind::Stroke};
    }
    if (prev_is_face && list.faces[prev->face].has_glyph(c)) return *prev;
    if (auto fb = ttf::fallback_for(c)) return list.add(*fb);
    if (given) return list.add(*given);
    return Src{Kind::Missing};
}

}  // namespace

bool is_complex(std::string_view text) {
    for (char32_t c : detail::to_chars(text)) {
        if (c >= 0x0590 && bidi::is_rtl_class(c)) return true;
    }
    return false;
}

std::optional<Shaped> shape(const std::optional<TextFont>& font, std::string_view text, double height,
                            double width_factor, double oblique) {
    const std::vector<DecodedChar> decoded = decode_controls(text);
    if (decoded.empty() || decoded.size() > MAX_CHARS) return std::nullopt;
    const double h = detail::sanitize_height(height);
    const double w = detail::sanitize_width(width_factor);
    const double s = detail::slant_of(oblique);
    const double unit = h / 6.0;
    const std::optional<ttf::Face> given = font ? font->face() : std::nullopt;

    Shaped run;
    std::vector<DecorSpan> spans;
    double pen = 0.0;
    bool stroke_like = false;

    FaceList list;
    std::u32string chars;
    chars.reserve(decoded.size());
    for (const DecodedChar& d : decoded) chars.push_back(d.ch);

    for (const bidi::VisualRun& vr : bidi::visual_runs(chars, bidi::DIR_AUTO)) {
        std::vector<Segment> segs;
        for (std::size_t i = vr.start; i < vr.end; ++i) {
            const char32_t c = chars[i];
            const Src* prev = segs.empty() ? nullptr : &segs.back().src;
            const Src src = source_of(c, prev, list, given);
            if (!segs.empty() && segs.back().src == src) {
                segs.back().end = i + 1;
            } else {
                segs.push_back(Segment{src, i, i + 1});
            }
        }
        if (vr.rtl) std::reverse(segs.begin(), segs.end());

        for (const Segment& seg : segs) {
            if (seg.src.kind == Kind::Invisible) continue;
            if (seg.src.kind == Kind::Face) {
                shape_face_segment(run, spans, pen, stroke_like, list.faces[seg.src.face], decoded, seg, vr.rtl, h, w,
                                   s);
                continue;
            }
            const bool missing = seg.src.kind == Kind::Missing;
            for (std::size_t n = 0; n < seg.end - seg.start; ++n) {
                const std::size_t i = vr.rtl ? seg.end - 1 - n : seg.start + n;
                char32_t c = chars[i];
                if (vr.rtl) c = mirrored(c);
                const auto g = stroke::glyph(c);
                if (missing) {
                    missing_glyph_box(run.lines, pen, h, unit * w);
                } else if (g) {
                    draw_stroke_glyph(run.lines, g->strokes, pen, unit, w, s);
                }
                double a = 5.6 / 6.0;
                if (g) {
                    a = (g->advance + stroke::GAP) / 6.0;
                } else if (is_white_space(c)) {
                    a = 2.0 / 3.0;
                }
                spans.push_back({pen, pen + a * h * w, decoded[i].underline, decoded[i].overline});
                pen += a * h * w;
            }
            if (seg.end > seg.start) stroke_like = true;
        }
    }
    for (Polyline& l : decorations(spans, h)) run.lines.push_back(std::move(l));
    run.advance = stroke_like ? std::max(pen - stroke::GAP * unit * w, 0.0) : pen;
    return run;
}

}  // namespace plinwark_fonts::complex
