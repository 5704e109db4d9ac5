#include "plinwark_doc/store.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

namespace plinwark_doc::store {

using plinwark_support::make_shared_value;

namespace {

std::uint64_t bits(Handle handle) { return handle.value; }
std::uint64_t handle_of(const Shared<Entity>& e) { return bits(e->handle); }

// Position of the entity with this handle in a chunk, scanning from the front.
std::optional<std::size_t> position_in(const Chunk& chunk, std::uint64_t handle) {
    for (std::size_t k = 0; k < chunk.entities.size(); ++k)
        if (handle_of(chunk.entities[k]) == handle) return k;
    return std::nullopt;
}

// Takes an entity out of its shared holder: moved out when this was the only
// reference, copied otherwise.
Entity take_entity(Shared<Entity> shared) {
    if (shared.is_unique()) return std::move(shared.make_mut());
    return Entity(*shared);
}

// Key of a chunk id in the table of chunk positions: never zero, so that even
// chunk 0 sits in the slot array.
std::uint64_t chunk_key(std::uint32_t id) { return std::uint64_t{id} + 1; }

}  // namespace

// ---------------------------------------------------------------- lookup

// Every shard and the position table start empty, with no slots allocated.
EntityStore::EntityStore() = default;
EntityStore::EntityStore(const EntityStore&) = default;
EntityStore::EntityStore(EntityStore&&) noexcept = default;
EntityStore& EntityStore::operator=(const EntityStore&) = default;
EntityStore& EntityStore::operator=(EntityStore&&) noexcept = default;
EntityStore::~EntityStore() = default;

std::optional<std::size_t> EntityStore::find_chunk(std::uint64_t handle) const {
    const std::optional<std::uint32_t> id = index_[shard_of(handle)]->value_of(handle);
    if (!id) return std::nullopt;
    const std::optional<std::uint32_t> position = positions_->value_of(chunk_key(*id));
    if (!position || *position >= chunks_.size() || chunks_[*position]->id != *id) return std::nullopt;
    return *position;
}

std::optional<EntityStore::Place> EntityStore::find_for_write(std::uint64_t handle) {
    const std::optional<std::size_t> chunk = find_chunk(handle);
    if (!chunk) return std::nullopt;
    const std::optional<std::size_t> pos = position_in(chunks_[*chunk].make_mut(), handle);
    if (!pos) return std::nullopt;
    return Place{*chunk, *pos};
}

const Shared<Entity>* EntityStore::get(Handle handle) const {
    const std::uint64_t h = bits(handle);
    const std::optional<std::size_t> chunk = find_chunk(h);
    if (!chunk) return nullptr;
    const Chunk& c = *chunks_[*chunk];
    const std::optional<std::size_t> pos = position_in(c, h);
    if (!pos) return nullptr;
    return &c.entities[*pos];
}

std::optional<std::uint32_t> EntityStore::chunk_id(Handle handle) const {
    const std::uint64_t h = bits(handle);
    return index_[shard_of(h)]->value_of(h);
}

bool operator==(const EntityStore& a, const EntityStore& b) {
    if (a.len_ != b.len_) return false;
    auto ia = a.begin();
    auto ib = b.begin();
    const auto ea = a.end();
    const auto eb = b.end();
    for (; ia != ea && ib != eb; ++ia, ++ib)
        if (!(**ia == **ib)) return false;
    return true;
}

// ---------------------------------------------------------------- index and chunks

Shared<Chunk> EntityStore::new_chunk() {
    Chunk chunk;
    chunk.entities.reserve(CHUNK_RESERVE);
    chunk.id = next_chunk_++;
    return make_shared_value<Chunk>(std::move(chunk));
}

void EntityStore::set_index(std::uint64_t handle, std::optional<std::uint32_t> chunk) {
    Shard& shard = index_[shard_of(handle)].make_mut();
    if (chunk)
        shard.insert_or_assign(handle, *chunk);
    else
        shard.erase(handle);
}

void EntityStore::split_chunk(std::size_t position) {
    Shared<Chunk> fresh = new_chunk();
    std::vector<Shared<Entity>>& kept = chunks_[position].make_mut().entities;
    const std::size_t keep = kept.size() / 2;
    Chunk& moved = fresh.make_mut();
    moved.entities.reserve(kept.size() - keep);
    std::move(kept.begin() + static_cast<std::ptrdiff_t>(keep), kept.end(), std::back_inserter(moved.entities));
    kept.resize(keep);
    const std::uint32_t id = moved.id;
    for (const Shared<Entity>& e : moved.entities) set_index(handle_of(e), id);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(position) + 1, std::move(fresh));
    renumber_from(position + 1);
}

void EntityStore::renumber_from(std::size_t first) {
    if (first >= chunks_.size()) return;
    FlatIndex& table = positions_.make_mut();
    for (std::size_t k = first; k < chunks_.size(); ++k)
        table.insert_or_assign(chunk_key(chunks_[k]->id), static_cast<std::uint32_t>(k));
}

// ---------------------------------------------------------------- adding

void EntityStore::append_shared(Shared<Entity> entity) {
    if (chunks_.empty() || chunks_.back()->entities.size() >= CHUNK_FILL) {
        chunks_.push_back(new_chunk());
        renumber_from(chunks_.size() - 1);
    }
    Chunk& last = chunks_.back().make_mut();
    const std::uint64_t h = handle_of(entity);
    last.entities.push_back(std::move(entity));
    set_index(h, last.id);
    ++len_;
}

