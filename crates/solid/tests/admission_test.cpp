#include "plinwark_solid/validate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <string>
#include <thread>

#include "fixtures.hpp"
#include "plinwark_solid/feature_rules.hpp"
#include "plinwark_solid/json.hpp"
#include "plinwark_solid/storage.hpp"
#include "support.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace admission_test {

using namespace solid_fixtures;
using plinwark_support::Shared;
using solid_test::outcome;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const std::string SIZES = std::string(SIZE_MESSAGE);
const std::string COORDS = std::string(COORDINATE_MESSAGE);

Feature box(double w, double d, double h) { return feature::Primitive{primitive::Box{w, d, h}, {0, 0, 0}}; }
Feature revolve(double angle) { return feature::Revolve{plate(10, 10), {0, 0, 0}, {0, 1, 0}, angle}; }

// The body text around a topology whose solid is a string of `n` bytes.
json::Value padded_topology(std::size_t n) { return topology("\"" + std::string(n, 'x') + "\""); }

// A full check that counts its runs and then checks the envelope.
std::atomic<int> full_checks{0};
Check counting_check(const Body& body) {
    ++full_checks;
    return validate_envelope(body);
}

struct CountingHook {
    native::FullCheck previous = native::install_full_check(&counting_check);
    ~CountingHook() { native::install_full_check(previous); }
};

Model model_of(std::vector<Shared<Body>> bodies) {
    Model m;
    m.next_id = 1;
    for (const auto& b : bodies) m.next_id = std::max(m.next_id, b->id + 1);
    m.bodies = std::move(bodies);
    return m;
}

