#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "plinwark_solid/grind_check.hpp"
#include "plinwark_solid/grind_curve.hpp"
#include "plinwark_solid/jimping_check.hpp"
#include "plinwark_solid/pattern_candidate.hpp"
#include "support.hpp"

using namespace plinwark_solid;
using solid_test::circle;
using solid_test::outcome;
using solid_test::rect;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double PI = std::numbers::pi;

// A 100 x 30 blade; the grind runs along the bottom edge (edge 0).
GrindSpec flat_grind(double height = 10, double edge = 0.5) {
    return GrindSpec{"grind-1", GrindKind::Flat, 0, 1, height, grind_drive::EdgeThickness{edge}, std::nullopt};
}

std::string fit(const Profile& p, const GrindSpec& g, double t = 3, double m = 0.2, double w = 1) {
    return outcome(grind_check::check(p, g, t, m, w));
}

}  // namespace

TEST(SolidGrindCheck, Refusals) {
    const Profile blade = solid_test::plate(100, 30);
    auto with = [](auto edit) {
        GrindSpec g = flat_grind();
        edit(g);
        return g;
    };
    struct Case {
        const char* name;
        Profile profile;
        GrindSpec grind;
        double t, m, w;
        std::string expected;
    } cases[] = {
        {"fits", blade, flat_grind(), 3, 0.2, 1, "ok"},
        {"thickness 0", blade, flat_grind(), 0, 0.2, 1, "Grinds need a part with a thickness above 0."},
        {"thickness NaN", blade, flat_grind(), NaN, 0.2, 1, "Grinds need a part with a thickness above 0."},
        {"edge as thick as stock", blade, flat_grind(), 3, 3, 1,
         "The minimum edge thickness must be between 0.1 mm and the stock thickness."},
        {"edge 0.099999999", blade, flat_grind(), 3, 0.099999999, 1, "ok"},
        {"wall 100", blade, flat_grind(), 3, 0.2, 100, "ok"},
        {"wall 100.0001", blade, flat_grind(), 3, 0.2, 100.0001, "The minimum wall must be between 0.1 and 100 mm."},
        {"height 0.5", blade, flat_grind(0.5, 2.5), 3, 0.2, 1, "ok"},
        {"height 0.4", blade, flat_grind(0.4), 3, 0.2, 1, "The grind height must be at least 0.5 mm."},
        {"flat with a side", blade, with([](GrindSpec& g) { g.side = GrindSide::Top; }), 3, 0.2, 1,
         "Flat and scandi grinds are ground on both sides. Use a chisel grind for one side only."},
        {"chisel without a side", blade, with([](GrindSpec& g) { g.kind = GrindKind::Chisel; }), 3, 0.2, 1,
         "A chisel grind is ground on one side. Choose the top or the bottom."},
        {"id with a tab", blade, with([](GrindSpec& g) { g.feature_id = "a\tb"; }), 3, 0.2, 1,
         "The grind needs a valid ID."},
        {"id of 257 bytes", blade, with([](GrindSpec& g) { g.feature_id = std::string(257, 'g'); }), 3, 0.2, 1,
         "The grind needs a valid ID."},
        {"edge 5 of 4", blade, with([](GrindSpec& g) { g.first_segment = 4; }), 3, 0.2, 1,
         "The outline has 4 edges, so edge 5 doesn't exist."},
        {"every edge", blade, with([](GrindSpec& g) { g.segment_count = 4; }), 3, 0.2, 1,
         "Pick at least one edge, and not every edge of the outline."},
        {"angle 60", blade, with([](GrindSpec& g) {
             g.drive = grind_drive::Angle{60};
             g.height_mm = 0.5;
         }),
         3, 0.2, 1, "ok"},
        {"angle 60.0001", blade, with([](GrindSpec& g) { g.drive = grind_drive::Angle{60.0001}; }), 3, 0.2, 1,
         "The grind angle must be between 0 and 60° per side."},
        {"edge too thin", blade, flat_grind(10, 0.1), 3, 0.2, 1,
         "That grind would leave the edge 0.1 mm thick. Choose at least 0.2 mm."},
        {"edge as stock", blade, flat_grind(10, 3), 3, 0.2, 1,
         "The edge (3 mm) is as thick as the stock (3 mm), so there is nothing to grind. Choose an edge thinner than 3 "
         "mm."},
        {"steep", blade, flat_grind(0.5, 0.2), 3, 0.2, 1,
         "That grind is 70.346° per side, steeper than 60°. Make the grind taller or the edge thicker."},
        {"taller than the blade", blade, flat_grind(30.5), 3, 0.2, 1,
         "The grind (30.5 mm tall) is taller than the blade is wide here, so it would also thin the spine. Use 30 mm "
         "or "
         "less."},
        {"exactly as tall", blade, flat_grind(30), 3, 0.2, 1, "ok"},
        {"polygon hole far away", Profile{rect(0, 0, 100, 30), {rect(80, 20, 85, 25)}}, flat_grind(), 3, 0.2, 1,
         "Grinds can only be checked against round holes in the blade for now."},
        {"round hole crossed", Profile{rect(0, 0, 100, 30), {circle(50, 10, 2)}}, flat_grind(), 3, 0.2, 1,
         "The grind line crosses a hole in the blade. Move the grind line or the hole."},
        {"round hole close", Profile{rect(0, 0, 100, 30), {circle(50, 12.5, 2)}}, flat_grind(), 3, 0.2, 1,
         "The grind line is only 0.5 mm from a hole in the blade. Leave at least 1 mm."},
    };
    for (const Case& c : cases) EXPECT_EQ(fit(c.profile, c.grind, c.t, c.m, c.w), c.expected) << c.name;
}