void EntityStore::prepend_shared(Shared<Entity> entity) {
    if (chunks_.empty() || chunks_.front()->entities.size() >= CHUNK_FILL) {
        chunks_.insert(chunks_.begin(), new_chunk());
        renumber_from(0);
    }
    Chunk& first = chunks_.front().make_mut();
    const std::uint64_t h = handle_of(entity);
    first.entities.insert(first.entities.begin(), std::move(entity));
    set_index(h, first.id);
    ++len_;
}

void EntityStore::push(Entity entity) {
    if (chunk_id(entity.handle)) {
        replace(std::move(entity));
        return;
    }
    append_shared(make_shared_value<Entity>(std::move(entity)));
}

void EntityStore::push_shared(Shared<Entity> entity) {
    if (const std::optional<Place> at = find_for_write(handle_of(entity))) {
        // The chunk is private now; the old entity is released with the
        // slot's previous value.
        chunks_[at->chunk].make_mut().entities[at->pos] = std::move(entity);
        return;
    }
    append_shared(std::move(entity));
}

void EntityStore::push_front(Entity entity) {
    if (chunk_id(entity.handle)) {
        replace(std::move(entity));
        return;
    }
    prepend_shared(make_shared_value<Entity>(std::move(entity)));
}

bool EntityStore::replace(Entity entity) {
    const std::optional<Place> at = find_for_write(bits(entity.handle));
    if (!at) return false;
    // The chunk is private now; the old entity is released with the slot's
    // previous value.
    chunks_[at->chunk].make_mut().entities[at->pos] = make_shared_value<Entity>(std::move(entity));
    return true;
}

// ---------------------------------------------------------------- removing and moving

std::optional<Shared<Entity>> EntityStore::remove(Handle handle) {
    const std::uint64_t h = bits(handle);
    const std::optional<Place> at = find_for_write(h);
    if (!at) return std::nullopt;
    std::vector<Shared<Entity>>& list = chunks_[at->chunk].make_mut().entities;
    const auto slot = list.begin() + static_cast<std::ptrdiff_t>(at->pos);
    Shared<Entity> taken = std::move(*slot);
    list.erase(slot);
    if (list.empty()) {
        const std::uint32_t emptied = chunks_[at->chunk]->id;
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(at->chunk));
        positions_.make_mut().erase(chunk_key(emptied));
        renumber_from(at->chunk);
    }
    set_index(h, std::nullopt);
    if (len_ > 0) --len_;
    return taken;
}

bool EntityStore::send_to_back(Handle handle) {
    std::optional<Shared<Entity>> taken = remove(handle);
    if (!taken) return false;
    push_front(take_entity(std::move(*taken)));
    return true;
}

bool EntityStore::bring_to_front(Handle handle) {
    std::optional<Shared<Entity>> taken = remove(handle);
    if (!taken) return false;
    push(take_entity(std::move(*taken)));
    return true;
}

bool EntityStore::move_next_to(Handle handle, Handle target, bool after) {
    const std::uint64_t h = bits(handle);
    const std::uint64_t t = bits(target);
    if (h == t) return false;
    if (!chunk_id(target)) return false;
    std::optional<Shared<Entity>> moved = remove(handle);
    if (!moved) return false;

    // The removal may have dropped an emptied chunk, so the target's chunk is
    // looked up again.
    const std::optional<Place> at = find_for_write(t);
    if (!at) {
        // The index named a chunk that does not hold the target: keep the
        // entity rather than lose it.
        push(take_entity(std::move(*moved)));
        return false;
    }
    Chunk& chunk = chunks_[at->chunk].make_mut();
    const std::size_t insert_at = after ? at->pos + 1 : at->pos;
    chunk.entities.insert(chunk.entities.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(*moved));
    set_index(h, chunk.id);
    ++len_;
    if (chunk.entities.size() > CHUNK_MAX) split_chunk(at->chunk);
    return true;
}

// ---------------------------------------------------------------- reordering

void EntityStore::rebuild_in_key_order(const std::vector<std::uint64_t>& keys) {
    std::vector<Shared<Entity>> refs;
    refs.reserve(static_cast<std::size_t>(len_));
    for (const Shared<Entity>& e : *this) refs.push_back(e);

    if (refs.size() >= 2 && keys.size() == refs.size()) {
        std::vector<std::pair<std::uint64_t, std::size_t>> order;
        order.reserve(refs.size());
        for (std::size_t k = 0; k < refs.size(); ++k) order.emplace_back(keys[k], k);
        // Positions are distinct, so ordering by (key, position) keeps equal
        // keys in their draw order.
        std::sort(order.begin(), order.end());
        std::vector<Shared<Entity>> sorted;
        sorted.reserve(refs.size());
        for (const auto& [key, pos] : order) sorted.push_back(std::move(refs[pos]));
        refs = std::move(sorted);
    }

    *this = EntityStore();
    for (Shared<Entity>& e : refs) append_shared(std::move(e));
}

// ---------------------------------------------------------------- edit in place

Entity* EntityStore::entity_for_edit(Handle handle) {
    const std::optional<Place> at = find_for_write(bits(handle));
    if (!at) return nullptr;
    return &chunks_[at->chunk].make_mut().entities[at->pos].make_mut();
}

}  // namespace plinwark_doc::store
