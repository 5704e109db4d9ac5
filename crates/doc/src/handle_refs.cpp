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

}  // namespace

bool raw_refers(const Entity& e, const Query& q) { return tags_refer(e.common.xdata, q) || unknown_tags_refer(e, q); }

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
    return tags_refer(e.common.xdata, q) || typed_refers(e, q, true) || unknown_tags_refer(e, q);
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
    for (const auto& [h, extra] : f.entities)
        if (q.matches(Handle{h})) return true;
    for (const ForeignObject& o : f.objects)
        if (object_refers(o, q, true)) return true;
    if (tags_refer(f.data_store, q)) return true;
    for (const auto& tags : f.classes)
        if (tags_refer(tags, q)) return true;
    return extras_refer(f, q);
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
