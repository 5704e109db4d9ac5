// The paragraph layout: indents, tab stops, wrapping at the reference width
// minus the right indent, justification, paragraph spacing and columns.

#include <algorithm>
#include <cmath>
#include <limits>

#include "mtext_detail.hpp"
#include "plinwark_fonts/mtext/para.hpp"
#include "plinwark_fonts/ttf.hpp"
#include "utf8.hpp"

namespace plinwark_fonts::mtext::para {

namespace {

struct PlacedSeg {
    Seg seg;
    std::size_t fmt = 0;
    double x = 0.0;
    std::size_t gaps_before = 0;
};

struct PLine {
    std::vector<PlacedSeg> segs;
    std::string text;
    double width = 0.0;
    double height = 0.0;
    std::size_t gaps = 0;
    std::size_t para = 0;
    bool ends_para = false;
};

// A word cut at tab characters: a tab, or a run of segments.
struct Part {
    bool tab = false;
    std::vector<FmtSeg> segs;
};

std::vector<Part> cut_at_tabs(const Word& word) {
    std::vector<Part> parts;
    auto text_part = [&parts]() -> Part& {
        if (parts.empty() || parts.back().tab) parts.push_back(Part{});
        return parts.back();
    };
    for (const FmtSeg& s : word.segs) {
        const auto* t = std::get_if<TextSeg>(&s.seg);
        if (t == nullptr || t->text.find('\t') == std::string::npos) {
            text_part().segs.push_back(s);
            continue;
        }
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = t->text.find('\t', start);
            const std::string piece = t->text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (!piece.empty()) text_part().segs.push_back(FmtSeg{TextSeg{piece}, s.fmt});
            if (tab == std::string::npos) break;
            parts.push_back(Part{true, {}});
            start = tab + 1;
        }
    }
    return parts;
}

// The advance of a space between words of the paragraph layout.
double para_space_width(const Fmt& f) {
    if (auto face = f.font.face()) {
        if (auto w = ttf::width(*face, " ", f.height, f.width_factor)) return *w;
    }
    return f.height * f.width_factor * (0.2667 + (2.4 + 1.6) / 6.0);
}

bool positive_finite(double v) { return v > 0.0 && std::isfinite(v); }

}  // namespace

