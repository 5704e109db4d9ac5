#pragma once
// The recipe of a native solid body: one of thirteen kinds, seven general
// solid-modeling recipes and six knife operations.

#include <array>
#include <variant>
#include <vector>

#include "plinwark_solid/profile.hpp"
#include "plinwark_solid/recipes.hpp"
#include "plinwark_solid/stack.hpp"

namespace plinwark_solid {

// A point (x, y, z) in millimetres.
using Point3 = std::array<double, 3>;
// A planar position or offset (x, y) in millimetres.
using Pair = std::array<double, 2>;

namespace primitive {
// Spans width along +X, depth along +Y and height along +Z from the origin.
struct Box {
    double width = 0.0;
    double depth = 0.0;
    double height = 0.0;
    friend bool operator==(const Box&, const Box&) = default;
};
struct Cylinder {
    double radius = 0.0;
    double height = 0.0;
    friend bool operator==(const Cylinder&, const Cylinder&) = default;
};
struct Cone {
    double radius = 0.0;
    double height = 0.0;
    friend bool operator==(const Cone&, const Cone&) = default;
};
struct Sphere {
    double radius = 0.0;
    friend bool operator==(const Sphere&, const Sphere&) = default;
};
struct Torus {
    double major_radius = 0.0;
    double minor_radius = 0.0;
    friend bool operator==(const Torus&, const Torus&) = default;
};
struct Pyramid {
    double width = 0.0;
    double depth = 0.0;
    double height = 0.0;
    friend bool operator==(const Pyramid&, const Pyramid&) = default;
};
}  // namespace primitive

// Variant order: Box 0, Cylinder 1, Cone 2, Sphere 3, Torus 4, Pyramid 5.
using Primitive = std::variant<primitive::Box, primitive::Cylinder, primitive::Cone, primitive::Sphere,
                               primitive::Torus, primitive::Pyramid>;

// A loft between two parallel axis-aligned rectangles; the top is centred
// over the base, then shifted by top_offset_mm.
struct RectLoft {
    Point3 origin_mm{};
    double base_width_mm = 0.0;
    double base_depth_mm = 0.0;
    double top_width_mm = 0.0;
    double top_depth_mm = 0.0;
    double height_mm = 0.0;
    Pair top_offset_mm{};
    friend bool operator==(const RectLoft&, const RectLoft&) = default;
};

namespace feature {
struct Primitive {
    plinwark_solid::Primitive primitive;
    Point3 origin_mm{};
    friend bool operator==(const Primitive&, const Primitive&) = default;
};
struct Extrude {
    Profile profile;
    double z_mm = 0.0;
    double height_mm = 0.0;
    friend bool operator==(const Extrude&, const Extrude&) = default;
};
struct StockExtrude {
    Profile profile;
    std::vector<Pocket> pockets;
    double z_mm = 0.0;
    double height_mm = 0.0;
    friend bool operator==(const StockExtrude&, const StockExtrude&) = default;
};
struct Revolve {
    Profile profile;
    Point3 axis_origin{};
    Point3 axis{};
    double angle_degrees = 0.0;
    friend bool operator==(const Revolve&, const Revolve&) = default;
};
struct StraightSweep {
    Profile profile;
    double z_mm = 0.0;
    Point3 vector_mm{};
    friend bool operator==(const StraightSweep&, const StraightSweep&) = default;
};
struct RectLoft {
    plinwark_solid::RectLoft recipe;
    friend bool operator==(const RectLoft&, const RectLoft&) = default;
};
struct PolygonLoft {
    Profile profile;
    double z_mm = 0.0;
    double height_mm = 0.0;
    double top_scale = 1.0;
    Pair top_offset_mm{};
    friend bool operator==(const PolygonLoft&, const PolygonLoft&) = default;
};
struct Swedge {
    SwedgeRecipe recipe;
    friend bool operator==(const Swedge&, const Swedge&) = default;
};
struct MillingPattern {
    MillingPatternRecipe recipe;
    friend bool operator==(const MillingPattern&, const MillingPattern&) = default;
};
struct Grind {
    GrindRecipe recipe;
    friend bool operator==(const Grind&, const Grind&) = default;
};
struct KnifeHoles {
    KnifeHolesRecipe recipe;
    friend bool operator==(const KnifeHoles&, const KnifeHoles&) = default;
};
struct ModifierStack {
    StackRecipe recipe;
    friend bool operator==(const ModifierStack&, const ModifierStack&) = default;
};
struct Jimping {
    JimpingRecipe recipe;
    friend bool operator==(const Jimping&, const Jimping&) = default;
};
}  // namespace feature

// The variant index is the kind's place in declaration order, by which the
// readers dispatch; the tag is the name the kind is written under.
using Feature =
    std::variant<feature::Primitive, feature::Extrude, feature::StockExtrude, feature::Revolve, feature::StraightSweep,
                 feature::RectLoft, feature::PolygonLoft, feature::Swedge, feature::MillingPattern, feature::Grind,
                 feature::KnifeHoles, feature::ModifierStack, feature::Jimping>;

// "primitive", "extrude", ... "jimping".
std::string_view feature_tag(const Feature& f);

}  // namespace plinwark_solid
