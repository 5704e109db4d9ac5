#pragma once
// The material of a part: one of a fixed catalog of knife-making materials,
// or a custom material named by the user.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_solid/error.hpp"

namespace plinwark_solid::part_material {

struct CatalogEntry {
    std::string_view key;
    std::string_view name;
    // Display colour, red, green, blue.
    std::array<std::uint8_t, 3> color;
    // A blade steel.
    bool steel;
};

// The catalog in its fixed order.
extern const std::array<CatalogEntry, 16> CATALOG;

// The entry whose key equals `key` byte for byte; none for "other".
std::optional<CatalogEntry> catalog_entry(std::string_view key);

struct PartMaterial {
    // A catalog key, or "other" for a custom material.
    std::string id;
    // The catalog's name, or the user's for "other".
    std::string name;

    friend bool operator==(const PartMaterial&, const PartMaterial&) = default;

    static SolidResult<PartMaterial> from_catalog(std::string_view key);
    // A custom material; the name is trimmed of white space first.
    static SolidResult<PartMaterial> other(std::string_view name);
    static Check validate(const PartMaterial& material);
};

}  // namespace plinwark_solid::part_material

namespace plinwark_solid {
using part_material::PartMaterial;
}
