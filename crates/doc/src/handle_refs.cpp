#include "plinwark_doc/handle_refs.hpp"

#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

namespace plinwark_doc::handle_refs {

using entity::KindId;

std::optional<Handle> tag_handle(const RawTag& tag) {
    if (!is_handle_code(tag.code)) return std::nullopt;
    return Handle::parse_hex(tag.value);
}

Query Query::single(Handle h) {
    Query q;
    q.single_ = h;
    return q;
}

Query Query::any_of(std::span<const Handle> handles) {
    Query q;
    q.set_.insert(handles.begin(), handles.end());
    return q;
}

bool tags_refer(std::span<const RawTag> tags, const Query& q) {
    for (const RawTag& t : tags)
        if (const auto h = tag_handle(t); h && q.matches(*h)) return true;
    return false;
}

namespace {

bool unknown_tags_refer(const Entity& e, const Query& q) {
    const auto* unknown = e.kind.get_if<KindId::Unknown>();
    return unknown != nullptr && tags_refer(unknown->tags, q);
}

bool handles_refer(std::span<const Handle> handles, const Query& q) {
    for (const Handle h : handles)
        if (q.matches(h)) return true;
    return false;
}

template <class Visit>
bool any_entity(const EntityStore& s, Visit visit) {
    for (const auto& e : s)
        if (visit(*e)) return true;
    return false;
}

// Visits the entities of a drawing in whole-drawing order: model space,
// each layout's paper space in list order, each block definition in name
// order.
template <class Visit>
bool any_drawing_entity(const Drawing& d, Visit visit) {
    if (any_entity(d.model, visit)) return true;
    for (const auto& layout : d.layouts)
        if (any_entity(layout.entities, visit)) return true;
    for (const auto& [name, block] : d.blocks)
        if (any_entity(block->entities, visit)) return true;
    return false;
}

bool objects_refer(const Foreign& f, const Query& q, std::optional<Handle> skip = std::nullopt) {
    for (const ForeignObject& o : f.objects)
        if ((!skip || o.handle != *skip) && object_refers(o, q, false)) return true;
    return false;
}

bool data_store_and_classes_refer(const Foreign& f, const Query& q) {
    if (tags_refer(f.data_store, q)) return true;
    for (const auto& tags : f.classes)
        if (tags_refer(tags, q)) return true;
    return false;
}

bool extras_keys_refer(const Foreign& f, const Query& q) {
    for (const auto& [h, extra] : f.entities)
        if (q.matches(Handle{h})) return true;
    return false;
}

bool drawing_raw_refers(const Drawing& d, const Query& q) {
    return any_drawing_entity(d, [&](const Entity& e) { return raw_refers(e, q); });
}

bool drawing_level_refers(const Drawing& d, const Query& q) {
    for (const auto& group : d.groups)
        if (handles_refer(group.members, q)) return true;
    for (const auto& c : d.constraints)
        for (const auto& r : c.refs)
            if (q.matches(r.handle)) return true;
    const auto& settings = d.parametric.settings;
    if (handles_refer(settings.bar_exceptions, q) || handles_refer(settings.dim_exceptions, q)) return true;
    for (const Handle h : d.hidden_objects)
        if (q.matches(h)) return true;
    return false;
}

// The sources of a vector-only copy other than the entities, for the record
// with this handle: every other object's tags, data store, classes, the
// keys of `entities`, then the extras.
bool stripped_record_preserved_refers(const Foreign& f, Handle record) {
    const Query q = Query::single(record);
    return objects_refer(f, q, record) || data_store_and_classes_refer(f, q) || extras_keys_refer(f, q) ||
           extras_refer(f, q);
}

}  // namespace

bool raw_refers(const Entity& e, const Query& q) { return tags_refer(e.common.xdata(), q) || unknown_tags_refer(e, q); }

bool typed_refers(const Entity& e, const Query& q, bool intersection_other) {
    if (const auto* dim = e.kind.get_if<KindId::Dimension>()) {
        for (const auto& a : dim->assoc) {
            if (q.matches(a.handle)) return true;
            if (intersection_other && a.snap.kind == entity::AssocSnap::Kind::Intersection &&
                q.matches(Handle{a.snap.other}))
                return true;
        }
        return false;
    }
    if (const auto* hatch = e.kind.get_if<KindId::Hatch>()) {
        for (const auto& loop : hatch->loops)
            if (handles_refer(loop.sources, q)) return true;
        return false;
    }
    if (const auto* vp = e.kind.get_if<KindId::Viewport>()) return vp->clip && q.matches(*vp->clip);
    return false;
}

bool entity_refers(const Entity& e, const Query& q) {
    return tags_refer(e.common.xdata(), q) || typed_refers(e, q, true) || unknown_tags_refer(e, q);
}

bool extra_refers(const ForeignExtra& extra, const Query& q) {
    if (extra.xdict && q.matches(*extra.xdict)) return true;
    return handles_refer(extra.reactors, q) || tags_refer(extra.props, q) || tags_refer(extra.xdata, q);
}

bool object_refers(const ForeignObject& object, const Query& q, bool own_handle) {
    if (own_handle && q.matches(object.handle)) return true;
    return tags_refer(object.tags, q);
}

bool dictionary_refers(const Foreign& f, const Query& q) {
    for (const auto& [name, h] : f.dictionary)
        if (q.matches(h)) return true;
    return false;
}

bool extras_refer(const Foreign& f, const Query& q) {
    for (const auto& [h, extra] : f.entities)
        if (extra_refers(extra, q)) return true;
    for (const auto& [key, extra] : f.records)
        if (extra_refers(extra, q)) return true;
    return false;
}

bool preserved_refers(const Foreign& f, const Query& q) {
    if (dictionary_refers(f, q)) return true;
    for (const auto& [h, target] : f.targets)
        if (q.matches(Handle{h})) return true;
    if (extras_keys_refer(f, q)) return true;
    for (const ForeignObject& o : f.objects)
        if (object_refers(o, q, true)) return true;
    return data_store_and_classes_refer(f, q) || extras_refer(f, q);
}

bool store_raw_refers(const EntityStore& s, const Query& q) {
    return any_entity(s, [&](const Entity& e) { return raw_refers(e, q); });
}

bool store_typed_refers(const EntityStore& s, const Query& q, bool intersection_other) {
    return any_entity(s, [&](const Entity& e) { return typed_refers(e, q, intersection_other); });
}

bool store_refers(const EntityStore& s, const Query& q) {
    return any_entity(s, [&](const Entity& e) { return entity_refers(e, q); });
}

std::set<Handle> data_store_handles(const Foreign& f) {
    std::set<Handle> out;
    for (const RawTag& t : f.data_store)
        if (t.code == 320)
            if (const auto h = Handle::parse_hex(t.value)) out.insert(*h);
    return out;
}

bool drawing_handles_are_referenced(const Drawing& d, std::span<const Handle> handles) {
    const Query q = Query::any_of(handles);
    if (d.refedit) return true;
    if (q.empty()) return false;
    return drawing_level_refers(d, q) || preserved_refers(*d.foreign, q) ||
           any_drawing_entity(d, [&](const Entity& e) { return entity_refers(e, q); });
}

bool raw_references_bound(const Drawing& d, std::span<const Handle> handles) {
    const Query q = Query::any_of(handles);
    const Foreign& f = *d.foreign;
    return drawing_raw_refers(d, q) || dictionary_refers(f, q) || objects_refer(f, q) ||
           data_store_and_classes_refer(f, q) || extras_refer(f, q);
}

bool detached_record_referenced(const Drawing& d, Handle record) {
    return drawing_raw_refers(d, Query::single(record)) || stripped_record_preserved_refers(*d.foreign, record);
}

bool owned_record_referenced(const Drawing& d, Handle record) {
    return stripped_record_preserved_refers(*d.foreign, record) || drawing_raw_refers(d, Query::single(record));
}

bool continuity_object_referenced(const Drawing& d, Handle object) {
    const Query q = Query::single(object);
    const Foreign& f = *d.foreign;
    return objects_refer(f, q) || data_store_and_classes_refer(f, q) || extras_refer(f, q) || drawing_raw_refers(d, q);
}

bool no_foreign_entity_reference(const Drawing& d, Handle h) {
    const Query q = Query::single(h);
    const Foreign& f = *d.foreign;
    const bool referenced = any_drawing_entity(d, [&](const Entity& e) { return typed_refers(e, q, false); }) ||
                            objects_refer(f, q) || data_store_and_classes_refer(f, q) || extras_keys_refer(f, q) ||
                            extras_refer(f, q);
    return !referenced;
}

std::string identified_2d_error(std::string_view message) { return fmt::format("Identified2D: {}", message); }

std::expected<std::vector<Entity>, std::string> ordered_bound_entities(std::span<const Handle> order,
                                                                       std::span<const Entity> entities) {
    // The first entity of each handle.
    std::unordered_map<Handle, const Entity*> first;
    first.reserve(entities.size());
    for (const Entity& e : entities) first.try_emplace(e.handle, &e);
    std::vector<Entity> out;
    out.reserve(order.size());
    for (const Handle h : order) {
        const auto it = first.find(h);
        if (it == first.end()) return std::unexpected(identified_2d_error(ORDERED_BOUND_ENTITY_MISSING));
        out.push_back(it->second->clone());
    }
    return out;
}

}  // namespace plinwark_doc::handle_refs
