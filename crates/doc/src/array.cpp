#include "plinwark_doc/array.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_support/angle.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::array {

namespace {

using plinwark_support::DEG_TO_RAD;
constexpr double TWO_PI = 6.283185307179586;
// Below this a fill is a full circle and a centre lies on the origin.
constexpr double EPS = 1e-9;
constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

// The two counts of the pattern: (cols, rows) or (items, rows).
std::pair<std::uint32_t, std::uint32_t> counts(const ArrayKind& kind) {
    if (const auto* rect = std::get_if<RectArray>(&kind)) return {rect->cols, rect->rows};
    const auto& polar = std::get<PolarArray>(kind);
    return {polar.items, polar.rows};
}

// The item count a * b * levels, or none when it overflows 64 bits.
std::optional<std::uint64_t> checked_count(const ArrayParams& p) {
    const auto [a, b] = counts(p.kind);
    const std::uint64_t ab = std::uint64_t{a} * b;  // fits: both below 2^32
    if (p.levels != 0 && ab > U64_MAX / p.levels) return std::nullopt;
    return ab * p.levels;
}

bool kind_is_finite(const ArrayKind& kind) {
    if (const auto* rect = std::get_if<RectArray>(&kind)) {
        return std::isfinite(rect->colSpacing) && std::isfinite(rect->rowSpacing) && std::isfinite(rect->axisAngle) &&
               std::isfinite(rect->rowElevation);
    }
    const auto& polar = std::get<PolarArray>(kind);
    return std::isfinite(polar.center.x) && std::isfinite(polar.center.y) && std::isfinite(polar.fill) &&
           std::isfinite(polar.rowSpacing) && std::isfinite(polar.rowElevation);
}

// (i, j, level) packed for lookups.
struct ItemKey {
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    std::uint32_t level = 0;
    friend bool operator==(const ItemKey&, const ItemKey&) = default;
};

struct ItemKeyHash {
    std::size_t operator()(const ItemKey& k) const noexcept {
        std::uint64_t h = (std::uint64_t{k.i} << 32U) | k.j;
        h ^= std::uint64_t{k.level} * 0x9E3779B97F4A7C15ULL;
        return std::hash<std::uint64_t>{}(h);
    }
};

// Item to the index of the last replaced entry that names it.
using ReplacedIndex = std::unordered_map<ItemKey, std::size_t, ItemKeyHash>;

ReplacedIndex index_replaced(const std::vector<ReplacedItem>& replaced) {
    ReplacedIndex out;
    out.reserve(replaced.size());
    for (std::size_t k = 0; k < replaced.size(); ++k) {
        const ReplacedItem& r = replaced[k];
        out.insert_or_assign(ItemKey{r.i, r.j, r.level}, k);
    }
    return out;
}

const std::size_t* find_replaced(const ReplacedIndex& index, const ItemPlacement& p) {
    if (index.empty()) return nullptr;
    auto it = index.find(ItemKey{p.i, p.j, p.level});
    return it == index.end() ? nullptr : &it->second;
}

void rect_items(const RectArray& rect, const ArrayParams& p, std::vector<ItemPlacement>& out) {
    const double c = std::cos(rect.axisAngle);
    const double s = std::sin(rect.axisAngle);
    for (std::uint32_t level = 0; level < p.levels; ++level) {
        for (std::uint32_t j = 0; j < rect.rows; ++j) {
            const double z = j * rect.rowElevation + level * p.levelSpacing;
            const double along_row = j * rect.rowSpacing;
            for (std::uint32_t i = 0; i < rect.cols; ++i) {
                const double along_col = i * rect.colSpacing;
                ItemPlacement item;
                item.position = Vec3{along_col * c - along_row * s, along_col * s + along_row * c, z};
                item.rotation = 0.0;
                item.i = i;
                item.j = j;
                item.level = level;
                out.push_back(item);
            }
        }
    }
}

void polar_items(const PolarArray& polar, const ArrayParams& p, std::vector<ItemPlacement>& out) {
    const double phi = polar.fill * DEG_TO_RAD;
    const bool full_circle = std::abs(std::abs(phi) - TWO_PI) < EPS;
    const double divisor = full_circle ? static_cast<double>(polar.items)
                                       : static_cast<double>(std::max<std::uint32_t>(polar.items - 1, 1));
    const double step = phi / divisor;
    const Vec2 d{-polar.center.x, -polar.center.y};
    const double dist = std::hypot(d.x, d.y);
    const Vec2 u = dist > EPS ? Vec2{d.x / dist, d.y / dist} : Vec2{1.0, 0.0};
    for (std::uint32_t level = 0; level < p.levels; ++level) {
        for (std::uint32_t j = 0; j < polar.rows; ++j) {
            const double z = j * polar.rowElevation + level * p.levelSpacing;
            const double radial = j * polar.rowSpacing;
            const Vec2 w{d.x + radial * u.x, d.y + radial * u.y};
            for (std::uint32_t i = 0; i < polar.items; ++i) {
                const double alpha = i * step;
                const double ca = std::cos(alpha);
                const double sa = std::sin(alpha);
                ItemPlacement item;
                item.position = Vec3{polar.center.x + (ca * w.x - sa * w.y), polar.center.y + (sa * w.x + ca * w.y), z};
                item.rotation = polar.rotate ? alpha : 0.0;
                item.i = i;
                item.j = j;
                item.level = level;
                out.push_back(item);
            }
        }
    }
}

// Block references of an array block: the entity's block name, or none for
// any other kind.
const std::string* reference_name(const Entity& e) {
    const auto* insert = e.kind.get_if<entity::KindId::Insert>();
    return insert == nullptr ? nullptr : &insert->block;
}

// Byte-wise equality with the ASCII letters A to Z folded to lower case.
bool same_name(std::string_view a, std::string_view b) { return plinwark_support::unicode::eq_ignore_ascii_case(a, b); }

// The walk of sync_names over entities held as `get(k)` for k < count.
template <class Get>
bool sync_walk(ArrayParams& p, std::size_t count, Get&& get) {
    const auto n = checked_count(p).value_or(U64_MAX);
    if (count != n) return false;
    const auto placements = p.items();
    if (!placements) return false;
    const ReplacedIndex replaced = index_replaced(p.replaced);
    const std::string* candidate = nullptr;
    for (std::size_t k = 0; k < placements->size(); ++k) {
        const std::string* name = reference_name(get(k));
        if (name == nullptr) return false;
        if (const std::size_t* at = find_replaced(replaced, (*placements)[k])) {
            p.replaced[*at].block = *name;
            continue;
        }
        if (candidate == nullptr) {
            candidate = name;
        } else if (!same_name(*candidate, *name)) {
            return false;
        }
    }
    if (candidate != nullptr) p.source = *candidate;
    return true;
}

}  // namespace

