#include "brevane_geometry/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <plinwark_support/json.hpp>

#include "brevane_geometry/hashes.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace records_test {

namespace {

using namespace brevane_core;
using namespace brevane_geometry;
namespace json = plinwark_support::json;

json::Value parse(std::string_view text) { return *json::parse_buffered(text); }

TEST(Records, BsplineCurveFormAndChecks) {
    auto c = *nurbs::BsplineCurve<3>::try_new(nurbs::KnotVector({0, 0, 1, 1}), {vec3(0, 0, 0), vec3(1, 0, 0)});
    const auto v = records::to_json(c);
    EXPECT_EQ(
        json::print(v),
        R"({"control_points":[{"x":0.0,"y":0.0,"z":0.0},{"x":1.0,"y":0.0,"z":0.0}],"knot_vec":[0.0,0.0,1.0,1.0]})");
    EXPECT_EQ(*records::bspline_curve_from_json<3>(v), c);
    EXPECT_EQ(*records::bspline_curve_from_json<3>(
                  parse(R"([[0, 0, 1, 1], [{"x": 0, "y": 0, "z": 0}, {"x": 1, "y": 0, "z": 0}]])")),
              c);
    struct Case {
        const char* text;
        const char* message;
    };
    const std::string p = R"({"x": 0, "y": 0, "z": 0})";
    for (const auto& k : {
             Case{R"({"knot_vec": [0, 1, 0.5, 2], "control_points": []})", "This knot vector is not sorted."},
             Case{R"({"knot_vec": [0, 0, 1, 1], "control_points": []})", "The control point must not be empty."},
             Case{"{\"knot_vec\": [0, 0, 0.0000005, 0.0000005], \"control_points\": [P, P]}",
                  "This knot vector consists single value."},
             Case{"{\"knot_vec\": [0, 0, 1, 1], \"control_points\": [P, P, P, P]}",
                  "The knot vector must be more than the control points.\nthe length of knot_vec: 4\nthe number of "
                  "control points: 4"},
         }) {
        std::string text = k.text;
        for (auto at = text.find('P'); at != std::string::npos; at = text.find('P')) text.replace(at, 1, p);
        auto r = records::bspline_curve_from_json<3>(parse(text));
        ASSERT_FALSE(r.has_value()) << text;
        EXPECT_EQ(r.error().message(), k.message);
    }
    EXPECT_TRUE(records::bspline_curve_from_json<3>(
                    parse("{\"knot_vec\": [0, 0, 1, 1], \"control_points\": [" + p + "," + p + "," + p + "]}"))
                    .has_value());
}

TEST(Records, SurfacesAnalyticFormsRoundTrip) {
    auto s = *nurbs::BsplineSurface<3>::try_new({nurbs::KnotVector({0, 0, 1, 1}), nurbs::KnotVector({0, 0, 1, 1})},
                                                {{vec3(0, 0, 0), vec3(0, 1, 0)}, {vec3(1, 0, 0), vec3(1, 1, 1)}});
    EXPECT_EQ(*records::bspline_surface_from_json<3>(records::to_json(s)), s);
    const nurbs::NurbsSurface ns(*nurbs::BsplineSurface<4>::try_new(
        {nurbs::KnotVector({0, 0, 1, 1}), nurbs::KnotVector({0, 0, 1, 1})},
        {{vec4(0, 0, 0, 1), vec4(0, 2, 0, 2)}, {vec4(1, 0, 0, 1), vec4(1, 1, 1, 1)}}));
    EXPECT_EQ(*records::nurbs_surface_from_json(records::to_json(ns)), ns);
    auto irregular = records::bspline_surface_from_json<3>(parse(
        R"({"knot_vecs": [[0, 0, 1, 1], [0, 0, 1, 1]], "control_points": [[{"x":0,"y":0,"z":0},{"x":0,"y":1,"z":0}], [{"x":1,"y":0,"z":0}]]})"));
    EXPECT_EQ(irregular.error().message(), "The number of control points is irregular");

    const specifieds::Line<3> line{vec3(1, 2, 3), vec3(4, 5, 6)};
    EXPECT_EQ(*records::line_from_json<3>(records::to_json(line)), line);
    EXPECT_FALSE(records::line_from_json<3>(parse(R"([{"x":0,"y":0,"z":0},{"x":0,"y":0,"z":0},{"x":0,"y":0,"z":0}])"))
                     .has_value());
    const specifieds::Plane plane{vec3(1, 0, 0), vec3(2, 0, 0), vec3(1, 1, 0)};
    EXPECT_EQ(*records::plane_from_json(records::to_json(plane)), plane);
    EXPECT_EQ(*records::plane_from_json(
                  parse(R"({"q": {"x":1,"y":1,"z":0}, "o": {"x":1,"y":0,"z":0}, "p": {"x":2,"y":0,"z":0}})")),
              plane);
    const specifieds::Sphere sphere{vec3(1, 2, 3), 4};
    EXPECT_EQ(*records::sphere_from_json(records::to_json(sphere)), sphere);
    const specifieds::Torus torus{vec3(0, 0, 1), 2, 0.5};
    EXPECT_EQ(*records::torus_from_json(records::to_json(torus)), torus);
    const specifieds::Torus nan{vec3(0, 0, 1), std::nan(""), 0.5};
    EXPECT_FALSE(records::torus_from_json(records::to_json(nan)).has_value());
    auto nurbs_curve =
        *nurbs::NurbsCurve<4>::try_new(nurbs::KnotVector::bezier_knot(1), {vec4(0, 0, 0, 1), vec4(2, 0, 0, 2)});
    EXPECT_EQ(*records::nurbs_curve_from_json<4>(records::to_json(nurbs_curve)), nurbs_curve);
    EXPECT_EQ(json::print(records::to_json(vec4(1, 2, 3, 4))), R"({"w":4.0,"x":1.0,"y":2.0,"z":3.0})");
}

TEST(GeometryHashes, StreamsAndDigests) {
    using content_hash::ContentHasher;
    using content_hash::digest;
    EXPECT_NE(digest(specifieds::Torus{vec3(0, 0, 0), 2, 0.0}), digest(specifieds::Torus{vec3(0, 0, 0), 2, -0.0}));
    // A plane feeds o, then p − o, then q − o.
    ContentHasher plane;
    specifieds::content_hash(specifieds::Plane{vec3(1, 0, 0), vec3(2, 0, 0), vec3(1, 1, 0)}, plane);
    ContentHasher floats;
    for (double f : {1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0}) floats.write_f64(f);
    EXPECT_EQ(plane.finish(), floats.finish());
    // An empty knot vector feeds only its count; a curve begins with the
    // number of knots.
    ContentHasher empty;
    nurbs::content_hash(nurbs::KnotVector(), empty);
    ContentHasher zero;
    zero.write_u64(0);
    EXPECT_EQ(empty.finish(), zero.finish());
    auto c = *nurbs::BsplineCurve<3>::try_new(nurbs::KnotVector({0, 0, 1, 1}), {vec3(0, 0, 0), vec3(1, 0, 0)});
    ContentHasher curve;
    nurbs::content_hash(c, curve);
    ContentHasher manual;
    manual.write_u64(4);
    for (double k : {0.0, 0.0, 1.0, 1.0}) manual.write_f64(k);
    manual.write_u64(2);
    for (double f : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0}) manual.write_f64(f);
    EXPECT_EQ(curve.finish(), manual.finish());
    // A reversed processor differs only in its last byte.
    const specifieds::Sphere sp{vec3(1, 2, 3), 4};
    ContentHasher own, reversed, prefix;
    hashes::content_hash_processor(sp, Matrix4::identity(), true, own);
    hashes::content_hash_processor(sp, Matrix4::identity(), false, reversed);
    specifieds::content_hash(sp, prefix);
    content_hash::content_hash(Matrix4::identity(), prefix);
    ContentHasher one = prefix, none = prefix;
    one.write_u8(1);
    none.write_u8(0);
    EXPECT_EQ(own.finish(), one.finish());
    EXPECT_EQ(reversed.finish(), none.finish());
    // Two runs, same bytes.
    EXPECT_EQ(digest(c), digest(c));
}

}  // namespace

}  // namespace records_test
