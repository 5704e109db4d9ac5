#include "plinwark_engine/snap/select.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <variant>

#include "plinwark_doc/entity/prim.hpp"
#include "plinwark_doc/extents.hpp"
#include "plinwark_engine/select.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_render/hatch.hpp"
#include "plinwark_render/space.hpp"
#include "plinwark_render/text_entity.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::snap::select {

namespace {

namespace ent = plinwark_doc::entity;
using ent::KindId;
using Polylines = std::vector<std::vector<Vec2>>;

constexpr double INF = std::numeric_limits<double>::infinity();

bool valid(const Bounds2& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }

bool overlaps(const Bounds2& a, const Bounds2& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

bool inside_box(const Bounds2& outer, Vec2 p) {
    return p.x >= outer.min.x && p.x <= outer.max.x && p.y >= outer.min.y && p.y <= outer.max.y;
}

bool box_inside(const Bounds2& inner, const Bounds2& outer) {
    return inner.min.x >= outer.min.x && inner.max.x <= outer.max.x && inner.min.y >= outer.min.y &&
           inner.max.y <= outer.max.y;
}

bool unbounded(KindId k) { return k == KindId::Ray || k == KindId::XLine; }

// Kinds whose outline is their bounding rectangle.
bool boxed(KindId k) {
    switch (k) {
        case KindId::Text:
        case KindId::MText:
        case KindId::AttDef:
        case KindId::Image:
        case KindId::Table:
        case KindId::Tolerance:
            return true;
        default:
            return false;
    }
}

// Kinds whose outline is what they draw, followed by their bounding
// rectangle.
bool drawn(KindId k) { return k == KindId::Insert || k == KindId::Dimension || k == KindId::MLeader; }

// A hatch whose pattern lines belong to its outline: not solid, no gradient,
// and a pattern other than "SOLID".
bool patterned(const ent::Entity& e) {
    const auto* h = e.kind.get_if<KindId::Hatch>();
    return h != nullptr && !h->solid && !h->gradient &&
           !plinwark_support::unicode::eq_ignore_ascii_case(h->pattern, "SOLID");
}

// Appends every polyline the entity draws on its own at the chord tolerance
// (filled triangles and text meshes are left out).
void append_drawn(const Drawing& d, const Entity& e, double tolerance, Polylines& out) {
    plinwark_render::Options o;
    if (std::isfinite(tolerance) && tolerance > 0) o.tolerance = tolerance;
    const Entity* one[] = {&e};
    const plinwark_render::DisplayList list = plinwark_render::build_entities(d, one, o);
    for (const plinwark_render::DrawItem& it : list.items) {
        if (it.kind != plinwark_render::DrawKind::Polyline) continue;
        if (std::uint64_t{it.start} + it.count > list.points.size()) continue;
        out.emplace_back(list.points.begin() + it.start, list.points.begin() + it.start + it.count);
    }
}

// Whether p lies in the box of the points when both are turned by minus
// theta (the box of a turned text).
bool in_turned_box(const std::vector<Vec2>& points, double theta, Vec2 p) {
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const auto turn = [&](Vec2 v) { return Vec2{v.x * c + v.y * s, -v.x * s + v.y * c}; };
    std::vector<Vec2> turned;
    turned.reserve(points.size());
    for (const Vec2 v : points) turned.push_back(turn(v));
    const Bounds2 b = Bounds2::from_points(turned);
    const Vec2 q = turn(p);
    return b.min.x <= b.max.x && b.min.y <= b.max.y && q.x >= b.min.x && q.x <= b.max.x && q.y >= b.min.y &&
           q.y <= b.max.y;
}

// Whether p lies in the laid-out multiline text.
bool in_mtext(const Drawing& d, const ent::MText& m, Vec2 p) {
    const auto layout = plinwark_render::layout_mtext_entity(d, m);
    std::vector<Vec2> points;
    for (const auto& line : layout.polylines) points.insert(points.end(), line.begin(), line.end());
    return in_turned_box(points, m.rotation, p);
}

std::vector<Vec2> rectangle(const Bounds2& b) { return {b.min, {b.max.x, b.min.y}, b.max, {b.min.x, b.max.y}, b.min}; }

// Pieces of a full circle by the sagitta rule, at most 4096.
std::size_t circle_pieces(double radius, double tolerance) {
    const double r = std::abs(radius);
    if (!std::isfinite(r) || r <= 1e-9) return 1;
    const double s = std::isnan(tolerance) ? r * 1e-6 : std::max(r * 1e-6, tolerance);
    const double d = std::min(r, s);
    const double a = std::acos(std::clamp(1.0 - d / r, -1.0, 1.0));
    if (2.0 * a <= 1e-6) return 4096;
    const double n = std::ceil(2.0 * std::numbers::pi / (2.0 * a));
    if (!(n > 0.0)) return 1;
    return static_cast<std::size_t>(std::clamp(n, 1.0, 4096.0));
}

// Even-odd rule: a ray from p towards +x crosses the loop an odd number of
// times.
bool in_loop(const std::vector<Vec2>& loop, Vec2 p) {
    bool in = false;
    const std::size_t n = loop.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = loop[i];
        const Vec2 b = loop[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > p.x) in = !in;
        }
    }
    return in;
}

