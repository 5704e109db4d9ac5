// The intersection curves and the nearest-point searches against
// OpenCASCADE, from a table that scripts/occt_decorators_reference.py wrote
// with occt-draw and that is checked in.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support.hpp"

namespace {

using namespace modeling_test;

// A profile segment turned about an axis.
Surface segment_revolution(Point3 a, Point3 b, Vector3 axis) {
    const Curve c{nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 1, 1}), {a, b})};
    return Surface{
        RevolutionSurface{decorators::RevolutionSurface<Curve>{c, {vec3(0, 0, 0), axis}}, Matrix4::identity(), true}};
}

std::map<std::string, Surface> surfaces() {
    std::vector<std::vector<Point3>> rows(6);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) rows[i].push_back(vec3(i, j, std::sin(i + 0.5 * j)));
    const nurbs::KnotVector k({0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
    return {
        {"plane", plane(vec3(0, 0, 0.3), vec3(1, 0, 0.3), vec3(0, 1, 0.3))},
        {"sphere", sphere(vec3(0, 0, 0), 1.0)},
        {"sphere3", sphere(vec3(3, 0, 0), 1.5)},
        {"torus", torus(3, 1)},
        {"rev", revolution()},
        {"cylz", segment_revolution(vec3(1, 0, -3), vec3(1, 0, 3), vec3(0, 0, 1))},
        {"cylx", segment_revolution(vec3(-3, 0.7, 0), vec3(3, 0.7, 0), vec3(1, 0, 0))},
        {"bicubic", Surface{nurbs::BsplineSurface<3>::new_unchecked({k, k}, rows)}},
    };
}

TEST(OcctPeer, IntersectionSamplesLieOnOurCurvesAndFeetMatch) {
    std::ifstream in("data/occt_decorators.txt");
    ASSERT_TRUE(in.good());
    const auto s = surfaces();
    const std::map<std::string, std::pair<std::string, std::string>> cases{
        {"plane_sphere", {"plane", "sphere"}},
        {"sphere_torus", {"sphere3", "torus"}},
        {"crossing_revolutions", {"cylz", "cylx"}},
    };
    std::string line;
    std::size_t isects = 0, feet = 0;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kind, name;
        ls >> kind >> name;
        if (kind == "isect") {
            Point3 p;
            ls >> p[0] >> p[1] >> p[2];
            const auto& [a, b] = cases.at(name);
            const auto r = decorators::intersection_curve::search_nearest_point(s.at(a), s.at(b), p, std::nullopt,
                                                                                std::nullopt, 100);
            ASSERT_TRUE(r.has_value()) << line;
            EXPECT_TRUE(near(r->point, p)) << line;
            // The same point refined by double projection in the plane
            // normal to the curve's direction there.
            const Vector3 dir =
                cross(s.at(a).normal(r->uv0.first, r->uv0.second), s.at(b).normal(r->uv1.first, r->uv1.second));
            const auto q = decorators::intersection_curve::double_projection(s.at(a), std::nullopt, s.at(b),
                                                                             std::nullopt, p, dir, 100);
            ASSERT_TRUE(q.has_value()) << line;
            EXPECT_TRUE(near(q->point, p)) << line;
            ++isects;
        } else if (kind == "proj") {
            Point3 p, f;
            ls >> p[0] >> p[1] >> p[2] >> f[0] >> f[1] >> f[2];
            const Surface& surface = s.at(name);
            const auto uv = surface.search_nearest_parameter(p, std::nullopt, 100);
            ASSERT_TRUE(uv.has_value()) << line;
            const Point3 ours = surface.evaluate(uv->first, uv->second);
            for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(ours[i], f[i], 1e-9) << line;
            ++feet;
        }
    }
    EXPECT_GT(isects, 40u);
    EXPECT_EQ(feet, 10u);
}

}  // namespace
