#include <array>
#include <string_view>

#include "plinwark_doc/entity/kind.hpp"

namespace plinwark_doc::entity {

namespace {

struct KindNames {
    std::string_view tag;
    std::string_view display;
};

constexpr std::array<KindNames, KIND_COUNT> KIND_NAMES{{
    {"line", "Line"},
    {"point", "Point"},
    {"circle", "Circle"},
    {"arc", "Arc"},
    {"ellipse", "Ellipse"},
    {"lwPolyline", "Polyline"},
    {"polyline3d", "3D Polyline"},
    {"spline", "Spline"},
    {"helix", "Helix"},
    {"ray", "Ray"},
    {"xLine", "Xline"},
    {"text", "Text"},
    {"mText", "MText"},
    {"attDef", "Attribute Definition"},
    {"insert", "Block Reference"},
    {"dimension", "Dimension"},
    {"mLine", "MLine"},
    {"leader", "Leader"},
    {"mLeader", "Multileader"},
    {"hatch", "Hatch"},
    {"solid", "2D Solid"},
    {"trace", "Trace"},
    {"face3d", "3D Face"},
    {"region", "Region"},
    {"viewport", "Viewport"},
    {"image", "Raster Image"},
    {"wipeout", "Wipeout"},
    {"table", "Table"},
    {"tolerance", "Tolerance"},
    {"unknown", "Proxy"},
}};

static_assert(std::variant_size_v<KindVariant> == KIND_COUNT);

}  // namespace

std::string_view type_name(KindId id) { return KIND_NAMES[static_cast<std::size_t>(id)].display; }
std::string_view kind_tag(KindId id) { return KIND_NAMES[static_cast<std::size_t>(id)].tag; }

EntityKind::EntityKind(const EntityKind& other) = default;
EntityKind::EntityKind(EntityKind&& other) noexcept = default;
EntityKind& EntityKind::operator=(const EntityKind& other) = default;
EntityKind& EntityKind::operator=(EntityKind&& other) noexcept = default;
EntityKind::~EntityKind() = default;

bool operator==(const EntityKind& a, const EntityKind& b) {
    return static_cast<const KindVariant&>(a) == static_cast<const KindVariant&>(b);
}

bool operator==(const Entity& a, const Entity& b) = default;

std::string_view EntityKind::type_name() const { return entity::type_name(id()); }
std::string_view EntityKind::tag() const { return kind_tag(id()); }

}  // namespace plinwark_doc::entity
