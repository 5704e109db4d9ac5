#include "plinwark_solid/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fixtures.hpp"
#include "plinwark_solid/storage.hpp"
#include "plinwark_support/json/finite.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace json_test {

using namespace solid_fixtures;

template <class T>
std::string read_text(std::string_view text) {
    auto r = json::from_text<T>(text);
    return r ? std::string("ok") : r.error().text();
}

template <class T>
std::string read_tree(std::string_view text) {
    auto r = json::from_value<T>(*json::parse(text));
    return r ? std::string("ok") : r.error().text();
}

template <class T>
std::string read_buffered(std::string_view text) {
    auto r = json::from_buffered<T>(*json::parse_buffered(text));
    return r ? std::string("ok") : r.error().text();
}

// A feature text around a recipe or a profile.
std::string extrude(std::string_view profile) {
    return R"({"kind":"extrude","profile":)" + std::string(profile) + R"(,"z_mm":0,"height_mm":1})";
}
std::string outer(std::string_view loop) { return extrude(R"({"outer":)" + std::string(loop) + R"(,"holes":[]})"); }

TEST(SolidJson, EveryKindRoundTripsWithKindFirst) {
    for (const Feature& f : every_kind()) {
        const std::string tag(feature_tag(f));
        const std::string text = json::to_text(f);
        EXPECT_EQ(text.rfind(R"({"kind":")" + tag + "\",", 0), 0u) << text;
        auto back = json::from_text<Feature>(text);
        ASSERT_TRUE(back) << tag << ": " << back.error().message();
        EXPECT_EQ(*back, f) << tag;
        EXPECT_EQ(json::to_text(*back), text) << tag;
        // The value tree sorts its keys; it still reads back the same.
        auto tree = json::from_value<Feature>(json::to_value(f));
        ASSERT_TRUE(tree) << tag << ": " << tree.error().message();
        EXPECT_EQ(*tree, f) << tag;
        // Counting writes no text and counts what the text writer writes.
        auto size = serialized_size(f, 1u << 20, "too large");
        ASSERT_TRUE(size) << tag;
        EXPECT_EQ(*size, text.size()) << tag;
        // A body carrying the recipe round-trips as a whole.
        const auto b = body(3, f);
        const std::string body_text = json::to_text(*b);
        auto read = json::from_text<Body>(body_text);
        ASSERT_TRUE(read) << tag << ": " << read.error().message();
        EXPECT_EQ(*read, *b);
        EXPECT_EQ(json::to_text(*read), body_text);
    }
}

