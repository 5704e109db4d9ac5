#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "plinwark_solid/feature_rules.hpp"
#include "plinwark_solid/hole_presets.hpp"
#include "plinwark_solid/model.hpp"
#include "plinwark_solid/part_material.hpp"
#include "plinwark_solid/placement.hpp"
#include "plinwark_solid/profile.hpp"
#include "support.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace rules_test {

using namespace plinwark_solid;
using solid_test::circle;
using solid_test::outcome;
using solid_test::rect;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double PI = std::numbers::pi;

}  // namespace

TEST(SolidError, DisplayTextsAndRanges) {
    EXPECT_EQ(invalid("Solid ID and name are invalid").message(), "Solid ID and name are invalid");
    EXPECT_EQ(kernel_error("x").message(), "Solid operation failed: x. The original bodies were preserved.");
    EXPECT_EQ((SolidError{SolidError::Kind::Unavailable, {}}).message(),
              "Native solid modeling is available in TARKO Brenk for Mac and Windows.");
    const std::string C(COORDINATE_MESSAGE), S(SIZE_MESSAGE);
    struct Case {
        double v;
        std::string coordinate, size;
    } cases[] = {
        {-1'000'000, "ok", S}, {1'000'000, "ok", "ok"}, {1'000'000.5, C, S}, {NaN, C, S},    {Inf, C, S},
        {-Inf, C, S},          {0.001, "ok", "ok"},     {0.0009, "ok", S},   {0.0, "ok", S}, {-1, "ok", S},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(coordinate(c.v)), c.coordinate) << c.v;
        EXPECT_EQ(outcome(size(c.v)), c.size) << c.v;
    }
}