bool segments_cross(Vec2 p0, Vec2 p1, Vec2 q0, Vec2 q1) {
    const Vec2 d = p1 - p0;
    const Vec2 e = q1 - q0;
    const double c = d.cross(e);
    if (!(std::abs(c) >= 1e-14 * std::max(d.len() * e.len(), 1e-300))) return false;
    const Vec2 w = q0 - p0;
    const double t = w.cross(e) / c;
    const double u = w.cross(d) / c;
    constexpr double lo = -1e-9;
    constexpr double hi = 1.000000001;
    return t >= lo && t <= hi && u >= lo && u <= hi;
}

// Calls f(a, b) for every segment of the outline; stops when f answers true.
template <class F>
bool any_segment(const Polylines& outline, F f) {
    for (const auto& line : outline) {
        for (std::size_t k = 1; k < line.size(); ++k) {
            if (f(line[k - 1], line[k])) return true;
        }
    }
    return false;
}

bool crosses_edges(const Polylines& outline, const std::vector<Vec2>& path, bool closed) {
    return any_segment(outline, [&](Vec2 a, Vec2 b) {
        for (std::size_t k = 1; k < path.size(); ++k) {
            if (segments_cross(a, b, path[k - 1], path[k])) return true;
        }
        return closed && path.size() > 2 && segments_cross(a, b, path.back(), path.front());
    });
}

Bounds2 bounds_of(const Drawing& d, const Entity& e) { return plinwark_doc::extents::entity_bounds(d, e, 0); }

// The closed polygons of a solid's primitives with more than two corners.
std::vector<std::vector<Vec2>> solid_polygons(const Entity& e) {
    std::vector<std::vector<Vec2>> out;
    for (const ent::Prim& p : ent::prims(e.kind)) {
        if (const auto* poly = std::get_if<ent::prim::Polygon>(&p); poly != nullptr && poly->corners.size() > 2)
            out.push_back(poly->corners);
    }
    return out;
}

// The entities of the space near the rectangle, through the space's index
// when it has one; none for an unknown layout.
std::optional<std::vector<plinwark_engine::select::Candidate>> near(const Drawing& drawing, const Space& space,
                                                                    const Bounds2& rect, bool include_unbounded,
                                                                    bool reverse) {
    const plinwark_doc::store::EntityStore* store = drawing.space(space);
    if (store == nullptr) return std::nullopt;
    const auto index = plinwark_engine::spatial::index_for(drawing, *store);
    return plinwark_engine::select::candidates(drawing, space, index ? *index : nullptr, rect, include_unbounded,
                                               reverse);
}

// The entity's box: the index's when the candidate carries one.
Bounds2 box_of(const Drawing& d, const plinwark_engine::select::Candidate& c) {
    return c.bounds ? *c.bounds : bounds_of(d, *c.entity);
}

