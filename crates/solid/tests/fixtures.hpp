#pragma once
// Small records of every solid kind, shared by the JSON and admission tests.

#include <string>
#include <vector>

#include "plinwark_solid/feature.hpp"
#include "plinwark_solid/model.hpp"
#include "plinwark_support/json.hpp"

namespace solid_fixtures {

using namespace plinwark_solid;
namespace json = plinwark_support::json;

inline const std::string UUID_A = "0a1b2c3d-0000-4000-8000-000000000001";
inline const std::string UUID_B = "0a1b2c3d-0000-4000-8000-000000000002";
inline const std::string UUID_C = "0a1b2c3d-0000-4000-8000-000000000003";
inline const std::string UUID_D = "0a1b2c3d-0000-4000-8000-000000000004";

inline ProfileLoop square(double x0, double y0, double x1, double y1) {
    return loop::Polygon{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}};
}

inline Profile plate(double w, double h) { return Profile{square(0, 0, w, h), {}}; }

// A stored topology: schema, kernel and a small solid.
inline json::Value topology(std::string_view solid = R"({"faces":[1.5,2]})") {
    json::Value t = json::Value::object();
    t.set("schema", json::Value(1));
    t.set("kernel", json::Value("brevane-0.4.1"));
    t.set("solid", *json::parse(solid));
    return t;
}

// A profile holding a loop of every kind: a bulged polygon outside, a
// circle, a cubic chain and a mixed chain inside.
inline Profile every_loop() {
    Profile p;
    p.outer = loop::Polygon{{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, {0.0, 0.25, 0.0, -0.5}};
    p.holes.push_back(loop::Circle{{10, 10}, 2.5});
    p.holes.push_back(loop::CubicChain{
        {CubicSpan{{20, 20}, {21, 22}, {23, 22}, {24, 20}}, CubicSpan{{24, 20}, {23, 18}, {21, 18}, {20, 20}}}});
    p.holes.push_back(loop::SpanChain{{profile_span::Line{{30, 20}, {40, 20}},
                                       profile_span::Cubic{{40, 20}, {41, 22}, {39, 24}, {40, 25}},
                                       profile_span::Arc{{35, 25}, 5.0, 0.0, 3.141592653589793}}});
    return p;
}

inline Swedge swedge_cut(const std::string& id = UUID_A) {
    return Swedge{id, {10, 10}, {40, 10}, 5.0, 1.0, SwedgeFace::Both, SwedgeAnchor::Start};
}

inline std::vector<KnifeHole> holes() {
    return {
        KnifeHole{UUID_B, {20, 25}, 4.0, hole_kind::Simple{}, hole_depth::Through{}, HoleFace::Top},
        KnifeHole{UUID_C, {40, 25}, 4.0, hole_kind::Counterbore{7.0, 1.0}, hole_depth::Blind{2.0}, HoleFace::Bottom},
        KnifeHole{UUID_D, {60, 25}, 3.0, hole_kind::Countersink{6.0, 90.0}, hole_depth::Through{}, HoleFace::Top},
    };
}

inline StackRecipe stack_recipe() {
    StackRecipe s;
    s.outline = plate(100, 50);
    s.z_mm = 0.0;
    s.cards.push_back(stack::StackCard{UUID_A, true, stack::Thickness{3.0}});
    s.cards.push_back(stack::StackCard{UUID_B, true, stack::Holes{1.0, holes()}});
    s.cards.push_back(
        stack::StackCard{UUID_C, false, stack::EdgeBreak{stack::BreakStyle::Round, 0.5, true, false, true}});
    return s;
}

inline MillingPatternRecipe milling_recipe() {
    MillingPatternRecipe m;
    m.uncut_topology = topology();
    m.stock_profile = plate(100, 50);
    m.stock_pockets.push_back(Pocket{square(10, 10, 20, 20), 1.0});
    m.stock_z_mm = 0.0;
    m.stock_height_mm = 4.0;
    m.cut = MillingCut{UUID_A, MillingStyle::Crosshatch, MillingDirection::Y, {{{30, 10}, {60, 40}}}, 5.0, 1.0, 0.5};
    return m;
}

inline SwedgeRecipe swedge_recipe() { return SwedgeRecipe{topology(), plate(100, 50), 0.0, 4.0, swedge_cut()}; }

// One feature of every kind, in variant order.
inline std::vector<Feature> every_kind() {
    std::vector<Feature> out;
    out.push_back(feature::Primitive{primitive::Cylinder{2.5, 12.5}, {1.5, 0.5, 0.25}});
    out.push_back(feature::Extrude{every_loop(), 0.0, -5.0});
    out.push_back(feature::StockExtrude{plate(100, 50), {Pocket{square(10, 10, 20, 20), 1.5}}, 0.0, 4.0});
    out.push_back(feature::Revolve{plate(10, 20), {0, 0, 0}, {0, 1, 0}, 360.0});
    out.push_back(feature::StraightSweep{plate(10, 10), 1.0, {0, 0, 25}});
    out.push_back(feature::RectLoft{RectLoft{{1, 2, 3}, 40, 30, 20, 10, 15, {1, -1}}});
    out.push_back(feature::PolygonLoft{plate(10, 10), 0.0, 5.0, 0.5, {1, 2}});
    out.push_back(feature::Swedge{swedge_recipe()});
    out.push_back(feature::MillingPattern{milling_recipe()});
    GrindRecipe g;
    g.stock_profile = plate(100, 30);
    g.stock_height_mm = 4.0;
    g.min_edge_mm = 0.2;
    g.min_wall_mm = 1.0;
    g.grind = GrindSpec{UUID_B, GrindKind::Chisel, 0, 1, 10.0, grind_drive::Angle{20.0}, GrindSide::Bottom};
    g.swedge = swedge_cut(UUID_C);
    out.push_back(feature::Grind{g});
    KnifeHolesRecipe h;
    h.version = 2;
    h.stock_profile = plate(100, 50);
    h.stock_height_mm = 4.0;
    h.min_wall_mm = 1.0;
    h.holes = holes();
    h.edge_break = RecipeEdgeBreak{RecipeBreakStyle::Chamfer, 0.5, true, true};
    out.push_back(feature::KnifeHoles{h});
    out.push_back(feature::ModifierStack{stack_recipe()});
    JimpingRecipe j;
    j.stock_profile = plate(100, 30);
    j.stock_height_mm = 4.0;
    j.min_wall_mm = 1.0;
    j.row = JimpingRow{UUID_D, 2, 5.0, 2.0, 6, 1.0, 0.5, 3.0, JimpingFace::Both};
    out.push_back(feature::Jimping{j});
    return out;
}

inline plinwark_support::Shared<Body> body(std::uint64_t id, std::optional<Feature> feature = std::nullopt) {
    Body b;
    b.id = id;
    b.name = "Part " + std::to_string(id);
    b.topology = topology();
    b.feature = std::move(feature);
    return plinwark_support::make_shared_value<Body>(std::move(b));
}

}  // namespace solid_fixtures