TEST(SolidAdmission, FeatureRules) {
    SwedgeRecipe round_stock = swedge_recipe();
    round_stock.stock_profile = Profile{loop::Circle{{50, 20}, 45}, {}};
    SwedgeRecipe span_hole = swedge_recipe();
    span_hole.stock_profile.holes.push_back(
        loop::SpanChain{{profile_span::Arc{{80, 25}, 3.0, 0.0, 2 * 3.141592653589793}}});
    SwedgeRecipe upper_id = swedge_recipe();
    upper_id.cut.feature_id = "0A1B2C3D-0000-4000-8000-000000000001";
    SwedgeRecipe longest = swedge_recipe();
    longest.stock_profile = plate(700, 200);
    longest.cut = Swedge{UUID_A, {0, 50}, {600, 50}, 100, 30, SwedgeFace::Top, std::nullopt};
    SwedgeRecipe too_long = longest;
    too_long.cut.end_mm.x = 600.001;
    SwedgeRecipe flat = swedge_recipe();
    flat.cut.depth_mm = 0;
    SwedgeRecipe bad_topology = swedge_recipe();
    bad_topology.uncut_topology = *json::parse(R"({"schema":1.0,"kernel":"brevane-0.4.1","solid":{}})");
    struct Case {
        Feature feature;
        std::string expected;
    } cases[] = {
        {box(0.001, 1000, 1000), "ok"},
        {box(0.001, 1000, 1001), "Solid aspect ratio exceeds 1,000,000"},
        {feature::Primitive{primitive::Sphere{1e6}, {0, 0, 0}}, "ok"},
        {feature::Primitive{primitive::Torus{2, 2}, {0, 0, 0}}, "Invalid torus radii"},
        {feature::Primitive{primitive::Torus{2, 2}, {0, NaN, 0}}, COORDS},
        {feature::Primitive{primitive::Torus{NaN, 1}, {0, 0, 0}}, SIZES},
        {feature::Primitive{primitive::Cylinder{0.0005, 10}, {0, 0, 0}}, SIZES},
        {feature::Extrude{plate(10, 10), 999'999, -5}, "ok"},
        {feature::Extrude{plate(10, 10), 0, 0}, SIZES},
        {revolve(360), "ok"},
        {revolve(0), "Invalid revolve feature angle"},
        {revolve(-90), "Invalid revolve feature angle"},
        {revolve(360.5), "Invalid revolve feature angle"},
        {revolve(NaN), "Invalid revolve feature angle"},
        {feature::Revolve{plate(10, 10), {0, 0, 0}, {0, 0, 0}, 90}, "ok"},
        {feature::Swedge{swedge_recipe()}, "ok"},
        {feature::Swedge{round_stock}, "ok"},
        {feature::Swedge{span_hole}, "Swedge editing of exact cubic profiles is not supported"},
        {feature::Swedge{upper_id}, "Swedge feature_id must be a nonzero canonical lowercase UUID"},
        {feature::Swedge{longest}, "ok"},
        {feature::Swedge{too_long}, "Swedge requires length 0.1–600 mm, width 0.1–100 mm and depth <=30 mm"},
        {feature::Swedge{flat}, "Swedge requires length 0.1–600 mm, width 0.1–100 mm and depth <=30 mm"},
        {feature::Swedge{bad_topology}, "Unsupported or missing native solid topology version"},
        {feature::MillingPattern{milling_recipe()}, "ok"},
        {feature::ModifierStack{StackRecipe{}}, outcome(stack::validate_recipe(StackRecipe{}))},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(validate_feature(c.feature)), c.expected) << json::to_text(c.feature);

    EXPECT_EQ(outcome(check_swedge_wall(Swedge{UUID_A, {0, 0}, {10, 0}, 5, 2, SwedgeFace::Both, std::nullopt}, 4)),
              "A 2 mm deep swedge in a 4 mm blade leaves 0 mm of steel between the two faces. Leave at least 0.5 mm: "
              "use a depth of 1.75 mm or less.");
    EXPECT_EQ(outcome(check_swedge_wall(Swedge{UUID_A, {0, 0}, {10, 0}, 5, 2, SwedgeFace::Top, std::nullopt}, 4)),
              "ok");
}

TEST(SolidAdmission, MillingRecipe) {
    auto with = [](auto edit) {
        MillingPatternRecipe m = milling_recipe();
        edit(m);
        return outcome(validate_milling_recipe(m));
    };
    EXPECT_EQ(with([](auto&) {}), "ok");
    EXPECT_EQ(with([](auto& m) {
                  m.version = 0;
                  m.stock_height_mm = NaN;
              }),
              "Unsupported retained milling recipe version");
    EXPECT_EQ(with([](auto& m) { m.version = 2; }), "Unsupported retained milling recipe version");
    EXPECT_EQ(with([](auto& m) {
                  m.stock_pockets.assign(33, Pocket{square(10, 10, 20, 20), 1.0});
                  m.cut.feature_id = "nil";
              }),
              "Stock supports at most 32 pockets");
    EXPECT_EQ(with([](auto& m) { m.cut.feature_id = "00000000-0000-0000-0000-000000000000"; }),
              "Milling feature ID must be a nonzero canonical lowercase UUID");
    EXPECT_EQ(with([](auto& m) { m.cut.feature_id = "00000000-0000-0000-0000-000000000001"; }), "ok");
    EXPECT_EQ(with([](auto& m) { m.cut.width_mm = 4.5; }),
              "Pattern requires a finite bounded region, angle, spacing, width and depth");
    EXPECT_EQ(with([](auto& m) {
                  m.stock_height_mm = 3;
                  m.cut.depth_mm = 2.999;
              }),
              "Milling depth must preserve the stock floor");
    EXPECT_EQ(with([](auto& m) {
                  m.stock_height_mm = 3;
                  m.cut.depth_mm = 2.998;
              }),
              "ok");
    EXPECT_EQ(with([](auto& m) { m.uncut_topology = json::Value(); }),
              "Unsupported or missing native solid topology version");

    // The whole recipe may take exactly 16 MiB.
    MillingPatternRecipe m = milling_recipe();
    m.uncut_topology = padded_topology(0);
    const std::uint64_t base = json::to_text(m).size();
    m.uncut_topology = padded_topology(MILLING_RECIPE_BUDGET - base);
    EXPECT_EQ(*serialized_size(m, UINT64_MAX, ""), MILLING_RECIPE_BUDGET);
    EXPECT_EQ(outcome(validate_milling_recipe(m)), "ok");
    m.uncut_topology = padded_topology(MILLING_RECIPE_BUDGET - base + 1);
    EXPECT_EQ(outcome(validate_milling_recipe(m)), "Retained milling source exceeds the 16 MiB budget");
}

TEST(SolidAdmission, BodyEnvelope) {
    auto with = [](auto edit) {
        Body b = *body(4, Feature{box(1, 2, 3)});
        edit(b);
        return outcome(validate_envelope(b));
    };
    EXPECT_EQ(with([](Body&) {}), "ok");
    EXPECT_EQ(with([](Body& b) { b.name = "a\tb"; }), "Solid ID and name are invalid");
    EXPECT_EQ(with([](Body& b) { b.placement.matrix[0][0] = 1e-13; }), "Placement inverse exceeds numeric limits");
    EXPECT_EQ(with([](Body& b) { b.feature = revolve(0); }), "Invalid revolve feature angle");
    EXPECT_EQ(with([](Body& b) { b.topology = *json::parse(R"({"schema":1.0,"kernel":"brevane-0.4.1","solid":0})"); }),
              "Unsupported or missing native solid topology version");
    EXPECT_EQ(with([](Body& b) {
                  b.feature.reset();
                  b.topology = topology(
                      R"({"NurbsCurve":{"control_points":[[40000000,0,0,2],[0,0,0,1]],"knot_vec":[0,0,1,1]}})");
              }),
              "Control points exceed coordinate limits");
    // A milling body shares 16 MiB between its topology and the retained one.
    EXPECT_EQ(with([](Body& b) {
                  MillingPatternRecipe m = milling_recipe();
                  m.uncut_topology = padded_topology(9'000'000);
                  b.feature = feature::MillingPattern{m};
                  b.topology = padded_topology(8'000'000);
              }),
              "Milling result and retained source exceed the shared 16 MiB topology budget");

    const Body b = *body(5, Feature{box(1, 2, 3)});
    EXPECT_EQ(*storage_size(b), json::to_text(b).size());
}

TEST(SolidAdmission, ModelRules) {
    std::vector<Shared<Body>> many;
    for (std::uint64_t id = 1; id <= 129; ++id) many.push_back(body(id));
    EXPECT_EQ(outcome(validate_model(model_of(many))), "Solid model exceeds limits or has an invalid next ID");
    many.pop_back();
    EXPECT_EQ(outcome(validate_model(model_of(many))), "ok");
    Model empty;
    empty.next_id = 0;
    EXPECT_EQ(outcome(validate_model(empty)), "Solid model exceeds limits or has an invalid next ID");

    const std::string IDS = "Solid model IDs are duplicated or its next ID is invalid";
    const std::string RETAINED =
        "Retained feature UUIDs must be unique across the complete model; copy/pattern needs fresh host-supplied "
        "feature identities";
    Model twins = model_of({body(3), body(3)});
    EXPECT_EQ(outcome(validate_model(twins)), IDS);
    Model at_next = model_of({body(3)});
    at_next.next_id = 3;
    EXPECT_EQ(outcome(validate_model(at_next)), IDS);
    // Two swedges with one cut identity; a stack card named like a hole of
    // another card; two knife-holes recipes sharing hole identities pass.
    EXPECT_EQ(outcome(validate_model(
                  model_of({body(1, feature::Swedge{swedge_recipe()}), body(2, feature::Swedge{swedge_recipe()})}))),
              RETAINED);
    StackRecipe clash = stack_recipe();
    clash.cards[2].card_id = UUID_C;
    EXPECT_EQ(outcome(validate_model(model_of({body(1, feature::ModifierStack{clash})}))), RETAINED);
    const Feature holes_feature = every_kind()[10];
    EXPECT_EQ(outcome(validate_model(model_of({body(1, holes_feature), body(2, holes_feature)}))), "ok");
    Model bad_material = model_of({body(1)});
    Body with_material = *bad_material.bodies[0];
    with_material.material = PartMaterial{"steel", "Steel"};
    bad_material.bodies[0] = plinwark_support::make_shared_value<Body>(with_material);
    EXPECT_EQ(outcome(validate_model(bad_material)), outcome(PartMaterial::validate(*with_material.material)));
}

TEST(SolidAdmission, DocumentLimit) {
    // Four bodies of 16 MiB each fill the document exactly.
    Body probe = *body(1);
    probe.topology = padded_topology(0);
    const std::uint64_t overhead = json::to_text(probe).size();
    std::vector<Shared<Body>> bodies;
    for (std::uint64_t id = 1; id <= 4; ++id) {
        Body b = *body(id);
        b.name = "Part " + std::to_string(id);
        b.topology = padded_topology(DOCUMENT_LIMIT / 4 - overhead);
        bodies.push_back(plinwark_support::make_shared_value<Body>(std::move(b)));
    }
    std::uint64_t total = 0;
    for (const auto& b : bodies) total += *serialized_size(*b, UINT64_MAX, "");
    ASSERT_EQ(total, DOCUMENT_LIMIT);
    EXPECT_EQ(outcome(validate_model(model_of(bodies))), "ok");
    Body longer = *bodies[3];
    longer.topology = padded_topology(DOCUMENT_LIMIT / 4 - overhead + 1);
    bodies[3] = plinwark_support::make_shared_value<Body>(std::move(longer));
    EXPECT_EQ(outcome(validate_model(model_of(bodies))), "Solid model exceeds the 64 MiB document limit");
}

TEST(SolidAdmission, CacheSparesTheFullCheck) {
    CountingHook hook;
    const Shared<Body> a = body(1);
    const Model m = model_of({a});
    full_checks = 0;
    ASSERT_EQ(outcome(validate_model_with_cache(m, true)), "ok");
    EXPECT_EQ(full_checks, 1);
    EXPECT_TRUE(admission::holds(a));
    // The same shared body is checked by its envelope only.
    ASSERT_EQ(outcome(validate_model_with_cache(m, true)), "ok");
    EXPECT_EQ(full_checks, 1);
    // Without the cache consulted, the full check runs.
    ASSERT_EQ(outcome(validate_model(m)), "ok");
    EXPECT_EQ(full_checks, 2);
    // A deep copy is another object: full check.
    const Model copy = model_of({plinwark_support::make_shared_value<Body>(*a)});
    ASSERT_EQ(outcome(validate_model_with_cache(copy, true)), "ok");
    EXPECT_EQ(full_checks, 3);

    // While another thread holds the lock, validation does not wait: it runs
    // the full check.
    std::mutex gate;
    std::condition_variable cv;
    bool held = false;
    bool release = false;
    std::thread holder([&] {
        auto lock = admission::hold();
        {
            std::lock_guard<std::mutex> g(gate);
            held = true;
        }
        cv.notify_all();
        std::unique_lock<std::mutex> g(gate);
        cv.wait(g, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> g(gate);
        cv.wait(g, [&] { return held; });
    }
    EXPECT_EQ(outcome(validate_model_with_cache(m, true)), "ok");
    EXPECT_EQ(full_checks, 4);
    {
        std::lock_guard<std::mutex> g(gate);
        release = true;
    }
    cv.notify_all();
    holder.join();

    // After 129 further bodies have passed, the first has left the queue.
    std::vector<Shared<Body>> first, second;
    for (std::uint64_t id = 1; id <= 128; ++id) first.push_back(body(id));
    second.push_back(body(200));
    ASSERT_EQ(outcome(validate_model_with_cache(model_of(first), true)), "ok");
    EXPECT_TRUE(admission::holds(first.front()));
    ASSERT_EQ(outcome(validate_model_with_cache(model_of(second), true)), "ok");
    EXPECT_FALSE(admission::holds(first.front()));
    EXPECT_TRUE(admission::holds(first[1]));
    EXPECT_TRUE(admission::holds(second.front()));
    EXPECT_EQ(admission::size(), ADMISSION_CACHE_CAPACITY);
}

}  // namespace admission_test
