#pragma once
// Boxes of entities and of their drawing's spaces.
//
// The box is a quick estimate, not a tight outline: curves are measured
// through their display primitives, texts by a fixed width per character,
// block references through the cached box of their block's content, and
// dimensions through their definition points plus a margin. Nothing here
// fails: an entity with no extent, or with only non-finite points, gives
// the empty box, which callers skip when uniting.
//
// Block references are followed down to a nesting depth of MAX_DEPTH (0 is
// an entity of a space, one more per block level); a deeper reference
// contributes nothing, which also ends a block that refers to itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/text_box.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_geom/bounds.hpp"

namespace plinwark_doc::extents {

using entity::blank;
using entity::mtext_box;
using entity::text_box;
using plinwark_geom::Bounds2;

// The deepest nesting level at which a block reference is still followed.
inline constexpr std::uint64_t MAX_DEPTH = 15;

// Measures entities of one drawing for one pass (one extents computation,
// one render, one index build). It remembers the box of each block's
// content per (block name, depth), so a block referenced many times is
// measured once per depth. The drawing must not change while the cache is
// alive; measure with a new cache after a change. One thread at a time.
class BoundsCache {
public:
    // A cache over the drawing with no block boxes yet.
    explicit BoundsCache(const Drawing& drawing) : drawing_(drawing) {}

    // The entity's box as shown. At depth 0 an annotative entity is measured
    // as the current annotation scale shows it: as stored, as its scaled
    // copy, or not at all (the empty box). At any other depth it is measured
    // as stored.
    [[nodiscard]] Bounds2 entity_at(const Entity& e, std::uint64_t depth);

    // The entity's box as stored, without annotation scaling.
    [[nodiscard]] Bounds2 bounds_in(const Entity& e, std::uint64_t depth);

    // The box of a block's content in block coordinates, as measured for a
    // reference at `depth` (its entities at depth + 1). Computed once per
    // (name, depth). Attribute definitions, hidden entities and entities on
    // a layer that is off or frozen do not count; layer "0" always counts.
    [[nodiscard]] Bounds2 block_bounds(const tables::Block& block, std::uint64_t depth);

    [[nodiscard]] const Drawing& drawing() const { return drawing_; }

    // Key of a cached block box: the block's stored name, exactly, and the
    // depth it was measured at.
    struct Key {
        std::string name;
        std::uint64_t depth = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyView {
        std::string_view name;
        std::uint64_t depth = 0;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const noexcept {
            return std::hash<std::string_view>{}(k.name) ^
                   (std::hash<std::uint64_t>{}(k.depth) * 0x9E3779B97F4A7C15ULL);
        }
        std::size_t operator()(const Key& k) const noexcept { return (*this)(KeyView{k.name, k.depth}); }
    };
    struct KeyEq {
        using is_transparent = void;
        static KeyView view(const Key& k) { return {k.name, k.depth}; }
        static KeyView view(const KeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            const KeyView x = view(a);
            const KeyView y = view(b);
            return x.depth == y.depth && x.name == y.name;
        }
    };
    using BlockBoxes = std::unordered_map<Key, Bounds2, KeyHash, KeyEq>;

    // The block boxes measured so far.
    [[nodiscard]] const BlockBoxes& blocks() const { return blocks_; }

private:
    Bounds2 insert_bounds(const entity::Insert& ins, std::uint64_t depth);
    Bounds2 dimension_bounds(const entity::Dimension& dim, std::uint64_t depth);
    Bounds2 mleader_bounds(const Entity& e, const entity::MLeader& ml, std::uint64_t depth);
    Bounds2 tolerance_bounds(const entity::Tolerance& tol) const;

    const Drawing& drawing_;
    BlockBoxes blocks_;
};

// The box of one entity with a cache of its own, dropped afterwards. Depth 0
// for an entity of a space; depth 1 for an entity of a block's content
// measured on its own (which also skips annotation scaling).
[[nodiscard]] Bounds2 entity_bounds(const Drawing& drawing, const Entity& e, std::uint64_t depth);

}  // namespace plinwark_doc::extents
