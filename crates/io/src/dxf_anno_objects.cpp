#include "dxf_anno_objects.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dxf_image.hpp"
#include "dxf_text.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_anno_objects {

namespace {

namespace ent = plinwark_doc::entity;
namespace unicode = plinwark_support::unicode;
using plinwark_doc::Drawing;
using plinwark_dxf::Tag;
using plinwark_geom::Vec2;

// Changes the entity of the spaces with this handle through `edit`.
template <class F>
void modify_in_spaces(Drawing& drawing, ent::Handle h, F&& edit) {
    const auto space = drawing.space_of(h);
    if (!space) return;
    if (auto* store = drawing.space_mut(*space)) store->modify(h, std::forward<F>(edit));
}

// A value read as a real: unreadable or non-finite values give 0.
double real_of(const Tag& t) {
    const double v = t.f64();
    return std::isfinite(v) ? v : 0.0;
}

// ---------------------------------------------------------- multileaders

// The attribute list of a block content rebuilt from the values the record
// gave, or none when the content keeps its attributes.
std::optional<std::vector<ent::Attrib>> attributes(const ent::Insert& content,
                                                   const std::vector<std::pair<std::string, std::string>>& values,
                                                   const Drawing& drawing) {
    if (values.empty()) return std::nullopt;
    const auto* block = drawing.block(content.block);
    if (block == nullptr) return std::nullopt;
    const auto& def = **block;
    const plinwark_geom::Mat3 m = ent::insert_transform(content, Vec2{def.base.x, def.base.y});
    std::vector<ent::Attrib> out;
    for (const auto& [key, value] : values) {
        const auto h = ent::Handle::parse_hex(key);
        if (!h) continue;
        const auto* e = def.entities.get(*h);
        if (e == nullptr) continue;
        const auto* attdef = (*e)->kind.get_if<ent::KindId::AttDef>();
        if (attdef == nullptr) continue;
        ent::EntityKind text = ent::EntityKind::make<ent::KindId::Text>(attdef->text);
        ent::transform(text, m);
        const auto* placed = text.get_if<ent::KindId::Text>();
        if (placed == nullptr) continue;
        ent::Attrib a;
        a.tag = attdef->tag;
        a.text = *placed;
        a.text.value = value;
        a.invisible = attdef->invisible;
        out.push_back(std::move(a));
    }
    return out;
}

// ------------------------------------------------------- dimension links

// The nearer of two points to p; the first on a tie.
bool first_nearer(Vec2 p, Vec2 a, Vec2 b) {
    return std::hypot(p.x - a.x, p.y - a.y) <= std::hypot(p.x - b.x, p.y - b.y);
}

double arc_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    return dxf_text::wrap_angle(a);
}

Vec2 arc_point(const ent::Arc& arc, double angle) {
    const double r = std::abs(arc.radius);
    const double a = arc_angle(angle);
    return Vec2{arc.center.x + r * std::cos(a), arc.center.y + r * std::sin(a)};
}

