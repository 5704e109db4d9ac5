// The stored (JSON) form of the curve and surface sum types.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <plinwark_support/json.hpp>

#include "brevane_geometry/records.hpp"
#include "support.hpp"

namespace {

using namespace modeling_test;
namespace json = plinwark_support::json;

json::Value parse(std::string_view text) { return *json::parse_buffered(text); }
std::string text_of(const json::Value& v) { return json::print(v); }

brevane_geometry::t_spline::Tmesh one_point_mesh() {
    brevane_geometry::t_spline::Tmesh t;
    t.add_point(vec3(1, 2, 3));
    return t;
}

std::vector<Surface> every_surface() {
    std::vector<std::vector<Point3>> pts{{vec3(0, 0, 0), vec3(0, 1, 0)}, {vec3(1, 0, 0), vec3(1, 1, 1)}};
    std::vector<std::vector<Vector4>> hom{{vec4(0, 0, 0, 1), vec4(0, 2, 0, 2)}, {vec4(1, 0, 0, 1), vec4(1, 1, 1, 1)}};
    const nurbs::KnotVector k({0, 0, 1, 1});
    return {
        plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)),
        Surface{nurbs::BsplineSurface<3>::new_unchecked({k, k}, pts)},
        Surface{nurbs::NurbsSurface(nurbs::BsplineSurface<4>::new_unchecked({k, k}, hom))},
        revolution(translation(1, 2, 3), false),
        Surface{one_point_mesh()},
        sphere(vec3(1, 0, 0), 2.5, rotation_z(0.25), false),
        torus(3, 1, translation(0, 0, 1)),
    };
}

std::vector<Curve> every_curve() {
    const Surface pl = plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0));
    const Curve2D conic{Conic2D::make(Conic2D::Kind::Hyperbola, {-1, 2}, Matrix3::identity(), false)};
    IntersectionCurve ic{Box<Surface>(pl), Box<Surface>(sphere(vec3(0, 0, 0), 1.0)),
                         Box<Curve>(line(vec3(1.1, -0.5, 0), vec3(1.1, 0.5, 0))),
                         ParameterCurve{conic, Box<Surface>(pl)}, std::nullopt};
    return {
        line(vec3(0, 0, 0), vec3(2, 4, 6)),
        Curve{nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 1, 1}), {vec3(0, 0, 0), vec3(1, 1, 1)})},
        Curve{nurbs::NurbsCurve<4>(nurbs::BsplineCurve<4>::new_unchecked(nurbs::KnotVector({0, 0, 1, 1}),
                                                                         {vec4(0, 0, 0, 1), vec4(2, 2, 2, 2)}))},
        Curve{ParameterCurve{Curve2D{brevane_mesh::PolylineCurve<Point2>({vec2(0, 0), vec2(1, 0.5)})},
                             Box<Surface>(torus(3, 1))}},
        Curve{std::move(ic)},
    };
}

TEST(Stored, EveryVariantRoundTripsToTheSameBytes) {
    for (const Surface& s : every_surface()) {
        const std::string text = text_of(s.to_json());
        auto back = Surface::from_json(parse(text));
        ASSERT_TRUE(back.has_value()) << text << "\n" << back.error().message();
        EXPECT_EQ(text_of(back->to_json()), text);
        EXPECT_EQ(content_hash::digest(*back), content_hash::digest(s));
        EXPECT_EQ(text_of(s.to_json()), text);
    }
    for (const Curve& c : every_curve()) {
        const std::string text = text_of(c.to_json());
        auto back = Curve::from_json(parse(text));
        ASSERT_TRUE(back.has_value()) << text << "\n" << back.error().message();
        EXPECT_EQ(text_of(back->to_json()), text);
        EXPECT_EQ(content_hash::digest(*back), content_hash::digest(c));
    }
}

