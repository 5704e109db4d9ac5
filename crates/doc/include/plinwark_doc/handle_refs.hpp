#pragma once
// Which stored values point at other objects by handle, and the queries
// that ask whether anything still points at a handle (or at any of a set of
// handles) before an operation changes or drops it.
//
// A raw tag carries a reference when its group code is handle-bearing (320
// to 369, 390 to 399, 480, 481, 1005) and its value reads as a hexadecimal
// handle; a value that does not read is skipped. Typed references are the
// handle fields of kind records: a dimension's associations, a hatch loop's
// sources, a viewport's clip. Names (block, style, layer) never count, nor
// does an entity's own handle.
//
// Every query only reads, visits its sources in a fixed order, and answers
// true at the first match.

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_doc/foreign.hpp"
#include "plinwark_doc/store.hpp"

namespace plinwark_doc::handle_refs {

using entity::Entity;
using entity::Handle;
using entity::RawTag;
using foreign::Foreign;
using foreign::ForeignExtra;
using foreign::ForeignObject;
using store::EntityStore;

// Whether a tag of this group code carries a handle.
[[nodiscard]] constexpr bool is_handle_code(std::int32_t code) noexcept {
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 || code == 1005;
}

// The handle a tag refers to: none when its code carries no handle or its
// value does not read as a hexadecimal handle.
[[nodiscard]] std::optional<Handle> tag_handle(const RawTag& tag);

// What a query looks for: one handle, or any handle of a set (built from a
// list; repeated handles count once).
class Query {
public:
    [[nodiscard]] static Query single(Handle h);
    [[nodiscard]] static Query any_of(std::span<const Handle> handles);