std::vector<Handle> visible_in(const Drawing& drawing, const Space& space, const Bounds2& rect, bool include_unbounded,
                               auto&& take) {
    std::vector<Handle> out;
    const auto found = near(drawing, space, rect, include_unbounded, false);
    if (!found) return out;
    for (const auto& c : *found) {
        if (!drawing.is_visible(*c.entity)) continue;
        if (take(c)) out.push_back(c.entity->handle);
    }
    return out;
}

Bounds2 box_of_points(const std::vector<Vec2>& points) { return Bounds2::from_points(points); }

// Whether p lies on a dimension's text: the texts of its block when the block
// exists, else the text of its computed geometry.
bool in_dimension_text(const Drawing& d, const ent::Dimension& dim, Vec2 p) {
    const auto* block = dim.block ? d.block(*dim.block) : nullptr;
    if (block != nullptr) {
        for (const auto& shared : (*block)->entities) {
            const Entity& e = *shared;
            if (e.kind.get_if<KindId::Text>() != nullptr) {
                const Bounds2 b = bounds_of(d, e);
                if (valid(b) && inside_box(b, p)) return true;
            } else if (const auto* m = e.kind.get_if<KindId::MText>(); m != nullptr && in_mtext(d, *m, p)) {
                return true;
            }
        }
        return false;
    }
    const auto g = plinwark_render::dimension_in(d, dim);
    std::vector<Vec2> points;
    for (const auto& line : g.text_lines) points.insert(points.end(), line.begin(), line.end());
    for (const auto& glyph : g.text_outlines)
        for (const auto& contour : glyph) points.insert(points.end(), contour.begin(), contour.end());
    return in_turned_box(points, g.text_angle, p);
}

}  // namespace

Polylines hit_polylines(const Drawing& drawing, const Entity& e, double tolerance) {
    Polylines out;
    const KindId k = e.kind.id();
    if (boxed(k) || drawn(k)) {
        const Bounds2 b = bounds_of(drawing, e);
        if (!valid(b)) return out;
        if (drawn(k)) append_drawn(drawing, e, tolerance, out);
        out.push_back(rectangle(b));
        return out;
    }
    for (const ent::Prim& prim : ent::prims(e.kind)) {
        std::vector<Vec2> line;
        std::visit(
            [&](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, ent::prim::Seg>) {
                    p.tessellate(line, tolerance);
                } else if constexpr (std::is_same_v<P, ent::prim::Circle>) {
                    const std::size_t n = circle_pieces(p.radius, tolerance);
                    line.reserve(n + 1);
                    for (std::size_t i = 0; i <= n; ++i) {
                        const double t = static_cast<double>(i) * 2.0 * std::numbers::pi / static_cast<double>(n);
                        line.push_back(p.center + Vec2{std::cos(t), std::sin(t)} * p.radius);
                    }
                } else if constexpr (std::is_same_v<P, ent::prim::Ellipse>) {
                    p.tessellate(line, tolerance);
                } else if constexpr (std::is_same_v<P, ent::prim::Spline>) {
                    line = p.tessellate(tolerance);
                } else if constexpr (std::is_same_v<P, ent::prim::Point>) {
                    line = {p.p, p.p};
                } else if constexpr (std::is_same_v<P, ent::prim::Infinite>) {
                    line = {p.ray ? p.base : p.base - p.dir * 1e9, p.base + p.dir * 1e9};
                } else if constexpr (std::is_same_v<P, ent::prim::Polygon>) {
                    line = p.corners;
                    if (!line.empty()) line.push_back(line.front());
                }
            },
            prim);
        out.push_back(std::move(line));
    }
    if (patterned(e)) append_drawn(drawing, e, tolerance, out);
    return out;
}

