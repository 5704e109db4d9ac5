// Multiline-text layout: lines filled word by word up to the reference width,
// right-to-left lines reordered, baselines spaced, the block aligned by its
// attachment point and every segment shaped.

#include <algorithm>
#include <cmath>

#include "mtext_detail.hpp"
#include "plinwark_fonts/bidi.hpp"
#include "plinwark_fonts/mtext.hpp"
#include "plinwark_fonts/mtext/para.hpp"
#include "plinwark_fonts/place.hpp"
#include "plinwark_fonts/stroke.hpp"
#include "plinwark_fonts/ttf.hpp"
#include "utf8.hpp"

namespace plinwark_fonts::mtext {

namespace {

// A string measured at a height in a format's font.
double measure(const std::string& text, double height, const Fmt& f) {
    if (auto face = f.font.face()) {
        if (auto w = ttf::width(*face, text, height, f.width_factor)) return *w;
    }
    return line_width(text, height, f.width_factor);
}

// A string shaped at a height and moved by an offset, appended to `out`.
void shape_into(Shaped& out, const std::string& text, double height, const Fmt& f, Vec2 offset) {
    if (text.empty()) return;
    std::optional<Shaped> run;
    if (auto face = f.font.face()) run = ttf::shape(*face, text, height, f.width_factor, f.oblique);
    if (!run) run = shape_stroke(text, height, f.width_factor, f.oblique);
    run->map([offset](Vec2 p) { return p + offset; });
    out.extend(std::move(*run));
}

// The advance of one space in a format, as the simple layout puts it
// between words.
double layout_space_width(const Fmt& f) {
    if (auto face = f.font.face()) {
        if (auto w = ttf::width(*face, " ", f.height, f.width_factor)) return *w;
    }
    const auto sp = stroke::glyph(U' ');
    const double own = sp ? (sp->advance + stroke::GAP) / 6.0 : 4.0 / 6.0;
    return f.height * f.width_factor * (own + stroke::GAP / 6.0);
}

bool holds_rtl(std::string_view text) {
    for (char32_t c : detail::to_chars(text)) {
        if (bidi::is_rtl_class(c)) return true;
    }
    return false;
}

}  // namespace

double seg_width(const Seg& seg, const Fmt& f) {
    const double h = f.height;
    if (const auto* t = std::get_if<TextSeg>(&seg)) return measure(t->text, h, f);
    const auto& st = std::get<StackSeg>(seg);
    const double wt = measure(st.top, 0.7 * h, f);
    const double wb = measure(st.bottom, 0.7 * h, f);
    if (st.kind == U'#') return wt + wb + 0.5 * h;
    if (st.kind == U'^') return std::fmax(wt, wb);
    return std::fmax(wt, wb) + 0.2 * h;
}

Shaped seg_shape(const Item& item, const Fmt& f, double x) {
    Shaped out;
    if (!item.seg) return out;
    const double h = f.height;
    const double w = seg_width(*item.seg, f);
    if (const auto* t = std::get_if<TextSeg>(&*item.seg)) {
        shape_into(out, t->text, h, f, Vec2{x, 0.0});
    } else {
        const auto& st = std::get<StackSeg>(*item.seg);
        const double sh = 0.7 * h;
        const double wt = measure(st.top, sh, f);
        const double wb = measure(st.bottom, sh, f);
        if (st.kind == U'#') {
            shape_into(out, st.top, sh, f, Vec2{x, 0.4 * h});
            shape_into(out, st.bottom, sh, f, Vec2{x + wt + 0.5 * h, -0.05 * h});
            out.lines.push_back({Vec2{x + wt + 0.1 * h, -0.1 * h}, Vec2{x + wt + 0.4 * h, 1.1 * h}});
        } else if (st.kind == U'^') {
            double top_y = 0.55 * h;
            double bottom_y = -0.25 * h;
            if (f.align == 0) {
                top_y = 0.8 * h;
                bottom_y = 0.0;
            } else if (f.align == 2) {
                top_y = 0.0;
                bottom_y = -0.8 * h;
            }
            shape_into(out, st.top, sh, f, Vec2{x, top_y});
            shape_into(out, st.bottom, sh, f, Vec2{x, bottom_y});
        } else {
            shape_into(out, st.top, sh, f, Vec2{x + (w - wt) / 2.0, 0.57 * h});
            shape_into(out, st.bottom, sh, f, Vec2{x + (w - wb) / 2.0, -0.37 * h});
            out.lines.push_back({Vec2{x, 0.45 * h}, Vec2{x + w, 0.45 * h}});
        }
    }
    if (f.underline) out.lines.push_back({Vec2{x, -0.2 * h}, Vec2{x + w, -0.2 * h}});
    if (f.overline) out.lines.push_back({Vec2{x, 1.2 * h}, Vec2{x + w, 1.2 * h}});
    return out;
}

namespace detail_layout {

void append_seg_text(std::string& text, const Seg& seg) {
    if (const auto* t = std::get_if<TextSeg>(&seg)) {
        for (char32_t c : detail::to_chars(t->text)) detail::append_utf8(text, c == 0xA0 ? U' ' : c);
    } else {
        const auto& st = std::get<StackSeg>(seg);
        text += st.top;
        text += '/';
        text += st.bottom;
    }
}

Attachment attachment_of(std::uint8_t attach) {
    const int a = std::clamp<int>(attach == 0 ? 1 : attach, 1, 9);
    return {(a - 1) / 3, (a - 1) % 3};
}

double attach_shift(int k, double extent) { return k == 0 ? 0.0 : k == 1 ? extent / 2.0 : extent; }

void add_piece(std::vector<MTextPiece>& pieces, Shaped shaped, const std::optional<MTextColor>& color) {
    if (!pieces.empty() && pieces.back().color == color) {
        pieces.back().shaped.extend(std::move(shaped));
    } else {
        pieces.push_back(MTextPiece{std::move(shaped), color});
    }
}

MTextLayout finish(std::vector<MTextPiece> pieces, std::vector<std::string> lines, plinwark_geom::Bounds2 bounds) {
    MTextLayout out;
    std::size_t total = 0;
    for (const MTextPiece& piece : pieces) {
        total += piece.shaped.lines.size();
        for (const auto& contours : piece.shaped.outlines) total += contours.size();
    }
    out.polylines.reserve(total);
    for (const MTextPiece& piece : pieces) {
        for (const Polyline& l : piece.shaped.lines) out.polylines.push_back(l);
        for (const auto& contours : piece.shaped.outlines) {
            for (const Polyline& c : contours) out.polylines.push_back(c);
        }
    }
    out.pieces = std::move(pieces);
    out.lines = std::move(lines);
    out.bounds = bounds;
    return out;
}

}  // namespace detail_layout

MTextLayout layout_mtext_with(std::string_view contents, const MTextParams& params) {
    const double H = params.height > 0.0 && std::isfinite(params.height) ? params.height : 1.0;
    const double ref = params.width > 0.0 && std::isfinite(params.width) ? params.width : 0.0;
    const double rotation = std::isfinite(params.rotation) ? params.rotation : 0.0;
    const double wf = params.width_factor > 0.0 && std::isfinite(params.width_factor) ? params.width_factor : 1.0;
    const double f = params.line_spacing > 0.0 && std::isfinite(params.line_spacing) ? params.line_spacing : 1.0;
    Fmt base;
    base.font = params.font;
    base.height = H;
    base.width_factor = wf;
    base.oblique = params.oblique;
    base.align = 1;

    if (para::needed(contents, params)) return para::layout(contents, params, base);
    const Parsed parsed = parse(contents, base);
    auto fmt_of = [&](std::size_t i) -> const Fmt& { return i < parsed.formats.size() ? parsed.formats[i] : base; };

    // Lines.
    std::vector<Line> lines;
    Line line;
    std::size_t para_no = 0;
    bool pending = false;
    std::size_t pending_fmt = 0;
    std::size_t last_fmt = 0;
    auto chars_in = [](const std::string& s) { return detail::to_chars(s).size(); };
    for (const Atom& atom : parsed.atoms) {
        if (const auto* sp = std::get_if<Space>(&atom)) {
            pending = !line.items.empty() || pending;
            pending_fmt = sp->fmt;
            last_fmt = sp->fmt;
        } else if (const auto* br = std::get_if<Break>(&atom)) {
            if (line.items.empty()) line.height = fmt_of(br->fmt).height;
            line.para = para_no;
            lines.push_back(std::move(line));
            line = Line{};
            ++para_no;
            pending = false;
            last_fmt = br->fmt;
        } else {
            const Word& word = std::get<Word>(atom);
            double w = 0.0;
            for (const FmtSeg& s : word.segs) w += seg_width(s.seg, fmt_of(s.fmt));
            const double s = pending ? layout_space_width(fmt_of(pending_fmt)) : 0.0;
            bool wrapped = false;
            if (ref > 0.0 && !line.items.empty() && line.width + s + w > ref + 1e-9) {
                line.para = para_no;
                lines.push_back(std::move(line));
                line = Line{};
                wrapped = true;
            }
            if (!wrapped && pending) {
                line.items.push_back(Item{std::nullopt, pending_fmt, line.width, s, chars_in(line.text)});
                line.text += ' ';
                line.width += s;
            }
            for (const FmtSeg& seg : word.segs) {
                const Fmt& sf = fmt_of(seg.fmt);
                const double sw = seg_width(seg.seg, sf);
                line.items.push_back(Item{seg.seg, seg.fmt, line.width, sw, chars_in(line.text)});
                detail_layout::append_seg_text(line.text, seg.seg);
                line.width += sw;
                line.height = std::max(line.height, sf.height);
            }
            pending = false;
            last_fmt = word.segs.back().fmt;
        }
    }
    if (line.items.empty()) line.height = fmt_of(parsed.atoms.empty() ? 0 : last_fmt).height;
    line.para = para_no;
    lines.push_back(std::move(line));

    // Paragraph directions from the first strong character.
    std::vector<std::uint8_t> dirs(para_no + 1, bidi::DIR_AUTO);
    for (const Line& l : lines) {
        if (dirs[l.para] != bidi::DIR_AUTO) continue;
        for (char32_t c : detail::to_chars(l.text)) {
            if (bidi::is_strong_ltr(c)) {
                dirs[l.para] = bidi::DIR_LTR;
                break;
            }
            if (bidi::is_strong_rtl(c)) {
                dirs[l.para] = bidi::DIR_RTL;
                break;
            }
        }
    }
    for (Line& l : lines) {
        if (!holds_rtl(l.text)) continue;
        const auto levels = bidi::char_levels(l.text, dirs[l.para]);
        std::vector<std::uint8_t> item_levels;
        for (const Item& it : l.items) item_levels.push_back(it.start < levels.size() ? levels[it.start] : 0);
        std::vector<Item> ordered;
        for (std::size_t k : bidi::reorder_by_levels(item_levels)) ordered.push_back(l.items[k]);
        double x = 0.0;
        for (Item& it : ordered) {
            it.x = x;
            x += it.width;
        }
        l.items = std::move(ordered);
    }

    // Baselines.
    std::vector<double> ys(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            ys[0] = -(lines[0].height > 0.0 ? lines[0].height : H);
        } else {
            const double hi = params.exact_spacing ? H : (lines[i].height > 0.0 ? lines[i].height : H);
            ys[i] = ys[i - 1] - 5.0 / 3.0 * hi * f;
        }
    }
    const double y_last = ys.back();

