#pragma once
// The records of the knife operations' recipes and the two small records
// they share: a stock extrusion's pocket and a swedge cut. Every recipe
// keeps its uncut stock (outline, bottom Z, thickness) so that a part is
// rebuilt from it on every edit. Lengths are millimetres in the part's own
// frame, angles degrees.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plinwark_solid/profile.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_solid {

// A blind pocket sunk into a stock extrusion's top face.
struct Pocket {
    ProfileLoop boundary;
    // Depth below the stock's top face.
    double depth_mm = 0.0;
    friend bool operator==(const Pocket&, const Pocket&) = default;
};

enum class SwedgeFace : std::uint8_t { Top, Bottom, Both };
enum class SwedgeAnchor : std::uint8_t { Start, End };

// The cut of a swedge: a ramp into a flat blade from start_mm towards end_mm.
struct Swedge {
    // A canonical lowercase UUID, not all zeros.
    std::string feature_id;
    Point start_mm;
    Point end_mm;
    double width_mm = 0.0;
    double depth_mm = 0.0;
    SwedgeFace face = SwedgeFace::Top;
    // The endpoint that stays when the length changes; none until chosen.
    std::optional<SwedgeAnchor> fixed_anchor;
    friend bool operator==(const Swedge&, const Swedge&) = default;
};

// --- knife holes ---

namespace hole_kind {
struct Simple {
    friend bool operator==(const Simple&, const Simple&) = default;
};
struct Counterbore {
    double bore_diameter_mm = 0.0;
    double bore_depth_mm = 0.0;
    friend bool operator==(const Counterbore&, const Counterbore&) = default;
};
struct Countersink {
    double head_diameter_mm = 0.0;
    // The full angle across the cone.
    double angle_degrees = 0.0;
    friend bool operator==(const Countersink&, const Countersink&) = default;
};
}  // namespace hole_kind
using HoleKind = std::variant<hole_kind::Simple, hole_kind::Counterbore, hole_kind::Countersink>;

namespace hole_depth {
struct Through {
    friend bool operator==(const Through&, const Through&) = default;
};
struct Blind {
    double depth_mm = 0.0;
    friend bool operator==(const Blind&, const Blind&) = default;
};
}  // namespace hole_depth
using HoleDepth = std::variant<hole_depth::Through, hole_depth::Blind>;

enum class HoleFace : std::uint8_t { Top, Bottom };

struct KnifeHole {
    std::string feature_id;
    Point center_mm;
    double diameter_mm = 0.0;
    HoleKind kind;
    HoleDepth depth;
    // The face the hole starts on; depths are measured from it.
    HoleFace from = HoleFace::Top;
    friend bool operator==(const KnifeHole&, const KnifeHole&) = default;
};

// Half the largest of the diameter and a bore or head diameter (one that is
// not a number is ignored).
double outer_radius(const KnifeHole& hole);

enum class RecipeBreakStyle : std::uint8_t { Chamfer, Round };

struct RecipeEdgeBreak {
    RecipeBreakStyle style = RecipeBreakStyle::Chamfer;
    double distance_mm = 0.0;
    bool top = false;
    bool bottom = false;
    friend bool operator==(const RecipeEdgeBreak&, const RecipeEdgeBreak&) = default;
};

struct KnifeHolesRecipe {
    // 1: holes only; 2: holes and an edge break.
    std::uint8_t version = 1;
    Profile stock_profile;
    double stock_z_mm = 0.0;
    double stock_height_mm = 0.0;
    double min_wall_mm = 0.0;
    std::vector<KnifeHole> holes;
    std::optional<RecipeEdgeBreak> edge_break;
    friend bool operator==(const KnifeHolesRecipe&, const KnifeHolesRecipe&) = default;
};

struct SwedgeRecipe {
    // The stored exact topology of the stock before the swedge was cut.
    plinwark_support::json::Value uncut_topology;
    Profile stock_profile;
    double stock_z_mm = 0.0;
    double stock_height_mm = 0.0;
    Swedge cut;
    friend bool operator==(const SwedgeRecipe&, const SwedgeRecipe&) = default;
};

// --- grinds ---

enum class GrindKind : std::uint8_t { Flat, Scandi, Chisel };
enum class GrindSide : std::uint8_t { Top, Bottom };

namespace grind_drive {
struct EdgeThickness {
    double edge_mm = 0.0;
    friend bool operator==(const EdgeThickness&, const EdgeThickness&) = default;
};
struct Angle {
    double degrees = 0.0;
    friend bool operator==(const Angle&, const Angle&) = default;
};
}  // namespace grind_drive
using GrindDrive = std::variant<grind_drive::EdgeThickness, grind_drive::Angle>;

struct GrindSpec {
    std::string feature_id;
    GrindKind kind = GrindKind::Flat;
    std::uint64_t first_segment = 0;
    std::uint64_t segment_count = 0;
    double height_mm = 0.0;
    GrindDrive drive;
    // Only for a chisel grind.
    std::optional<GrindSide> side;
    friend bool operator==(const GrindSpec&, const GrindSpec&) = default;
};

struct GrindRecipe {
    std::uint8_t version = 1;
    Profile stock_profile;
    double stock_z_mm = 0.0;
    double stock_height_mm = 0.0;
    double min_edge_mm = 0.0;
    double min_wall_mm = 0.0;
    GrindSpec grind;
    std::optional<Swedge> swedge;
    friend bool operator==(const GrindRecipe&, const GrindRecipe&) = default;
};

// --- jimping ---

enum class JimpingFace : std::uint8_t { Top, Bottom, Both };

struct JimpingRow {
    std::string feature_id;
    // Edge of the stored outer loop, from 0.
    std::uint64_t edge = 0;
    double start_mm = 0.0;
    double pitch_mm = 0.0;
    std::uint32_t count = 0;
    double width_mm = 0.0;
    double depth_mm = 0.0;
    double length_mm = 0.0;
    JimpingFace face = JimpingFace::Top;
    friend bool operator==(const JimpingRow&, const JimpingRow&) = default;
};

struct JimpingRecipe {
    std::uint8_t version = 1;
    Profile stock_profile;
    double stock_z_mm = 0.0;
    double stock_height_mm = 0.0;
    double min_wall_mm = 0.0;
    JimpingRow row;
    friend bool operator==(const JimpingRecipe&, const JimpingRecipe&) = default;
};

// --- milling patterns ---

enum class MillingStyle : std::uint8_t { Parallel, Crosshatch };
enum class MillingDirection : std::uint8_t { X, Y };

struct MillingCut {
    std::string feature_id;
    MillingStyle style = MillingStyle::Parallel;
    MillingDirection direction = MillingDirection::X;
    // The lower-left corner, then the upper-right one.
    std::array<Point, 2> region_mm{};
    double spacing_mm = 0.0;
    double width_mm = 0.0;
    double depth_mm = 0.0;
    friend bool operator==(const MillingCut&, const MillingCut&) = default;
};

struct MillingPatternRecipe {
    std::uint8_t version = 1;
    plinwark_support::json::Value uncut_topology;
    Profile stock_profile;
    std::vector<Pocket> stock_pockets;
    double stock_z_mm = 0.0;
    double stock_height_mm = 0.0;
    MillingCut cut;
    friend bool operator==(const MillingPatternRecipe&, const MillingPatternRecipe&) = default;
};

}  // namespace plinwark_solid