double entity_distance(const Drawing& drawing, const Entity& e, Vec2 p, double tolerance) {
    const KindId k = e.kind.id();
    switch (k) {
        case KindId::Text:
        case KindId::MText:
        case KindId::AttDef:
        case KindId::Table:
        case KindId::Tolerance: {
            const Bounds2 b = bounds_of(drawing, e);
            if (valid(b) && inside_box(b, p)) return 0.0;
            break;
        }
        case KindId::Solid:
            for (const auto& poly : solid_polygons(e)) {
                if (in_loop(poly, p)) return 0.0;
            }
            break;
        case KindId::MLeader:
            if (const auto* ml = e.kind.get_if<KindId::MLeader>(); ml->text && in_mtext(drawing, *ml->text, p))
                return 0.0;
            break;
        case KindId::Hatch:
            if (const auto* h = e.kind.get_if<KindId::Hatch>(); h->solid) {
                std::size_t inside = 0;
                for (const auto& loop : plinwark_render::hatch::fill_loops(*h, tolerance))
                    inside += loop.size() > 2 && in_loop(loop, p);
                if (inside % 2 == 1) return 0.0;
            }
            break;
        case KindId::Dimension:
            if (in_dimension_text(drawing, *e.kind.get_if<KindId::Dimension>(), p)) return 0.0;
            break;
        default:
            break;
    }
    double best = INF;
    for (const auto& line : hit_polylines(drawing, e, tolerance)) {
        if (line.size() == 1) {
            const double d = (p - line[0]).len();
            if (d < best) best = d;
            continue;
        }
        for (std::size_t i = 1; i < line.size(); ++i) {
            const Vec2 a = line[i - 1];
            const Vec2 ab = line[i] - a;
            const double l2 = ab.len_sq();
            double t = l2 <= 1e-18 ? 0.0 : (p - a).dot(ab) / l2;
            t = std::clamp(t, 0.0, 1.0);
            const double d = (p - (a + ab * t)).len();
            if (d < best) best = d;
        }
    }
    return best;
}

std::optional<Handle> pick(const Drawing& drawing, const Space& space, Vec2 p, double radius) {
    const Bounds2 box{{p.x - radius, p.y - radius}, {p.x + radius, p.y + radius}};
    if (!valid(box)) return std::nullopt;
    const double tolerance = radius / 4.0;
    // An entity's box grown by the radius meets the box around p exactly
    // when its box meets p's box grown twice.
    const Bounds2 reach{{p.x - 2 * radius, p.y - 2 * radius}, {p.x + 2 * radius, p.y + 2 * radius}};
    // Reverse draw order: the entity drawn last wins among equals.
    const auto order = near(drawing, space, reach, true, true);
    if (!order) return std::nullopt;
    std::optional<Handle> best;
    double best_d = INF;
    for (const auto& c : *order) {
        const Entity& e = *c.entity;
        if (!drawing.is_visible(e)) continue;
        if (!unbounded(e.kind.id())) {
            const Bounds2 b = box_of(drawing, c);
            if (!valid(b)) continue;
            const Bounds2 grown{{b.min.x - radius, b.min.y - radius}, {b.max.x + radius, b.max.y + radius}};
            if (!overlaps(grown, box)) continue;
        }
        const double d = entity_distance(drawing, e, p, tolerance);
        if (!(d <= radius)) continue;
        if (!best || d < best_d - 1e-12) {
            best = e.handle;
            best_d = d;
        }
        if (d == 0.0) break;
    }
    return best;
}

bool in_window(const Drawing& drawing, const Entity& e, const Bounds2& rect, bool crossing, double tolerance) {
    const KindId k = e.kind.id();
    if (unbounded(k)) {
        if (!crossing) return false;
    } else {
        const Bounds2 b = bounds_of(drawing, e);
        if (!valid(b)) return false;
        if (box_inside(b, rect)) return true;
        if (!crossing) return false;
        if (!valid(rect) || !overlaps(b, rect)) return false;
    }
    const Polylines outline = hit_polylines(drawing, e, tolerance);
    for (const auto& line : outline) {
        for (Vec2 v : line) {
            if (inside_box(rect, v)) return true;
        }
    }
    const std::vector<Vec2> edges = rectangle(rect);
    if (crosses_edges(outline, edges, false)) return true;
    if (unbounded(k)) return false;
    const Bounds2 b = bounds_of(drawing, e);
    if (!box_inside(rect, b)) return false;
    if (k == KindId::Text || k == KindId::MText || k == KindId::Insert) return true;
    if (k == KindId::Solid || k == KindId::Trace) {
        for (const auto& poly : solid_polygons(e)) {
            if (in_loop(poly, rect.min) && in_loop(poly, rect.max) && in_loop(poly, {rect.max.x, rect.min.y}) &&
                in_loop(poly, {rect.min.x, rect.max.y}))
                return true;
        }
    }
    return false;
}

