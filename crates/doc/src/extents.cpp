#include "plinwark_doc/extents.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/anno_draw.hpp"
#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_doc/entity/gdt_layout.hpp"
#include "plinwark_doc/entity/prim.hpp"
#include "plinwark_doc/tables/tablebreak.hpp"
#include "plinwark_geom/curve.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::extents {

namespace {

using entity::KindId;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;
namespace geom = plinwark_geom;

constexpr double SPLINE_TOLERANCE = 0.001;
// Tolerance of a widened arc piece, per unit of its outer radius.
constexpr double WIDE_ARC_TOLERANCE = 0.0001;
constexpr double ZERO_DIRECTION = 1e-9;
constexpr double ZERO_LENGTH = 1e-12;
// Dimension margin: this many text heights around the definition points.
constexpr double DIM_MARGIN_HEIGHTS = 2.5;
// Text height of a dimension whose style is missing.
constexpr double DIM_FALLBACK_TEXT_HEIGHT = 0.18;
constexpr double DIM_MIN_SCALE = 1e-9;
// Width of one character of a tolerance frame, per text height.
constexpr double FRAME_CHAR_WIDTH = 0.9;

Vec2 xy(const Vec3& p) { return Vec2{p.x, p.y}; }

bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

void unite(Bounds2& acc, const Bounds2& b) { acc = acc.united(b); }

void add_point(Bounds2& acc, Vec2 p) { unite(acc, Bounds2::from_points({p})); }

Bounds2 grown(const Bounds2& b, double m) {
    return Bounds2{Vec2{b.min.x - m, b.min.y - m}, Vec2{b.max.x + m, b.max.y + m}};
}

Vec2 rotated(Vec2 p, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Vec2{p.x * c - p.y * s, p.x * s + p.y * c};
}

Bounds2 prim_box(const entity::Prim& piece) {
    namespace prim = entity::prim;
    if (const auto* s = std::get_if<prim::Seg>(&piece)) {
        if (const auto* l = std::get_if<geom::Line>(&s->piece)) return Bounds2::from_points({l->start, l->end});
        return std::get<geom::ArcSegment>(s->piece).arc.bounds();
    }
    if (const auto* c = std::get_if<prim::Circle>(&piece)) {
        const Vec2 r{c->radius, c->radius};
        return Bounds2::from_points({c->center - r, c->center + r});
    }
    if (const auto* e = std::get_if<prim::Ellipse>(&piece)) return e->bounds();
    if (const auto* sp = std::get_if<prim::Spline>(&piece))
        return Bounds2::from_points(sp->tessellate(SPLINE_TOLERANCE));
    if (const auto* p = std::get_if<prim::Point>(&piece)) return Bounds2::from_points({p->p});
    if (std::holds_alternative<prim::Infinite>(piece)) return Bounds2::empty();
    return Bounds2::from_points(std::get<prim::Polygon>(piece).corners);
}

Bounds2 prim_bounds(const EntityKind& kind) {
    Bounds2 out;
    for (const entity::Prim& p : entity::prims(kind)) unite(out, prim_box(p));
    return out;
}

// Half of a stored width when it is positive and finite, else 0.
double half_width(double w) { return finite_positive(w) ? w / 2.0 : 0.0; }

Bounds2 lwpolyline_bounds(const entity::LwPolyline& pl) {
    Bounds2 out = geom::Polyline{pl.vertices, pl.closed}.bounds();

    const std::size_t n = pl.vertices.size();
    const std::size_t segments = n == 0 ? 0 : (pl.closed ? n : n - 1);
    const double cw = pl.const_width;
    std::vector<Vec2> arc_points;
    for (std::size_t i = 0; i < segments; ++i) {
        const geom::PolyVertex& vi = pl.vertices[i];
        const geom::PolyVertex& vj = pl.vertices[(i + 1) % n];
        double w0 = 0.0;
        double w1 = 0.0;
        if (cw > 0.0 && std::isfinite(cw)) {
            w0 = w1 = cw / 2.0;
        } else if (cw > 0.0) {
            // An infinite constant width is taken as no width at all.
        } else {
            w0 = half_width(vi.start_width);
            w1 = half_width(vi.end_width);
        }
        if (w0 == 0.0 && w1 == 0.0) continue;

        const std::optional<geom::ArcSegment> arc = geom::curve::bulge_to_arc(vi.p, vj.p, vi.bulge);
        if (!arc) {
            const Vec2 d = vj.p - vi.p;
            const double len = d.len();
            if (!(len > ZERO_DIRECTION)) continue;
            const Vec2 normal = Vec2{-d.y, d.x} / len;
            out = out.united(
                Bounds2::from_points({vi.p + normal * w0, vi.p - normal * w0, vj.p + normal * w1, vj.p - normal * w1}));
            continue;
        }

        const Vec2 c = arc->arc.center;
        const double r = arc->arc.radius;
        const double t = (r + std::max(w0, w1)) * WIDE_ARC_TOLERANCE;
        arc_points.clear();
        arc->arc.tessellate(arc_points, t);
        const std::size_t count = arc_points.size();
        const double last = static_cast<double>(std::max<std::size_t>(count, 2) - 1);
        Bounds2 piece;
        for (std::size_t k = 0; k < count; ++k) {
            double s = static_cast<double>(k) / last;
            // The stored arc runs counter-clockwise; a clockwise piece starts
            // at its far end.
            if (!arc->ccw) s = 1.0 - s;
            const double w = w0 + s * (w1 - w0);
            const Vec2 off = arc_points[k] - c;
            const double dist = off.len();
            const Vec2 u = dist > ZERO_DIRECTION ? off / dist : Vec2{0.0, 0.0};
            piece = piece.united(Bounds2::from_points({c + u * (r + w), c + u * (r - w)}));
        }
        if (!piece.is_empty()) unite(out, grown(piece, t));
    }
    return out;
}

// DIMSCALE as a finite number, when the header holds one.
std::optional<double> header_dimscale(const header::Header& h) {
    const header::HVal* v = h.get("DIMSCALE");
    if (v == nullptr || v->if_point() != nullptr) return std::nullopt;
    const std::optional<double> d = v->as_f64();
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return d;
}

// Whether an entity of a block's content takes part in the block's box.
bool counts_in_block(const Drawing& d, const Entity& e) {
    if (e.kind.id() == KindId::AttDef || !e.common.visible) return false;
    if (e.common.layer == "0") return true;
    for (const tables::Layer& l : d.layers) {
        if (plinwark_support::unicode::eq_ignore_ascii_case(l.name, e.common.layer)) return l.on && !l.frozen;
    }
    return true;
}

}  // namespace

