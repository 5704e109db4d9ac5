#pragma once
// Associative arrays. An associative array is drawn as one block reference
// to an anonymous array block; the array block holds one block reference
// per item, in item order, each referring to the source block or, for a
// replaced item, to another block. The array block's definition carries the
// parameters that generate those references: an ArrayParams record in the
// block's member `array`.
//
// JSON (array_json.hpp; members in the order below, no spaces between tokens):
//   ArrayParams   {"source":..,"kind":{..},"levels":..,"levelSpacing":..,
//                  "replaced":[..]}  with "replaced" only when not empty;
//                  `sourceEdit` is never written and always absent after
//                  reading. Also read as the positional array
//                  [source, kind, levels, levelSpacing, replaced], the first
//                  two required.
//   ArrayKind     one object, the tag "type" ("rect" or "polar") first, then
//                  the members of the variant's record; the tag may stand
//                  anywhere when read. Also read as [tag, members...].
//   ReplacedItem  {"i":..,"j":..,"level":..,"block":..}, all four written.
// Unknown keys are skipped, repeated keys refused; counts accept JSON
// integers from 0 to 4294967295.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_doc {
struct Drawing;
}  // namespace plinwark_doc

namespace plinwark_doc::array {

using entity::Entity;
using entity::Handle;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

// Items an array may have at most (levels included), and entries its list
// of replaced items may hold at most.
inline constexpr std::uint64_t MAX_ITEMS = 10'000'000;
inline constexpr std::size_t MAX_REPLACED = 10'000'000;

// Columns laid out along an axis, rows at right angles to it. A
// default-constructed pattern has no items.
struct RectArray {
    std::uint32_t cols = 0;
    std::uint32_t rows = 0;
    // Measured along the axis.
    double colSpacing = 0.0;
    // Measured along the axis turned by +90 degrees.
    double rowSpacing = 0.0;
    // Direction of the axis, radians counter-clockwise from +X.
    double axisAngle = 0.0;
    // Z rise from one row to the next.
    double rowElevation = 0.0;

    friend bool operator==(const RectArray&, const RectArray&) = default;
};

// Items around a centre, on one or more rings.
struct PolarArray {
    // In the array block's coordinates: the source's base point is the
    // origin.
    Vec2 center;
    // Items on one ring.
    std::uint32_t items = 0;
    // Angle to fill, degrees; positive counter-clockwise. A magnitude of 360
    // is a full circle.
    double fill = 0.0;
    // Each item turned by its angle around the centre, or kept as the source.
    bool rotate = false;
    // Number of rings.
    std::uint32_t rows = 1;
    // Radial distance between consecutive rings, outward.
    double rowSpacing = 0.0;
    // Z rise from one ring to the next.
    double rowElevation = 0.0;

    friend bool operator==(const PolarArray&, const PolarArray&) = default;
};

using ArrayKindVariant = std::variant<RectArray, PolarArray>;

// The pattern of an array: rectangular or polar.
struct ArrayKind : ArrayKindVariant {
    using ArrayKindVariant::ArrayKindVariant;
    using ArrayKindVariant::operator=;

    ArrayKind() : ArrayKindVariant(RectArray{}) {}

    // The JSON tag of the variant: "rect" or "polar".
    [[nodiscard]] std::string_view tag() const { return index() == 0 ? "rect" : "polar"; }
};

// An item that references another block instead of the source. Several
// entries may name one item: the last in list order counts. Entries that
// name no existing item are kept and ignored.
struct ReplacedItem {
    // Column (rectangular) or index around the ring (polar), from 0.
    std::uint32_t i = 0;
    // Row or ring, from 0.
    std::uint32_t j = 0;
    std::uint32_t level = 0;
    std::string block;

    friend bool operator==(const ReplacedItem&, const ReplacedItem&) = default;
};

// The state of an in-place edit of an array's source objects. Never
// stored in a file.
struct SourceEdit {
    // The editable copies of the source objects placed in the drawing when
    // the edit began, in the order they were created.
    std::vector<Handle> copies;
    // The array's block reference whose source is being edited.
    Handle arrayRef;
    // The handle seed right after the copies were placed: every entity made
    // during the edit has a handle at or above it.
    Handle firstNewHandle;
    // The item (i, j, level) through which the source is edited.
    std::array<std::uint32_t, 3> item{};

    friend bool operator==(const SourceEdit&, const SourceEdit&) = default;
};

// Where one item of an array stands, in the array block's coordinates; the
// item (0, 0, 0) sits at the origin, unturned.
struct ItemPlacement {
    Vec3 position;
    // Radians counter-clockwise about the insertion point.
    double rotation = 0.0;
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    std::uint32_t level = 0;

    friend bool operator==(const ItemPlacement&, const ItemPlacement&) = default;
};

// The parameters of an associative array. Copies are deep; equality
// compares every member (floats with ==, so a record holding a NaN equals
// nothing, not even itself), `sourceEdit` included.
struct ArrayParams {
    // The block every item references unless replaced.
    std::string source;
    ArrayKind kind;
    // Each level repeats the whole pattern `levelSpacing` higher in Z.
    std::uint32_t levels = 1;
    double levelSpacing = 0.0;
    std::vector<ReplacedItem> replaced;
    // Present only while the source objects are edited in place.
    std::optional<SourceEdit> sourceEdit;

    // Non-zero counts, at most MAX_ITEMS items, finite numbers, a source
    // name that is not blank, at most MAX_REPLACED replaced entries.
    [[nodiscard]] bool is_valid() const;

    // The items level by level, row by row, `i` fastest; none when the
    // record is not valid.
    [[nodiscard]] std::optional<std::vector<ItemPlacement>> items() const;

    // One block reference per item, in item order, each with a handle taken
    // from the drawing's handle seed (consecutive from the seed, which ends
    // advanced by the item count). None when the record is not valid, or
    // when the seed cannot supply that many handles below the largest
    // 64-bit value. The entities are stored nowhere.
    [[nodiscard]] std::optional<std::vector<Entity>> item_entities(Drawing& drawing) const;

    // Takes the block names of the record from an array block's entities in
    // stored order: the entity of a replaced item gives that entry its
    // block, every other entity must name one block (ASCII case ignored),
    // which becomes `source` as first written. False when the entities do
    // not make up the array's items (count, kind or names), the record not
    // being valid included; replaced entries may then already be changed,
    // so callers work on a copy.
    bool sync_names(const store::EntityStore& entities);
    bool sync_names(std::span<const Entity> entities);

    friend bool operator==(const ArrayParams&, const ArrayParams&) = default;
};

// The array parameters behind an entity: for a block reference whose block
// exists and carries parameters, a copy of them synchronised with that
// block's entities; none otherwise, or when the synchronisation fails.
[[nodiscard]] std::optional<ArrayParams> array_params(const Drawing& drawing, const Entity& entity);

}  // namespace plinwark_doc::array