    // Frame.
    double W = ref;
    if (W <= 0.0) {
        W = 0.0;
        for (const Line& l : lines) W = std::max(W, l.width);
    }
    const detail_layout::Attachment at = detail_layout::attachment_of(params.attach);
    const int col = at.col;
    const double dy = detail_layout::attach_shift(at.row, -y_last);
    const double xl = detail_layout::attach_shift(col, -W);
    const detail_layout::ToWorld to_world(params.insert, rotation);

    std::vector<MTextPiece> pieces;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const double x0 = detail_layout::attach_shift(col, -l.width);
        const Vec2 shift{x0, ys[i] + dy};
        for (const Item& it : l.items) {
            if (!it.seg) continue;
            const Fmt& sf = fmt_of(it.fmt);
            Shaped shaped = seg_shape(it, sf, it.x);
            shaped.map([&](Vec2 p) { return to_world(p + shift); });
            detail_layout::add_piece(pieces, std::move(shaped), sf.color);
        }
        texts.push_back(l.text);
    }
    const auto bounds =
        plinwark_geom::Bounds2::from_points({to_world(Vec2{xl, dy}), to_world(Vec2{xl + W, dy}),
                                             to_world(Vec2{xl + W, dy + y_last}), to_world(Vec2{xl, dy + y_last})});
    return detail_layout::finish(std::move(pieces), std::move(texts), bounds);
}

}  // namespace plinwark_fonts::mtext