TEST(SolidJson, MembersInDeclaredOrder) {
    const auto kinds = every_kind();
    const auto stack = stack_recipe();
    KnifeHolesRecipe v1;
    v1.stock_profile = plate(1, 1);
    GrindSpec flat{UUID_A, GrindKind::Flat, 1, 2, 3.0, grind_drive::EdgeThickness{0.5}, std::nullopt};
    Swedge unanchored = swedge_cut();
    unanchored.fixed_anchor.reset();
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {json::to_text(kinds[0]),
         R"({"kind":"primitive","primitive":{"kind":"cylinder","radius":2.5,"height":12.5},"origin_mm":[1.5,0.5,0.25]})"},
        {json::to_text(Feature{feature::Primitive{primitive::Box{10.5, 20.25, 30.125}, {0, 0, 0}}}),
         R"({"kind":"primitive","primitive":{"kind":"box","width":10.5,"depth":20.25,"height":30.125},)"
         R"("origin_mm":[0.0,0.0,0.0]})"},
        {json::to_text(ProfileLoop{loop::Circle{{0, 0}, 5}}), R"({"kind":"circle","center":[0.0,0.0],"radius":5.0})"},
        {json::to_text(plate(1, 1)),
         R"({"outer":{"kind":"polygon","points":[[0.0,0.0],[1.0,0.0],[1.0,1.0],[0.0,1.0]],"bulges":[]},"holes":[]})"},
        {json::to_text(ProfileSpan{profile_span::Arc{{1, 2}, 3, 0, 1}}),
         R"({"kind":"arc","center":[1.0,2.0],"radius":3.0,"start_angle":0.0,"sweep":1.0})"},
        {json::to_text(stack.cards[0]),
         R"({"card_id":")" + UUID_A + R"(","enabled":true,"op":{"kind":"thickness","thickness_mm":3.0}})"},
        {json::to_text(stack::CardOp{stack::Holes{1.0, {}}}), R"({"kind":"holes","min_wall_mm":1.0,"holes":[]})"},
        {json::to_text(stack.cards[2].op),
         R"({"kind":"edge_break","style":"round","size_mm":0.5,"top":true,"bottom":false,"cutouts":true})"},
        {json::to_text(holes()[1]), R"({"feature_id":")" + UUID_C +
                                        R"(","center_mm":[40.0,25.0],"diameter_mm":4.0,"kind":{"kind":"counterbore",)"
                                        R"("bore_diameter_mm":7.0,"bore_depth_mm":1.0},"depth":{"kind":"blind",)"
                                        R"("depth_mm":2.0},"from":"bottom"})"},
        {json::to_text(HoleKind{hole_kind::Simple{}}), R"({"kind":"simple"})"},
        {json::to_text(v1), R"({"version":1,"stock_profile":{"outer":{"kind":"polygon","points":[[0.0,0.0],[1.0,0.0],)"
                            R"([1.0,1.0],[0.0,1.0]],"bulges":[]},"holes":[]},"stock_z_mm":0.0,"stock_height_mm":0.0,)"
                            R"("min_wall_mm":0.0,"holes":[]})"},
        {json::to_text(flat), R"({"feature_id":")" + UUID_A +
                                  R"(","kind":"flat","first_segment":1,"segment_count":2,"height_mm":3.0,)"
                                  R"("drive":{"kind":"edge_thickness","edge_mm":0.5},"side":null})"},
        {json::to_text(unanchored), R"({"feature_id":")" + UUID_A +
                                        R"(","start_mm":[10.0,10.0],"end_mm":[40.0,10.0],"width_mm":5.0,)"
                                        R"("depth_mm":1.0,"face":"both","fixed_anchor":null})"},
        {json::to_text(milling_recipe().cut),
         R"({"feature_id":")" + UUID_A +
             R"(","style":"crosshatch","direction":"y","region_mm":[[30.0,10.0],[60.0,40.0]],)"
             R"("spacing_mm":5.0,"width_mm":1.0,"depth_mm":0.5})"},
        {json::to_text(PartMaterial{"d2", "D2"}), R"({"id":"d2","name":"D2"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
    // The value tree holds the keys sorted.
    EXPECT_EQ(json::print(json::to_value(RecipeEdgeBreak{RecipeBreakStyle::Round, 1.0, true, false})),
              R"({"bottom":false,"distance_mm":1.0,"style":"round","top":true})");
}

TEST(SolidJson, BodyPlacementAndShortArrays) {
    Body b = *body(7);
    const std::string head = R"({"id":7,"name":"Part 7","topology":{"kernel":"brevane-0.4.1","schema":1,)"
                             R"("solid":{"faces":[1.5,2]}},"feature":null)";
    EXPECT_EQ(json::to_text(b), head + "}");
    b.placement.matrix[1][3] = -0.0;
    EXPECT_EQ(json::to_text(b), head + "}");
    b.placement.matrix[1][3] = 1e-300;
    EXPECT_EQ(json::to_text(b), head + R"(,"placement":{"matrix":[[1.0,0.0,0.0,0.0],[0.0,1.0,0.0,1e-300],)"
                                       R"([0.0,0.0,1.0,0.0]]}})");
    b.material = PartMaterial{"magnacut", "CPM MagnaCut"};
    const std::string full = json::to_text(b);
    EXPECT_NE(full.find(R"(,"material":{"id":"magnacut","name":"CPM MagnaCut"}})"), std::string::npos);
    auto back = json::from_text<Body>(full);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, b);

    auto seven = json::from_text<Body>(R"([7, "a", {"schema":1}, null])");
    ASSERT_TRUE(seven) << seven.error().message();
    EXPECT_EQ(seven->id, 7u);
    EXPECT_FALSE(seven->feature);
    EXPECT_TRUE(seven->placement.is_identity());
    EXPECT_FALSE(seven->material);
    // A six-element swedge has no anchor; a six-element grind spec no side.
    auto six = json::from_buffered<Swedge>(*json::parse_buffered(R"(["id",[0,0],[1,0],1,1,"top"])"));
    ASSERT_TRUE(six) << six.error().message();
    EXPECT_FALSE(six->fixed_anchor);
    auto spec =
        json::from_buffered<GrindSpec>(*json::parse_buffered(R"(["id","flat",0,1,2,{"kind":"angle","degrees":20}])"));
    ASSERT_TRUE(spec) << spec.error().message();
    EXPECT_FALSE(spec->side);
    // Object forms: members in any order; a missing optional is absent.
    auto spec2 = json::from_buffered<GrindSpec>(*json::parse_buffered(
        R"({"drive":["angle",20],"height_mm":2,"segment_count":1,"first_segment":0,"kind":"flat","feature_id":"id"})"));
    ASSERT_TRUE(spec2) << spec2.error().message();
    EXPECT_EQ(*spec2, *spec);
}

