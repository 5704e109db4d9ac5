#pragma once
// EntityStore: the ordered, copy-on-write store of one space's entities
// (model space, each layout's paper space, each block definition).
//
// The sequence is cut into chunks of shared entities; a handle index of 64
// shared shards maps each handle to the id of the chunk that holds it.
// Copying a store shares every chunk and shard, so the copy costs one
// reference-count increment per chunk plus 65 (the shards and the table of
// chunk positions). Nothing shared is ever
// written: each write first makes its target (chunk, shard or entity)
// unique, copying it when another store still holds it. The identity of a
// chunk therefore doubles as a change signal for callers that cache work per
// chunk.
//
// Store order is draw order: the first entity is drawn first (at the back),
// the last is drawn last (in front).
//
// Absence is not an error here: an operation on a handle the store does not
// hold reports it with an empty optional, a null pointer or false, and leaves
// the store unchanged.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_support/flat_index.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_doc::store {

using entity::Entity;
using entity::Handle;
using plinwark_support::FlatIndex;
using plinwark_support::Shared;

// Number of index shards.
inline constexpr std::size_t SHARD_COUNT = 64;
// Appending or prepending starts a new chunk once the end chunk holds this many.
inline constexpr std::size_t CHUNK_FILL = 1024;
// Inserting next to an entity may grow a chunk up to this size; one more
// entity splits it.
inline constexpr std::size_t CHUNK_MAX = 2048;
// Room reserved in a new chunk.
inline constexpr std::size_t CHUNK_RESERVE = 64;

// Bounds of the stored (JSON) form of a store.
inline constexpr std::uint64_t MAX_STORED_ENTITIES = 200'000;
inline constexpr std::string_view TOO_MANY_ENTITIES = "too many entities in a native project store";
inline constexpr std::string_view BAD_ENTITY_HANDLE = "duplicate or zero entity handle in native project";
inline constexpr std::string_view ENTITIES_EXPECTED = "bounded entities with unique nonzero handles";

// The shard of a handle: the top 6 bits of the wrapping product of the handle
// and the 64-bit golden-ratio constant.
[[nodiscard]] constexpr std::size_t shard_of(std::uint64_t handle) noexcept {
    return static_cast<std::size_t>((handle * 0x9E3779B97F4A7C15ULL) >> 58);
}

// One shared run of the sequence.
struct Chunk {
    // The entities of this chunk, in store order.
    std::vector<Shared<Entity>> entities;
    // Unique within its store; kept when the chunk is copied.
    std::uint32_t id = 0;
};

// One shard of the handle index: handle to chunk id.
using Shard = plinwark_support::FlatIndex;

class EntityStore {
public:
    // Visits every entity in store order, chunk by chunk, as its shared
    // handle. Empty chunks are skipped.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Shared<Entity>;
        using difference_type = std::ptrdiff_t;
        using pointer = const Shared<Entity>*;
        using reference = const Shared<Entity>&;

        Iterator() = default;

