#pragma once
// The tagged union of the 30 entity kinds, and the entity itself.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/entity/boxed.hpp"
#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_doc/entity/mline.hpp"
#include "plinwark_doc/entity/text.hpp"

namespace plinwark_doc::entity {

// The kinds, in variant order. Two pairs share a record: Ray and XLine hold
// a RayLine, Solid and Trace a Solid; their variant index tells them apart.
enum class KindId : std::uint8_t {
    Line = 0,
    Point = 1,
    Circle = 2,
    Arc = 3,
    Ellipse = 4,
    LwPolyline = 5,
    Polyline3d = 6,
    Spline = 7,
    Helix = 8,
    Ray = 9,
    XLine = 10,
    Text = 11,
    MText = 12,
    AttDef = 13,
    Insert = 14,
    Dimension = 15,
    MLine = 16,
    Leader = 17,
    MLeader = 18,
    Hatch = 19,
    Solid = 20,
    Trace = 21,
    Face3d = 22,
    Region = 23,
    Viewport = 24,
    Image = 25,
    Wipeout = 26,
    Table = 27,
    Tolerance = 28,
    Unknown = 29,
};

inline constexpr std::size_t KIND_COUNT = 30;

// How much of a kind record an entity holds in place. Records up to this
// size (lines, points, circles, arcs, rays, lightweight polylines, ...) are
// held inline; larger ones are boxed, so that every entity is as large as
// the small kinds need and no more.
inline constexpr std::size_t INLINE_RECORD_MAX = 56;

template <class T>
using KindSlot = std::conditional_t<(sizeof(T) <= INLINE_RECORD_MAX), T, Boxed<T>>;

using KindVariant =
    std::variant<KindSlot<Line>, KindSlot<Point>, KindSlot<Circle>, KindSlot<Arc>, KindSlot<Ellipse>,
                 KindSlot<LwPolyline>, KindSlot<Polyline3d>, KindSlot<Spline>, KindSlot<Helix>, KindSlot<RayLine>,
                 KindSlot<RayLine>, KindSlot<Text>, KindSlot<MText>, KindSlot<Attrib>, KindSlot<Insert>,
                 KindSlot<Dimension>, KindSlot<MLine>, KindSlot<Leader>, KindSlot<MLeader>, KindSlot<Hatch>,
                 KindSlot<Solid>, KindSlot<Solid>, KindSlot<Face3d>, KindSlot<Region>, KindSlot<Viewport>,
                 KindSlot<Image>, KindSlot<Wipeout>, KindSlot<Table>, KindSlot<Tolerance>, KindSlot<Unknown>>;

// The record type of the kind at variant index I (never a box).
template <std::size_t I>
using KindRecord = unboxed_t<std::variant_alternative_t<I, KindVariant>>;

// Which kind of object an entity is, with that kind's record. A record of a
// type held by one kind converts directly (EntityKind{Line{...}}); the
// shared records need the kind: EntityKind::make<KindId::Ray>(RayLine{...}).
// Equal only when the kinds are the same and the records equal.
//
// Large records are boxed (see KindSlot); get_if and visit hand out the
// record itself either way, so callers never see the boxes. Writing access
// to a boxed record (the non-const get_if and visit) first makes the record
// private to this kind, as copies of an entity share their boxed records.
struct EntityKind : KindVariant {
    using KindVariant::KindVariant;
    using KindVariant::operator=;

    EntityKind() : KindVariant(std::in_place_index<0>) {}

    // Copying, moving, destroying and comparing a variant of 30 records is a
    // lot of code; it is compiled once, in kind.cpp, rather than in every
    // file that copies an entity.
    EntityKind(const EntityKind& other);
    EntityKind(EntityKind&& other) noexcept;
    EntityKind& operator=(const EntityKind& other);
    EntityKind& operator=(EntityKind&& other) noexcept;
    ~EntityKind();

    template <KindId K, class R>
    [[nodiscard]] static EntityKind make(R&& record) {
        return EntityKind(std::in_place_index<static_cast<std::size_t>(K)>, std::forward<R>(record));
    }

    [[nodiscard]] KindId id() const { return static_cast<KindId>(index()); }

    // The record of kind K, or nullptr when this is another kind.
    template <KindId K>
    [[nodiscard]] KindRecord<static_cast<std::size_t>(K)>* get_if() {
        auto* slot = std::get_if<static_cast<std::size_t>(K)>(static_cast<KindVariant*>(this));
        return slot == nullptr ? nullptr : &unbox(*slot);
    }
    template <KindId K>
    [[nodiscard]] const KindRecord<static_cast<std::size_t>(K)>* get_if() const {
        const auto* slot = std::get_if<static_cast<std::size_t>(K)>(static_cast<const KindVariant*>(this));
        return slot == nullptr ? nullptr : &unbox(*slot);
    }

    // Calls f with the record, whatever its kind, and returns what f
    // returns. The shared records do not tell Ray from XLine or Solid from
    // Trace: use id() for that.
    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit([&](const auto& slot) -> decltype(auto) { return std::forward<F>(f)(unbox(slot)); },
                          static_cast<const KindVariant&>(*this));
    }
    template <class F>
    decltype(auto) visit(F&& f) {
        return std::visit([&](auto& slot) -> decltype(auto) { return std::forward<F>(f)(unbox(slot)); },
                          static_cast<KindVariant&>(*this));
    }

    // The display name of the kind ("Line", "Block Reference", "Proxy", ...).
    [[nodiscard]] std::string_view type_name() const;
    // The name the kind is stored under ("line", "insert", "unknown", ...).
    [[nodiscard]] std::string_view tag() const;

    friend bool operator==(const EntityKind& a, const EntityKind& b);
};

// The display name and the stored tag of each kind, by variant index.
[[nodiscard]] std::string_view type_name(KindId id);
[[nodiscard]] std::string_view kind_tag(KindId id);

// A drawing object: its handle, the properties every kind shares and its
// kind record. Copied and compared member by member (handle, then common,
// then kind).
struct Entity {
    Handle handle;
    Common common;
    EntityKind kind;

    // Defined (as the member-wise default) in kind.cpp, for the reason given
    // at EntityKind.
    friend bool operator==(const Entity&, const Entity&);

    // An independent copy.
    [[nodiscard]] Entity clone() const { return *this; }
};

// A stored entity is one allocation of the entity and a reference count; at
// 128 bytes the allocator serves it from a 144-byte block.
static_assert(sizeof(Entity) <= 128, "an entity outgrew the size its smallest kinds need");

// Splits a multiline-text entity into one single-line text entity per line
// of its plain text (empty lines included), each with handle 0 and a copy
// of the common properties; the first baseline lies one text height below
// the insertion point, each further one 5/3 of the height below the one
// before, along the direction rotation - pi/2. Nothing for another kind.
[[nodiscard]] std::vector<Entity> split_mtext(const Entity& mtext);

}  // namespace plinwark_doc::entity
