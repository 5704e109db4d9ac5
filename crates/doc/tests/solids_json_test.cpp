#include <gtest/gtest.h>

#include <string>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_solid/json.hpp"
#include "plinwark_solid/validate.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace solids_json_test {

namespace json = plinwark_support::json;
namespace ps = plinwark_solid;
using plinwark_doc::Drawing;

json::Value topology(std::string_view solid) {
    json::Value t = json::Value::object();
    t.set("schema", json::Value(1));
    t.set("kernel", json::Value("brevane-0.4.1"));
    t.set("solid", *json::parse(solid));
    return t;
}

ps::ProfileLoop rect(double x0, double y0, double x1, double y1) {
    return ps::loop::Polygon{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}};
}

plinwark_support::Shared<ps::Body> body(std::uint64_t id, ps::Feature feature) {
    ps::Body b;
    b.id = id;
    b.name = "Part " + std::to_string(id);
    b.topology = topology(R"({"shells":[{"faces":[1,2.5,-0.0]}]})");
    b.feature = std::move(feature);
    return plinwark_support::make_shared_value<ps::Body>(std::move(b));
}

TEST(DrawingSolids, ModelTravelsWithTheDrawing) {
    Drawing d = Drawing::new_metric();
    const std::string a = "6f1c2a3b-0000-4000-8000-00000000000a";
    const std::string b = "6f1c2a3b-0000-4000-8000-00000000000b";

    auto primitive = body(1, ps::feature::Primitive{ps::primitive::Box{10, 20, 30}, {1, 2, 3}});
    ps::Body placed = *primitive;
    placed.placement.matrix[0][3] = 25.0;
    placed.material = ps::PartMaterial{"magnacut", "CPM MagnaCut"};
    d.solids.bodies.push_back(plinwark_support::make_shared_value<ps::Body>(placed));

    ps::feature::StockExtrude stock{ps::Profile{rect(0, 0, 100, 40), {ps::loop::Circle{{80, 20}, 4}}},
                                    {ps::Pocket{rect(10, 10, 30, 30), 1.5}, ps::Pocket{rect(40, 10, 60, 30), 2.0}},
                                    0.0,
                                    4.0};
    d.solids.bodies.push_back(body(2, stock));

    ps::MillingPatternRecipe milling;
    milling.uncut_topology = topology(R"({"shells":[{"faces":[4,5]}]})");
    milling.stock_profile = ps::Profile{rect(0, 0, 100, 40), {}};
    milling.stock_height_mm = 4.0;
    milling.cut =
        ps::MillingCut{a, ps::MillingStyle::Parallel, ps::MillingDirection::X, {{{10, 10}, {60, 30}}}, 5.0, 1.0, 0.5};
    d.solids.bodies.push_back(body(3, ps::feature::MillingPattern{milling}));

    ps::StackRecipe stack;
    stack.outline = ps::Profile{rect(0, 0, 120, 30), {}};
    stack.cards.push_back(ps::stack::StackCard{b, true, ps::stack::Thickness{3.0}});
    d.solids.bodies.push_back(body(4, ps::feature::ModifierStack{stack}));
    d.solids.next_id = 5;

    const std::string text = json::to_text(d);
    EXPECT_NE(text.find(R"("feature":{"kind":"stock_extrude","profile":)"), std::string::npos);
    auto back = json::from_text<Drawing>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, d);
    EXPECT_EQ(back->solids, d.solids);
    EXPECT_EQ(json::to_text(*back), text);
    // The value tree reads back the same drawing.
    auto tree = json::from_value<Drawing>(json::to_value(d));
    ASSERT_TRUE(tree) << tree.error().message();
    EXPECT_EQ(tree->solids, d.solids);
    // What was read is admitted as a whole.
    EXPECT_TRUE(ps::validate_model(back->solids)) << ps::validate_model(back->solids).error().message();
}

}  // namespace solids_json_test