        reference operator*() const { return (*chunks_)[chunk_]->entities[pos_]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++() {
            ++pos_;
            settle();
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept {
            return a.chunk_ == b.chunk_ && a.pos_ == b.pos_;
        }

    private:
        friend class EntityStore;
        Iterator(const std::vector<Shared<Chunk>>* chunks, std::size_t chunk) : chunks_(chunks), chunk_(chunk) {
            settle();
        }
        // Moves past the end of the current chunk and past empty chunks.
        void settle() {
            while (chunk_ < chunks_->size() && pos_ >= (*chunks_)[chunk_]->entities.size()) {
                ++chunk_;
                pos_ = 0;
            }
        }

        const std::vector<Shared<Chunk>>* chunks_ = nullptr;
        std::size_t chunk_ = 0;
        std::size_t pos_ = 0;
    };

    // An empty store: no chunks, 64 empty shards, no entities, and the next
    // chunk takes id 0.
    EntityStore();

    // Copies share every chunk and shard; no entity, chunk or shard is
    // copied. A moved-from store may only be assigned to or destroyed.
    // Defined in store.cpp, so that the release of the last reference to a
    // chunk (and through it to its entities) is compiled there only.
    EntityStore(const EntityStore&);
    EntityStore(EntityStore&&) noexcept;
    EntityStore& operator=(const EntityStore&);
    EntityStore& operator=(EntityStore&&) noexcept;
    ~EntityStore();

    // ------------------------------------------------------------ reading

    // The stored entity with this handle, or null. The pointer is valid until
    // the store is next changed.
    [[nodiscard]] const Shared<Entity>* get(Handle handle) const;
    // The id of the chunk that holds the handle, from the index alone.
    [[nodiscard]] std::optional<std::uint32_t> chunk_id(Handle handle) const;
    // Number of entities.
    [[nodiscard]] std::uint64_t len() const noexcept { return len_; }
    // The id the next new chunk takes.
    [[nodiscard]] std::uint32_t next_chunk() const noexcept { return next_chunk_; }
    // The chunks in order, for callers that work chunk by chunk or compare
    // chunk identity.
    [[nodiscard]] const std::vector<Shared<Chunk>>& chunks() const noexcept { return chunks_; }
    // The 64 shards of the handle index.
    [[nodiscard]] const std::array<Shared<Shard>, SHARD_COUNT>& shards() const noexcept { return index_; }

    [[nodiscard]] Iterator begin() const { return Iterator(&chunks_, 0); }
    [[nodiscard]] Iterator end() const { return Iterator(&chunks_, chunks_.size()); }

    // Same entities in the same order, by the entities' own equality; chunk
    // boundaries, chunk ids and the index take no part.
    friend bool operator==(const EntityStore& a, const EntityStore& b);

    // ------------------------------------------------------ adding, replacing

    // Appends the entity at the end. When its handle is already stored, the
    // stored entity is replaced in its position instead.
    void push(Entity entity);
    // `push` of an entity already in its shared handle, which the store then
    // holds as it is: a reader that builds each entity in its own allocation
    // places it without moving it again.
    void push_shared(Shared<Entity> entity);
    // Inserts the entity at the start, with the same rule for a handle
    // already stored.
    void push_front(Entity entity);
    // Puts the entity in the place of the stored one with the same handle.
    // False, and the entity is dropped, when the handle is not stored.
    bool replace(Entity entity);

    // ---------------------------------------------------- removing, reordering

    // Takes the entity out of the sequence and returns it; the others keep
    // their order.
    std::optional<Shared<Entity>> remove(Handle handle);
    // Moves the entity to the start (drawn first, behind everything).
    bool send_to_back(Handle handle);
    // Moves the entity to the end (drawn last, in front of everything).
    bool bring_to_front(Handle handle);
    // Moves the entity to just after the target (`after`: drawn directly
    // above it) or just before it. False, with nothing changed, when the two
    // handles are equal or either is not stored.
    bool move_next_to(Handle handle, Handle target, bool after);

    // Reorders the whole store by a key computed once per entity, ascending,
    // equal keys keeping their draw order, then rebuilds chunks and index
    // from scratch (chunk ids start again at 0). No entity is copied.
    template <class Key>
    requires std::invocable<Key&, const Entity&> &&
        std::convertible_to<std::invoke_result_t<Key&, const Entity&>, std::uint64_t>
    void sort_by_key(Key key) {
        std::vector<std::uint64_t> keys;
        if (len_ >= 2) {
            keys.reserve(static_cast<std::size_t>(len_));
            for (const Shared<Entity>& e : *this) keys.push_back(static_cast<std::uint64_t>(std::invoke(key, *e)));
        }
        rebuild_in_key_order(keys);
    }

    // ---------------------------------------------------------- edit in place

    // Runs `edit` once on the entity with this handle, made private to this
    // store first, and returns what the edit returns; an empty optional
    // (false for an edit that returns nothing) when the handle is not stored,
    // in which case the edit is not run. Only the entity's chunk and the
    // entity are copied, and only when shared; the index, the count, the
    // chunk list and the position are untouched. The handle is the store's
    // key and never changes: an edit that writes it is undone, so the index
    // can never point at the wrong entity.
    template <class Edit>
    requires std::invocable<Edit&&, Entity&>
    auto modify(Handle handle, Edit edit) {
        using R = std::invoke_result_t<Edit&&, Entity&>;
        Entity* target = entity_for_edit(handle);
        if constexpr (std::is_void_v<R>) {
            if (target == nullptr) return false;
            std::invoke(std::move(edit), *target);
            target->handle = handle;
            return true;
        } else {
            using Out = std::optional<std::decay_t<R>>;
            if (target == nullptr) return Out{};
            Out out(std::invoke(std::move(edit), *target));
            target->handle = handle;
            return out;
        }
    }

private:
    // Where a stored handle sits: position in `chunks_` and in that chunk.
    struct Place {
        std::size_t chunk;
        std::size_t pos;
    };

    // Position in `chunks_` of the chunk the index names for the handle.
    std::optional<std::size_t> find_chunk(std::uint64_t handle) const;
    // Looks the handle up, making its chunk private on the way.
    std::optional<Place> find_for_write(std::uint64_t handle);
    // Finds the entity for an edit in place: chunk and entity made private.
    Entity* entity_for_edit(Handle handle);

    // A fresh empty chunk with the next id.
    Shared<Chunk> new_chunk();
    // Records (`chunk` given) or erases the handle's index entry.
    void set_index(std::uint64_t handle, std::optional<std::uint32_t> chunk);
    // Splits the chunk at this position of `chunks_` in two halves.
    void split_chunk(std::size_t position);
    // Records the position of every chunk from this position of `chunks_` on,
    // after chunks were inserted or removed there.
    void renumber_from(std::size_t first);

    // Appends a shared entity whose handle is not stored.
    void append_shared(Shared<Entity> entity);
    // Inserts a shared entity whose handle is not stored at the start.
    void prepend_shared(Shared<Entity> entity);
    // Rebuilds the store in ascending key order (draw order among equal
    // keys); with no keys, in the present order.
    void rebuild_in_key_order(const std::vector<std::uint64_t>& keys);

    std::vector<Shared<Chunk>> chunks_;
    std::array<Shared<Shard>, SHARD_COUNT> index_;
    // Chunk id + 1 to the chunk's position in `chunks_`, kept in step with
    // every change to the chunk list so that finding a chunk by id does not
    // scan the list. Shared by copies like the shards.
    Shared<FlatIndex> positions_;
    std::uint64_t len_ = 0;
    std::uint32_t next_chunk_ = 0;
};

}  // namespace plinwark_doc::store
