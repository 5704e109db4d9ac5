#pragma once
// A spatial index over the bounds of the entities of one drawing space, so
// that object snapping, tracking, selection and picking look only at the
// entities near a point or inside a rectangle.
//
// Indexes are built on demand, shared and immutable once built, and kept in
// one process-wide cache of at most four. Each chunk of the store gets its
// own record (`ChunkIx`: the entities' rectangles), and a new index reuses
// the records of the chunks it shares with the most recently used cached
// index when the drawing's context (blocks, dimension scale and styles,
// annotation scale, hidden layers) is the same; an edit of one entity thus
// measures one chunk again.
//
// The tree is laid out as a bulk-loaded base tree shared by an index and the
// indexes that follow it, plus one small tree per chunk built since the base;
// base items of chunks that are gone are skipped by serial. Queries answer
// as one tree over every rectangle would.
//
// Spaces of fewer than 256 entities are never indexed: callers scan them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_geom/bounds.hpp"

namespace plinwark_engine::spatial {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_doc::Space;
using plinwark_doc::store::Chunk;
using plinwark_doc::store::EntityStore;
using plinwark_geom::Bounds2;
using plinwark_support::Shared;

// Spaces with at least this many entities are indexed; smaller ones scanned.
inline constexpr std::uint64_t MIN_INDEXED = 256;
// The cache keeps at most this many indexes.
inline constexpr std::size_t CACHE_CAPACITY = 4;
// A local index or position that does not fit in 32 bits.
inline constexpr std::uint32_t NO_POSITION = 4294967295U;

// Opaque trees, defined where the tree library is used.
struct ChunkTree;
struct BaseTree;

// The record of one indexed chunk.
struct ChunkIx {
    // The chunk's entities in chunk order (kept alive by the record).
    std::vector<Shared<Entity>> entities;
    // One rectangle per entity; the empty rectangle for no extent.
    std::vector<Bounds2> rects;
    // Local indices of the chunk's rays and construction lines.
    std::vector<std::uint32_t> unbounded;
    // The identity of the chunk the record was built from.
    const Chunk* chunk = nullptr;
    std::uint32_t serial = 0;
    // The union of the valid rectangles.
    Bounds2 box;
    // The chunk's own tree, present for a record built after its index's
    // base tree.
    std::shared_ptr<const ChunkTree> tree;
};

// The annotation ratio and the all-visible flag of a drawing.
struct AnnoKey {
    double ratio = 1.0;
    bool all_visible = true;
};

[[nodiscard]] AnnoKey anno_key(const Drawing& drawing);
// The drawing's DIMSCALE as a float; 1.0 when missing, unreadable or not
// finite.
[[nodiscard]] double dimscale(const Drawing& drawing);

class SpatialIndex {
public:
    SpatialIndex();
    ~SpatialIndex();
    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;

    // Store positions (draw order from 0) of the entities whose rectangle
    // meets the rectangle, slightly enlarged, ascending and without
    // duplicates, plus the rays and construction lines when asked for. None
    // when the rectangle is ordered but not finite: the caller must scan. An
    // inverted or NaN rectangle gives only the rays and construction lines
    // (when asked for).
    [[nodiscard]] std::optional<std::vector<std::uint32_t>> query(const Bounds2& rect, bool include_unbounded) const;

    // Whether the index was built under the drawing's current context.
    [[nodiscard]] bool same_context(const Drawing& drawing) const;

    // The record and local index of a store position; none past the end.
    [[nodiscard]] std::optional<std::pair<const ChunkIx*, std::uint32_t>> locate(std::uint32_t position) const;

    [[nodiscard]] const EntityStore& store() const { return store_; }
    [[nodiscard]] const std::vector<std::pair<std::uint32_t, Shared<ChunkIx>>>& chunks() const { return chunks_; }
    [[nodiscard]] const std::vector<std::uint32_t>& unbounded() const { return unbounded_; }
    // Whether this index bulk loaded its own base tree rather than taking
    // over its predecessor's.
    [[nodiscard]] bool bulk_loaded() const { return bulk_loaded_; }
    // Bytes held by this index alone (records shared with other indexes
    // and the entities themselves are not counted), and by its base tree.
    [[nodiscard]] std::size_t own_bytes() const;
    [[nodiscard]] std::size_t base_bytes() const;

private:
    friend std::shared_ptr<const SpatialIndex> build_index(const Drawing&, const EntityStore&,
                                                           const std::shared_ptr<const SpatialIndex>&);

    EntityStore store_;
    std::map<std::string, Shared<plinwark_doc::tables::Block>> blocks_;
    std::vector<plinwark_doc::tables::DimStyle> dim_styles_;
    std::vector<std::string> hidden_layers_;
    std::vector<std::pair<std::uint32_t, Shared<ChunkIx>>> chunks_;
    std::unordered_map<std::uint32_t, std::uint32_t> bases_;
    std::vector<std::uint32_t> unbounded_;
    // The shared base tree and the records built after it, which carry
    // their own trees.
    std::shared_ptr<const BaseTree> base_;
    std::vector<const ChunkIx*> delta_;
    AnnoKey anno_;
    double dimscale_ = 1.0;
    bool bulk_loaded_ = false;
};

using IndexRef = std::shared_ptr<const SpatialIndex>;

// The index of a space as the drawing is now; none for an unknown layout
// or a space of at most 255 entities.
[[nodiscard]] std::optional<IndexRef> index(const Drawing& drawing, const Space& space);

// The index of one of the drawing's stores, from the cache when one fits,
// else built (reusing the most recent cached index's chunk records when its
// context is the same) and cached. Never fails; when building throws, the
// cache is left as it was.
[[nodiscard]] IndexRef index_store(const Drawing& drawing, const EntityStore& store);

// The index for a store when it has at least 256 entities.
[[nodiscard]] std::optional<IndexRef> index_for(const Drawing& drawing, const EntityStore& store);

// Number of indexes in the cache, and emptying it (for tests and benches).
[[nodiscard]] std::size_t cache_size();
void clear_cache();

}  // namespace plinwark_engine::spatial
