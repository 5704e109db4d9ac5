// The structure limits of a project: what any accepted project may hold so
// that it can be displayed, tessellated and saved again within known costs.

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include <fmt/format.h>

#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_io/native_2d_association.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::project {

namespace pd = plinwark_doc;
using pd::Drawing;
using pd::entity::KindId;

namespace structure_impl {

constexpr std::uint64_t MAX_ENTITY_POINTS = 100'000;
constexpr std::uint64_t MAX_POINTS = 500'000;
constexpr std::uint64_t MAX_WORK = 200'000'000;
constexpr std::uint64_t MAX_ENTITIES = 200'000;
constexpr std::uint64_t MAX_ARRAY_ITEMS = 100'000;
constexpr std::size_t MAX_BLOCKS = 10'000;
constexpr std::size_t MAX_LAYOUTS = 1'000;
constexpr std::size_t MAX_FOREIGN = 200'000;
constexpr std::size_t MAX_NAMES = 200'000;
constexpr std::size_t MAX_NAME_BYTES = 16'384;
constexpr std::uint64_t MAX_TEXT_BYTES = 1'000'000;
constexpr double SHORTEST_VECTOR = 1e-12;
constexpr std::uint64_t FRESH_HANDLES = 4'294'967'296;

// The running totals of one validation.
class StructureBudget {
public:
    std::expected<void, IoError> work(std::uint64_t n) {
        if (n > MAX_WORK - work_) return std::unexpected(invalid("project exceeds the bounded display-work budget"));
        work_ += n;
        return {};
    }
    std::expected<void, IoError> points(std::uint64_t n) {
        if (n > MAX_ENTITY_POINTS) return std::unexpected(invalid("one entity exceeds 100,000 geometry points"));
        if (n > MAX_POINTS - points_) return std::unexpected(invalid("project exceeds 500,000 geometry points"));
        points_ += n;
        return work(n);
    }
    std::expected<void, IoError> mtext(const pd::entity::MText& m) {
        if (!(m.height > 0.0) || !(m.width >= 0.0) || !(m.lineSpacing > 0.0) || m.contents.size() > MAX_TEXT_BYTES)
            return std::unexpected(invalid("invalid multiline text dimensions or excessive text length"));
        if (m.columns) {
            const auto& c = *m.columns;
            bool ok = c.count <= 128 && c.heights.size() <= 128 && c.gutter >= 0.0 && c.height >= 0.0;
            for (double h : c.heights) ok = ok && h >= 0.0;
            if (!ok) return std::unexpected(invalid("invalid or excessive multiline text columns"));
        }
        return work(m.contents.size());
    }
    std::expected<void, IoError> insert(const pd::entity::Insert& i) {
        const std::uint64_t copies = std::uint64_t{i.cols} * i.rows;
        if (copies < 1 || copies > MAX_ARRAY_ITEMS || i.attribs.size() > 10'000 || i.scale.x == 0.0 ||
            i.scale.y == 0.0 || i.scale.z == 0.0)
            return std::unexpected(invalid("block insertion has invalid scale or exceeds 100,000 array copies"));
        if (auto w = work(copies); !w) return w;
        for (const auto& a : i.attribs) {
            if (!(a.text.height > 0.0) || !(a.text.widthFactor > 0.0) || a.text.value.size() > MAX_TEXT_BYTES)
                return std::unexpected(invalid("invalid text size or excessive text length"));
            if (auto w = work(a.text.value.size()); !w) return w;
        }
        return {};
    }
    // The loops of a hatch or region: each loop's vertices, then the cost of
    // filling them.
    std::expected<void, IoError> loops(const std::vector<pd::entity::HatchLoop>& loops, bool hatch) {
        std::uint64_t vertices = 0;
        for (const auto& l : loops) {
            if (auto p = polyline(l.vertices); !p) return p;
            if (hatch && l.sources.size() > 4'096) return std::unexpected(invalid("excessive hatch boundary sources"));
            vertices += l.vertices.size();
        }
        return work(vertices * loops.size());
    }
    std::expected<void, IoError> polyline(const std::vector<plinwark_geom::PolyVertex>& vertices) {
        for (const auto& v : vertices) {
            if (!(v.start_width >= 0.0) || !(v.end_width >= 0.0) || !(std::abs(v.bulge) <= 1'000'000.0))
                return std::unexpected(invalid("polyline widths must be nonnegative and bulges bounded"));
        }
        return points(vertices.size());
    }

private:
    std::uint64_t points_ = 0;
    std::uint64_t work_ = 0;
};

double length3(const plinwark_geom::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

std::expected<void, IoError> check_kind(const pd::Entity& e, StructureBudget& b) {
    const auto& k = e.kind;
    switch (k.id()) {
        case KindId::Circle:
            if (!(k.get_if<KindId::Circle>()->radius > 0.0))
                return std::unexpected(invalid("circle radius must be positive"));
            return {};
        case KindId::Arc:
            if (!(k.get_if<KindId::Arc>()->radius > 0.0))
                return std::unexpected(invalid("arc radius must be positive"));
            return {};
        case KindId::Ellipse: {
            const auto* el = k.get_if<KindId::Ellipse>();
            if (!(length3(el->major) > SHORTEST_VECTOR) || !(el->ratio > 0.0 && el->ratio <= 1.0))
                return std::unexpected(invalid("invalid ellipse major axis or ratio"));
            return {};
        }
        case KindId::LwPolyline: {
            const auto* pl = k.get_if<KindId::LwPolyline>();
            if (!(pl->const_width >= 0.0)) return std::unexpected(invalid("polyline width must be nonnegative"));
            return b.polyline(pl->vertices);
        }
        case KindId::Polyline3d:
            return b.points(k.get_if<KindId::Polyline3d>()->points.size());
        case KindId::Helix: {
            const auto* h = k.get_if<KindId::Helix>();
            if (!(h->turns > 0.0 && h->turns <= 500.0) || !(h->baseRadius >= 0.0) || !(h->topRadius >= 0.0))
                return std::unexpected(invalid("invalid helix radii or turns"));
            return b.work(256'000);
        }
        case KindId::Text: {
            const auto* t = k.get_if<KindId::Text>();
            if (!(t->height > 0.0) || !(t->widthFactor > 0.0) || t->value.size() > MAX_TEXT_BYTES)
                return std::unexpected(invalid("invalid text size or excessive text length"));
            return b.work(t->value.size());
        }
        case KindId::MText:
            return b.mtext(*k.get_if<KindId::MText>());
        case KindId::Insert:
            return b.insert(*k.get_if<KindId::Insert>());
        case KindId::Leader: {
            const auto* l = k.get_if<KindId::Leader>();
            if (l->spline && l->vertices.size() > 256)
                return std::unexpected(invalid("spline leader exceeds 256 fit points"));
            return b.points(l->vertices.size());
        }
        case KindId::MLine: {
            const auto* m = k.get_if<KindId::MLine>();
            const std::size_t elements = m->def.elements.size();
            if (m->vertices.size() > MAX_ENTITY_POINTS || elements < 1 || elements > 16)
                return std::unexpected(invalid("invalid multiline element or vertex count"));
            if (auto p = b.points(m->vertices.size()); !p) return p;
            if (auto w = b.work(elements * m->vertices.size()); !w) return w;
            for (const auto& v : m->vertices) {
                bool ok = v.cuts.size() <= 1'000;
                for (const auto& c : v.cuts) ok = ok && c.element < elements;
                if (!ok) return std::unexpected(invalid("invalid multiline segment cuts"));
            }
            return {};
        }
        case KindId::MLeader: {
            const auto* m = k.get_if<KindId::MLeader>();
            if (!(m->dogleg >= 0.0) || !(m->arrowSize >= 0.0) || m->leaders.size() > 1'000)
                return std::unexpected(invalid("invalid multileader dimensions or line count"));
            for (const auto& line : m->leaders) {
                if (m->spline && line.size() > 256)
                    return std::unexpected(invalid("spline multileader exceeds 256 fit points per line"));
                if (auto p = b.points(line.size()); !p) return p;
                if (m->spline) {
                    if (auto w = b.work(64'000); !w) return w;
                }
            }
            if (m->text) {
                if (auto t = b.mtext(*m->text); !t) return t;
            }
            if (m->block) return b.insert(*m->block);
            return {};
        }
        case KindId::Wipeout:
            return b.points(k.get_if<KindId::Wipeout>()->boundary.size());
        case KindId::Hatch: {
            const auto* h = k.get_if<KindId::Hatch>();
            if (!(h->scale > 0.0) || h->loops.size() > 10'000 || h->patternLines.size() > 1'024)
                return std::unexpected(invalid("invalid hatch scale or excessive loops/pattern lines"));
            if (auto l = b.loops(h->loops, true); !l) return l;
            for (const auto& line : h->patternLines) {
                if (line.dashes.size() > 256 || !(std::hypot(line.delta[0], line.delta[1]) > SHORTEST_VECTOR))
                    return std::unexpected(invalid("invalid or excessive hatch line family"));
            }
            return {};
        }
        case KindId::Region: {
            const auto* r = k.get_if<KindId::Region>();
            if (r->loops.size() > 10'000) return std::unexpected(invalid("excessive region loops"));
            return b.loops(r->loops, false);
        }
        case KindId::Viewport: {
            const auto* v = k.get_if<KindId::Viewport>();
            if (!(v->width > 0.0) || !(v->height > 0.0) || !(v->viewHeight > 0.0))
                return std::unexpected(invalid("viewport sizes must be positive"));
            if (v->frozenLayers.size() > 10'000 || v->layerColors.size() > 10'000)
                return std::unexpected(invalid("excessive viewport layer overrides"));
            return {};
        }
        case KindId::Image: {
            const auto* i = k.get_if<KindId::Image>();
            if (!(i->size.x > 0.0) || !(i->size.y > 0.0) || !(length3(i->u) > SHORTEST_VECTOR) ||
                !(length3(i->v) > SHORTEST_VECTOR))
                return std::unexpected(invalid("invalid image dimensions or pixel axes"));
            return b.points(i->clip.size());
        }
        default:
            return {};
    }
}

std::expected<void, IoError> check_entities(const pd::store::EntityStore& store, StructureBudget& b) {
    for (const auto& e : store) {
        if (auto w = b.work(1); !w) return w;
        if (auto c = check_kind(*e, b); !c) return c;
    }
    return {};
}

std::expected<void, IoError> check_store(const pd::store::EntityStore& store, std::set<std::uint64_t>& handles,
                                         std::uint64_t& entity_handles) {
    for (const auto& e : store) {
        if (entity_handles >= MAX_ENTITIES)
            return std::unexpected(invalid("project exceeds 200,000 entities across all spaces and blocks"));
        const std::uint64_t h = e->handle.value;
        if (h == 0 || !handles.insert(h).second)
            return std::unexpected(invalid("duplicate or zero entity handle across project spaces"));
        ++entity_handles;
    }
    return {};
}

template <class Names>
std::expected<void, IoError> check_names(std::string_view label, const Names& names) {
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (name.empty() || name.size() > MAX_NAME_BYTES || seen.size() >= MAX_NAMES ||
            !seen.insert(plinwark_support::unicode::to_lower(name)).second)
            return std::unexpected(invalid(fmt::format("invalid, duplicate or excessive {}", label)));
    }
    return {};
}

template <class Records>
std::vector<std::string> names_of(const Records& records) {
    std::vector<std::string> out;
    out.reserve(records.size());
    for (const auto& r : records) out.push_back(r.name);
    return out;
}

// INSUNITS as a number: integers and reals as they are, a text trimmed and
// parsed; none for a point, an unparsable text or no variable.
std::optional<double> insunits(const Drawing& d) {
    const pd::header::HVal* v = d.header.get("INSUNITS");
    if (v == nullptr || v->if_point() != nullptr) return std::nullopt;
    if (const std::string* s = v->if_str())
        return pd::header::HVal::str(std::string(plinwark_support::unicode::trim(*s))).as_f64();
    return v->as_f64();
}

}  // namespace structure_impl

std::expected<void, IoError> validate_snapshot(const Drawing& d) {
    using namespace structure_impl;
    if (auto history = exact_cut::record::read_history_with_usage(d); !history) return std::unexpected(history.error());
    if (auto retained = native_2d_association::record::validate_retained(d); !retained) return retained;
    if (auto meshes = pd::mesh::validate_model(d.meshes); !meshes)
        return std::unexpected(IoError::message_of(fmt::format("Mesh: {}", meshes.error())));
    if (auto numbers = finite::check(d)) return std::unexpected(invalid(*numbers));

    StructureBudget budget;
    for (const auto& body : d.meshes.bodies) {
        if (auto p = budget.points(body->geometry->vertices.size()); !p) return p;
        if (auto w = budget.work(3 * body->geometry->faces.size()); !w) return w;
    }
    for (const auto& [name, block] : d.blocks) {
        if (!block->array) continue;
        const auto& a = *block->array;
        std::optional<std::size_t> items;
        if (a.is_valid()) {
            if (auto placed = a.items()) items = placed->size();
        }
        if (!items || *items > MAX_ARRAY_ITEMS || a.sourceEdit)
            return std::unexpected(
                invalid("invalid associative array or more than 100,000 items; finish ARRAYCLOSE before saving"));
        if (auto w = budget.work(*items); !w) return w;
    }
    if (auto e = check_entities(d.model, budget); !e) return e;
    for (const auto& layout : d.layouts) {
        if (auto e = check_entities(layout.entities, budget); !e) return e;
    }
    for (const auto& [name, block] : d.blocks) {
        if (auto e = check_entities(block->entities, budget); !e) return e;
    }

    if (!d.solids.bodies.empty() || holds_meshes(d)) {
        const auto units = insunits(d);
        if (!units || (*units != 1 && *units != 2 && *units != 4 && *units != 5 && *units != 6))
            return std::unexpected(
                invalid("solid/mesh projects require explicit drawing units of inches, feet, "
                        "millimetres, centimetres or metres"));
    }
    if (d.refedit) return std::unexpected(invalid("finish the active block reference edit before saving"));
    if (d.blocks.size() > MAX_BLOCKS || d.layouts.size() > MAX_LAYOUTS)
        return std::unexpected(invalid("too many block definitions or layouts"));

    std::set<std::uint64_t> handles;
    std::uint64_t entity_handles = 0;
    if (auto s = check_store(d.model, handles, entity_handles); !s) return s;
    for (const auto& layout : d.layouts) {
        if (auto s = check_store(layout.entities, handles, entity_handles); !s) return s;
    }
    for (const auto& [name, block] : d.blocks) {
        if (name != block->name) return std::unexpected(invalid("block map key does not match its block name"));
        if (auto s = check_store(block->entities, handles, entity_handles); !s) return s;
    }

    const auto& foreign = *d.foreign;
    if (foreign.objects.size() > MAX_FOREIGN || foreign.entities.size() > MAX_FOREIGN ||
        foreign.records.size() > MAX_FOREIGN)
        return std::unexpected(invalid("too many preserved foreign objects or records"));
    for (const auto& object : foreign.objects) {
        const std::uint64_t h = object.handle.value;
        if (h == 0 || !handles.insert(h).second)
            return std::unexpected(
                invalid("duplicate or zero preserved foreign object handle, or collision with an entity"));
    }

    const std::uint64_t highest = handles.empty() ? 0 : *handles.rbegin();
    if (d.handseed == 0 || d.handseed <= highest)
        return std::unexpected(invalid("the next entity handle must exceed all existing handles"));
    if (d.handseed > std::numeric_limits<std::uint64_t>::max() - FRESH_HANDLES)
        return std::unexpected(invalid(
            fmt::format("the next entity handle must leave at least {} fresh handle allocations before saturation",
                        FRESH_HANDLES)));

    if (auto n = check_names("layers", names_of(d.layers)); !n) return n;
    if (auto n = check_names("linetypes", names_of(d.linetypes)); !n) return n;
    if (auto n = check_names("text styles", names_of(d.text_styles)); !n) return n;
    if (auto n = check_names("dimension styles", names_of(d.dim_styles)); !n) return n;
    if (auto n = check_names("layouts", names_of(d.layouts)); !n) return n;
    std::vector<std::string> block_names;
    block_names.reserve(d.blocks.size());
    for (const auto& [name, block] : d.blocks) block_names.push_back(name);
    return check_names("blocks", block_names);
}

}  // namespace plinwark_io::project
