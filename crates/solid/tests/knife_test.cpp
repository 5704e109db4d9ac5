#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "plinwark_solid/hole_check.hpp"
#include "plinwark_solid/model.hpp"
#include "plinwark_solid/native/edge_break.hpp"
#include "plinwark_solid/native/holes.hpp"
#include "plinwark_solid/native/swedge.hpp"
#include "plinwark_solid/stack.hpp"
#include "support.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace knife_test {

using namespace plinwark_solid;
using solid_test::circle;
using solid_test::outcome;
using solid_test::rect;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double PI = std::numbers::pi;

KnifeHole hole(std::string id, Point c, double d, HoleKind kind = hole_kind::Simple{},
               HoleDepth depth = hole_depth::Through{}) {
    return KnifeHole{std::move(id), c, d, kind, depth, HoleFace::Top};
}

stack::StackCard card(std::uint32_t n, stack::CardOp op, bool enabled = true) {
    return {stack::derived_identity(7, n), enabled, std::move(op)};
}

StackRecipe plate_stack(double thickness, std::vector<stack::StackCard> more = {}) {
    StackRecipe s;
    s.outline = solid_test::plate(60, 30);
    s.cards.push_back(card(1, stack::Thickness{thickness}));
    for (auto& c : more) s.cards.push_back(std::move(c));
    return s;
}

stack::EdgeBreak chamfer(double size, bool top = true, bool bottom = false) {
    return {stack::BreakStyle::Chamfer, size, top, bottom, false};
}

}  // namespace

TEST(SolidStack, CardKindsAndUuids) {
    EXPECT_EQ(stack::card_kind_from_key("edge_break"), stack::CardKind::EdgeBreak);
    EXPECT_EQ(stack::card_kind_from_key("jimping"), stack::CardKind::Jimping);
    EXPECT_FALSE(stack::card_kind_from_key("Thickness"));
    EXPECT_FALSE(stack::card_kind_from_key("edge-break"));
    EXPECT_FALSE(stack::card_kind_from_key(""));
    EXPECT_TRUE(stack::canonical_uuid("00000000-0000-0000-0000-000000000001"));
    EXPECT_FALSE(stack::canonical_uuid("00000000-0000-0000-0000-000000000000"));
    EXPECT_FALSE(stack::canonical_uuid("0000000A-0000-0000-0000-000000000001"));
    EXPECT_FALSE(stack::canonical_uuid("000000000000000000000000000000000001"));
    StackRecipe s = plate_stack(3, {card(2, stack::Holes{1, {}}), card(3, chamfer(0.5))});
    EXPECT_EQ(s.position(stack::CardKind::Holes), 1u);
    EXPECT_FALSE(s.position(stack::CardKind::Grind));
    EXPECT_EQ(stack::move_refusal(stack::CardKind::Thickness),
              "Thickness is the plate itself, so it always comes first.");
    EXPECT_EQ(stack::move_refusal(stack::CardKind::EdgeBreak),
              "Edge break stays where it is: cards run in a fixed order (Thickness, Holes, Grind, Swedge, Edge break, "
              "Jimping). Moving it would not change the part.");
}

