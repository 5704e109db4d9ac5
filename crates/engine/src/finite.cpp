#include "plinwark_engine/finite.hpp"

#include <unordered_set>
#include <vector>

#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_doc/entity/json.hpp"
#include "plinwark_doc/extents.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::finite {

namespace {

namespace sj = plinwark_support::json;
using plinwark_doc::store::Chunk;

bool same_chunks(const EntityStore& a, const EntityStore& b) {
    if (a.len() != b.len()) return false;
    const auto& ca = a.chunks();
    const auto& cb = b.chunks();
    if (ca.size() != cb.size()) return false;
    for (std::size_t k = 0; k < ca.size(); ++k) {
        if (!ptr_eq(ca[k], cb[k])) return false;
    }
    return true;
}

bool bounds_non_finite(const Drawing& drawing, const Entity& e) {
    const plinwark_geom::Bounds2 b = plinwark_doc::extents::entity_bounds(drawing, e, 0);
    // A comparison with an undefined number fails, so bounds holding one
    // count as empty here.
    if (!(b.max.x >= b.min.x && b.max.y >= b.min.y)) return false;
    return !std::isfinite(b.min.x) || !std::isfinite(b.min.y) || !std::isfinite(b.max.x) || !std::isfinite(b.max.y);
}

}  // namespace

bool record_is_finite(const Entity& e) {
    Check check;
    sj::Codec<plinwark_doc::entity::Common>::write(check, e.common);
    if (check.failed()) return false;
    sj::Codec<plinwark_doc::entity::EntityKind>::write(check, e.kind);
    return !check.failed();
}

std::optional<Handle> changed_non_finite(const Drawing& after, const EntityStore* before_store,
                                         const EntityStore& after_store) {
    if (before_store != nullptr && same_chunks(*before_store, after_store)) return std::nullopt;
    const auto& now = after_store.chunks();
    static const std::vector<plinwark_support::Shared<Chunk>> none;
    const auto& was = before_store != nullptr ? before_store->chunks() : none;
    // Chunks at the same position in both lists that are the same shared
    // chunk are unchanged; only the others are sorted out by identity. A
    // chunk of the store before the edit that is still a chunk of the store
    // after it is unchanged too. An entity left unchanged in a chunk that was
    // copied can only come from a before chunk that is no longer shared (a
    // handle is held once per store), so those chunks' entities are the only
    // ones to recognise by identity.
    auto same_at = [&](std::size_t k) { return k < now.size() && k < was.size() && ptr_eq(now[k], was[k]); };
    std::unordered_set<const Chunk*> moved_now;
    std::unordered_set<const Chunk*> moved_was;
    for (std::size_t k = 0; k < now.size(); ++k) {
        if (!same_at(k)) moved_now.insert(now[k].get());
    }
    for (std::size_t k = 0; k < was.size(); ++k) {
        if (!same_at(k)) moved_was.insert(was[k].get());
    }
    std::unordered_set<const Entity*> kept;
    for (const auto& c : was) {
        if (!moved_was.contains(c.get()) || moved_now.contains(c.get())) continue;
        for (const auto& e : c->entities) kept.insert(e.get());
    }
    for (std::size_t k = 0; k < now.size(); ++k) {
        if (same_at(k) || moved_was.contains(now[k].get())) continue;
        for (const auto& e : now[k]->entities) {
            if (kept.contains(e.get())) continue;
            if (!record_is_finite(*e) || bounds_non_finite(after, *e)) return e->handle;
        }
    }
    return std::nullopt;
}

std::optional<Handle> first_non_finite(const Drawing& before, const Drawing& after) {
    if (auto h = changed_non_finite(after, &before.model, after.model)) return h;
    for (const auto& layout : after.layouts) {
        const EntityStore* old = nullptr;
        for (const auto& l : before.layouts) {
            if (plinwark_support::unicode::eq_ignore_ascii_case(l.name, layout.name)) {
                old = &l.entities;
                break;
            }
        }
        if (auto h = changed_non_finite(after, old, layout.entities)) return h;
    }
    for (const auto& [name, block] : after.blocks) {
        const auto found = before.blocks.find(name);
        if (found != before.blocks.end() && ptr_eq(found->second, block)) continue;
        const EntityStore* old = found != before.blocks.end() ? &found->second->entities : nullptr;
        if (auto h = changed_non_finite(after, old, block->entities)) return h;
    }
    return std::nullopt;
}

std::optional<std::string> check(const Drawing& drawing) { return sj::check_drawing_numbers(drawing); }

}  // namespace plinwark_engine::finite