TEST(SolidBody, IdentityRule) {
    const std::string bad = "Solid ID and name are invalid";
    std::string three_byte;
    for (int i = 0; i < 86; ++i) three_byte += "\xE2\x82\xAC";  // 258 bytes
    struct Case {
        std::uint64_t id;
        std::string name;
        std::string expected;
    } cases[] = {
        {1, std::string(256, 'a'), "ok"},
        {1, std::string(257, 'a'), bad},
        {1, three_byte, bad},
        {1, "", bad},
        {0, "Part", bad},
        {1, "a\tb", bad},
        {1, "a\nb", bad},
        {1,
         "a\x7F"
         "b",
         bad},
        {1,
         "a\xC2\x85"
         "b",
         bad},
        {1,
         "a\xC2\xA0"
         "b",
         "ok"},
        {1, "blade \xF0\x9F\x94\xAA", "ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(identity(c.id, c.name)), c.expected) << c.name;
}

TEST(SolidBody, AllocateIdLeavesModelOnFailure) {
    Model m;
    m.next_id = 5;
    EXPECT_EQ(*m.allocate_id(), 5u);
    EXPECT_EQ(m.next_id, 6u);
    m.next_id = 0;
    EXPECT_EQ(outcome(m.allocate_id()), "Invalid next solid ID");
    EXPECT_EQ(m.next_id, 0u);
    m.next_id = UINT64_MAX;
    EXPECT_EQ(outcome(m.allocate_id()), "Solid IDs exhausted");
    EXPECT_EQ(m.next_id, UINT64_MAX);
    m.next_id = UINT64_MAX - 1;
    EXPECT_EQ(*m.allocate_id(), UINT64_MAX - 1);
}

TEST(SolidBody, EqualityComparesPlacementNumbers) {
    Body a{.id = 1, .name = "Part"};
    Body b = a;
    b.placement.matrix[0][3] = -0.0;
    EXPECT_EQ(a, b);
    a.placement.matrix[1][3] = NaN;
    b.placement.matrix[1][3] = NaN;
    EXPECT_NE(a, b);
    Body c{.id = 1, .name = "Part"};
    c.material = *PartMaterial::from_catalog("d2");
    const Body plain{.id = 1, .name = "Part"};
    EXPECT_NE(plain, c);
}

namespace {

Placement diag(double a, double b, double c) {
    Placement p;
    p.matrix = {{{a, 0, 0, 0}, {0, b, 0, 0}, {0, 0, c, 0}}};
    return p;
}

}  // namespace

TEST(SolidPlacement, Validate) {
    Placement big = Placement::identity();
    big.matrix[0][3] = 1e12;
    Placement too_big = big;
    too_big.matrix[0][3] = 1.000001e12;
    Placement nan = big;
    nan.matrix[2][2] = NaN;
    Placement far = Placement::identity();
    far.matrix = {{{1e-6, 0, 0, 1e7}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    struct Case {
        Placement p;
        const char* expected;
    } cases[] = {
        {Placement::identity(), "ok"},
        {diag(0, 0, 0), "Placement must be invertible"},
        {big, "ok"},
        {too_big, "Placement must contain finite affine components within ±1e12"},
        {nan, "Placement must contain finite affine components within ±1e12"},
        {diag(1e-13, 1, 1), "Placement inverse exceeds numeric limits"},
        {far, "Placement inverse translation exceeds numeric limits"},
        {diag(1e7, 1e-6, 1), "Placement is too ill-conditioned"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(Placement::validate(c.p)), c.expected);
}

TEST(SolidPlacement, FromTransformIsExactAtQuarterTurns) {
    auto rows = [](const Transform& t) { return Placement::from_transform(t)->matrix; };
    Transform t;
    t.rotation = {0, 0, 90};
    const auto m = rows(t);
    EXPECT_EQ(m[0][0], 0.0);
    EXPECT_EQ(m[0][1], -1.0);
    EXPECT_EQ(m[0][2], 0.0);
    EXPECT_EQ(m[1][0], 1.0);
    EXPECT_EQ(m[1][1], 0.0);
    EXPECT_EQ(m[1][2], 0.0);
    EXPECT_EQ(m[2][0], 0.0);
    EXPECT_EQ(m[2][1], 0.0);
    EXPECT_EQ(m[2][2], 1.0);
    t.rotation = {0, 0, 450};
    EXPECT_EQ(rows(t), m);
    t.rotation = {0, 0, -90};
    const auto r = rows(t);
    EXPECT_EQ(r[0][1], 1.0);
    EXPECT_EQ(r[1][0], -1.0);
    // Pivot (10, 0, 0) turned half a turn: it stays, the origin goes to (20, 0, 0).
    Transform half;
    half.rotation = {0, 0, 180};
    half.pivot = {10, 0, 0};
    const Placement p = *Placement::from_transform(half);
    EXPECT_EQ(*Placement::transform_point(p, {10, 0, 0}), (std::array<double, 3>{10, 0, 0}));
    EXPECT_EQ(*Placement::transform_point(p, {0, 0, 0}), (std::array<double, 3>{20, 0, 0}));
    Transform scale;
    scale.scale = {10'000, 0.0001, 1};
    EXPECT_TRUE(Placement::from_transform(scale));
}

TEST(SolidPlacement, FromTransformRefusals) {
    const std::string scale = "Scale factors must be positive and between 0.0001 and 10,000";
    const std::string coords(COORDINATE_MESSAGE);
    Transform zero, negative, spin, pivot;
    zero.scale = {0, 1, 1};
    negative.scale = {1, -1, 1};
    spin.rotation = {2'000'000, 0, 0};
    pivot.pivot = {0, NaN, 0};
    EXPECT_EQ(outcome(Placement::from_transform(zero)), scale);
    EXPECT_EQ(outcome(Placement::from_transform(negative)), scale);
    EXPECT_EQ(outcome(Placement::from_transform(spin)), coords);
    EXPECT_EQ(outcome(Placement::from_transform(pivot)), coords);
}

TEST(SolidPlacement, FollowedByAppliesFirstThenSecond) {
    Transform move;
    move.translation = {1, 0, 0};
    Transform turn;
    turn.rotation = {0, 0, 90};
    const Placement p = *Placement::followed_by(*Placement::from_transform(move), *Placement::from_transform(turn));
    const auto o = *Placement::transform_point(p, {0, 0, 0});
    EXPECT_NEAR(o[0], 0.0, 1e-15);
    EXPECT_EQ(o[1], 1.0);
    EXPECT_EQ(outcome(Placement::transform_point(Placement::identity(), {1'000'001, 0, 0})),
              std::string(COORDINATE_MESSAGE));
    Placement shift = Placement::identity();
    shift.matrix[0][3] = 10;
    EXPECT_EQ(outcome(Placement::transform_point(shift, {999'995, 0, 0})), std::string(COORDINATE_MESSAGE));
    EXPECT_EQ(Placement::determinant(diag(1, -1, 1)), -1.0);
}

namespace {

loop::Polygon ngon(std::size_t n, double r = 100.0) {
    loop::Polygon p;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * PI * static_cast<double>(i) / static_cast<double>(n);
        p.points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

ProfileLoop square_cubics(double s, double off = 0.0) {
    auto cubic = [](Point a, Point b) { return CubicSpan{a, a + (b - a) / 3.0, a + (b - a) * (2.0 / 3.0), b}; };
    loop::CubicChain c;
    c.curves = {cubic({0, 0}, {s, 0}), cubic({s, 0}, {s, s}), cubic({s, s}, {0, s}), cubic({0, s}, {0, 0})};
    c.curves[1].control1.x += off;
    return c;
}

// Four spans whose joints miss by `gap`.
ProfileLoop gapped_square(double gap) {
    loop::SpanChain c;
    c.spans = {profile_span::Line{{0, 0}, {10, 0}}, profile_span::Line{{10, gap}, {10, 10}},
               profile_span::Line{{10, 10}, {0, 10}}, profile_span::Line{{0, 10}, {0, 0}}};
    return c;
}

}  // namespace

TEST(SolidProfile, ValidationTable) {
    auto with_holes = [](ProfileLoop outer, std::vector<ProfileLoop> holes) {
        return Profile{std::move(outer), std::move(holes)};
    };
    // Triangles, so that 128 of them stay within the edge total.
    const ProfileLoop triangle = loop::Polygon{{{0, 0}, {1, 0}, {0, 1}}, {}};
    std::vector<ProfileLoop> holes128(128, triangle);
    std::vector<ProfileLoop> holes129(129, triangle);
    loop::Polygon bulged = std::get<loop::Polygon>(rect(0, 0, 10, 10));
    loop::Polygon three_bulges = bulged;
    three_bulges.bulges = {0, 0, 0};
    loop::Polygon zero_bulges = bulged;
    zero_bulges.bulges = {0, 0, 0, 0};
    loop::Polygon b100 = bulged, b1005 = bulged, bnan = bulged;
    b100.bulges = {0, 100, 0, 0};
    b1005.bulges = {0, 100.5, 0, 0};
    bnan.bulges = {0, NaN, 0, 0};
    loop::CubicChain one_curve;
    one_curve.curves = {CubicSpan{{0, 0}, {1, 0}, {2, 0}, {3, 0}}};
    loop::CubicChain open = std::get<loop::CubicChain>(square_cubics(10));
    open.curves[3].end = {0, 1e-12};
    loop::SpanChain full_ccw{{profile_span::Arc{{0, 0}, 5, 0, -2 * PI}}};
    loop::SpanChain full_then_line{{profile_span::Arc{{0, 0}, 5, 0, 2 * PI}, profile_span::Line{{5, 0}, {5, 0}}}};
    loop::SpanChain bad_start{{profile_span::Arc{{0, 0}, 5, 30, PI}}};
    loop::SpanChain bad_sweep{{profile_span::Arc{{0, 0}, 5, 0, 1e-13}}};
    struct Case {
        const char* name;
        Profile profile;
        std::string expected;
    } cases[] = {
        {"508 points and a circle", with_holes(ngon(508), {circle(0, 0, 1)}), "ok"},
        {"509 points and a circle", with_holes(ngon(509), {circle(0, 0, 1)}), "Profile feature exceeds edge limits"},
        {"128 holes", with_holes(ngon(4), holes128), "ok"},
        {"129 holes", with_holes(ngon(4), holes129), "Too many profile holes"},
        {"2 points", with_holes(loop::Polygon{{{0, 0}, {1, 0}}, {}}, {}), "Invalid profile feature loops"},
        {"3 bulges for 4 points", with_holes(three_bulges, {}), "Invalid profile feature loops"},
        {"4 zero bulges", with_holes(zero_bulges, {}), "ok"},
        {"bulge 100", with_holes(b100, {}), "ok"},
        {"bulge 100.5", with_holes(b1005, {}), "Invalid profile feature arcs"},
        {"bulge NaN", with_holes(bnan, {}), "Invalid profile feature arcs"},
        {"circle 0.001", with_holes(circle(0, 0, 0.001), {}), "ok"},
        {"circle 0.0009", with_holes(circle(0, 0, 0.0009), {}), std::string(SIZE_MESSAGE)},
        {"circle at NaN", with_holes(circle(NaN, 0, 1), {}), std::string(COORDINATE_MESSAGE)},
        {"one cubic", with_holes(one_curve, {}), "A cubic chain needs 2–512 exact spans"},
        {"cubic square", with_holes(square_cubics(10), {}), "ok"},
        {"cubic gap 1e-12", with_holes(open, {}), "Cubic spans must close exactly and have noncollapsed chords"},
        {"joints 1e-8 apart", with_holes(gapped_square(1e-8), {}), "ok"},
        {"joints 1e-6 apart", with_holes(gapped_square(1e-6), {}), "Mixed profile is disconnected"},
        {"full circle clockwise", with_holes(full_ccw, {}), "ok"},
        {"full circle and a line", with_holes(full_then_line, {}),
         "A complete circle must be the only span in its loop"},
        {"start angle 30", with_holes(bad_start, {}), "Mixed profile arc has invalid retained parameters"},
        {"sweep 1e-13", with_holes(bad_sweep, {}), "Mixed profile arc has invalid retained parameters"},
        {"empty span chain", with_holes(loop::SpanChain{}, {}), "Mixed profile needs 1–512 analytic spans"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(validate_profile_feature(c.profile)), c.expected) << c.name;
}

TEST(SolidProfile, LoopSetsAndEdgeLimits) {
    const ProfileLoop a = ngon(300), b = ngon(300), c = ngon(300);
    const ProfileLoop* three[] = {&a, &b, &c};
    EXPECT_EQ(outcome(validate_profile_loops(three)), "Profile feature exceeds edge limits");
    EXPECT_EQ(outcome(validate_profile_loops_with_limit(three, 2048)), "ok");
    const ProfileLoop big = ngon(600);
    const ProfileLoop* one[] = {&big};
    EXPECT_EQ(outcome(validate_profile_loops(one)), "Profile feature exceeds edge limits");
    EXPECT_EQ(outcome(validate_profile_feature(Profile{big, {}})), "Profile feature exceeds edge limits");
}

TEST(SolidProfile, StraightChainAsPolygon) {
    const auto square = straight_chain_as_polygon(square_cubics(10));
    ASSERT_TRUE(square);
    EXPECT_EQ(*square, rect(0, 0, 10, 10));
    EXPECT_FALSE(straight_chain_as_polygon(square_cubics(10, 0.001)));
    auto cubic = [](Point a, Point b) { return CubicSpan{a, a + (b - a) / 3.0, a + (b - a) * (2.0 / 3.0), b}; };
    loop::CubicChain bow;
    bow.curves = {cubic({0, 0}, {10, 10}), cubic({10, 10}, {10, 0}), cubic({10, 0}, {0, 10}), cubic({0, 10}, {0, 0})};
    EXPECT_FALSE(straight_chain_as_polygon(bow));
    EXPECT_FALSE(straight_chain_as_polygon(circle(0, 0, 1)));
}

TEST(SolidProfile, EqualityIsNumericAndByVariant) {
    const ProfileLoop nan_loop = circle(NaN, 0, 1);
    EXPECT_NE(nan_loop, nan_loop);
    const ProfileLoop full = loop::SpanChain{{profile_span::Arc{{0, 0}, 1, 0, 2 * PI}}};
    EXPECT_NE(circle(0, 0, 1), full);
    EXPECT_EQ(circle(-0.0, 0, 1), circle(0.0, 0, 1));
    const profile_span::Arc arc{{0, 0}, 2, 0, PI / 2};
    const Point end = profile_span::end_point(arc);
    EXPECT_NEAR(end.x, 0.0, 1e-15);
    EXPECT_EQ(end.y, 2.0);
}

TEST(SolidStock, StockRule) {
    const Profile plate = solid_test::plate(100, 100);
    std::vector<Pocket> pockets32(32, Pocket{rect(10, 10, 20, 20), 1});
    std::vector<Pocket> pockets33(33, Pocket{rect(10, 10, 20, 20), 1});
    Profile holey{rect(0, 0, 100, 100), std::vector<ProfileLoop>(100, circle(50, 50, 1))};
    std::vector<Pocket> pockets29(29, Pocket{rect(10, 10, 20, 20), 1});
    const std::string S(SIZE_MESSAGE);
    EXPECT_EQ(outcome(validate_stock_feature(plate, pockets32, 0, 4)), "ok");
    EXPECT_EQ(outcome(validate_stock_feature(plate, pockets33, 0, 4)), "Stock supports at most 32 pockets");
    EXPECT_EQ(outcome(validate_stock_feature(holey, pockets29, 0, 4)),
              "Through-holes and pockets must total at most 128 inner boundaries");
    const Pocket through{rect(10, 10, 20, 20), 4};
    EXPECT_EQ(outcome(validate_stock_feature(plate, std::span(&through, 1), 0, 4)), S);
    EXPECT_EQ(outcome(validate_stock_feature(plate, {}, 0, 0)), S);
    EXPECT_EQ(outcome(validate_stock_feature(plate, {}, 999'999, 10)), std::string(COORDINATE_MESSAGE));
}

TEST(SolidStock, SweepRule) {
    const Profile plate = solid_test::plate(10, 10);
    const Profile far_circle{circle(999'990, 0, 10), {}};
    loop::Polygon pinched{{{0, 0}, {10, 0}, {10, 0}, {0, 10}}, {0, 1, 0, 0}};
    struct Case {
        Profile profile;
        Point3 v;
        std::string expected;
    } cases[] = {
        {plate, {0, 0, -5}, "ok"},
        {plate, {0, 0, 0}, std::string(SIZE_MESSAGE)},
        {plate, {1000, 0, 0.001}, "ok"},
        {plate, {1001, 0, 0.001}, "The sweep is too far sideways for its height"},
        {far_circle, {5, 0, 10}, std::string(COORDINATE_MESSAGE)},
        {Profile{pinched, {}}, {0, 0, 1}, "Invalid profile arc"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(validate_straight_sweep(c.profile, c.v, 0)), c.expected);
}

TEST(SolidStock, LoftRules) {
    RectLoft l{{0, 0, 0}, 10, 10, 10, 10, 0.001, {1000, 0}};
    EXPECT_EQ(outcome(validate_rect_loft(l)), "ok");
    l.top_offset_mm = {1001, 0};
    EXPECT_EQ(outcome(validate_rect_loft(l)), "Rectangular loft top is too far sideways for its height");
    RectLoft thin{{0, 0, 0}, 0.001, 1001, 10, 10, 10, {0, 0}};
    EXPECT_EQ(outcome(validate_rect_loft(thin)), "Rectangular loft aspect ratio exceeds 1,000,000");

    const Profile square = solid_test::plate(10, 10);
    EXPECT_EQ(outcome(validate_polygon_loft(square, {0, 0}, 0, 10, 1)), "ok");
    EXPECT_EQ(outcome(validate_polygon_loft(Profile{ngon(64), {}}, {0, 0}, 0, 10, 1)), "ok");
    EXPECT_EQ(outcome(validate_polygon_loft(Profile{ngon(65), {}}, {0, 0}, 0, 10, 1)),
              "Sketch loft needs 3–64 straight edges without arcs");
    loop::SpanChain lines{{profile_span::Line{{0, 0}, {10, 0}}, profile_span::Line{{10, 0}, {10, 10}},
                           profile_span::Line{{10, 10}, {0, 10}}, profile_span::Line{{0, 10}, {0, 0}}}};
    EXPECT_EQ(outcome(validate_polygon_loft(Profile{lines, {}}, {0, 0}, 0, 10, 1)),
              "Sketch loft needs a closed straight-edged polygon");
    EXPECT_EQ(outcome(validate_polygon_loft(square, {0, 0}, 0, 10, 0.0001)), "ok");
    EXPECT_EQ(outcome(validate_polygon_loft(square, {0, 0}, 0, 10, 0.00005)),
              "Sketch loft top scale must be between 0.0001 and 10000");
    EXPECT_EQ(outcome(validate_polygon_loft(Profile{rect(0, 0, 10, 10), {circle(5, 5, 1)}}, {0, 0}, 0, 10, 1)),
              "Sketch loft does not support holes yet");
    loop::Polygon doubled{{{0, 0}, {10, 0}, {10, 0}, {0, 10}}, {}};
    EXPECT_EQ(outcome(validate_polygon_loft(Profile{doubled, {}}, {0, 0}, 0, 10, 1)), std::string(SIZE_MESSAGE));
    const std::vector<Point> pts{{0, 0}, {10, 2}, {4, 8}};
    EXPECT_EQ(*polygon_loft_anchor(pts), (Point{5, 4}));
    EXPECT_EQ(outcome(polygon_loft_anchor({})), "Sketch loft profile is empty");
}

TEST(SolidSwedge, CutAndWallRules) {
    Swedge s{"0f1e2d3c-4b5a-4697-8877-665544332211", {0, 0}, {600, 0}, 100, 30, SwedgeFace::Top, std::nullopt};
    EXPECT_EQ(outcome(validate_swedge(s)), "ok");
    const std::string range = "Swedge requires length 0.1–600 mm, width 0.1–100 mm and depth <=30 mm";
    const std::string uuid = "Swedge feature_id must be a nonzero canonical lowercase UUID";
    for (const char* id : {"0F1E2D3C-4B5A-4697-8877-665544332211", "0f1e2d3c4b5a46978877665544332211",
                           "00000000-0000-0000-0000-000000000000"}) {
        Swedge bad = s;
        bad.feature_id = id;
        EXPECT_EQ(outcome(validate_swedge(bad)), uuid) << id;
    }
    Swedge longer = s;
    longer.end_mm = {600.001, 0};
    EXPECT_EQ(outcome(validate_swedge(longer)), range);
    Swedge flat = s;
    flat.depth_mm = 0;
    EXPECT_EQ(outcome(validate_swedge(flat)), range);

    Swedge wall = s;
    wall.depth_mm = 2;
    wall.face = SwedgeFace::Both;
    EXPECT_EQ(outcome(check_swedge_wall(wall, 4)),
              "A 2 mm deep swedge in a 4 mm blade leaves 0 mm of steel between the two faces. Leave at least 0.5 mm: "
              "use a depth of 1.75 mm or less.");
    wall.face = SwedgeFace::Top;
    EXPECT_EQ(outcome(check_swedge_wall(wall, 4)), "ok");
    wall.depth_mm = 3.6;
    EXPECT_EQ(outcome(check_swedge_wall(wall, 4)),
              "A 3.6 mm deep swedge in a 4 mm blade leaves 0.4 mm of steel. Leave at least 0.5 mm: use a depth of 3.5 "
              "mm or less.");
    EXPECT_EQ(outcome(check_swedge_wall(wall, Inf)), "ok");
}

TEST(SolidMaterial, CatalogAndCustom) {
    const auto magnacut = PartMaterial::from_catalog("magnacut");
    ASSERT_TRUE(magnacut);
    EXPECT_EQ(magnacut->id, "magnacut");
    EXPECT_EQ(magnacut->name, "CPM MagnaCut");
    EXPECT_EQ(outcome(PartMaterial::from_catalog("MagnaCut")), "Unknown material");
    EXPECT_EQ(outcome(PartMaterial::from_catalog("other")), "Unknown material");
    EXPECT_EQ(PartMaterial::other("  Desert ironwood  ")->name, "Desert ironwood");
    const std::string custom = "A custom material name must be 1 to 60 printable characters.";
    const std::string unknown = "Unknown material. Pick one from the list or use Other.";
    std::string sixty_three_byte;
    for (int i = 0; i < 60; ++i) sixty_three_byte += "\xE2\x82\xAC";
    struct Case {
        PartMaterial m;
        std::string expected;
    } cases[] = {
        {{"other", std::string(60, 'a')}, "ok"},
        {{"other", std::string(61, 'a')}, custom},
        {{"other", sixty_three_byte}, "ok"},
        {{"other", ""}, custom},
        {{"other", " Oak"}, custom},
        {{"other", "a\tb"}, custom},
        {{"other", "a\nb"}, custom},
        {{"other", "a\x7F"}, custom},
        {{"other",
          "a\xC2\x85"
          "b"},
         custom},
        {{"other",
          "a\xC2\xA0"
          "b"},
         "ok"},
        {{"other",
          "\xC2\xA0"
          "b"},
         custom},
        {{"d2", "d2"}, unknown},
        {{"d2", "D2"}, "ok"},
        {{"D2", "D2"}, unknown},
        {{"", ""}, unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(PartMaterial::validate(c.m)), c.expected) << c.m.name;
    EXPECT_EQ(outcome(PartMaterial::other("   ")), custom);
    EXPECT_EQ(part_material::catalog_entry("g10")->color, (std::array<std::uint8_t, 3>{58, 120, 78}));
    EXPECT_FALSE(part_material::catalog_entry("g10")->steel);
}

TEST(SolidHolePresets, Lookup) {
    const auto m25 = hole_presets::preset("scale-screw-m2.5-flat");
    ASSERT_TRUE(m25);
    EXPECT_EQ(m25->diameter_mm, 2.9);
    EXPECT_EQ(m25->kind, HoleKind(hole_kind::Countersink{5.0, 90.0}));
    EXPECT_EQ(m25->basis, hole_presets::Basis::Custom);
    const auto pivot = hole_presets::preset("pivot-6");
    ASSERT_TRUE(pivot);
    EXPECT_EQ(pivot->diameter_mm, 6.0);
    EXPECT_EQ(pivot->basis, hole_presets::Basis::Nominal);
    EXPECT_EQ(hole_presets::preset("pin-three-sixteenths-inch")->diameter_mm, 0.1875 * 25.4);
    EXPECT_EQ(hole_presets::preset("pivot-quarter-inch")->label, "Pivot 1/4\"");
    EXPECT_FALSE(hole_presets::preset("Pivot-6"));
    EXPECT_FALSE(hole_presets::preset("pivot-8"));
}

}  // namespace rules_test