std::vector<Handle> select_window(const Drawing& drawing, const Space& space, const Bounds2& rect, bool crossing) {
    const double size = valid(rect) ? std::max(rect.max.x - rect.min.x + rect.max.y - rect.min.y, 1e-9) : 1e-9;
    const double tolerance = size / 2000.0;
    return visible_in(drawing, space, rect, crossing, [&](const plinwark_engine::select::Candidate& c) {
        return in_window(drawing, *c.entity, rect, crossing, tolerance);
    });
}

std::vector<Handle> select_fence(const Drawing& drawing, const Space& space, const std::vector<Vec2>& points) {
    if (points.size() < 2) return {};
    Bounds2 box = box_of_points(points);
    double tolerance = 1e-9 / 2000.0;
    if (valid(box)) {
        tolerance = std::max(box.max.x - box.min.x + box.max.y - box.min.y, 1e-9) / 2000.0;
        box = {{box.min.x - tolerance, box.min.y - tolerance}, {box.max.x + tolerance, box.max.y + tolerance}};
    }
    return visible_in(drawing, space, box, true, [&](const plinwark_engine::select::Candidate& c) {
        const Entity& e = *c.entity;
        if (!unbounded(e.kind.id())) {
            const Bounds2 b = box_of(drawing, c);
            if (!valid(b) || !valid(box) || !overlaps(b, box)) return false;
        }
        return crosses_edges(hit_polylines(drawing, e, tolerance), points, false);
    });
}

std::vector<Handle> select_polygon(const Drawing& drawing, const Space& space, const std::vector<Vec2>& points,
                                   bool crossing) {
    if (points.size() < 3) return {};
    const Bounds2 box = box_of_points(points);
    const double tolerance =
        (valid(box) ? std::max(box.max.x - box.min.x + box.max.y - box.min.y, 1e-9) : 1e-9) / 2000.0;
    return visible_in(drawing, space, box, crossing, [&](const plinwark_engine::select::Candidate& c) {
        const Entity& e = *c.entity;
        if (unbounded(e.kind.id())) {
            if (!crossing) return false;
        } else {
            const Bounds2 b = box_of(drawing, c);
            if (!valid(b)) return false;
            if (crossing ? !overlaps(b, box) : !box_inside(b, box)) return false;
        }
        const Polylines outline = hit_polylines(drawing, e, tolerance);
        if (crosses_edges(outline, points, true)) return crossing;
        bool any = false;
        bool all = true;
        bool empty = true;
        for (const auto& line : outline) {
            for (Vec2 v : line) {
                empty = false;
                if (in_loop(points, v))
                    any = true;
                else
                    all = false;
            }
        }
        if (empty) return false;
        return crossing ? any : all;
    });
}

std::optional<std::vector<Handle>> select_group(const Drawing& drawing, const Space& space, std::string_view name) {
    const std::string_view wanted = plinwark_support::unicode::trim(name);
    const plinwark_doc::tables::Group* group = nullptr;
    for (const auto& g : drawing.groups) {
        if (plinwark_support::unicode::eq_ignore_ascii_case(g.name, wanted)) {
            group = &g;
            break;
        }
    }
    if (group == nullptr) return std::nullopt;
    const plinwark_doc::store::EntityStore* store = drawing.space(space);
    if (store == nullptr) return std::nullopt;
    std::vector<Handle> out;
    for (Handle h : group->members) {
        const auto* e = store->get(h);
        if (e != nullptr && drawing.is_visible(**e)) out.push_back(h);
    }
    return out;
}