TEST(Stored, PrintedForms) {
    const std::string identity =
        R"({"w":{"w":1.0,"x":0.0,"y":0.0,"z":0.0},"x":{"w":0.0,"x":1.0,"y":0.0,"z":0.0},"y":{"w":0.0,"x":0.0,"y":1.0,"z":0.0},"z":{"w":0.0,"x":0.0,"y":0.0,"z":1.0}})";
    const std::string s = text_of(sphere(vec3(0, 0, 0), 1.0, Matrix4::identity(), false).to_json());
    EXPECT_EQ(
        s,
        R"({"SphericalSurface":{"entity":{"center":{"x":0.0,"y":0.0,"z":0.0},"radius":1.0},"orientation":false,"transform":)" +
            identity + "}}");
    const std::string moved = text_of(brevane_geometry::records::to_json(translation(1, 2, 3)));
    EXPECT_NE(moved.find(R"("w":{"w":1.0,"x":1.0,"y":2.0,"z":3.0})"), std::string::npos);
    const std::string ellipse =
        text_of(Curve2D{Conic2D::make(Conic2D::Kind::Ellipse, {0, 1}, Matrix3::identity(), true)}.to_json());
    EXPECT_EQ(
        ellipse,
        R"({"Conic":{"Ellipse":{"entity":{"curve":null,"range":[0.0,1.0]},"orientation":true,"transform":{"x":{"x":1.0,"y":0.0,"z":0.0},"y":{"x":0.0,"y":1.0,"z":0.0},"z":{"x":0.0,"y":0.0,"z":1.0}}}}})");
    const std::string rev = text_of(revolution().to_json());
    EXPECT_EQ(rev.rfind(R"({"RevolutionSurface":{"entity":{"curve":{"BsplineCurve":)", 0), 0u);
    EXPECT_NE(
        rev.find(
            R"("revolution":{"axis":{"x":0.0,"y":0.0,"z":1.0},"origin":{"x":0.0,"y":0.0,"z":0.0}}},"orientation":true)"),
        std::string::npos);
}

TEST(Stored, FormerRevolutionNameReadsAndIsWrittenAnew) {
    std::string text = text_of(revolution().to_json());
    text.replace(text.find("RevolutionSurface"), std::string("RevolutionSurface").size(), "RevolutedCurve");
    auto s = Surface::from_json(parse(text));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(text_of(s->to_json()), text_of(revolution().to_json()));
}

TEST(Stored, RefusalTexts) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::string eight =
        "one of `Plane`, `BsplineSurface`, `NurbsSurface`, `RevolutedCurve`, `RevolutionSurface`, `TsplineSurface`, "
        "`SphericalSurface`, `ToroidalSurface`";
    const std::string sphere_entity = R"({"center":{"x":0,"y":0,"z":0},"radius":1})";
    const std::string id = text_of(brevane_geometry::records::to_json(Matrix4::identity()));
    const Case surfaces[] = {
        {"line under surface", R"({"Line":[{"x":0,"y":0,"z":0},{"x":1,"y":0,"z":0}]})",
         "unknown variant `Line`, expected " + eight},
        {"bare name", R"("Plane")", "invalid type: unit variant, expected newtype variant"},
        {"two keys", R"({"Plane":{},"BsplineSurface":{}})", "invalid value: map, expected map with a single key"},
        {"number", "3", "invalid type: integer `3`, expected string or map"},
        {"no orientation", R"({"SphericalSurface":{"entity":)" + sphere_entity + R"(,"transform":)" + id + "}}",
         "missing field `orientation`"},
        {"null radius",
         R"({"SphericalSurface":{"entity":{"center":{"x":0,"y":0,"z":0},"radius":null},"orientation":true,"transform":)" +
             id + "}}",
         "invalid type: null, expected f64"},
        {"repeated member",
         R"({"Plane":{"o":{"x":0,"y":0,"z":0},"o":{"x":0,"y":0,"z":0},"p":{"x":0,"y":0,"z":0},"q":{"x":0,"y":0,"z":0}}})",
         "duplicate field `o`"},
        {"orientation not boolean",
         R"({"SphericalSurface":{"entity":)" + sphere_entity + R"(,"orientation":1,"transform":)" + id + "}}",
         "invalid type: integer `1`, expected a boolean"},
        {"irregular rows",
         R"({"BsplineSurface":{"knot_vecs":[[0,0,1,1],[0,0,1,1]],"control_points":[[{"x":0,"y":0,"z":0},{"x":0,"y":1,"z":0}],[{"x":1,"y":0,"z":0}]]}})",
         "The number of control points is irregular"},
    };
    for (const auto& c : surfaces) {
        auto r = Surface::from_json(parse(c.text));
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error().message(), c.message) << c.what;
    }
    const Case curves[] = {
        {"unsorted knots",
         R"({"BsplineCurve":{"knot_vec":[0,1,0.5,1],"control_points":[{"x":0,"y":0,"z":0},{"x":1,"y":0,"z":0}]}})",
         "This knot vector is not sorted."},
        {"short line", R"({"Line":[{"x":0,"y":0,"z":0}]})",
         "invalid length 1, expected tuple struct Line with 2 elements"},
        {"no leader",
         R"({"IntersectionCurve":{"surface0":{"Plane":{"o":[0,0,0],"p":[1,0,0],"q":[0,1,0]}},"surface1":{"Plane":{"o":[0,0,0],"p":[1,0,0],"q":[0,1,0]}}}})",
         "missing field `leader`"},
    };
    for (const auto& c : curves) {
        auto r = Curve::from_json(parse(c.text));
        ASSERT_FALSE(r.has_value()) << c.what;
        EXPECT_EQ(r.error().message(), c.message) << c.what;
    }
    auto three = Curve2D::from_json(parse(
        R"({"Conic":{"Parabola":{"entity":{"curve":null,"range":[0,1,2]},"orientation":true,"transform":{"x":[1,0,0],"y":[0,1,0],"z":[0,0,1]}}}})"));
    ASSERT_FALSE(three.has_value());
    EXPECT_EQ(three.error().message(), "invalid length 3, expected a tuple of size 2");
}