Bounds2 BoundsCache::entity_at(const Entity& e, std::uint64_t depth) {
    if (depth != 0) return bounds_in(e, depth);
    const AnnoDraw shown = anno_draw(drawing_, e);
    switch (shown.kind) {
        case AnnoDraw::Kind::Plain:
            return bounds_in(e, 0);
        case AnnoDraw::Kind::Scaled:
            return bounds_in(anno::anno_scaled(e, shown.factor), 0);
        case AnnoDraw::Kind::Hidden:
            return Bounds2::empty();
    }
    return bounds_in(e, 0);
}

Bounds2 BoundsCache::bounds_in(const Entity& e, std::uint64_t depth) {
    const EntityKind& kind = e.kind;
    switch (kind.id()) {
        case KindId::LwPolyline:
            return lwpolyline_bounds(*kind.get_if<KindId::LwPolyline>());
        case KindId::Text: {
            const entity::Text& t = *kind.get_if<KindId::Text>();
            if (blank(t.value)) return Bounds2::empty();
            return text_box(t, entity::char_count(t.value));
        }
        case KindId::MText: {
            const entity::MText& m = *kind.get_if<KindId::MText>();
            if (blank(m.contents)) return Bounds2::empty();
            return mtext_box(m);
        }
        case KindId::AttDef: {
            // A definition shows its tag; its default value may be empty.
            const entity::Attrib& a = *kind.get_if<KindId::AttDef>();
            return text_box(a.text, entity::char_count(a.tag));
        }
        case KindId::Insert:
            return insert_bounds(*kind.get_if<KindId::Insert>(), depth);
        case KindId::Dimension:
            return dimension_bounds(*kind.get_if<KindId::Dimension>(), depth);
        case KindId::MLeader:
            return mleader_bounds(e, *kind.get_if<KindId::MLeader>(), depth);
        case KindId::Image: {
            const entity::Image& im = *kind.get_if<KindId::Image>();
            const Vec2 o = xy(im.insert);
            const Vec2 u = xy(im.u) * im.size.x;
            const Vec2 v = xy(im.v) * im.size.y;
            return Bounds2::from_points({o, o + u, o + v, o + u + v});
        }
        case KindId::Table: {
            const entity::Table& t = *kind.get_if<KindId::Table>();
            if (tables::tablebreak::breaking_active(t)) return tables::tablebreak::bounds(t);
            double w = 0.0;
            for (double c : t.colWidths) w += c;
            double h = 0.0;
            for (double r : t.rowHeights) h += r;
            return Bounds2::from_points({xy(t.insert), Vec2{t.insert.x + w, t.insert.y - h}});
        }
        case KindId::Tolerance:
            return tolerance_bounds(*kind.get_if<KindId::Tolerance>());
        default:
            return prim_bounds(kind);
    }
}

