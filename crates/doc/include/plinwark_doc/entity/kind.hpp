#pragma once
// The tagged union of the 30 entity kinds, and the entity itself.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plinwark_doc/entity/annotation.hpp"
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

using KindVariant = std::variant<Line, Point, Circle, Arc, Ellipse, LwPolyline, Polyline3d, Spline, Helix, RayLine,
                                 RayLine, Text, MText, Attrib, Insert, Dimension, MLine, Leader, MLeader, Hatch, Solid,
                                 Solid, Face3d, Region, Viewport, Image, Wipeout, Table, Tolerance, Unknown>;

// Which kind of object an entity is, with that kind's record. A record of a
// type held by one kind converts directly (EntityKind{Line{...}}); the
// shared records need the kind: EntityKind::make<KindId::Ray>(RayLine{...}).
// Equal only when the kinds are the same and the records equal.
struct EntityKind : KindVariant {
    using KindVariant::KindVariant;
    using KindVariant::operator=;

    EntityKind() : KindVariant(std::in_place_index<0>) {}

    template <KindId K, class R>
    [[nodiscard]] static EntityKind make(R&& record) {
        return EntityKind(std::in_place_index<static_cast<std::size_t>(K)>, std::forward<R>(record));
    }

    [[nodiscard]] KindId id() const { return static_cast<KindId>(index()); }

    // The record of kind K, or nullptr when this is another kind.
    template <KindId K>
    [[nodiscard]] auto* get_if() {
        return std::get_if<static_cast<std::size_t>(K)>(static_cast<KindVariant*>(this));
    }
    template <KindId K>
    [[nodiscard]] const auto* get_if() const {
        return std::get_if<static_cast<std::size_t>(K)>(static_cast<const KindVariant*>(this));
    }

    // The display name of the kind ("Line", "Block Reference", "Proxy", ...).
    [[nodiscard]] std::string_view type_name() const;
    // The name the kind is stored under ("line", "insert", "unknown", ...).
    [[nodiscard]] std::string_view tag() const;

    friend bool operator==(const EntityKind& a, const EntityKind& b) {
        return static_cast<const KindVariant&>(a) == static_cast<const KindVariant&>(b);
    }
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

    friend bool operator==(const Entity&, const Entity&) = default;

    // An independent copy.
    [[nodiscard]] Entity clone() const { return *this; }
};

// Splits a multiline-text entity into one single-line text entity per line
// of its plain text (empty lines included), each with handle 0 and a copy
// of the common properties; the first baseline lies one text height below
// the insertion point, each further one 5/3 of the height below the one
// before, along the direction rotation - pi/2. Nothing for another kind.
[[nodiscard]] std::vector<Entity> split_mtext(const Entity& mtext);

}  // namespace plinwark_doc::entity