TEST(SolidGrindCheck, RunCornersAndHeights) {
    // A pentagon whose bottom edge continues straight into the next one.
    const Profile straight_on{loop::Polygon{{{0, 0}, {50, 0}, {100, 0}, {100, 30}, {0, 30}}, {}}, {}};
    EXPECT_EQ(fit(straight_on, flat_grind()),
              "The grind must end at a corner: the next edge carries straight on from it. Include that edge in the "
              "grind, or end at a corner.");
    const Profile notch{loop::Polygon{{{0, 0}, {100, 0}, {100, 30}, {50, 10}, {0, 30}}, {}}, {}};
    GrindSpec top = flat_grind();
    top.first_segment = 2;
    top.segment_count = 2;
    EXPECT_EQ(
        fit(notch, top),
        "This edge has an inside corner: part of the blade sticks out past it. Pick the straight outside edges, or "
        "grind the pieces separately.");
    const auto g = grind_check::check(solid_test::plate(100, 30), flat_grind(10, 0.5), 3, 0.2, 1);
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->edge_mm, 0.5);
    EXPECT_NEAR(g->angle_deg, std::atan(1.25 / 10) * 180 / PI, 1e-12);
    EXPECT_EQ(g->max_height_mm, 30.0);
    EXPECT_EQ(*grind_check::max_height(solid_test::plate(100, 30), 0, 1), 30.0);
    // Only the run's neighbours lie beyond it: nothing limits the height.
    const Profile triangle{loop::Polygon{{{0, 0}, {100, 0}, {50, 40}}, {}}, {}};
    EXPECT_EQ(*grind_check::max_height(triangle, 0, 1), 1'000'000.0);
    EXPECT_EQ(grind_check::mm(0.0004), "0");
    EXPECT_EQ(grind_check::mm(2.25), "2.25");
    EXPECT_EQ(grind_check::mm(60), "60");
}