TEST(SolidStack, StructureTable) {
    const std::string order =
        "Cards are out of order or repeated. Each kind appears once, in the order Thickness, Holes, Edge break.";
    const std::string count = "An operations stack holds 1 to 16 cards.";
    auto with = [](auto edit) {
        StackRecipe s = plate_stack(3);
        edit(s);
        return s;
    };
    std::vector<stack::StackCard> sixteen, seventeen;
    struct Case {
        const char* name;
        StackRecipe stack;
        std::string expected;
    } cases[] = {
        {"plain plate", plate_stack(3), "ok"},
        {"version 0", with([](StackRecipe& s) { s.version = 0; }),
         "This part's operations stack was saved by a newer TARKO Brenk. Update Brenk to open it; nothing was "
         "changed."},
        {"version 2", with([](StackRecipe& s) { s.version = 2; }),
         "This part's operations stack was saved by a newer TARKO Brenk. Update Brenk to open it; nothing was "
         "changed."},
        {"no cards", with([](StackRecipe& s) { s.cards.clear(); }), count},
        {"16 cards", with([](StackRecipe& s) {
             for (std::uint32_t i = 0; i < 15; ++i) s.cards.push_back(card(10 + i, stack::Thickness{1}));
         }),
         order},
        {"17 cards", with([](StackRecipe& s) {
             for (std::uint32_t i = 0; i < 16; ++i) s.cards.push_back(card(10 + i, stack::Thickness{1}));
         }),
         count},
        {"first card holes", with([](StackRecipe& s) {
             s.cards.front().op = stack::Holes{1, {}};
         }),
         "The first card of an operations stack must be Thickness."},
        {"thickness off", with([](StackRecipe& s) { s.cards.front().enabled = false; }),
         "Thickness can't be turned off: without it there is no part."},
        {"thickness 0.001", plate_stack(0.001), "ok"},
        {"thickness 1000", plate_stack(1000), "ok"},
        {"thickness 0.0009", plate_stack(0.0009), "Thickness must be between 0.001 and 1000 mm."},
        {"thickness 1000.1", plate_stack(1000.1), "Thickness must be between 0.001 and 1000 mm."},
        {"z NaN", with([](StackRecipe& s) { s.z_mm = NaN; }), std::string(COORDINATE_MESSAGE)},
        {"top out of range", with([](StackRecipe& s) { s.z_mm = 999'999.5; }), std::string(COORDINATE_MESSAGE)},
        {"upper-case id",
         with([](StackRecipe& s) { s.cards.front().card_id = "0000000A-0001-4000-8000-000000000007"; }),
         "Every card needs its own identity (a lowercase UUID)."},
        {"repeated id", with([](StackRecipe& s) {
             s.cards.push_back({s.cards.front().card_id, true, chamfer(0.5)});
         }),
         "Every card needs its own identity (a lowercase UUID)."},
        {"second thickness", with([](StackRecipe& s) { s.cards.push_back(card(2, stack::Thickness{1})); }), order},
        {"edge break before holes", with([](StackRecipe& s) {
             s.cards.push_back(card(3, chamfer(0.5)));
             s.cards.push_back(card(2, stack::Holes{1, {}}));
         }),
         order},
        {"65 holes", with([](StackRecipe& s) {
             std::vector<KnifeHole> holes;
             for (int i = 0; i < 65; ++i) holes.push_back(hole(std::to_string(i), {10, 10}, 1));
             s.cards.push_back(card(2, stack::Holes{1, holes}));
         }),
         "A part can have at most 64 knife holes."},
        {"wall 0.1 switched off", with([](StackRecipe& s) {
             s.cards.push_back(card(2, stack::Holes{0.1, {}}, false));
         }),
         "ok"},
        {"wall 100.5 switched off", with([](StackRecipe& s) {
             s.cards.push_back(card(2, stack::Holes{100.5, {}}, false));
         }),
         "The minimum wall must be between 0.1 and 100 mm."},
        {"hole id 64 bytes", with([](StackRecipe& s) {
             s.cards.push_back(card(2, stack::Holes{1, {hole(std::string(64, 'h'), {10, 10}, 1)}}));
         }),
         "ok"},
        {"hole id 65 bytes", with([](StackRecipe& s) {
             s.cards.push_back(card(2, stack::Holes{1, {hole(std::string(65, 'h'), {10, 10}, 1)}}));
         }),
         "Every hole needs its own identity."},
        {"same hole ids", with([](StackRecipe& s) {
             s.cards.push_back(card(2, stack::Holes{1, {hole("a", {10, 10}, 1), hole("a", {30, 10}, 1)}}));
         }),
         "Every hole needs its own identity."},
        {"break 100", with([](StackRecipe& s) { s.cards.push_back(card(3, chamfer(100))); }), "ok"},
        {"break 0.0005", with([](StackRecipe& s) { s.cards.push_back(card(3, chamfer(0.0005))); }),
         "An edge break must be between 0.001 and 100 mm."},
        {"break on no face", with([](StackRecipe& s) { s.cards.push_back(card(3, chamfer(0.5, false, false))); }),
         "Pick the top edges, the bottom edges or both for the edge break."},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(stack::check_structure(c.stack)), c.expected) << c.name;
}

TEST(SolidStack, EdgeBreakStatuses) {
    using Kind = stack::CardStatus::Kind;
    auto status = [](const StackRecipe& s, std::size_t i) { return (*stack::card_statuses(s))[i]; };
    EXPECT_EQ(status(plate_stack(3, {card(3, chamfer(2.998))}), 1).kind, Kind::Ok);
    EXPECT_EQ(status(plate_stack(3, {card(3, chamfer(2.999))}), 1).reason,
              "A 3 mm edge break is too big for a 3 mm plate. Use less than 3 mm.");
    EXPECT_EQ(status(plate_stack(3, {card(3, chamfer(1.499, true, true))}), 1).kind, Kind::Ok);
    EXPECT_EQ(
        status(plate_stack(3, {card(3, chamfer(1.5, true, true))}), 1).reason,
        "A 3 mm plate is too thin for 1.5 mm breaks on both faces. Use less than 1.5 mm, or break one face only.");
    EXPECT_EQ(status(plate_stack(3, {card(3, chamfer(1.5, true, false))}), 1).kind, Kind::Ok);

    // A 1 mm hole 2 mm from the edge keeps 1.5 mm of wall, and 0.5 mm after a 1 mm break.
    const KnifeHole near_edge = hole("pin", {2, 15}, 1);
    StackRecipe close = plate_stack(3, {card(2, stack::Holes{1, {near_edge}}), card(3, chamfer(1))});
    EXPECT_EQ(status(close, 1).kind, Kind::Ok);
    EXPECT_EQ(status(close, 2).reason,
              "Hole 1 would be 0.5 mm from the edge after a 1 mm edge break. Leave at least 1 mm: make the edge break "
              "smaller or move the hole.");
    EXPECT_EQ(outcome(stack::validate_recipe(close)),
              "Edge break: Hole 1 would be 0.5 mm from the edge after a 1 mm edge break. Leave at least 1 mm: make the "
              "edge break smaller or move the hole.");
    // Switched off, the Holes card is not checked and the break skips the clearance test.
    StackRecipe off = close;
    off.cards[1].enabled = false;
    EXPECT_EQ(status(off, 1).kind, Kind::Off);
    EXPECT_EQ(status(off, 2).kind, Kind::Ok);
    EXPECT_EQ(outcome(stack::validate_recipe(off)), "ok");
    // A refused Holes card makes the break skip the clearance test too.
    StackRecipe refused = close;
    std::get<stack::Holes>(refused.cards[1].op).holes[0].center_mm = {-5, 15};
    EXPECT_EQ(status(refused, 1).reason, "Hole 1 is outside the part outline. Move it onto the part.");
    EXPECT_EQ(status(refused, 2).kind, Kind::Ok);
    // The planner's own refusal reaches the card: a rounded square.
    stack::EdgeBreak round = chamfer(0.5);
    round.style = stack::BreakStyle::Round;
    EXPECT_EQ(status(plate_stack(3, {card(3, round)}), 1).reason,
              "Rounding the outline is not supported yet because it has sharp corners. Chamfer it instead, or round a "
              "smooth loop such as a hole.");
}

TEST(SolidStack, ImpliedStacks) {
    Body body{.id = (1ull << 48) + 2, .name = "Blade"};
    KnifeHolesRecipe r{2,
                       solid_test::plate(60, 30),
                       0,
                       3,
                       1,
                       {hole("pivot", {10, 15}, 4)},
                       RecipeEdgeBreak{RecipeBreakStyle::Chamfer, 0.5, true, false}};
    body.feature = feature::KnifeHoles{r};
    const auto s = stack::implied_stack(body);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->cards.size(), 3u);
    EXPECT_EQ(s->cards[0].card_id, "00000001-0001-4000-8000-000000000002");
    EXPECT_EQ(s->cards[1].card_id, "00000002-0001-4000-8000-000000000002");
    EXPECT_EQ(s->cards[2].card_id, "00000003-0001-4000-8000-000000000002");
    EXPECT_EQ(std::get<stack::Holes>(s->cards[1].op).holes[0].feature_id, "00000100-0001-4000-8000-000000000002");
    EXPECT_TRUE(std::get<stack::EdgeBreak>(s->cards[2].op).cutouts);
    EXPECT_EQ(outcome(stack::check_structure(*s)), "ok");

    body.feature = feature::Primitive{primitive::Box{10, 20, 3}, {1, 2, 5}};
    const auto box = stack::implied_stack(body);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->outline, (Profile{rect(1, 2, 11, 22), {}}));
    EXPECT_EQ(box->z_mm, 5.0);
    EXPECT_EQ(std::get<stack::Thickness>(box->cards[0].op).thickness_mm, 3.0);
    body.feature = feature::Primitive{primitive::Cylinder{5, 3}, {0, 0, 0}};
    EXPECT_FALSE(stack::implied_stack(body));
    body.feature = feature::Extrude{solid_test::plate(10, 10), 0, -5};
    EXPECT_FALSE(stack::implied_stack(body));
    body.feature = feature::Revolve{solid_test::plate(10, 10), {}, {0, 1, 0}, 90};
    EXPECT_FALSE(stack::implied_stack(body));
    body.feature.reset();
    EXPECT_FALSE(stack::implied_stack(body));
}

TEST(SolidStack, InsertAndLegacyStack) {
    StackRecipe s = plate_stack(3);
    ASSERT_TRUE(s.insert(card(3, chamfer(0.5))));
    ASSERT_TRUE(s.insert(card(2, stack::Holes{1, {}})));
    ASSERT_EQ(s.cards.size(), 3u);
    EXPECT_EQ(stack::kind_of(s.cards[1].op), stack::CardKind::Holes);
    EXPECT_EQ(stack::kind_of(s.cards[2].op), stack::CardKind::EdgeBreak);
    const StackRecipe before = s;
    EXPECT_EQ(outcome(s.insert(card(9, stack::Holes{2, {}}))), "This part already has a Holes card. Edit that one.");
    EXPECT_EQ(s, before);

    KnifeHolesRecipe r{2,
                       solid_test::plate(60, 30),
                       1,
                       3,
                       1,
                       {hole("pivot", {10, 15}, 4)},
                       RecipeEdgeBreak{RecipeBreakStyle::Round, 0.4, false, true}};
    const StackRecipe legacy = native::holes::legacy_stack(r);
    ASSERT_EQ(legacy.cards.size(), 3u);
    EXPECT_EQ(legacy.cards[2].card_id, "00000000-0000-4000-8000-000000000003");
    EXPECT_EQ(legacy.cards[2].op, stack::CardOp(stack::EdgeBreak{stack::BreakStyle::Round, 0.4, false, true, true}));
    EXPECT_EQ(legacy.z_mm, 1.0);

    const auto breaks = before.active_edge_break();
    ASSERT_TRUE(breaks);
    ASSERT_EQ(breaks->size(), 1u);
    EXPECT_EQ((*breaks)[0], (stack::LoopBreak{stack::BreakStyle::Chamfer, 0.5, std::nullopt, 0.5}));
}

TEST(SolidStack, Rectangles) {
    Profile square = solid_test::plate(10, 10);
    EXPECT_EQ(stack::rectangle_dimensions(square), (std::pair{10.0, 10.0}));
    Profile rotated{loop::Polygon{{{10, 0}, {10, 10}, {0, 10}, {0, 0}}, {}}, {}};
    EXPECT_FALSE(stack::rectangle_dimensions(rotated));
    std::get<loop::Polygon>(square.outer).bulges = {0, 0, 0, 0};
    EXPECT_EQ(stack::rectangle_dimensions(square), (std::pair{10.0, 10.0}));
    Profile bulged = square;
    std::get<loop::Polygon>(bulged.outer).bulges = {0, 0, 0.1, 0};
    EXPECT_FALSE(stack::rectangle_dimensions(bulged));
    Profile resized = solid_test::plate(10, 10);
    ASSERT_TRUE(stack::resize_rectangle(resized, 5, 20));
    EXPECT_EQ(resized, (Profile{rect(0, 0, 5, 20), {}}));
    EXPECT_EQ(outcome(stack::resize_rectangle(rotated, 5, 5)),
              "Width and depth can be changed only for a rectangular outline without cut-outs.");
    EXPECT_EQ(outcome(stack::resize_rectangle(resized, 0, 5)), std::string(SIZE_MESSAGE));
}

TEST(SolidHoleCheck, FirstPassTable) {
    const Profile part = solid_test::plate(60, 30);
    auto one = [&](KnifeHole h, double t) { return outcome(hole_check::check(part, std::span(&h, 1), t, 1)); };
    struct Case {
        const char* name;
        KnifeHole hole;
        double t;
        std::string expected;
    } cases[] = {
        {"blind 2.8", hole("a", {30, 15}, 3, hole_kind::Simple{}, hole_depth::Blind{2.8}), 3, "ok"},
        {"blind 2.9", hole("a", {30, 15}, 3, hole_kind::Simple{}, hole_depth::Blind{2.9}), 3,
         "Hole 1: a 2.9 mm blind hole in a 3 mm part leaves less than 0.2 mm at the bottom. Make it through, or "
         "shallower."},
        {"blind 0", hole("a", {30, 15}, 3, hole_kind::Simple{}, hole_depth::Blind{0}), 3,
         "Hole 1: a blind hole needs a depth greater than 0."},
        {"diameter 0.05", hole("a", {30, 15}, 0.05), 3, "Hole 1: the hole diameter must be between 0.1 and 1000 mm."},
        {"centre NaN", hole("a", {NaN, 15}, 3), 3, std::string(COORDINATE_MESSAGE)},
        {"counterbore as wide", hole("a", {30, 15}, 3, hole_kind::Counterbore{3, 1}), 3,
         "Hole 1: the counterbore (3 mm) must be wider than the hole (3 mm)."},
        {"counterbore through 2.85", hole("a", {30, 15}, 3, hole_kind::Counterbore{5, 2.85}), 3,
         "Hole 1: a 2.85 mm counterbore in a 3 mm part leaves under 0.2 mm of material. Make it shallower."},
        {"counterbore deeper than part", hole("a", {30, 15}, 3, hole_kind::Counterbore{5, 3}), 3,
         "Hole 1: the counterbore (3 mm) is deeper than this part (3 mm). Make it shallower, or put it in a thicker "
         "part."},
        {"counterbore in blind", hole("a", {30, 15}, 3, hole_kind::Counterbore{5, 1.95}, hole_depth::Blind{2}), 3,
         "Hole 1: the counterbore leaves under 0.1 mm of hole below it. Make the hole deeper or the counterbore "
         "shallower."},
        {"countersink too deep", hole("a", {30, 15}, 3.4, hole_kind::Countersink{6, 90}), 1.35,
         "Hole 1: a 90° countersink for a 6 mm head is 1.3 mm deep, which is too deep for this part (1.35 mm). Use a "
         "smaller head or a thicker part."},
        {"countersink thin", hole("a", {30, 15}, 3.4, hole_kind::Countersink{6, 90}), 1.45,
         "Hole 1: the countersink leaves under 0.2 mm of straight hole. Use a smaller head."},
        {"countersink fits", hole("a", {30, 15}, 3.4, hole_kind::Countersink{6, 90}), 2, "ok"},
        {"countersink 60", hole("a", {30, 15}, 3.4, hole_kind::Countersink{6, 60}), 3, "ok"},
        {"countersink 120", hole("a", {30, 15}, 3.4, hole_kind::Countersink{6, 120}), 3, "ok"},
        {"countersink 59.9", hole("a", {30, 15}, 3.4, hole_kind::Countersink{6, 59.9}), 3,
         "Hole 1: the countersink angle must be between 60° and 120° (82°, 90° and 100° are the usual ones)."},
        {"outside", hole("a", {70, 15}, 3), 3, "Hole 1 is outside the part outline. Move it onto the part."},
        {"near edge", hole("a", {2, 15}, 4), 3, "Hole 1 is 0 mm from the edge. Leave at least 1 mm so it won't crack."},
        {"head past edge", hole("a", {2, 15}, 2, hole_kind::Countersink{6, 90}), 3,
         "Hole 1: the countersink head (6 mm) is bigger than the face available here (2 mm from the center to the "
         "edge). Move the hole in or use a smaller head."},
    };
    for (const Case& c : cases) EXPECT_EQ(one(c.hole, c.t), c.expected) << c.name;
}

TEST(SolidHoleCheck, ListsAndRecipes) {
    const Profile part{rect(0, 0, 60, 30), {circle(45, 15, 3)}};
    std::vector<KnifeHole> many;
    for (int i = 0; i < 65; ++i) many.push_back(hole(std::to_string(i), {NaN, 0}, 1));
    EXPECT_EQ(outcome(hole_check::check(part, many, 3, 1)), "A part can have at most 64 knife holes.");
    EXPECT_EQ(outcome(hole_check::check(part, {}, 0, 1)), "Holes need a part with a thickness above 0.");
    EXPECT_EQ(outcome(hole_check::check(part, {}, 3, 0.05)),
              "The minimum wall must be between 0.1 and 100 mm. A hole can never touch an edge or another hole.");
    const std::vector<KnifeHole> twins{hole("a", {10, 15}, 2), hole("a", {20, 15}, 4)};
    EXPECT_EQ(outcome(hole_check::check(part, twins, 3, 1)), "Two holes share the same ID.");
    // Edges exactly the wall apart pass; 0.01 mm closer is refused.
    const std::vector<KnifeHole> spaced{hole("a", {10, 15}, 2), hole("b", {13, 15}, 2)};
    EXPECT_EQ(outcome(hole_check::check(part, spaced, 3, 1)), "ok");
    const std::vector<KnifeHole> tight{hole("a", {10, 15}, 2), hole("b", {12.99, 15}, 2)};
    EXPECT_EQ(outcome(hole_check::check(part, tight, 3, 1)),
              "Hole 1 and hole 2 are 0.99 mm apart (edge to edge). Leave at least 1 mm between holes.");
    const std::vector<KnifeHole> in_cut{hole("a", {45, 15}, 1)};
    EXPECT_EQ(outcome(hole_check::check(part, in_cut, 3, 1)),
              "Hole 1 is 0 mm from an existing hole in the part. Leave at least 1 mm between them.");

    KnifeHolesRecipe r{1, part, 0, 3, 1, {hole("a", {10, 15}, 2)}, std::nullopt};
    EXPECT_EQ(outcome(hole_check::validate_recipe(r)), "ok");
    const std::string inconsistent =
        "The knife-holes recipe is inconsistent: version 1 has no edge break and version 2 needs one.";
    KnifeHolesRecipe v1_break = r;
    v1_break.edge_break = RecipeEdgeBreak{RecipeBreakStyle::Chamfer, 0.5, true, false};
    EXPECT_EQ(outcome(hole_check::validate_recipe(v1_break)), inconsistent);
    KnifeHolesRecipe v2_bare = r;
    v2_bare.version = 2;
    EXPECT_EQ(outcome(hole_check::validate_recipe(v2_bare)), inconsistent);
    KnifeHolesRecipe v0 = r;
    v0.version = 0;
    EXPECT_EQ(outcome(hole_check::validate_recipe(v0)), inconsistent);
    KnifeHolesRecipe v4 = r;
    v4.version = 4;
    EXPECT_EQ(outcome(hole_check::validate_recipe(v4)),
              "This part was saved by a newer Brenk (knife-holes recipe version 4). Update Brenk to open it; nothing "
              "was changed.");
    KnifeHolesRecipe half = v1_break;
    half.version = 2;
    half.edge_break->distance_mm = 1.5;
    EXPECT_EQ(outcome(hole_check::validate_recipe(half)),
              "The edge break must be a positive size under half the thickness, on the top, the bottom or both.");
    // With a 1.4 mm break the holes need 2.4 mm of wall.
    half.edge_break->distance_mm = 1.4;
    half.holes = {hole("a", {4, 15}, 2)};
    EXPECT_EQ(outcome(hole_check::validate_recipe(half)), "ok");
    half.holes = {hole("a", {3.3, 15}, 2)};
    EXPECT_EQ(outcome(hole_check::validate_recipe(half)),
              "Hole 1 is 2.3 mm from the edge. Leave at least 2.4 mm so it won't crack.");
}

TEST(SolidHoleCheck, ShapesAndText) {
    EXPECT_EQ(hole_check::mm(2.5), "2.5");
    EXPECT_EQ(hole_check::mm(3.0), "3");
    EXPECT_EQ(hole_check::mm(0.2), "0.2");
    EXPECT_EQ(hole_check::mm(2.999), "3");
    // A bulge of 1 on the right edge of a square: distances to the exact half circle.
    loop::Polygon bulged = std::get<loop::Polygon>(rect(0, 0, 10, 10));
    bulged.bulges = {0, 1, 0, 0};
    const auto shape = hole_check::shape(bulged);
    const auto [inside, d] = hole_check::locate(shape, {14, 5});
    EXPECT_TRUE(inside);
    EXPECT_NEAR(d, 1.0, 1e-12);
    const auto [in_circle, dc] = hole_check::locate(hole_check::shape(circle(0, 0, 2)), {0, 1});
    EXPECT_TRUE(in_circle);
    EXPECT_EQ(dc, 1.0);
    loop::CubicChain chain;
    chain.curves = {CubicSpan{{0, 0}, {5, 5}, {5, 5}, {10, 0}}, CubicSpan{{10, 0}, {10, -1}, {0, -1}, {0, 0}}};
    const auto [in_cubic, dcubic] = hole_check::locate(hole_check::shape(chain), {5, 10});
    EXPECT_FALSE(in_cubic);
    EXPECT_NEAR(dcubic, 10.0 - 3.75, 1e-4);
}

namespace eb = plinwark_solid::native::edge_break;

namespace {

eb::LoopBreak top_chamfer(double size) { return {eb::FaceBreak{eb::BreakStyle::Chamfer, size}, std::nullopt}; }

}  // namespace

TEST(SolidEdgeBreak, PlanRefusals) {
    const Profile plate = solid_test::plate(20, 10);
    const Profile holed{rect(0, 0, 40, 20), {circle(10, 10, 2), circle(30, 10, 2)}};
    const std::vector<eb::LoopBreak> two(2, top_chamfer(0.5));
    const std::vector<eb::LoopBreak> three(3, top_chamfer(0.5));
    EXPECT_EQ(outcome(eb::plan(holed, two, 0, 3)), "Give one edge break setting per loop: the outline, then each hole");
    EXPECT_EQ(outcome(eb::plan(holed, three, 0, 3)), "ok");
    const eb::LoopBreak big[] = {top_chamfer(2.999)};
    EXPECT_EQ(outcome(eb::plan(plate, big, 0, 3)),
              "A 2.999 mm break is too large for a 3 mm plate. Use less than 2.998 mm.");
    const eb::LoopBreak both[] = {
        {eb::FaceBreak{eb::BreakStyle::Chamfer, 1.5}, eb::FaceBreak{eb::BreakStyle::Chamfer, 1.5}}};
    EXPECT_EQ(outcome(eb::plan(plate, both, 0, 3)),
              "The plate is too thin for 1.5 mm and 1.5 mm breaks on both faces (3 mm thick, at least 0.002 mm must "
              "stay between them). Use smaller breaks.");
    for (double tiny : {0.0005, NaN}) {
        const eb::LoopBreak b[] = {top_chamfer(tiny)};
        EXPECT_EQ(outcome(eb::plan(plate, b, 0, 3)), "An edge break must be at least 0.001 mm");
    }
    const eb::LoopBreak radius[] = {top_chamfer(0.999)};
    EXPECT_EQ(outcome(eb::plan(Profile{circle(0, 0, 1), {}}, radius, 0, 5)),
              "A 0.999 mm break is larger than the radius of the outline (1 mm). Use a smaller break.");
    const eb::LoopBreak round[] = {{eb::FaceBreak{eb::BreakStyle::Round, 0.5}, std::nullopt}};
    EXPECT_EQ(outcome(eb::plan(plate, round, 0, 3)),
              "Rounding the outline is not supported yet because it has sharp corners. Chamfer it instead, or round a "
              "smooth loop such as a hole.");
    const eb::LoopBreak hole_round[] = {{}, {eb::FaceBreak{eb::BreakStyle::Round, 0.5}, std::nullopt}};
    EXPECT_EQ(outcome(eb::plan(Profile{rect(0, 0, 20, 20), {circle(10, 10, 2)}}, hole_round, 0, 3)), "ok");
    const eb::LoopBreak sliver[] = {top_chamfer(5.5)};
    EXPECT_EQ(outcome(eb::plan(plate, sliver, 0, 20)),
              "A 5.5 mm break is too large for the outline: its edge 2 (10.000 mm long) would disappear. Use a smaller "
              "break.");
}

TEST(SolidEdgeBreak, PlannedLoopsAndInsets) {
    const eb::LoopBreak one[] = {top_chamfer(1)};
    const auto rect_plan = eb::plan(solid_test::plate(20, 10), one, 0, 3);
    ASSERT_TRUE(rect_plan);
    ASSERT_EQ(rect_plan->top[0].size(), 4u);
    EXPECT_EQ(eb::start_of(rect_plan->top[0][0]), (Point{1, 1}));
    EXPECT_EQ(eb::end_of(rect_plan->top[0][1]), (Point{19, 9}));
    EXPECT_EQ(rect_plan->bottom[0], rect_plan->loops[0]);
    EXPECT_EQ(rect_plan->top_depth, 1.0);
    EXPECT_EQ(rect_plan->bottom_depth, 0.0);
    EXPECT_EQ(rect_plan->names, (std::vector<std::string>{"outline"}));

    const eb::LoopBreak cut[] = {{}, top_chamfer(1)};
    const auto hole_plan = eb::plan(Profile{rect(0, 0, 20, 20), {circle(10, 10, 2)}}, cut, 0, 3);
    ASSERT_TRUE(hole_plan);
    ASSERT_EQ(hole_plan->loops[1].size(), 4u);
    for (const eb::Seg& s : hole_plan->top[1]) {
        const auto& a = std::get<eb::Arc>(s);
        EXPECT_DOUBLE_EQ(a.radius, 3.0);
        EXPECT_LT(a.sweep, 0.0);
    }
    EXPECT_EQ(hole_plan->names[1], "cut-out 1");

    // A bulge of 1 from (0, 0) to (2, 0): the half circle through (1, -1), split in two.
    loop::Polygon d{{{0, 0}, {2, 0}, {2, 5}, {0, 5}}, {1, 0, 0, 0}};
    const eb::LoopBreak none[] = {{}};
    const auto bulge_plan = eb::plan(Profile{d, {}}, none, 0, 3);
    ASSERT_TRUE(bulge_plan);
    const auto& first = std::get<eb::Arc>(bulge_plan->loops[0][0]);
    EXPECT_NEAR(first.center.x, 1.0, 1e-12);
    EXPECT_NEAR(first.center.y, 0.0, 1e-12);
    EXPECT_NEAR(first.sweep, PI / 2, 1e-12);
    EXPECT_EQ(bulge_plan->tangent_fixes.size(), 0u);
    EXPECT_EQ(bulge_plan->max_fix_mm, 0.0);
    EXPECT_EQ(eb::mm3(-0.0001), "0.000");
}

TEST(SolidEdgeBreak, NearTangentJointIsMadeTangent) {
    // A line meeting a quarter arc 1e-4 rad off its tangent.
    const double tilt = 1e-4;
    loop::SpanChain chain;
    const Point arc_end{10, 10};
    const Point c{10, 0};
    chain.spans = {profile_span::Line{{0, 0}, {10, 0}}, profile_span::Arc{{10, 5}, 5, -PI / 2, PI},
                   profile_span::Line{arc_end, {0, 10}}, profile_span::Line{{0, 10}, {0, 0}}};
    (void)c;
    // Turn the first line slightly about its far end so that it meets the arc at an angle.
    auto& first = std::get<profile_span::Line>(chain.spans[0]);
    first.start = {10 - 10 * std::cos(tilt), 10 * std::sin(tilt)};
    std::get<profile_span::Line>(chain.spans[3]).end = first.start;
    const eb::LoopBreak none[] = {{}};
    const auto p = eb::plan(Profile{chain, {}}, none, 0, 3);
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_FALSE(p->tangent_fixes.empty());
    EXPECT_GT(p->max_fix_mm, 0.0);
    EXPECT_LE(p->max_fix_mm, 0.001);
}

TEST(SolidEdgeBreak, HoleClearance) {
    const eb::LoopBreak one[] = {top_chamfer(1)};
    const auto p = eb::plan(solid_test::plate(40, 20), one, 0, 3);
    ASSERT_TRUE(p);
    auto refusal = [&](double x) {
        const KnifeHole h = hole("a", {x, 10}, 3);
        return outcome(eb::plan_clearance(*p, std::span(&h, 1), 1));
    };
    EXPECT_EQ(refusal(2.5),
              "Hole 1 would leave no wall to the broken edge of the outline near the top face; at least 1 mm is "
              "needed. Make the edge break smaller or move the hole.");
    EXPECT_EQ(refusal(3.3),
              "Hole 1 would leave 0.80 mm of wall to the broken edge of the outline near the top face; at "
              "least 1 mm is needed. Make the edge break smaller or move the hole.");
    EXPECT_EQ(refusal(3.497),
              "Hole 1 would leave just under 1 mm of wall to the broken edge of the outline near the "
              "top face; at least 1 mm is needed. Make the edge break smaller or move the hole.");
    EXPECT_EQ(refusal(3.5), "ok");
    // A blind hole 1 mm deep from the top never reaches a 0.5 mm bottom break.
    const eb::LoopBreak bottom[] = {{std::nullopt, eb::FaceBreak{eb::BreakStyle::Chamfer, 0.5}}};
    const auto pb = eb::plan(solid_test::plate(40, 20), bottom, 0, 3);
    ASSERT_TRUE(pb);
    const KnifeHole blind = hole("b", {1.8, 10}, 3, hole_kind::Simple{}, hole_depth::Blind{1});
    EXPECT_EQ(outcome(eb::plan_clearance(*pb, std::span(&blind, 1), 0.1)), "ok");
}

TEST(SolidSwedge, ResizedCutMovesTheFreeEnd) {
    Body body{.id = 3, .name = "Blade"};
    SwedgeRecipe r;
    r.cut = Swedge{"0f1e2d3c-4b5a-4697-8877-665544332211", {0, 0}, {30, 0}, 5, 1, SwedgeFace::Top, SwedgeAnchor::Start};
    body.feature = feature::Swedge{r};
    EXPECT_EQ(native::swedge::resized_cut(body, 20)->end_mm, (Point{20, 0}));
    std::get<feature::Swedge>(*body.feature).recipe.cut.fixed_anchor = SwedgeAnchor::End;
    EXPECT_EQ(native::swedge::resized_cut(body, 20)->start_mm, (Point{10, 0}));
    std::get<feature::Swedge>(*body.feature).recipe.cut.fixed_anchor.reset();
    EXPECT_EQ(outcome(native::swedge::resized_cut(body, 20)),
              "Choose which swedge endpoint stays fixed: start or end; no geometry changed");
    EXPECT_EQ(native::swedge::resized_cut(body, 30)->end_mm, (Point{30, 0}));
    EXPECT_EQ(outcome(native::swedge::resized_cut(body, 600.5)), "Swedge length must be 0.1–600 mm");
    body.feature = feature::Primitive{primitive::Box{1, 1, 1}, {}};
    EXPECT_EQ(outcome(native::swedge::resized_cut(body, 20)), "Select an existing retained swedge");
}

}  // namespace knife_test
