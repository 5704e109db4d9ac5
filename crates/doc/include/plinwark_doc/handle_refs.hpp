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