Bounds2 BoundsCache::insert_bounds(const entity::Insert& ins, std::uint64_t depth) {
    if (depth > MAX_DEPTH) return Bounds2::empty();

    Bounds2 out;
    if (const Shared<tables::Block>* found = drawing_.block(ins.block)) {
        const tables::Block& block = **found;
        const Bounds2 b = block_bounds(block, depth);
        if (!b.is_empty()) {
            const Vec2 at = xy(ins.insert);
            const Vec2 base = xy(block.base);
            const auto map = [&](Vec2 p) {
                return at + rotated(Vec2{ins.scale.x * (p.x - base.x), ins.scale.y * (p.y - base.y)}, ins.rotation);
            };
            out = Bounds2::from_points(
                {map(b.min), map(Vec2{b.max.x, b.min.y}), map(b.max), map(Vec2{b.min.x, b.max.y})});
        }
        if (ins.cols >= 2 || ins.rows >= 2) {
            // The copies at the grid's four corners; every other copy lies
            // between them. A turned grid needs all four: its first and
            // last copy alone leave the other two corners out.
            const double cols = static_cast<double>(std::max<std::uint32_t>(ins.cols, 1) - 1);
            const double rows = static_cast<double>(std::max<std::uint32_t>(ins.rows, 1) - 1);
            const Vec2 along = rotated(Vec2{cols * ins.colSpacing, 0.0}, ins.rotation);
            const Vec2 across = rotated(Vec2{0.0, rows * ins.rowSpacing}, ins.rotation);
            const Bounds2 first = out;
            for (const Vec2 d : {along, across, along + across}) {
                unite(out, Bounds2::from_points({first.min + d, Vec2{first.max.x, first.min.y} + d, first.max + d,
                                                 Vec2{first.min.x, first.max.y} + d}));
            }
        }
    }

    for (const entity::Attrib& a : ins.attribs) {
        if (a.invisible) continue;
        if (const std::optional<entity::MText> m = a.multiline_text()) {
            unite(out, mtext_box(*m));
        } else {
            unite(out, text_box(a.text, entity::char_count(a.text.value)));
        }
    }
    return out;
}

Bounds2 BoundsCache::block_bounds(const tables::Block& block, std::uint64_t depth) {
    if (const auto it = blocks_.find(KeyView{block.name, depth}); it != blocks_.end()) return it->second;

    Bounds2 out;
    for (const Shared<Entity>& e : block.entities) {
        if (counts_in_block(drawing_, *e)) unite(out, bounds_in(*e, depth + 1));
    }
    // The measuring above may have added entries; the key is still absent
    // (a block's box at one depth depends only on deeper ones).
    blocks_.insert_or_assign(Key{block.name, depth}, out);
    return out;
}

