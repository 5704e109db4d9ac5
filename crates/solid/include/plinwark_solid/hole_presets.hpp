#pragma once
// Named starting sizes for knife holes that the hole operation offers.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "plinwark_solid/recipes.hpp"

namespace plinwark_solid::hole_presets {

// Where a preset's size comes from.
enum class Basis : std::uint8_t {
    // The nominal size of the pin or pivot itself.
    Nominal,
    // Not used by any preset of this release.
    Standard,
    // A starting size to be measured and adjusted.
    Custom,
};

struct HolePreset {
    HoleKind kind;
    std::string_view key;
    std::string_view label;
    std::string_view note;
    double diameter_mm;
    Basis basis;
};

extern const std::array<HolePreset, 8> PRESETS;

// The preset whose key equals `key` exactly.
std::optional<HolePreset> preset(std::string_view key);

}  // namespace plinwark_solid::hole_presets