TEST(Stored, LenientForms) {
    // Missing and null traces read as none; the array form in declaration
    // order reads the same processor.
    const std::string pl = R"({"Plane":{"o":[0,0,0],"p":[1,0,0],"q":[0,1,0]}})";
    auto c = Curve::from_json(parse(R"({"IntersectionCurve":{"surface0":)" + pl + R"(,"surface1":)" + pl +
                                    R"(,"leader":{"Line":[[0,0,0],[1,0,0]]},"boundary1":null,"extra":5}})"));
    ASSERT_TRUE(c.has_value()) << c.error().message();
    const auto& ic = std::get<IntersectionCurve>(c->v);
    EXPECT_FALSE(ic.boundary0 || ic.boundary1);
    EXPECT_NE(text_of(c->to_json()).find(R"("boundary0":null,"boundary1":null)"), std::string::npos);
    const std::string entity = R"({"center":{"x":0,"y":0,"z":0},"radius":1})";
    const std::string m = text_of(brevane_geometry::records::to_json(Matrix4::identity()));
    auto a = Surface::from_json(parse(R"({"SphericalSurface":[)" + entity + "," + m + ",true]}"));
    auto o = Surface::from_json(
        parse(R"({"SphericalSurface":{"transform":)" + m + R"(,"orientation":true,"entity":)" + entity + "}}"));
    ASSERT_TRUE(a && o);
    EXPECT_EQ(text_of(a->to_json()), text_of(o->to_json()));
    // A reversed range reads; an all-zero matrix reads and faults only when
    // its inverse is needed.
    auto rev = Curve2D::from_json(parse(
        R"({"Conic":{"Ellipse":{"entity":{"curve":null,"range":[2,1]},"orientation":true,"transform":{"x":[1,0,0],"y":[0,1,0],"z":[0,0,1]}}}})"));
    EXPECT_TRUE(rev.has_value());
    const std::string zero = R"({"w":[0,0,0,0],"x":[0,0,0,0],"y":[0,0,0,0],"z":[0,0,0,0]})";
    auto z = Surface::from_json(parse(
        R"({"ToroidalSurface":{"entity":{"center":[0,0,0],"large_radius":3,"small_radius":1},"orientation":true,"transform":)" +
        zero + "}}"));
    ASSERT_TRUE(z.has_value());
    auto d = z->parameter_division({{0, 1}, {0, 1}}, 0.01);
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().message(), "transform matrix must be invertible!");
    // A polyline with no points reads.
    EXPECT_TRUE(Curve2D::from_json(parse(R"({"Polyline":[]})")).has_value());
}

}  // namespace