TEST(SolidGrindCheck, RecipeAndSwedge) {
    GrindRecipe r{1, solid_test::plate(100, 30), 0, 3, 0.2, 1, flat_grind(), std::nullopt};
    EXPECT_EQ(outcome(grind_check::validate_recipe(r)), "ok");
    GrindRecipe v2 = r;
    v2.version = 2;
    EXPECT_EQ(outcome(grind_check::validate_recipe(v2)), "Unsupported grind recipe version");
    // A swedge along the spine, ramping into the blade: plenty of steel there.
    r.swedge = Swedge{"0f1e2d3c-4b5a-4697-8877-665544332211", {90, 30}, {60, 30}, 5, 1, SwedgeFace::Top, std::nullopt};
    EXPECT_EQ(outcome(grind_check::validate_recipe(r)), "ok");
    // A deep one near the ground edge leaves too little.
    r.swedge->start_mm = {60, 2};
    r.swedge->end_mm = {90, 2};
    r.swedge->depth_mm = 2.5;
    const auto refusal = outcome(grind_check::validate_recipe(r));
    EXPECT_TRUE(refusal.starts_with("This swedge would leave ")) << refusal;
    EXPECT_TRUE(refusal.ends_with("Leave at least 0.5 mm: make it shallower, or move it away from the thin edge."));
    loop::Polygon curved = std::get<loop::Polygon>(rect(0, 0, 100, 30));
    curved.bulges = {0, 0.2, 0, 0};
    GrindRecipe bent = r;
    bent.stock_profile = Profile{curved, {}};
    EXPECT_EQ(outcome(grind_check::validate_recipe(bent)),
              "A swedge over a ground blade needs an all-straight outline for now, and this blade has a curved edge "
              "somewhere. Leave the swedge off, or use straight edges.");
}

namespace {

// A stadium: two parallel lines joined by two outward half circles of radius 10.
Profile stadium() {
    loop::SpanChain c;
    c.spans = {profile_span::Line{{0, 0}, {50, 0}}, profile_span::Arc{{50, 10}, 10, -PI / 2, PI},
               profile_span::Line{{50, 20}, {0, 20}}, profile_span::Arc{{0, 10}, 10, PI / 2, PI}};
    return Profile{c, {}};
}

}  // namespace

TEST(SolidGrindCurve, OutlinesAndRuns) {
    const auto r = grind_curve::run(stadium(), 1, 1, 0.03);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_NEAR(r->clearance, 10 - 0.03, 1e-12);
    EXPECT_EQ(outcome(grind_curve::run(stadium(), 0, 2, 0.03)), "ok");
    // Two straight edges meeting at a right angle are not smooth.
    EXPECT_EQ(
        outcome(grind_curve::run(solid_test::plate(10, 10), 0, 2, 0.03)),
        "Exact curved grinds need smooth edges: the grind passes a corner where two edges don't meet tangentially. "
        "Grind each smooth stretch on its own.");
    // Stored clockwise, a run past the end of the list is refused.
    const Profile cw{loop::Polygon{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {}}, {}};
    EXPECT_EQ(outcome(grind_curve::run(cw, 3, 2, 0.03)),
              "The grind run must not wrap around the end of a clockwise outline's edge list.");
    const Profile tip{loop::Polygon{{{0, 0}, {100, 0}, {0, 10}}, {0, 0, 0}}, {}};
    EXPECT_EQ(outcome(grind_curve::run(tip, 0, 1, 0.03)),
              "A curved grind has to end at a corner of 90° or more (square or open). A sharper corner, like a tip, "
              "needs the grind to continue past it.");
    EXPECT_EQ(outcome(grind_curve::outline(Profile{circle(0, 0, 5), {}})),
              "Grinds need a blade outline made of straight edges and circular arcs.");
    loop::CubicChain bent;
    auto cubic = [](Point a, Point b) { return CubicSpan{a, a + (b - a) / 3.0, a + (b - a) * (2.0 / 3.0), b}; };
    bent.curves = {cubic({0, 0}, {10, 0}), cubic({10, 0}, {10, 10}), cubic({10, 10}, {0, 0})};
    EXPECT_EQ(outcome(grind_curve::outline(Profile{bent, {}})), "ok");
    bent.curves[0].control1.y += 0.001;
    EXPECT_EQ(outcome(grind_curve::outline(Profile{bent, {}})),
              "A cubic curve can't take an exact grind: an offset of a cubic isn't a cubic. Convert the curve to arcs "
              "first.");
    loop::Polygon half = std::get<loop::Polygon>(rect(0, 0, 10, 10));
    half.bulges = {1, 0, 0, 0};
    const auto o = grind_curve::outline(Profile{half, {}});
    ASSERT_TRUE(o);
    const auto& arc = std::get<grind_curve::ArcSeg>(o->segments[0]);
    EXPECT_NEAR(std::fabs(arc.sweep), PI, 1e-12);
    EXPECT_NEAR(arc.radius, 5, 1e-12);
    EXPECT_EQ(grind_curve::point_seg(arc.center, o->segments[0]), arc.radius);
}