    [[nodiscard]] bool matches(Handle h) const { return single_ ? *single_ == h : set_.contains(h); }
    // True for a set query built from no handles: nothing can match.
    [[nodiscard]] bool empty() const { return !single_ && set_.empty(); }

private:
    std::optional<Handle> single_;
    std::set<Handle> set_;
};

// Tags of a list that carry a matching handle, in list order.
[[nodiscard]] bool tags_refer(std::span<const RawTag> tags, const Query& q);

// Raw references of an entity: its extended data, then, for an entity of
// unknown kind, its tags.
[[nodiscard]] bool raw_refers(const Entity& e, const Query& q);

// Typed references of an entity: for a dimension each association's
// handle, then the second entity of an intersection snap when
// `intersection_other`; for a hatch each loop's sources; for a viewport its
// clip when set. No other kind has any.
[[nodiscard]] bool typed_refers(const Entity& e, const Query& q, bool intersection_other);

// Every reference of an entity, as the check before a geometry change sees
// them: extended data, typed references (intersection snaps included),
// then the tags of an unknown kind.
[[nodiscard]] bool entity_refers(const Entity& e, const Query& q);

// References of an extras record: xdict, reactors, props, then xdata. The
// colour-book pair holds none.
[[nodiscard]] bool extra_refers(const ForeignExtra& extra, const Query& q);

// References of a preserved object: its own handle first when
// `own_handle`, then its tags.
[[nodiscard]] bool object_refers(const ForeignObject& object, const Query& q, bool own_handle);

// Whether the handle of a dictionary entry matches.
[[nodiscard]] bool dictionary_refers(const Foreign& f, const Query& q);

// Every extras record: those of `entities`, then those of `records`.
[[nodiscard]] bool extras_refer(const Foreign& f, const Query& q);

// All preserved data, as the check before a geometry change sees it: the
// dictionary entries, the keys of `targets`, the keys of `entities`, each
// object (its own handle, then its tags), the data-store tags, the class
// tags, then every extras record.
[[nodiscard]] bool preserved_refers(const Foreign& f, const Query& q);

// Raw references of the entities of a store, in draw order.
[[nodiscard]] bool store_raw_refers(const EntityStore& s, const Query& q);
// Typed references of the entities of a store, in draw order.
[[nodiscard]] bool store_typed_refers(const EntityStore& s, const Query& q, bool intersection_other);
// Every reference of the entities of a store (as entity_refers), in draw
// order.
[[nodiscard]] bool store_refers(const EntityStore& s, const Query& q);

// The handles named by the data-store tags of code exactly 320, as a set:
// what the save-as check for older formats consults.
[[nodiscard]] std::set<Handle> data_store_handles(const Foreign& f);

// ---------------------------------------------------------------- whole drawing
//
// A scan over a drawing's entities visits model space, then the paper space
// of each layout in list order, then each block definition in name order;
// within a store, draw order.

// The check before a geometry change (knife and coin commands): whether
// anything in the drawing refers to any of `handles`. An open reference
// edit answers true whatever the list holds; otherwise an empty list
// answers false without visiting anything. Sources, in order: group
// members, constraint geometry, the constraint bar and dynamic dimension
// exceptions, the hidden-object set, all preserved data (each object's own
// handle included), then every reference of every entity.
[[nodiscard]] bool drawing_handles_are_referenced(const Drawing& d, std::span<const Handle> handles);

// Whether raw references bind any of `handles` (before an identity is
// retired or rebound by the exchange): the raw references of every entity,
// the dictionary entries, each object's tags (not its own handle), the
// data-store tags, the class tags, then every extras record.
[[nodiscard]] bool raw_references_bound(const Drawing& d, std::span<const Handle> handles);

// Whether something other than its owner refers to a detached record before
// a vector-only copy strips it (identified 2D records, retained material
// records): the raw references of every entity, the tags of every object
// but the record's own (the one with the record's handle), the data-store
// and class tags, the keys of `entities`, then every extras record. The
// record's dictionary entry is not consulted.
[[nodiscard]] bool detached_record_referenced(const Drawing& d, Handle record);

// The same for an owned record (the physical materials record), with the
// entities visited last.
[[nodiscard]] bool owned_record_referenced(const Drawing& d, Handle record);

// Whether anything refers to a continuity object: each object's tags, the
// data-store and class tags, every extras record, then the raw references
// of every entity.
[[nodiscard]] bool continuity_object_referenced(const Drawing& d, Handle object);

// True when no entity and no preserved data refers to the handle (before
// the material workspace upgrades a record): the typed references of every
// entity (not the second entity of an intersection snap), each object's
// tags, the data-store and class tags, the keys of `entities`, then every
// extras record.
[[nodiscard]] bool no_foreign_entity_reference(const Drawing& d, Handle h);

// Refusals of the callers of the checks above.
inline constexpr std::string_view NATIVE_DEPENDENCIES_NEED_REVIEW =
    "retiring or pending role has native dependencies requiring explicit review";
inline constexpr std::string_view DETACHED_RECORD_REFERENCED = "foreign reference to detached record";
inline constexpr std::string_view DETACHED_MATERIAL_RECORD_REFERENCED = "foreign reference to detached material record";
inline constexpr std::string_view METADATA_STRIPPING_PREVENTED = "Foreign reference prevents metadata stripping";
inline constexpr std::string_view CONTINUITY_OBJECT_REFERENCED = "unowned reference to continuity object";

// The format of every failure of the bound-entity lookups.
[[nodiscard]] std::string identified_2d_error(std::string_view message);

inline constexpr std::string_view ORDERED_BOUND_ENTITY_MISSING = "ordered bound entity missing";

// Copies of the entities named by `order`, in its order: for each handle the
// first entity of `entities` with that handle (a handle given twice gives
// two copies). A handle no entity has fails with "ordered bound entity
// missing" in the "Identified2D: {}" form.
[[nodiscard]] std::expected<std::vector<Entity>, std::string> ordered_bound_entities(std::span<const Handle> order,
                                                                                     std::span<const Entity> entities);

}  // namespace plinwark_doc::handle_refs