std::optional<ent::AssocSnap> nearest_vertex(const ent::LwPolyline& pl, Vec2 p) {
    if (pl.vertices.empty()) return std::nullopt;
    std::size_t best = 0;
    double best_d = std::hypot(p.x - pl.vertices[0].p.x, p.y - pl.vertices[0].p.y);
    for (std::size_t i = 1; i < pl.vertices.size(); ++i) {
        const double d = std::hypot(p.x - pl.vertices[i].p.x, p.y - pl.vertices[i].p.y);
        if (d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return ent::AssocSnap::vertex(best);
}

// The association of one point reference with the referenced entity.
std::optional<ent::AssocSnap> snap_of(std::int64_t type, const ent::Entity& target, Vec2 p, std::span<const Tag> ref,
                                      const Drawing& drawing) {
    using S = ent::AssocSnap::Kind;
    const ent::EntityKind& k = target.kind;
    switch (type) {
        case 1:
        case 13:
            if (const auto* line = k.get_if<ent::KindId::Line>()) {
                if (type == 13) return ent::AssocSnap::plain(S::Start);
                return ent::AssocSnap::plain(
                    first_nearer(p, Vec2{line->a.x, line->a.y}, Vec2{line->b.x, line->b.y}) ? S::Start : S::End);
            }
            if (k.get_if<ent::KindId::Point>() != nullptr) return ent::AssocSnap::plain(S::Start);
            if (const auto* arc = k.get_if<ent::KindId::Arc>()) {
                if (type == 13) return ent::AssocSnap::plain(S::Start);
                return ent::AssocSnap::plain(
                    first_nearer(p, arc_point(*arc, arc->start), arc_point(*arc, arc->end)) ? S::Start : S::End);
            }
            if (const auto* pl = k.get_if<ent::KindId::LwPolyline>()) return nearest_vertex(*pl, p);
            return std::nullopt;
        case 2:
            return ent::AssocSnap::plain(S::Mid);
        case 3:
        case 4:
            return ent::AssocSnap::plain(S::Center);
        case 5:
        case 10: {
            std::optional<ent::Vec3> centre;
            if (const auto* c = k.get_if<ent::KindId::Circle>()) centre = c->center;
            if (const auto* a = k.get_if<ent::KindId::Arc>()) centre = a->center;
            if (!centre) return std::nullopt;
            return ent::AssocSnap::on_circle(std::atan2(p.y - centre->y, p.x - centre->x));
        }
        case 6: {
            const Tag* g332 = detail::first(ref, 332);
            if (g332 == nullptr) return std::nullopt;
            const auto other = ent::Handle::parse_hex(g332->str());
            if (!other || drawing.entity(*other) == nullptr) return std::nullopt;
            return ent::AssocSnap::intersection(other->value);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

void apply_pending_tables(const dxf_stream::Found& found, const dxf_objects::Objects& objects, Drawing& drawing) {
    for (const auto& [handle, key] : found.pending_tables) {
        const std::string* name = objects.dict_entries.find(key);
        const std::string lookup = name != nullptr ? *name : std::string("Standard");
        double height = 0.18;
        for (const auto& style : drawing.table_styles) {
            if (unicode::eq_ignore_ascii_case(style.name, lookup)) {
                height = style.textHeight;
                break;
            }
        }
        const ent::Handle h{handle};
        const auto* e = drawing.entity(h);
        if (e == nullptr || (*e)->kind.id() != ent::KindId::Table) continue;
        modify_in_spaces(drawing, h, [&](ent::Entity& entity) {
            auto* table = entity.kind.get_if<ent::KindId::Table>();
            if (name != nullptr) table->style = *name;
            table->textHeight = height;
        });
    }
}

void apply_mleader_styles(const dxf_objects::Objects& objects, const dxf_tables::HandleNames& style_names,
                          Drawing& drawing) {
    if (objects.dict_entries.empty()) return;
    for (const auto& record : objects.mleader_styles) {
        const std::string* name = objects.dict_entries.find(record.key);
        if (name == nullptr || name->empty()) continue;
        const auto tags = std::span<const Tag>(record.tags);
        plinwark_doc::tables::MLeaderStyle style;
        style.name = *name;
        if (const Tag* g342 = detail::first(tags, 342)) {
            const auto it = style_names.find(dxf_tables::handle_key(g342->str()));
            if (it != style_names.end() && !it->second.empty()) style.textStyle = it->second;
        }
        const auto read = [&](std::int32_t code, double fallback, bool zero_ok) {
            const Tag* t = detail::first(tags, code);
            if (t == nullptr) return fallback;
            const double v = real_of(*t);
            if (v < 0.0 || (!zero_ok && v == 0.0)) return fallback;
            return v;
        };
        style.arrowSize = read(44, 0.18, true);
        style.textHeight = read(45, 0.18, false);
        style.landingGap = read(42, 0.09, true);
        style.dogleg = read(43, 0.36, true);
        const Tag* g296 = detail::first(tags, 296);
        style.annotative = g296 != nullptr && g296->value.as_i64() != 0;
        const auto it = std::find_if(drawing.mleader_styles.begin(), drawing.mleader_styles.end(),
                                     [&](const auto& s) { return unicode::eq_ignore_ascii_case(s.name, *name); });
        if (it != drawing.mleader_styles.end()) {
            // Text style names are compared ignoring ASCII case: the style
            // replaced keeps its own spelling of the same name, so that a
            // drawing written and read again compares equal.
            if (unicode::eq_ignore_ascii_case(it->textStyle, style.textStyle)) style.textStyle = it->textStyle;
            *it = std::move(style);
        } else {
            drawing.mleader_styles.push_back(std::move(style));
        }
    }
}

void apply_pending_mleaders(const dxf_stream::Found& found, const dxf_objects::Objects& objects, Drawing& drawing) {
    // Multileaders of block definitions: the block noted for each handle
    // the spaces do not hold.
    std::map<std::uint64_t, std::string> in_block;
    for (const auto& [handle, pending] : found.pending_mleaders) {
        const ent::Handle h{handle};
        if (drawing.entity(h) != nullptr || in_block.contains(handle)) continue;
        for (const auto& [name, block] : drawing.blocks) {
            if (block->entities.get(h) != nullptr) {
                in_block.emplace(handle, name);
                break;
            }
        }
    }
    for (const auto& [handle, pending] : found.pending_mleaders) {
        const ent::Handle h{handle};
        const auto noted = in_block.find(handle);
        const plinwark_support::Shared<ent::Entity>* e = nullptr;
        if (noted != in_block.end()) {
            const auto it = drawing.blocks.find(noted->second);
            if (it == drawing.blocks.end()) continue;
            e = it->second->entities.get(h);
        } else {
            e = drawing.entity(h);
        }
        if (e == nullptr) continue;
        const auto* read = (*e)->kind.get_if<ent::KindId::MLeader>();
        if (read == nullptr) continue;
        ent::MLeader ml = *read;
        if (pending.style_key && !objects.dict_entries.empty()) {
            const std::string* name = objects.dict_entries.find(*pending.style_key);
            if (name != nullptr && !name->empty()) ml.style = *name;
        }
        if (ml.block) {
            if (auto attribs = attributes(*ml.block, pending.values, drawing)) ml.block->attribs = std::move(*attribs);
        }
        const auto store = [&ml](ent::Entity& entity) { *entity.kind.get_if<ent::KindId::MLeader>() = std::move(ml); };
        if (noted != in_block.end()) {
            const auto it = drawing.blocks.find(noted->second);
            if (it == drawing.blocks.end()) continue;
            it->second.make_mut().entities.modify(h, store);
        } else {
            modify_in_spaces(drawing, h, store);
        }
    }
}

void apply_dim_assocs(const dxf_objects::Objects& objects, Drawing& drawing) {
    using DK = ent::DimKind::Kind;
    for (const auto& record : objects.dim_assocs) {
        std::span<const Tag> tags = record;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            if (tags[i].code == 100 && tags[i].str() == "AcDbDimAssoc") {
                tags = tags.subspan(i + 1);
                break;
            }
        }
        const Tag* g330 = detail::first(tags, 330);
        if (g330 == nullptr) continue;
        const auto dim_handle = ent::Handle::parse_hex(g330->str());
        if (!dim_handle) continue;
        const auto* e = drawing.entity(*dim_handle);
        if (e == nullptr) continue;
        const auto* dim = (*e)->kind.get_if<ent::KindId::Dimension>();
        if (dim == nullptr || !dim->assoc.empty()) continue;
        std::vector<std::string_view> points;
        const Tag* g90 = detail::first(tags, 90);
        const std::int64_t flags = g90 != nullptr ? g90->value.as_i64() : 0;
        if (dim->kind.kind == DK::Linear || dim->kind.kind == DK::Aligned) {
            if ((flags & 1) != 0) points.push_back("p13");
            if ((flags & 2) != 0) points.push_back("p14");
        } else if (dim->kind.kind == DK::Ordinate) {
            if ((flags & 1) != 0) points.push_back("p13");
        } else {
            continue;
        }
        std::vector<std::size_t> refs;
        for (std::size_t i = 0; i < tags.size() && refs.size() < MAX_POINT_REFS; ++i) {
            if (tags[i].code == 1) refs.push_back(i);
        }
        std::vector<ent::DimAssoc> made;
        for (std::size_t k = 0; k < points.size() && k < refs.size(); ++k) {
            std::size_t end = refs[k] + 1;
            while (end < tags.size() && tags[end].code != 1) ++end;
            const auto ref = tags.subspan(refs[k], end - refs[k]);
            const Tag* g331 = detail::first(ref, 331);
            if (g331 == nullptr) continue;
            const auto target_handle = ent::Handle::parse_hex(g331->str());
            if (!target_handle) continue;
            const auto* target = drawing.entity(*target_handle);
            if (target == nullptr) continue;
            const Tag* g10 = detail::first(ref, 10);
            const Tag* g20 = detail::first(ref, 20);
            const Vec2 p{g10 != nullptr ? real_of(*g10) : 0.0, g20 != nullptr ? real_of(*g20) : 0.0};
            const Tag* g72 = detail::first(ref, 72);
            const std::int64_t type = g72 != nullptr ? g72->value.as_i64() : 0;
            if (auto snap = snap_of(type, **target, p, ref, drawing)) {
                made.push_back(ent::DimAssoc{std::string(points[k]), *target_handle, *snap});
            }
        }
        if (made.empty()) continue;
        modify_in_spaces(drawing, *dim_handle, [&made](ent::Entity& entity) {
            if (auto* d = entity.kind.get_if<ent::KindId::Dimension>()) d->assoc = std::move(made);
        });
    }
}

void apply_images(const dxf_stream::Found& found, std::span<const plinwark_dxf::SectionView> sections,
                  Drawing& drawing) {
    if (found.images.empty()) return;
    const dxf_image::Bindings bindings = dxf_image::resolve(found.images, sections);
    if (bindings.empty()) return;
    dxf_image::fill(drawing.model, bindings);
    for (auto& layout : drawing.layouts) dxf_image::fill(layout.entities, bindings);
    for (auto& [name, block] : drawing.blocks) {
        const bool bound = std::any_of(block->entities.begin(), block->entities.end(), [&](const auto& e) {
            return e->kind.id() == ent::KindId::Image && bindings.contains(e->handle.value);
        });
        if (bound) dxf_image::fill(block.make_mut().entities, bindings);
    }
}

void apply(const dxf_stream::Found& found, const dxf_objects::Objects& objects,
           const dxf_tables::HandleNames& style_names, std::span<const plinwark_dxf::SectionView> sections,
           Drawing& drawing) {
    apply_pending_tables(found, objects, drawing);
    apply_mleader_styles(objects, style_names, drawing);
    apply_pending_mleaders(found, objects, drawing);
    apply_dim_assocs(objects, drawing);
    apply_images(found, sections, drawing);
}

}  // namespace plinwark_io::dxf_anno_objects