TEST(SolidGrindCheck, CurvedOutlineHeights) {
    GrindSpec g = flat_grind(9.9, 0.5);
    g.first_segment = 1;
    EXPECT_EQ(fit(stadium(), g), "ok");
    g.height_mm = 10;
    EXPECT_EQ(fit(stadium(), g),
              "The grind (10 mm tall) is taller than the blade is wide here, or taller than the curve's radius, so it "
              "would also thin the spine. Use 9.97 mm or less.");
}

namespace {

JimpingRecipe spine_row(JimpingRow row, Profile profile = solid_test::plate(100, 30)) {
    return JimpingRecipe{1, std::move(profile), 0, 3, 0.5, std::move(row)};
}

JimpingRow row(std::uint32_t count = 5) {
    // Along the spine (edge 2 runs from (100, 30) to (0, 30)).
    return JimpingRow{"jimping-1", 2, 20, 2, count, 1, 0.5, 3, JimpingFace::Top};
}

}  // namespace

TEST(SolidJimping, Rules) {
    auto with = [](auto edit) {
        JimpingRow r = row();
        edit(r);
        return r;
    };
    struct Case {
        const char* name;
        JimpingRow row;
        std::string expected;
    } cases[] = {
        {"fits", row(), "ok"},
        {"count 24", row(24), "ok"},
        {"count 0", row(0), "A row has 1 to 24 notches."},
        {"count 25", row(25), "A row has 1 to 24 notches."},
        {"single notch any pitch", with([](JimpingRow& r) {
             r.count = 1;
             r.pitch_mm = 0.1;
         }),
         "ok"},
        {"empty id", with([](JimpingRow& r) { r.feature_id.clear(); }), "The jimping needs a valid ID."},
        {"id 256", with([](JimpingRow& r) { r.feature_id = std::string(256, 'j'); }), "ok"},
        {"id 257", with([](JimpingRow& r) { r.feature_id = std::string(257, 'j'); }), "The jimping needs a valid ID."},
        {"negative start", with([](JimpingRow& r) { r.start_mm = -1; }),
         "Jimping numbers must be finite, and the start can't be negative."},
        {"small notch", with([](JimpingRow& r) { r.width_mm = 0.29; }),
         "A notch needs a width of at least 0.3 mm, a depth of at least 0.15 mm and a length of at least 0.5 mm."},
        {"deep on both faces", with([](JimpingRow& r) {
             r.depth_mm = 1.5;
             r.face = JimpingFace::Both;
         }),
         "A 1.5 mm deep notch in a 3 mm blade leaves 0 mm of steel between the two faces. Leave at least 0.5 mm: use a "
         "depth of 1.25 mm or less."},
        {"steel exactly the wall", with([](JimpingRow& r) {
             r.depth_mm = 1.25;
             r.face = JimpingFace::Both;
         }),
         "ok"},
        {"crowded", with([](JimpingRow& r) { r.pitch_mm = 1.2; }),
         "The notches would leave only 0.2 mm of steel between them. Leave at least 0.5 mm: use a pitch of 1.5 mm or "
         "more."},
        {"edge 5 of 4", with([](JimpingRow& r) { r.edge = 4; }), "The outline has 4 edges, so edge 5 doesn't exist."},
        {"off the start", with([](JimpingRow& r) { r.start_mm = 0.9; }),
         "The row runs off the 100 mm edge. Keep every notch at least 0.5 mm from the ends of the edge."},
        {"off the end", with([](JimpingRow& r) { r.start_mm = 91.6; }),
         "The row runs off the 100 mm edge. Keep every notch at least 0.5 mm from the ends of the edge."},
        {"too long", with([](JimpingRow& r) { r.length_mm = 31; }),
         "Notch 1 (31 mm long) runs into another edge of the blade. Make the notches shorter than the blade is wide "
         "here."},
        {"nearly across", with([](JimpingRow& r) { r.length_mm = 29.8; }),
         "Notch 1 comes within 0.2 mm of another edge of the blade. Leave at least 0.5 mm."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(jimping_check::validate_recipe(spine_row(c.row))), c.expected) << c.name;
    JimpingRecipe bad = spine_row(row());
    bad.version = 2;
    EXPECT_EQ(outcome(jimping_check::validate_recipe(bad)), "Unsupported jimping recipe version");
}

TEST(SolidJimping, HolesAndLayout) {
    const Profile holed{rect(0, 0, 100, 30), {circle(79, 28, 0.5)}};
    EXPECT_EQ(outcome(jimping_check::validate_recipe(spine_row(row(), holed))),
              "Notch 1 is only 0 mm from a hole in the blade. Leave at least 0.5 mm.");
    const Profile square_hole{rect(0, 0, 100, 30), {rect(10, 5, 12, 7)}};
    EXPECT_EQ(outcome(jimping_check::validate_recipe(spine_row(row(), square_hole))),
              "Jimping can only be checked against round holes in the blade for now.");
    // A clockwise outline numbers its edges the same way and the notches still point inwards.
    const Profile cw{loop::Polygon{{{0, 30}, {100, 30}, {100, 0}, {0, 0}}, {}}, {}};
    JimpingRow spine = row();
    spine.edge = 0;
    const auto lay = jimping_check::layout(spine_row(spine, cw), 0);
    ASSERT_TRUE(lay);
    EXPECT_EQ(lay->origin, (Point{0, 30}));
    EXPECT_EQ(lay->direction, (Point{1, 0}));
    EXPECT_EQ(lay->normal, (Point{-0.0, -1}));
    EXPECT_EQ(outcome(jimping_check::validate_recipe(spine_row(spine, cw))), "ok");
    const auto corners = lay->corners(0, spine);
    EXPECT_EQ(corners[0], (Point{19.5, 30}));
    EXPECT_EQ(corners[2], (Point{20.5, 27}));
    EXPECT_EQ(jimping_check::mm(1.25), "1.25");
    EXPECT_EQ(jimping_check::mm(3.0), "3");
}

TEST(SolidPattern, Planning) {
    using pattern_candidate::PatternSpec;
    const PatternSpec base{{0, 0}, {10, 10}, 0, 1, 0.5, 1, false};
    const auto plan = pattern_candidate::plan_pattern(base);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->grooves.size(), 11u);
    EXPECT_EQ(plan->grooves[0], (std::vector<Point>{{0, 0}, {10, 0}, {10, 0.25}, {0, 0.25}}));
    EXPECT_EQ(plan->grooves[5], (std::vector<Point>{{0, 4.75}, {10, 4.75}, {10, 5.25}, {0, 5.25}}));
    const std::string bounded = "Pattern requires a finite bounded region, angle, spacing, width and depth";
    auto refusal = [](PatternSpec s) { return outcome(pattern_candidate::plan_pattern(s)); };
    PatternSpec s = base;
    s.width = 0.8;
    EXPECT_EQ(refusal(s), "ok");
    s.width = 0.81;
    EXPECT_EQ(refusal(s), bounded);
    s = base;
    std::swap(s.region_min, s.region_max);
    EXPECT_EQ(refusal(s), bounded);
    s = base;
    s.angle = 180;
    EXPECT_EQ(refusal(s), bounded);
    s = base;
    s.region_max = {12, 20};
    s.crosshatch = true;
    s.spacing = 1;
    EXPECT_EQ(refusal(s), "Pattern exceeds the fixed 32-groove limit; increase spacing or reduce the area");
    s = base;
    s.angle = 45;
    const auto diagonal = pattern_candidate::plan_pattern(s);
    ASSERT_TRUE(diagonal) << diagonal.error().message();
    for (const auto& g : diagonal->grooves) {
        EXPECT_GE(g.size(), 3u);
        EXPECT_LE(g.size(), 6u);
    }
    const MillingCut cut{"id", MillingStyle::Crosshatch, MillingDirection::Y, {Point{1, 2}, Point{3, 4}}, 1, 0.5, 1};
    const PatternSpec from = PatternSpec::from_cut(cut);
    EXPECT_EQ(from.angle, 90.0);
    EXPECT_TRUE(from.crosshatch);
    EXPECT_EQ(from.region_max, (Point{3, 4}));
    const auto clipped =
        pattern_candidate::clip({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {1, 0}, 1, pattern_candidate::Keep::AtLeast);
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->size(), 4u);
}