TEST(SolidJson, ReadingRefusals) {
    using Reader = std::string (*)(std::string_view);
    struct Case {
        Reader read;
        std::string text;
        std::string expected;
    } cases[] = {
        // Bodies and models.
        {read_text<Body>, R"([7, "a"])", "invalid length 2, expected struct Body with 6 elements"},
        {read_text<Body>, R"({"topology":{}})", "missing field `id`"},
        {read_text<Body>, R"({"id":1,"name":"a","topology":{},"layer":0})",
         "unknown field `layer`, expected one of `id`, `name`, `topology`, `feature`, `placement`, `material`"},
        {read_text<Body>, R"({"id":1,"name":"a","topology":{},"placement":null})",
         "invalid type: null, expected struct Placement"},
        {read_text<Body>, R"({"id":1,"name":"a","topology":{},"feature":"extrude"})",
         "invalid type: string \"extrude\", expected internally tagged enum Feature"},
        {read_text<Body>, R"({"id":1,"name":"a","topology":{},"feature":nul})", "expected ident"},
        {read_text<Body>, R"([1,"a",{},null,{"matrix":[[1,0,0,0],[0,1,0,0],[0,0,1,0]]},null,3])",
         "trailing characters"},
        {read_text<Model>, R"({"bodies":[]})", "missing field `next_id`"},
        // Placements and materials.
        {read_text<Placement>, R"({"matrix":[[1,0,0,0],[0,1,0,0],[0,0,1,0]],"scale":1})",
         "unknown field `scale`, expected `matrix`"},
        {read_text<Placement>, R"({})", "missing field `matrix`"},
        {read_text<Placement>, R"({"matrix":[[1,0,0,0],[0,1,0,0]]})",
         "invalid length 2, expected an array of length 3"},
        {read_text<Placement>, R"({"matrix":[[1,0,0],[0,1,0,0],[0,0,1,0]]})",
         "invalid length 3, expected an array of length 4"},
        {read_text<PartMaterial>, R"({"id":"d2"})", "missing field `name`"},
        {read_text<PartMaterial>, R"({"id":"d2","name":"D2","grade":1})",
         "unknown field `grade`, expected `id` or `name`"},
        // The tag scan.
        {read_text<Feature>, R"({"kind":"grind","profile":{},"recipe":{}})",
         "unknown field `profile`, expected `recipe`"},
        {read_text<Feature>, R"({"kind":"rect_loft","kind":"rect_loft","recipe":[]})", "duplicate field `kind`"},
        {read_text<Feature>, R"({"recipe":{}})", "missing field `kind`"},
        {read_text<Feature>, R"([])", "missing field `kind`"},
        {read_text<Feature>, R"({"kind":1,"recipe":{}})", "invalid type: integer `1`, expected variant identifier"},
        {read_text<Feature>, R"({"kind":"Extrude"})",
         "unknown variant `Extrude`, expected one of `primitive`, `extrude`, `stock_extrude`, `revolve`, "
         "`straight_sweep`, `rect_loft`, `polygon_loft`, `swedge`, `milling_pattern`, `grind`, `knife_holes`, "
         "`modifier_stack`, `jimping`"},
        {read_text<Feature>, R"({"kind":"primitive","primitive":{"kind":6,"radius":1},"origin_mm":[0,0,0]})",
         "invalid value: integer `6`, expected variant index 0 <= i < 6"},
        {read_text<Feature>, R"({"kind":"primitive","primitive":{"kind":3,"radius":1},"origin_mm":[0,0]})",
         "invalid length 2, expected an array of length 3"},
        {read_text<Feature>, R"(["primitive",{"kind":"sphere","radius":1}])",
         "invalid length 1, expected struct variant Feature::Primitive with 2 elements"},
        {read_text<Feature>, R"(["rect_loft",[[0,0,0],1,1,1,1,1]])",
         "invalid length 6, expected struct RectLoft with 7 elements"},
        {read_text<Feature>, R"({"kind":"primitive","primitive":["torus",1],"origin_mm":[0,0,0]})",
         "invalid length 1, expected struct variant Primitive::Torus with 2 elements"},
        // Loops and spans.
        {read_text<Feature>, outer(R"(["circle",[0,0]])"),
         "invalid length 1, expected struct variant ProfileLoop::Circle with 2 elements"},
        {read_text<Feature>, outer(R"(["circle",[0,0],5,6])"), "invalid length 3, expected 2 elements in sequence"},
        {read_text<Feature>, outer(R"({"kind":4,"center":[0,0],"radius":1})"),
         "invalid value: integer `4`, expected variant index 0 <= i < 4"},
        {read_tree<Profile>, R"({"outer":{"kind":1,"center":[0,0],"radius":1},"holes":[]})",
         "invalid type: integer `1`, expected variant identifier"},
        {read_text<Feature>, outer(R"({"kind":"circle","kind":"circle","center":[0,0],"radius":1})"),
         "duplicate field `kind`"},
        {read_text<Feature>, outer(R"({"kind":"Polygon","points":[],"bulges":[]})"),
         "unknown variant `Polygon`, expected one of `polygon`, `circle`, `cubic_chain`, `span_chain`"},
        {read_text<Feature>, outer(R"({"kind":"polygon","points":[],"radius":1})"),
         "unknown field `radius`, expected `points` or `bulges`"},
        {read_text<Feature>, outer(R"({"kind":"polygon","points":[]})"), "missing field `bulges`"},
        {read_text<Feature>, outer(R"({"kind":"circle"})"), "missing field `center`"},
        {read_text<Feature>, outer(R"({"kind":"circle","center":[0,0],"radius":null})"),
         "invalid type: null, expected f64"},
        {read_text<Feature>, outer(R"({"kind":"circle","center":[0,0,0],"radius":1})"),
         "invalid length 3, expected 2 elements in sequence"},
        {read_text<Feature>, outer(R"({"kind":"circle","center":[0],"radius":1})"),
         "invalid length 1, expected an array of length 2"},
        {read_text<Feature>, outer(R"(["cubic_chain"])"),
         "invalid length 0, expected struct variant ProfileLoop::CubicChain with 1 element"},
        {read_text<Feature>, outer(R"(["cubic_chain",[{"kind":"cubic","start":[0,0]}]])"),
         "unknown field `kind`, expected one of `start`, `control1`, `control2`, `end`"},
        {read_text<Feature>, outer(R"(["cubic_chain",[[[0,0],[1,1],[2,2]]]])"),
         "invalid length 3, expected struct CubicSpan with 4 elements"},
        {read_text<Feature>, outer(R"({"kind":"span_chain","spans":[],"closed":true})"),
         "unknown field `closed`, expected `spans`"},
        {read_text<Feature>, outer(R"(["span_chain",[{"kind":"arc","center":[0,0],"radius":1,"start_angle":0}]])"),
         "missing field `sweep`"},
        {read_text<Feature>, outer("5"), "invalid type: integer `5`, expected internally tagged enum ProfileLoop"},
        {read_text<Feature>, extrude(R"([{"kind":"circle","center":[0,0],"radius":1}])"),
         "invalid length 1, expected struct Profile with 2 elements"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.expected) << c.text;
    // Refusals read from text carry the position past the buffered feature.
    auto r = json::from_text<Feature>(outer(R"(["circle",[0,0]])"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().line(), 1u);
    EXPECT_NE(r.error().column(), 0u);
}

TEST(SolidJson, NestedRecordRefusals) {
    using Reader = std::string (*)(std::string_view);
    const std::string hole = R"("feature_id":"h","center_mm":[0,0],"diameter_mm":5,"from":"top")";
    struct Case {
        Reader read;
        std::string text;
        std::string expected;
    } cases[] = {
        {read_buffered<HoleKind>, R"({"kind":"simple","bore_diameter_mm":3})", "ok"},
        {read_buffered<HoleKind>, R"(["simple",3])", "invalid length 1, expected 0 elements in sequence"},
        {read_buffered<HoleKind>, R"(["countersink",6])",
         "invalid length 1, expected struct variant HoleKind::Countersink with 2 elements"},
        {read_buffered<HoleDepth>, R"({"kind":"blind"})", "missing field `depth_mm`"},
        {read_buffered<HoleDepth>, R"({"kind":"deep"})", "unknown variant `deep`, expected `through` or `blind`"},
        {read_buffered<KnifeHole>, "{" + hole + R"(,"kind":{"kind":"simple"},"depth":{"kind":1,"depth_mm":2}})", "ok"},
        {read_buffered<KnifeHole>,
         R"({"feature_id":"h","center_mm":[0,0],"diameter_mm":5,"kind":{"kind":"simple"},)"
         R"("depth":{"kind":"through"},"from":"Top"})",
         "unknown variant `Top`, expected `top` or `bottom`"},
        {read_buffered<KnifeHole>, R"({"feature_id":"h","center_mm":[0,0,1]})",
         "invalid length 3, expected 2 elements in sequence"},
        {read_buffered<KnifeHole>, R"(["h",[0,0],5,{"kind":"simple"},{"kind":"through"}])",
         "invalid length 5, expected struct KnifeHole with 6 elements"},
        {read_buffered<KnifeHolesRecipe>, R"({"version":2.0})", "invalid type: floating point `2.0`, expected u8"},
        {read_buffered<KnifeHolesRecipe>, R"({"version":256})", "invalid value: integer `256`, expected u8"},
        {read_buffered<KnifeHolesRecipe>, R"({"extra":1})",
         "unknown field `extra`, expected one of `version`, `stock_profile`, `stock_z_mm`, `stock_height_mm`, "
         "`min_wall_mm`, `holes`, `edge_break`"},
        {read_buffered<RecipeEdgeBreak>, R"({"style":"chamfer","distance_mm":1,"top":true})", "missing field `bottom`"},
        {read_buffered<SwedgeRecipe>, R"({"stock_profile":[]})",
         "invalid length 0, expected struct Profile with 2 elements"},
        {read_buffered<SwedgeRecipe>, R"({"stock_z_mm":0})", "missing field `uncut_topology`"},
        {read_buffered<Swedge>, R"(["id",[0,0],[1,0],1,1,{"both":{}},"end"])", "ok"},
        {read_buffered<Swedge>, R"(["id",[0,0],[1,0],1,1,2,1])", "ok"},
        {read_buffered<Swedge>, R"(["id",[0,0],[1,0],1,1,3])",
         "invalid value: integer `3`, expected variant index 0 <= i < 3"},
        {read_buffered<Swedge>, R"(["id",[0,0],[1,0],1,1,"top","middle"])",
         "unknown variant `middle`, expected `start` or `end`"},
        {read_buffered<Swedge>, R"(["id",[0,0],[1,0],1,1,{"top":null,"both":null}])",
         "invalid value: map, expected map with a single key"},
        {read_buffered<Swedge>, R"(["id",[0,0],[1,0],1,1,true])",
         "invalid type: boolean `true`, expected string or map"},
        {read_buffered<Swedge>, R"(["id",[0,0],[1,0],1])", "invalid length 4, expected struct Swedge with 7 elements"},
        {read_buffered<Pocket>, R"([{"kind":"circle","center":[0,0],"radius":1},2])", "ok"},
        {read_buffered<Pocket>, R"([{"kind":"circle","center":[0,0],"radius":1}])",
         "invalid length 1, expected struct Pocket with 2 elements"},
        {read_buffered<GrindDrive>, R"({"kind":"angle"})", "missing field `degrees`"},
        {read_buffered<GrindDrive>, R"({"kind":"angle","degrees":20,"edge_mm":1})",
         "unknown field `edge_mm`, expected `degrees`"},
        {read_buffered<GrindDrive>, R"({"degrees":20})", "missing field `kind`"},
        {read_buffered<GrindDrive>, R"(["edge_thickness"])",
         "invalid length 0, expected struct variant GrindDrive::EdgeThickness with 1 element"},
        {read_buffered<GrindSpec>, R"(["id","flat",0,1,2])",
         "invalid length 5, expected struct GrindSpec with 7 elements"},
        {read_buffered<GrindSpec>, R"(["id","flat",0,1,2,["angle",20],"top",3])",
         "invalid length 8, expected 7 elements in sequence"},
        {read_buffered<MillingCut>, R"({"direction":"X"})", "unknown variant `X`, expected `x` or `y`"},
        {read_buffered<MillingPatternRecipe>,
         R"({"version":1,"uncut_topology":null,"stock_profile":[)"
         R"({"kind":"circle","center":[0,0],"radius":9},[]],"stock_z_mm":0,)"
         R"("stock_height_mm":1,"cut":["id","parallel","x",[[0,0],[1,1]],1,0.5,0.2]})",
         "missing field `stock_pockets`"},
        {read_buffered<JimpingRecipe>, R"({"rows":[]})",
         "unknown field `rows`, expected one of `version`, `stock_profile`, `stock_z_mm`, `stock_height_mm`, "
         "`min_wall_mm`, `row`"},
        {read_buffered<JimpingRow>, R"({"count":2.0})", "invalid type: floating point `2.0`, expected u32"},
        {read_buffered<stack::StackCard>, R"({"card_id":"c","op":{"kind":"thickness","thickness_mm":3}})",
         "missing field `enabled`"},
        {read_buffered<stack::StackCard>, R"({"card_id":"c","enabled":true,"op":{"thickness_mm":3}})",
         "missing field `kind`"},
        {read_buffered<stack::CardOp>,
         R"({"kind":"edge_break","style":"chamfer","size_mm":1,"top":true,"bottom":true})", "missing field `cutouts`"},
        {read_buffered<stack::CardOp>, R"({"kind":"edge_break","style":"fillet"})",
         "unknown variant `fillet`, expected `chamfer` or `round`"},
        {read_buffered<stack::CardOp>, R"({"kind":2,"style":1,"size_mm":1,"top":true,"bottom":true,"cutouts":false})",
         "ok"},
        {read_buffered<stack::CardOp>, R"({"kind":"edge_break","style":2})",
         "invalid value: integer `2`, expected variant index 0 <= i < 2"},
        {read_buffered<StackRecipe>, R"({"version":300})", "invalid value: integer `300`, expected u8"},
        {read_buffered<StackRecipe>, R"({"version":2,"outline":[["circle",[0,0],1],[]],"z_mm":0,"cards":[]})", "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(c.text), c.expected) << c.text;
}

TEST(SolidJson, EverySinkSeesTheSameMembers) {
    namespace shape = json::shape;
    StackRecipe s;
    s.outline = plate(10, 10);
    s.cards.push_back(stack::StackCard{UUID_A, true, stack::Thickness{3.0}});
    auto cost = [](const auto& v) {
        shape::State state(1'000'000);
        EXPECT_TRUE(json::check_shape(v, state));
        return 1'000'000 - state.work;
    };
    const std::uint64_t outline = cost(s.outline);
    EXPECT_EQ(cost(s), outline + 10);
    shape::State exact(outline + 10);
    EXPECT_TRUE(json::check_shape(s, exact));
    shape::State short_by_one(outline + 9);
    auto refused = json::check_shape(s, short_by_one);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), shape::LIMIT_TEXT);

    // The shape check visits a body's name, topology and recipe, not its id,
    // and a model's bodies, not its next id.
    const Body b = *body(9);
    EXPECT_EQ(cost(b), 1 + 1 + cost(b.topology) + 1);
    Model m;
    m.bodies.push_back(body(9));
    m.next_id = 10;
    EXPECT_EQ(cost(m), 1 + 1 + cost(b));

    // A NaN is null in text and in the tree, and stops the finite check.
    Feature f = feature::Primitive{primitive::Sphere{std::numeric_limits<double>::quiet_NaN()}, {0, 0, 0}};
    EXPECT_EQ(json::to_text(f),
              R"({"kind":"primitive","primitive":{"kind":"sphere","radius":null},"origin_mm":[0.0,0.0,0.0]})");
    json::FiniteCheck check;
    json::Codec<Feature>::write(check, f);
    ASSERT_TRUE(check.failed());
    EXPECT_EQ(check.error().text(), json::FiniteCheck::NON_FINITE);
    // The byte counter and bounded buffer write what the string writer does.
    for (const Feature& k : every_kind()) {
        json::BoundedBytes out;
        ASSERT_TRUE(json::write_text(k, out));
        EXPECT_EQ(out.bytes(), json::to_text(k));
        json::ByteCount count;
        ASSERT_TRUE(json::write_text(k, count));
        EXPECT_EQ(count.count(), out.bytes().size());
    }
}

}  // namespace json_test