bool ArrayParams::is_valid() const {
    const auto [a, b] = counts(kind);
    if (a == 0 || b == 0 || levels == 0) return false;
    const auto n = checked_count(*this);
    if (!n || *n > MAX_ITEMS) return false;
    if (!kind_is_finite(kind)) return false;
    if (plinwark_support::unicode::trim(source).empty()) return false;
    if (!std::isfinite(levelSpacing)) return false;
    return replaced.size() <= MAX_REPLACED;
}

std::optional<std::vector<ItemPlacement>> ArrayParams::items() const {
    if (!is_valid()) return std::nullopt;
    std::vector<ItemPlacement> out;
    out.reserve(static_cast<std::size_t>(*checked_count(*this)));
    if (const auto* rect = std::get_if<RectArray>(&kind)) {
        rect_items(*rect, *this, out);
    } else {
        polar_items(std::get<PolarArray>(kind), *this, out);
    }
    return out;
}

std::optional<std::vector<Entity>> ArrayParams::item_entities(Drawing& drawing) const {
    auto placements = items();
    if (!placements) return std::nullopt;
    // Every handle handed out must stay unique, and the seed must still be
    // a usable handle afterwards.
    if (drawing.handseed > U64_MAX - placements->size()) return std::nullopt;

    entity::Common common;
    common.layer = "0";
    common.color = plinwark_color::Color::by_block();
    common.linetype = "ByBlock";
    common.lineweight = entity::Lineweight::by_block();

    const ReplacedIndex index = index_replaced(replaced);
    std::vector<Entity> out;
    out.reserve(placements->size());
    for (const ItemPlacement& p : *placements) {
        const std::size_t* at = find_replaced(index, p);
        entity::Insert insert;
        insert.block = at != nullptr ? replaced[*at].block : source;
        insert.insert = p.position;
        insert.scale = Vec3{1.0, 1.0, 1.0};
        insert.rotation = p.rotation;
        insert.cols = 1;
        insert.rows = 1;
        insert.colSpacing = 0.0;
        insert.rowSpacing = 0.0;
        const Handle handle{drawing.handseed};
        ++drawing.handseed;
        out.push_back(Entity{handle, common, entity::EntityKind::make<entity::KindId::Insert>(std::move(insert))});
    }
    return out;
}

bool ArrayParams::sync_names(const store::EntityStore& entities) {
    // Take at most one entity more than the item count, so that a block
    // with too many entities is found without walking all of them.
    const std::uint64_t n = checked_count(*this).value_or(U64_MAX);
    const std::uint64_t limit = n == U64_MAX ? U64_MAX : n + 1;
    std::vector<const Entity*> taken;
    for (const auto& e : entities) {
        if (taken.size() >= limit) break;
        // The walk never needs more than the validity bound allows.
        if (taken.size() > MAX_ITEMS) return false;
        taken.push_back(&*e);
    }
    return sync_walk(*this, taken.size(), [&](std::size_t k) -> const Entity& { return *taken[k]; });
}

bool ArrayParams::sync_names(std::span<const Entity> entities) {
    const std::uint64_t n = checked_count(*this).value_or(U64_MAX);
    const std::uint64_t limit = n == U64_MAX ? U64_MAX : n + 1;
    const std::size_t count = entities.size() < limit ? entities.size() : static_cast<std::size_t>(limit);
    return sync_walk(*this, count, [&](std::size_t k) -> const Entity& { return entities[k]; });
}

std::optional<ArrayParams> array_params(const Drawing& drawing, const Entity& entity) {
    const std::string* name = reference_name(entity);
    if (name == nullptr) return std::nullopt;
    const auto* block = drawing.block(*name);
    if (block == nullptr || !(*block)->array) return std::nullopt;
    ArrayParams copy = *(*block)->array;
    if (!copy.sync_names((*block)->entities)) return std::nullopt;
    return copy;
}

}  // namespace plinwark_doc::array
