#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "plinwark_geom/json.hpp"

namespace json = plinwark_support::json;
using plinwark_geom::PolyVertex;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;
using plinwark_geom::spline::Spline;
using plinwark_geom::spline_fit::FitOptions;
using plinwark_geom::spline_fit::KnotParam;

namespace {

// Reads the same text through the three paths: text, value tree, buffered.
template <class T>
void expect_all_paths(const char* text, const std::function<void(const std::expected<T, json::Error>&)>& check) {
    check(json::from_text<T>(text));
    auto tree = json::parse(text);
    ASSERT_TRUE(tree) << text;
    check(json::from_value<T>(*tree));
    auto buffered = json::parse_buffered(text);
    check(json::from_buffered<T>(*buffered));
}

}  // namespace

TEST(GeomJson, Vec2Forms) {
    EXPECT_EQ(json::to_text(Vec2{1, 2.5}), R"({"x":1.0,"y":2.5})");
    EXPECT_EQ(json::to_text(Vec3{0, -0.0, 1e16}), R"({"x":0.0,"y":-0.0,"z":1e+16})");
    expect_all_paths<Vec2>(R"({"x":1,"y":2})", [](auto& r) { EXPECT_EQ(*r, (Vec2{1, 2})); });
    expect_all_paths<Vec2>(R"({"y":2,"x":1,"z":3})", [](auto& r) { EXPECT_EQ(*r, (Vec2{1, 2})); });
    expect_all_paths<Vec2>("[1,2]", [](auto& r) { EXPECT_EQ(*r, (Vec2{1, 2})); });
    expect_all_paths<Vec2>(R"({"x":1})", [](auto& r) { EXPECT_EQ(r.error().text(), "missing field `y`"); });
    expect_all_paths<Vec2>(
        "[1]", [](auto& r) { EXPECT_EQ(r.error().text(), "invalid length 1, expected struct Vec2 with 2 elements"); });
    EXPECT_EQ(json::from_text<Vec2>(R"({"x":1,"x":2,"y":0})").error().text(), "duplicate field `x`");
    EXPECT_EQ(json::from_buffered<Vec2>(*json::parse_buffered("[1,2,3]")).error().text(),
              "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(json::from_text<Vec2>("[1,2,3]").error().text(), "trailing characters");
}

TEST(GeomJson, NonFiniteCoordinatesAreWrittenAsNullAndRefusedOnReading) {
    const std::string text = json::to_text(Vec2{std::nan(""), 1});
    EXPECT_EQ(text, R"({"x":null,"y":1.0})");
    EXPECT_EQ(json::from_text<Vec2>(text).error().text(), "invalid type: null, expected f64");
}

TEST(GeomJson, EverySinkWritesTheSameBytes) {
    const Vec2 p{1, 2.5};
    json::ByteCount count;
    ASSERT_TRUE(json::write_text(p, count));
    json::BoundedBytes bounded;
    ASSERT_TRUE(json::write_text(p, bounded));
    EXPECT_EQ(count.count(), 17u);
    EXPECT_EQ(bounded.bytes(), R"({"x":1.0,"y":2.5})");
    EXPECT_EQ(json::print(json::to_value(p)), bounded.bytes());
}

TEST(GeomJson, PolyVertex) {
    EXPECT_EQ(json::to_text(PolyVertex{}), R"({"p":{"x":0.0,"y":0.0},"bulge":0.0,"start_width":0.0,"end_width":0.0})");
    expect_all_paths<PolyVertex>(R"({"p":{"x":0,"y":0}})", [](auto& r) { EXPECT_EQ(*r, PolyVertex{}); });
    expect_all_paths<PolyVertex>(R"({"bulge":1})", [](auto& r) { EXPECT_EQ(r.error().text(), "missing field `p`"); });
    expect_all_paths<PolyVertex>(R"([[1,2],0.5])", [](auto& r) { EXPECT_EQ(*r, (PolyVertex{{1, 2}, 0.5, 0, 0})); });
    expect_all_paths<PolyVertex>("[]", [](auto& r) {
        EXPECT_EQ(r.error().text(), "invalid length 0, expected struct PolyVertex with 4 elements");
    });
    // The value tree lists members in key order.
    EXPECT_EQ(json::print(json::to_value(PolyVertex{})),
              R"({"bulge":0.0,"end_width":0.0,"p":{"x":0.0,"y":0.0},"start_width":0.0})");
}

TEST(GeomJson, FitOptions) {
    EXPECT_EQ(json::to_text(FitOptions{}),
              R"({"knots":"Chord","start_tangent":null,"end_tangent":null,"tolerance":0.0})");
    FitOptions full;
    full.knots = KnotParam::SqrtChord;
    full.start_tangent = Vec2{1, 0};
    full.tolerance = 0.5;
    EXPECT_EQ(*json::from_text<FitOptions>(json::to_text(full)), full);
    expect_all_paths<FitOptions>("{}", [](auto& r) { EXPECT_EQ(*r, FitOptions{}); });
    expect_all_paths<FitOptions>(R"({"knots":"Uniform","other":[1]})", [](auto& r) {
        EXPECT_EQ(r->knots, KnotParam::Uniform);
        EXPECT_EQ(r->tolerance, 0.0);
    });
    expect_all_paths<FitOptions>(R"({"knots":{"Uniform":null}})",
                                 [](auto& r) { EXPECT_EQ(r->knots, KnotParam::Uniform); });
    expect_all_paths<FitOptions>(R"({"knots":"chord"})", [](auto& r) {
        EXPECT_EQ(r.error().text(), "unknown variant `chord`, expected one of `Chord`, `SqrtChord`, `Uniform`");
    });
    expect_all_paths<FitOptions>(R"(["Uniform",null,[1,1],3])", [](auto& r) {
        EXPECT_EQ(r->end_tangent, (Vec2{1, 1}));
        EXPECT_EQ(r->tolerance, 3.0);
    });
    EXPECT_FALSE(json::from_text<FitOptions>(R"(["Chord",null,null,0,1])"));
}

TEST(GeomJson, Spline) {
    Spline s = Spline::from_control({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 3);
    s.weights = {1, 0.5, 0.5, 1};
    s.fit = {{0, 0}};
    const std::string text = json::to_text(s);
    EXPECT_EQ(text.substr(0, 50), R"({"degree":3,"knots":[0.0,0.0,0.0,0.0,1.0,1.0,1.0,1)");
    EXPECT_EQ(*json::from_text<Spline>(text), s);
    expect_all_paths<Spline>(R"({"degree":1,"knots":[0,0,1,1],"control":[[0,0],[1,1]],"type":"spline"})", [](auto& r) {
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->weights.empty());
        EXPECT_TRUE(r->fit.empty());
        EXPECT_FALSE(r->closed);
        EXPECT_EQ(r->fit_opts, FitOptions{});
    });
    expect_all_paths<Spline>(R"({"degree":1,"knots":[0,0,1,1]})",
                             [](auto& r) { EXPECT_EQ(r.error().text(), "missing field `control`"); });
    expect_all_paths<Spline>(R"({"knots":[]})", [](auto& r) { EXPECT_EQ(r.error().text(), "missing field `degree`"); });
    expect_all_paths<Spline>(R"({"degree":3.0,"knots":[],"control":[]})", [](auto& r) {
        EXPECT_EQ(r.error().text(), "invalid type: floating point `3.0`, expected u64");
    });
    expect_all_paths<Spline>(R"({"degree":-1,"knots":[],"control":[]})",
                             [](auto& r) { EXPECT_EQ(r.error().text(), "invalid value: integer `-1`, expected u64"); });
    expect_all_paths<Spline>("[1,[],[]]", [](auto& r) { EXPECT_EQ(r->degree, 1u); });
    expect_all_paths<Spline>("[1,[]]", [](auto& r) {
        EXPECT_EQ(r.error().text(), "invalid length 2, expected struct Spline with 7 elements");
    });
}

TEST(GeomJson, ShapeCheckCosts) {
    auto cost = [](const auto& v) {
        json::shape::State st(1000);
        EXPECT_TRUE(json::check_shape(v, st));
        return 1000 - st.work;
    };
    EXPECT_EQ(cost(Vec2{}), 3u);
    EXPECT_EQ(cost(Vec3{}), 4u);
    EXPECT_EQ(cost(PolyVertex{}), 7u);
    EXPECT_EQ(cost(FitOptions{}), 5u);
    FitOptions tangents;
    tangents.start_tangent = Vec2{1, 0};
    tangents.end_tangent = Vec2{0, 1};
    EXPECT_EQ(cost(tangents), 9u);
    // A spline record: its object, then degree 1, knots 1+8, control 1+3*4,
    // weights 1, fit 1, closed 1, fit_opts 5.
    EXPECT_EQ(cost(Spline::from_control({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 3)), 1u + 1 + 9 + 13 + 1 + 1 + 1 + 5);

    // Depth: a Vec2 whose object stands at depth 64 has its numbers at 65.
    json::shape::State at64(100);
    at64.depth = 64;
    EXPECT_EQ(json::check_shape(Vec2{}, at64).error().text(), "project JSON exceeds its work or nesting limit");
    json::shape::State at63(100);
    at63.depth = 63;
    EXPECT_TRUE(json::check_shape(Vec2{}, at63));
    // Budget: 2 units are too few, 3 are enough and leave none.
    json::shape::State two(2);
    EXPECT_FALSE(json::check_shape(Vec2{}, two));
    json::shape::State three(3);
    EXPECT_TRUE(json::check_shape(Vec2{}, three));
    EXPECT_EQ(three.work, 0u);
    // Unmetered: nothing is charged.
    json::shape::State off(0, false);
    EXPECT_TRUE(json::check_shape(Vec2{}, off));
}
