#pragma once
// The description of every solid record: its JSON name, its members in
// declared order and which of them are optional or left out. Writers and
// readers derive from these (engine.hpp); nothing else states a member list.

#include "json/engine.hpp"

namespace plinwark_solid::json_engine {

#define PLINWARK_SOLID_FIELDS(T, NAME, ...)                                                      \
    template <>                                                                                  \
    struct Fields<T> {                                                                           \
        using R = T;                                                                             \
        static constexpr auto get() { return json::record<T>(NAME __VA_OPT__(, ) __VA_ARGS__); } \
    };

#define F(key, member) json::field(key, &R::member)

// ---------------------------------------------------------------- model

inline bool placement_is_identity(const Placement& p) { return p.is_identity(); }

PLINWARK_SOLID_FIELDS(Model, "Model", F("bodies", bodies), F("next_id", next_id))
// A body always writes its recipe (null without one); the identity placement
// and an absent material are left out. In the array form the first four
// members are required.
PLINWARK_SOLID_FIELDS(Body, "Body", F("id", id), F("name", name), F("topology", topology), F("feature", feature),
                      F("placement", placement).omit_if(&placement_is_identity), F("material", material).omit_if_none())
PLINWARK_SOLID_FIELDS(Placement, "Placement", F("matrix", matrix))
PLINWARK_SOLID_FIELDS(PartMaterial, "PartMaterial", F("id", id), F("name", name))

// ---------------------------------------------------------------- profiles

PLINWARK_SOLID_FIELDS(Profile, "Profile", F("outer", outer), F("holes", holes))
PLINWARK_SOLID_FIELDS(CubicSpan, "CubicSpan", F("start", start), F("control1", control1), F("control2", control2),
                      F("end", end))
PLINWARK_SOLID_FIELDS(loop::Polygon, "variant ProfileLoop::Polygon", F("points", points), F("bulges", bulges))
PLINWARK_SOLID_FIELDS(loop::Circle, "variant ProfileLoop::Circle", F("center", center), F("radius", radius))
PLINWARK_SOLID_FIELDS(loop::CubicChain, "variant ProfileLoop::CubicChain", F("curves", curves))
PLINWARK_SOLID_FIELDS(loop::SpanChain, "variant ProfileLoop::SpanChain", F("spans", spans))
PLINWARK_SOLID_FIELDS(profile_span::Line, "variant ProfileSpan::Line", F("start", start), F("end", end))
PLINWARK_SOLID_FIELDS(profile_span::Cubic, "variant ProfileSpan::Cubic", F("start", start), F("control1", control1),
                      F("control2", control2), F("end", end))
PLINWARK_SOLID_FIELDS(profile_span::Arc, "variant ProfileSpan::Arc", F("center", center), F("radius", radius),
                      F("start_angle", start_angle), F("sweep", sweep))

template <>
struct TagNames<ProfileLoop> {
    static constexpr std::string_view names[] = {"polygon", "circle", "cubic_chain", "span_chain"};
    static constexpr std::string_view expected = "internally tagged enum ProfileLoop";
    static constexpr bool numeric = true;
};
template <>
struct TagNames<ProfileSpan> {
    static constexpr std::string_view names[] = {"line", "cubic", "arc"};
    static constexpr std::string_view expected = "internally tagged enum ProfileSpan";
    static constexpr bool numeric = true;
};

// ---------------------------------------------------------------- cuts and pockets

PLINWARK_SOLID_FIELDS(Pocket, "Pocket", F("boundary", boundary), F("depth_mm", depth_mm))
PLINWARK_SOLID_FIELDS(Swedge, "Swedge", F("feature_id", feature_id), F("start_mm", start_mm), F("end_mm", end_mm),
                      F("width_mm", width_mm), F("depth_mm", depth_mm), F("face", face),
                      F("fixed_anchor", fixed_anchor).defaulted())

// ---------------------------------------------------------------- knife holes

PLINWARK_SOLID_FIELDS(hole_kind::Simple, "variant HoleKind::Simple")
PLINWARK_SOLID_FIELDS(hole_kind::Counterbore, "variant HoleKind::Counterbore", F("bore_diameter_mm", bore_diameter_mm),
                      F("bore_depth_mm", bore_depth_mm))
PLINWARK_SOLID_FIELDS(hole_kind::Countersink, "variant HoleKind::Countersink", F("head_diameter_mm", head_diameter_mm),
                      F("angle_degrees", angle_degrees))
PLINWARK_SOLID_FIELDS(hole_depth::Through, "variant HoleDepth::Through")
PLINWARK_SOLID_FIELDS(hole_depth::Blind, "variant HoleDepth::Blind", F("depth_mm", depth_mm))

template <>
struct TagNames<HoleKind> {
    static constexpr std::string_view names[] = {"simple", "counterbore", "countersink"};
    static constexpr std::string_view expected = "internally tagged enum HoleKind";
    static constexpr bool numeric = true;
};
template <>
struct TagNames<HoleDepth> {
    static constexpr std::string_view names[] = {"through", "blind"};
    static constexpr std::string_view expected = "internally tagged enum HoleDepth";
    static constexpr bool numeric = true;
};

PLINWARK_SOLID_FIELDS(KnifeHole, "KnifeHole", F("feature_id", feature_id), F("center_mm", center_mm),
                      F("diameter_mm", diameter_mm), F("kind", kind), F("depth", depth), F("from", from))
PLINWARK_SOLID_FIELDS(RecipeEdgeBreak, "RecipeEdgeBreak", F("style", style), F("distance_mm", distance_mm),
                      F("top", top), F("bottom", bottom))
PLINWARK_SOLID_FIELDS(KnifeHolesRecipe, "KnifeHolesRecipe", F("version", version), F("stock_profile", stock_profile),
                      F("stock_z_mm", stock_z_mm), F("stock_height_mm", stock_height_mm), F("min_wall_mm", min_wall_mm),
                      F("holes", holes), F("edge_break", edge_break).omit_if_none())
PLINWARK_SOLID_FIELDS(SwedgeRecipe, "SwedgeRecipe", F("uncut_topology", uncut_topology),
                      F("stock_profile", stock_profile), F("stock_z_mm", stock_z_mm),
                      F("stock_height_mm", stock_height_mm), F("cut", cut))

// ---------------------------------------------------------------- grinds, jimping, milling

PLINWARK_SOLID_FIELDS(grind_drive::EdgeThickness, "variant GrindDrive::EdgeThickness", F("edge_mm", edge_mm))
PLINWARK_SOLID_FIELDS(grind_drive::Angle, "variant GrindDrive::Angle", F("degrees", degrees))

template <>
struct TagNames<GrindDrive> {
    static constexpr std::string_view names[] = {"edge_thickness", "angle"};
    static constexpr std::string_view expected = "internally tagged enum GrindDrive";
    static constexpr bool numeric = true;
};

// A grind's side is always written (null when absent) and may be left off
// the end of the array form.
PLINWARK_SOLID_FIELDS(GrindSpec, "GrindSpec", F("feature_id", feature_id), F("kind", kind),
                      F("first_segment", first_segment), F("segment_count", segment_count), F("height_mm", height_mm),
                      F("drive", drive), F("side", side).defaulted())
PLINWARK_SOLID_FIELDS(GrindRecipe, "GrindRecipe", F("version", version), F("stock_profile", stock_profile),
                      F("stock_z_mm", stock_z_mm), F("stock_height_mm", stock_height_mm), F("min_edge_mm", min_edge_mm),
                      F("min_wall_mm", min_wall_mm), F("grind", grind), F("swedge", swedge).omit_if_none())
PLINWARK_SOLID_FIELDS(JimpingRow, "JimpingRow", F("feature_id", feature_id), F("edge", edge), F("start_mm", start_mm),
                      F("pitch_mm", pitch_mm), F("count", count), F("width_mm", width_mm), F("depth_mm", depth_mm),
                      F("length_mm", length_mm), F("face", face))
PLINWARK_SOLID_FIELDS(JimpingRecipe, "JimpingRecipe", F("version", version), F("stock_profile", stock_profile),
                      F("stock_z_mm", stock_z_mm), F("stock_height_mm", stock_height_mm), F("min_wall_mm", min_wall_mm),
                      F("row", row))
PLINWARK_SOLID_FIELDS(MillingCut, "MillingCut", F("feature_id", feature_id), F("style", style),
                      F("direction", direction), F("region_mm", region_mm), F("spacing_mm", spacing_mm),
                      F("width_mm", width_mm), F("depth_mm", depth_mm))
PLINWARK_SOLID_FIELDS(MillingPatternRecipe, "MillingPatternRecipe", F("version", version),
                      F("uncut_topology", uncut_topology), F("stock_profile", stock_profile),
                      F("stock_pockets", stock_pockets), F("stock_z_mm", stock_z_mm),
                      F("stock_height_mm", stock_height_mm), F("cut", cut))

// ---------------------------------------------------------------- operations stack

PLINWARK_SOLID_FIELDS(stack::Thickness, "variant CardOp::Thickness", F("thickness_mm", thickness_mm))
PLINWARK_SOLID_FIELDS(stack::Holes, "variant CardOp::Holes", F("min_wall_mm", min_wall_mm), F("holes", holes))
PLINWARK_SOLID_FIELDS(stack::EdgeBreak, "variant CardOp::EdgeBreak", F("style", style), F("size_mm", size_mm),
                      F("top", top), F("bottom", bottom), F("cutouts", cutouts))

template <>
struct TagNames<stack::CardOp> {
    static constexpr std::string_view names[] = {"thickness", "holes", "edge_break"};
    static constexpr std::string_view expected = "internally tagged enum CardOp";
    static constexpr bool numeric = true;
};

PLINWARK_SOLID_FIELDS(stack::StackCard, "StackCard", F("card_id", card_id), F("enabled", enabled), F("op", op))
PLINWARK_SOLID_FIELDS(StackRecipe, "StackRecipe", F("version", version), F("outline", outline), F("z_mm", z_mm),
                      F("cards", cards))

// ---------------------------------------------------------------- features

PLINWARK_SOLID_FIELDS(primitive::Box, "variant Primitive::Box", F("width", width), F("depth", depth),
                      F("height", height))
PLINWARK_SOLID_FIELDS(primitive::Cylinder, "variant Primitive::Cylinder", F("radius", radius), F("height", height))
PLINWARK_SOLID_FIELDS(primitive::Cone, "variant Primitive::Cone", F("radius", radius), F("height", height))
PLINWARK_SOLID_FIELDS(primitive::Sphere, "variant Primitive::Sphere", F("radius", radius))
PLINWARK_SOLID_FIELDS(primitive::Torus, "variant Primitive::Torus", F("major_radius", major_radius),
                      F("minor_radius", minor_radius))
PLINWARK_SOLID_FIELDS(primitive::Pyramid, "variant Primitive::Pyramid", F("width", width), F("depth", depth),
                      F("height", height))

template <>
struct TagNames<Primitive> {
    static constexpr std::string_view names[] = {"box", "cylinder", "cone", "sphere", "torus", "pyramid"};
    static constexpr std::string_view expected = "internally tagged enum Primitive";
    static constexpr bool numeric = true;
};

PLINWARK_SOLID_FIELDS(RectLoft, "RectLoft", F("origin_mm", origin_mm), F("base_width_mm", base_width_mm),
                      F("base_depth_mm", base_depth_mm), F("top_width_mm", top_width_mm),
                      F("top_depth_mm", top_depth_mm), F("height_mm", height_mm), F("top_offset_mm", top_offset_mm))

PLINWARK_SOLID_FIELDS(feature::Primitive, "variant Feature::Primitive", F("primitive", primitive),
                      F("origin_mm", origin_mm))
PLINWARK_SOLID_FIELDS(feature::Extrude, "variant Feature::Extrude", F("profile", profile), F("z_mm", z_mm),
                      F("height_mm", height_mm))
PLINWARK_SOLID_FIELDS(feature::StockExtrude, "variant Feature::StockExtrude", F("profile", profile),
                      F("pockets", pockets), F("z_mm", z_mm), F("height_mm", height_mm))
PLINWARK_SOLID_FIELDS(feature::Revolve, "variant Feature::Revolve", F("profile", profile),
                      F("axis_origin", axis_origin), F("axis", axis), F("angle_degrees", angle_degrees))
PLINWARK_SOLID_FIELDS(feature::StraightSweep, "variant Feature::StraightSweep", F("profile", profile), F("z_mm", z_mm),
                      F("vector_mm", vector_mm))
PLINWARK_SOLID_FIELDS(feature::RectLoft, "variant Feature::RectLoft", F("recipe", recipe))
PLINWARK_SOLID_FIELDS(feature::PolygonLoft, "variant Feature::PolygonLoft", F("profile", profile), F("z_mm", z_mm),
                      F("height_mm", height_mm), F("top_scale", top_scale), F("top_offset_mm", top_offset_mm))
PLINWARK_SOLID_FIELDS(feature::Swedge, "variant Feature::Swedge", F("recipe", recipe))
PLINWARK_SOLID_FIELDS(feature::MillingPattern, "variant Feature::MillingPattern", F("recipe", recipe))
PLINWARK_SOLID_FIELDS(feature::Grind, "variant Feature::Grind", F("recipe", recipe))
PLINWARK_SOLID_FIELDS(feature::KnifeHoles, "variant Feature::KnifeHoles", F("recipe", recipe))
PLINWARK_SOLID_FIELDS(feature::ModifierStack, "variant Feature::ModifierStack", F("recipe", recipe))
PLINWARK_SOLID_FIELDS(feature::Jimping, "variant Feature::Jimping", F("recipe", recipe))

// A feature is only ever the outermost tagged record of a reading, so its tag
// is a name, never an index.
template <>
struct TagNames<Feature> {
    static constexpr std::string_view names[] = {
        "primitive", "extrude",         "stock_extrude", "revolve",     "straight_sweep", "rect_loft", "polygon_loft",
        "swedge",    "milling_pattern", "grind",         "knife_holes", "modifier_stack", "jimping"};
    static constexpr std::string_view expected = "internally tagged enum Feature";
    static constexpr bool numeric = false;
};

#undef F
#undef PLINWARK_SOLID_FIELDS

}  // namespace plinwark_solid::json_engine