MTextLayout layout(std::string_view contents, const MTextParams& params, const Fmt& base) {
    const double W = positive_finite(params.width) ? params.width : 0.0;
    const double rotation = std::isfinite(params.rotation) ? params.rotation : 0.0;
    const double h0 = base.height;
    const double interval = 4.0 * h0;
    const Paragraphs paras = Paragraphs::scan(contents);
    const Parsed parsed = parse(contents, base);
    auto fmt_of = [&](std::size_t i) -> const Fmt& { return i < parsed.formats.size() ? parsed.formats[i] : base; };

    std::vector<PLine> lines;
    std::size_t para_no = 0;
    PLine line;
    double pen = std::max(0.0, paras.of(0).left_indent + paras.of(0).first_indent);
    bool pending = false;
    std::size_t pending_fmt = 0;
    std::size_t last_fmt = 0;
    bool any_atom = false;

    auto available = [&]() {
        if (W == 0.0) return std::numeric_limits<double>::infinity();
        return std::max(0.0, W - paras.of(para_no).right_indent) + 1e-9;
    };
    auto store = [&](bool ends_para) {
        line.para = para_no;
        line.ends_para = ends_para;
        lines.push_back(std::move(line));
        line = PLine{};
    };
    auto wrap = [&]() {
        store(false);
        pen = std::max(0.0, paras.of(para_no).left_indent);
    };
    auto parts_width = [&](const Part& p) {
        double w = 0.0;
        for (const FmtSeg& s : p.segs) w += seg_width(s.seg, fmt_of(s.fmt));
        return w;
    };
    auto place = [&](const Part& p) {
        for (const FmtSeg& s : p.segs) {
            const Fmt& f = fmt_of(s.fmt);
            line.segs.push_back(PlacedSeg{s.seg, s.fmt, pen, line.gaps});
            line.height = std::max(line.height, f.height);
            detail_layout::append_seg_text(line.text, s.seg);
            pen += seg_width(s.seg, f);
            line.width = pen;
        }
    };

    for (const Atom& atom : parsed.atoms) {
        any_atom = true;
        if (const auto* sp = std::get_if<Space>(&atom)) {
            last_fmt = sp->fmt;
            if (!line.segs.empty() || pending) {
                pending = true;
                pending_fmt = sp->fmt;
            }
            continue;
        }
        if (const auto* br = std::get_if<Break>(&atom)) {
            last_fmt = br->fmt;
            if (line.segs.empty()) line.height = fmt_of(br->fmt).height;
            store(true);
            ++para_no;
            // A space before the break belongs to the ended paragraph.
            pending = false;
            pen = std::max(0.0, paras.of(para_no).left_indent + paras.of(para_no).first_indent);
            continue;
        }
        const Word& word = std::get<Word>(atom);
        last_fmt = word.segs.back().fmt;
        const std::vector<Part> parts = cut_at_tabs(word);
        for (std::size_t pi = 0; pi < parts.size(); ++pi) {
            const Part& part = parts[pi];
            if (part.tab) {
                const ParaProps& props = paras.of(para_no);
                const double probe = pen + 1e-9;
                std::optional<TabStop> target;
                for (const TabStop& t : props.tabs) {
                    if (t.position > probe) {
                        target = t;
                        break;
                    }
                }
                if (probe < props.left_indent && (!target || target->position > props.left_indent)) {
                    target = TabStop{props.left_indent, TabKind::Left};
                }
                if (!target) target = TabStop{(std::floor(probe / interval) + 1.0) * interval, TabKind::Left};
                const double next_w = pi + 1 < parts.size() && !parts[pi + 1].tab ? parts_width(parts[pi + 1]) : 0.0;
                double next_pen = target->position;
                if (target->kind == TabKind::Center) {
                    next_pen = std::max(pen, target->position - next_w / 2.0);
                } else if (target->kind == TabKind::Right || target->kind == TabKind::Decimal) {
                    next_pen = std::max(pen, target->position - next_w);
                }
                if (!line.segs.empty() && next_pen > available()) {
                    wrap();
                } else {
                    pen = next_pen;
                    line.text += ' ';
                }
                continue;
            }
            const double w = parts_width(part);
            if (pi == 0) {
                const double s = pending ? para_space_width(fmt_of(pending_fmt)) : 0.0;
                bool used = false;
                if (W > 0.0 && !line.segs.empty()) {
                    if (pen + s + w > available()) {
                        wrap();
                    } else {
                        pen += s;
                        used = pending;
                    }
                } else if (!line.segs.empty() || pending) {
                    pen += s;
                    used = pending;
                }
                if (used) {
                    line.text += ' ';
                    line.gaps += 1;
                }
            } else if (W > 0.0 && !line.segs.empty() && pen + w > available()) {
                wrap();
            }
            place(part);
        }
        pending = false;
    }
    if (line.segs.empty()) {
        line.height =
            any_atom ? fmt_of(last_fmt).height : (parsed.formats.empty() ? base.height : parsed.formats[0].height);
    }
    store(true);

    // Columns and baselines.
    const bool column_mode = W > 0.0 && params.columns.has_value();
    const std::size_t static_count =
        std::clamp<std::size_t>(params.column_count == 0 ? 1 : params.column_count, 1, 1000);
    const std::size_t max_cols = !column_mode ? 1 : params.dynamic_columns ? 1000 : static_count;
    auto column_limit = [&](std::size_t m) -> std::optional<double> {
        double v = params.column_height;
        if (params.columns && !params.columns->empty()) {
            v = (*params.columns)[std::min(m, params.columns->size() - 1)];
        }
        if (!positive_finite(v)) return std::nullopt;
        return v;
    };
    const double k = positive_finite(params.line_spacing) ? params.line_spacing : 1.0;
    auto line_height = [&](const PLine& l) { return l.height > 0.0 ? l.height : h0; };

    std::vector<std::size_t> cols(lines.size(), 0);
    std::vector<double> baselines(lines.size(), 0.0);
    std::vector<double> col_heights(1, 0.0);
    std::size_t col = 0;
    double y = 0.0;
    std::uint8_t prev_end = 0;
    bool prev_ended = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PLine& l = lines[i];
        if (i == 0) {
            y = line_height(l);
        } else {
            const double before = prev_ended ? paras.of(l.para).space_before * h0 : 0.0;
            const double pitch = (params.exact_spacing ? h0 : line_height(l)) * 5.0 / 3.0 * k + before;
            const auto limit = column_limit(col);
            const bool column_break = prev_ended && prev_end == 1;
            if (col + 1 < max_cols && (column_break || (limit && y + pitch > *limit + 1e-9))) {
                ++col;
                col_heights.push_back(0.0);
                y = line_height(l);
            } else {
                y += pitch;
            }
        }
        cols[i] = col;
        baselines[i] = -y;
        col_heights[col] = y;
        prev_ended = l.ends_para;
        if (l.ends_para) {
            y += paras.of(l.para).space_after * h0;
            prev_end = paras.end_of(l.para);
        }
    }

    const std::size_t n = column_mode && !params.dynamic_columns ? static_count : col + 1;
    double H = 0.0;
    for (double ch : col_heights) H = std::max(H, ch);
    if (column_mode) {
        for (std::size_t m = 0; m < n; ++m) {
            double v = params.column_height;
            if (!params.columns->empty()) {
                if (m >= params.columns->size()) break;
                v = (*params.columns)[m];
            }
            H = std::max(H, positive_finite(v) ? v : 0.0);
        }
    }
    double B = W;
    if (W <= 0.0) {
        B = 0.0;
        for (const PLine& l : lines) B = std::max(B, l.width + paras.of(l.para).right_indent);
    }
    const double g = column_mode && positive_finite(params.gutter) ? params.gutter : 0.0;
    const double T = static_cast<double>(n) * B + static_cast<double>(n - 1) * g;

    const detail_layout::Attachment at = detail_layout::attachment_of(params.attach);
    const int acol = at.col;
    const double voff = detail_layout::attach_shift(at.row, H);
    const double hoff = detail_layout::attach_shift(acol, -T);
    const ParaAlign fallback_align = acol == 0 ? ParaAlign::Left : acol == 1 ? ParaAlign::Center : ParaAlign::Right;
    const detail_layout::ToWorld to_world(params.insert, rotation);

    std::vector<MTextPiece> pieces;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PLine& l = lines[i];
        const ParaProps& props = paras.of(l.para);
        std::size_t column = cols[i];
        if (column_mode && params.flow_reversed) {
            column = n - 1 >= column ? n - 1 - column : 0;
        }
        const double free = B - props.right_indent - l.width;
        const ParaAlign align = props.align == ParaAlign::Unset ? fallback_align : props.align;
        double shift = 0.0;
        double extra = 0.0;
        if (align == ParaAlign::Center) {
            shift = free / 2.0;
        } else if (align == ParaAlign::Right) {
            shift = free;
        } else if ((align == ParaAlign::Justify || align == ParaAlign::Distribute) && W > 0.0 && free > 0.0 &&
                   l.gaps > 0 && !(align == ParaAlign::Justify && l.ends_para)) {
            extra = free / static_cast<double>(l.gaps);
        }
        const double ox = static_cast<double>(column) * (B + g) + hoff + shift;
        const double oy = baselines[i] + voff;
        for (const PlacedSeg& ps : l.segs) {
            const Fmt& f = fmt_of(ps.fmt);
            const Item item{ps.seg, ps.fmt, ps.x, 0.0, 0};
            Shaped shaped = seg_shape(item, f, ps.x);
            const Vec2 move{ox + static_cast<double>(ps.gaps_before) * extra, oy};
            shaped.map([&](Vec2 p) { return to_world(p + move); });
            detail_layout::add_piece(pieces, std::move(shaped), f.color);
        }
        texts.push_back(l.text);
    }
    const auto bounds =
        plinwark_geom::Bounds2::from_points({to_world(Vec2{hoff, voff - H}), to_world(Vec2{hoff + T, voff - H}),
                                             to_world(Vec2{hoff + T, voff}), to_world(Vec2{hoff, voff})});
    return detail_layout::finish(std::move(pieces), std::move(texts), bounds);
}

}  // namespace plinwark_fonts::mtext::para