Bounds2 BoundsCache::dimension_bounds(const entity::Dimension& dim, std::uint64_t depth) {
    using DK = entity::DimKind::Kind;
    Bounds2 out;
    switch (dim.kind.kind) {
        case DK::Linear:
        case DK::Aligned:
        case DK::ArcLength:
            out = Bounds2::from_points({xy(dim.defpt), xy(dim.p13), xy(dim.p14)});
            break;
        case DK::Angular:
            out = Bounds2::from_points({xy(dim.defpt), xy(dim.p13), xy(dim.p14), xy(dim.p15), xy(dim.p16)});
            break;
        case DK::Angular3P:
            out = Bounds2::from_points({xy(dim.defpt), xy(dim.p13), xy(dim.p14), xy(dim.p15)});
            break;
        case DK::Diameter:
        case DK::Radius:
            out = Bounds2::from_points({xy(dim.defpt), xy(dim.p15)});
            break;
        case DK::Ordinate:
            out = Bounds2::from_points({xy(dim.p13), xy(dim.p14)});
            break;
    }
    if (dim.userTextPos) add_point(out, xy(dim.textMid));

    // Margin for the text, arrows and extension lines around the points.
    const std::optional<double> dimscale = header_dimscale(drawing_.header);
    double margin = 0.0;
    const tables::DimStyle* style = nullptr;
    for (const tables::DimStyle& s : drawing_.dim_styles) {
        if (plinwark_support::unicode::eq_ignore_ascii_case(s.name, dim.style)) {
            style = &s;
            break;
        }
    }
    if (style != nullptr) {
        const tables::DimStyle s = style->with_overrides(dim.overrides);
        double k = 1.0;
        if (finite_positive(s.scale)) {
            k = s.scale;
        } else if (dimscale && finite_positive(*dimscale)) {
            k = *dimscale;
        }
        margin = DIM_MARGIN_HEIGHTS * s.textHeight * k;
    } else if (dimscale) {
        margin = DIM_MARGIN_HEIGHTS * DIM_FALLBACK_TEXT_HEIGHT * std::max(*dimscale, DIM_MIN_SCALE);
    } else {
        margin = DIM_MARGIN_HEIGHTS * DIM_FALLBACK_TEXT_HEIGHT;
    }
    if (!out.is_empty()) out = grown(out, margin);

    // The prepared block is already in drawing coordinates.
    if (dim.block && depth <= MAX_DEPTH) {
        if (const Shared<tables::Block>* found = drawing_.block(*dim.block)) unite(out, block_bounds(**found, depth));
    }
    return out;
}

Bounds2 BoundsCache::mleader_bounds(const Entity& e, const entity::MLeader& ml, std::uint64_t depth) {
    Bounds2 out;
    for (const std::vector<Vec3>& line : ml.leaders) {
        for (const Vec3& p : line) add_point(out, xy(p));
    }
    add_point(out, xy(ml.landing));
    if (ml.text) {
        add_point(out, xy(ml.text->insert));
        if (!blank(ml.text->contents)) unite(out, mtext_box(*ml.text));
    }
    if (ml.block) {
        const Entity content{e.handle, e.common, EntityKind{*ml.block}};
        unite(out, bounds_in(content, depth));
    }
    return out;
}

Bounds2 BoundsCache::tolerance_bounds(const entity::Tolerance& tol) const {
    double angle = 0.0;
    const Vec2 dir = xy(tol.dir);
    if (dir.is_finite() && dir.len() > ZERO_LENGTH) {
        constexpr double TAU = 2.0 * std::numbers::pi;
        angle = std::fmod(std::atan2(dir.y, dir.x), TAU);
        if (angle < 0.0) angle += TAU;
        if (!std::isfinite(angle) || angle >= TAU) angle = 0.0;
    }
    const auto [height, gap] = entity::text_size(tol, drawing_.dim_styles, drawing_.text_styles, drawing_.header);
    const entity::GdtWidthFn width = [](std::string_view text, double h) {
        return static_cast<double>(entity::char_count(text)) * FRAME_CHAR_WIDTH * h;
    };
    return entity::layout_frame(tol.text, width, tol.insert.x, tol.insert.y, angle, height, gap).bounds;
}

Bounds2 entity_bounds(const Drawing& drawing, const Entity& e, std::uint64_t depth) {
    BoundsCache cache(drawing);
    return cache.entity_at(e, depth);
}

}  // namespace plinwark_doc::extents