namespace {

// A curve inside `intersections` intersection curves, each the leader of
// the next, and a curve inside `levels` values alternating between
// surfaces of revolution and parameter curves on them.
Curve nested_leaders(std::size_t intersections) {
    Curve c = line(vec3(1.1, -0.5, 0), vec3(1.1, 0.5, 0));
    for (std::size_t i = 0; i < intersections; ++i)
        c = Curve{IntersectionCurve{Box<Surface>(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0))),
                                    Box<Surface>(sphere(vec3(0, 0, 0), 1.0)), Box<Curve>(std::move(c)), std::nullopt,
                                    std::nullopt}};
    return c;
}

Curve nested_revolutions(std::size_t levels) {
    Curve c = line(vec3(1, 0, 0), vec3(1, 0, 1));
    for (std::size_t i = 1; i < levels; i += 2) {
        Surface s{RevolutionSurface{decorators::RevolutionSurface<Curve>{std::move(c), {vec3(0, 0, 0), vec3(0, 0, 1)}},
                                    Matrix4::identity(), true}};
        c = Curve{ParameterCurve{Curve2D{specifieds::Line<2>{vec2(0, 0), vec2(1, 1)}}, Box<Surface>(std::move(s))}};
    }
    return c;
}

}  // namespace

// Intersection curves evaluate their leaders and surfaces several times per
// point, so nesting them costs time geometric in the depth: the reader
// bounds both the nesting of every geometry value and that of intersection
// curves, and refuses deeper values before building anything.
TEST(Stored, NestingIsBoundedByItsLimits) {
    const std::string too_many_intersections = fmt::format(
        "the stored geometry nests intersection curves more than {} deep, the limit", MAX_INTERSECTION_NESTING);
    const std::string too_deep =
        fmt::format("the stored geometry nests more than {} levels deep, the limit", MAX_GEOMETRY_NESTING);
    struct Case {
        Curve curve;
        std::string error;  // empty: read back equal
    };
    const Case cases[] = {
        {nested_leaders(1), ""},
        {nested_leaders(MAX_INTERSECTION_NESTING), ""},
        {nested_leaders(MAX_INTERSECTION_NESTING + 1), too_many_intersections},
        {nested_leaders(24), too_many_intersections},
        {nested_revolutions(MAX_GEOMETRY_NESTING - 1), ""},
        {nested_revolutions(MAX_GEOMETRY_NESTING + 1), too_deep},
    };
    for (const Case& c : cases) {
        const std::string text = text_of(c.curve.to_json());
        auto back = Curve::from_json(parse(text));
        if (c.error.empty()) {
            ASSERT_TRUE(back.has_value()) << back.error().message();
            EXPECT_EQ(text_of(back->to_json()), text);
        } else {
            ASSERT_FALSE(back.has_value()) << text;
            EXPECT_EQ(back.error().message(), c.error);
        }
    }
    // The same bound holds where the nesting goes through a surface: an
    // intersection curve on a surface of revolution of nested leaders.
    Surface rev{RevolutionSurface{
        decorators::RevolutionSurface<Curve>{nested_leaders(MAX_INTERSECTION_NESTING), {vec3(0, 0, 0), vec3(0, 0, 1)}},
        Matrix4::identity(), true}};
    Curve on_rev{IntersectionCurve{Box<Surface>(std::move(rev)),
                                   Box<Surface>(plane(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0))),
                                   Box<Curve>(line(vec3(0, 0, 0), vec3(1, 0, 0))), std::nullopt, std::nullopt}};
    auto back = Curve::from_json(parse(text_of(on_rev.to_json())));
    ASSERT_FALSE(back.has_value());
    EXPECT_EQ(back.error().message(), too_many_intersections);
}