bool preview_filtered(const Drawing& drawing, const Entity& e, std::uint32_t filter) {
    namespace uni = plinwark_support::unicode;
    if ((filter & PREVIEW_LOCKED) != 0) {
        const std::string_view layer = e.common.layer;
        for (const auto& l : drawing.layers) {
            if (uni::eq_ignore_ascii_case(l.name, layer)) {
                if (l.locked) return true;
                break;
            }
        }
    }
    const KindId k = e.kind.id();
    if ((filter & PREVIEW_XREF) != 0 && k == KindId::Insert) {
        const auto* block = drawing.block(e.kind.get_if<KindId::Insert>()->block);
        if (block != nullptr && (*block)->xrefPath) return true;
    }
    if ((filter & PREVIEW_TABLE) != 0 && k == KindId::Table) return true;
    if ((filter & PREVIEW_MTEXT) != 0 && k == KindId::MText) return true;
    if ((filter & PREVIEW_HATCH) != 0 && k == KindId::Hatch) return true;
    if ((filter & PREVIEW_GROUPED) != 0) {
        for (const auto& g : drawing.groups)
            if (std::find(g.members.begin(), g.members.end(), e.handle) != g.members.end()) return true;
    }
    return false;
}

std::optional<SelectMode> SelectMode::from_keyword(std::string_view word) {
    const std::string w = plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(word));
    struct Word {
        std::string_view text;
        SelectKind kind;
    };
    constexpr Word words[] = {
        {"w", SelectKind::Window},          {"window", SelectKind::Window},     {"c", SelectKind::Crossing},
        {"crossing", SelectKind::Crossing}, {"f", SelectKind::Fence},           {"fence", SelectKind::Fence},
        {"wp", SelectKind::WPolygon},       {"wpolygon", SelectKind::WPolygon}, {"cp", SelectKind::CPolygon},
        {"cpolygon", SelectKind::CPolygon}, {"box", SelectKind::Box},           {"g", SelectKind::Group},
        {"group", SelectKind::Group},
    };
    for (const Word& x : words) {
        if (x.text == w) return SelectMode{x.kind, {}};
    }
    return std::nullopt;
}

bool SelectMode::push(Vec2 p) {
    if (p.is_finite() && points.size() < MAX_MODE_POINTS) points.push_back(p);
    const bool corners = kind == SelectKind::Window || kind == SelectKind::Crossing || kind == SelectKind::Box;
    return corners && points.size() >= 2;
}

Prompt SelectMode::prompt() const {
    const Accept pt{.point = true, .enter = true};
    Prompt p;
    switch (kind) {
        case SelectKind::Window:
        case SelectKind::Crossing:
        case SelectKind::Box:
            p = Prompt::make(points.empty() ? "Specify first corner" : "Specify opposite corner", pt);
            break;
        case SelectKind::Fence:
            p = points.empty() ? Prompt::make("Specify first fence point", pt)
                               : Prompt::make("Specify next fence point", pt).kw({"Undo"});
            break;
        case SelectKind::WPolygon:
        case SelectKind::CPolygon:
            p = points.empty() ? Prompt::make("Specify first polygon point", pt)
                               : Prompt::make("Specify endpoint of line", pt).kw({"Undo"});
            break;
        case SelectKind::Group:
            return Prompt::make("Enter group name", Accept{.text = true, .enter = true});
    }
    if (!points.empty()) p.base = points.back();
    return p;
}

std::optional<std::vector<Handle>> SelectMode::select(const Drawing& drawing, const Space& space) const {
    if (points.size() < 2 || kind == SelectKind::Group) return std::nullopt;
    const Vec2 a = points[0];
    const Vec2 b = points[1];
    const Bounds2 rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    switch (kind) {
        case SelectKind::Window:
            return select_window(drawing, space, rect, false);
        case SelectKind::Crossing:
            return select_window(drawing, space, rect, true);
        case SelectKind::Box:
            return select_window(drawing, space, rect, a.x > b.x);
        case SelectKind::Fence:
            return select_fence(drawing, space, points);
        case SelectKind::WPolygon:
        case SelectKind::CPolygon:
            if (points.size() == 2) return std::nullopt;
            return select_polygon(drawing, space, points, kind == SelectKind::CPolygon);
        case SelectKind::Group:
            break;
    }
    return std::nullopt;
}

}  // namespace plinwark_engine::snap::select
