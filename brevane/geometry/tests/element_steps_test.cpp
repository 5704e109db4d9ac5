#include <gtest/gtest.h>

#include "brevane_geometry/bspline_conversion.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace element_steps_test {

namespace {

using namespace brevane_core;
using namespace brevane_geometry;

TEST(GeometrySteps, SampledWindowsAndDerivativeTables) {
    const auto k = nurbs::KnotVector({2, 2, 2, 2.5, 3, 3, 3});
    auto w = nurbs::sample_basis_windows(k, 2, 4, 2, 3, 0, 4);
    ASSERT_TRUE(w.has_value());
    ASSERT_EQ(w->size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto direct = *k.try_bspline_basis_functions(2, 0, 2 + 0.25 * static_cast<double>(i));
        EXPECT_EQ((*w)[i].start, direct.start);
        EXPECT_EQ((*w)[i].to_full_values(), direct.to_full_values());
    }
    std::vector<std::vector<Vector4>> rows(4, std::vector<Vector4>(4));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = vec4(i, j, i * j, 1 + 0.1 * i);
    const auto s = nurbs::BsplineSurface<4>::new_unchecked(
        {nurbs::KnotVector::bezier_knot(3), nurbs::KnotVector::bezier_knot(3)}, rows);
    const auto t70 = nurbs::homogeneous_derivative_table(s, 7, 0, 0.3, 0.6);
    EXPECT_EQ(t70.size(), 8u);
    EXPECT_EQ(t70[0].size(), 1u);
    const auto t07 = nurbs::homogeneous_derivative_table(s, 0, 7, 0.3, 0.6);
    EXPECT_EQ(t07.size(), 1u);
    EXPECT_EQ(t07[0].size(), 8u);
    EXPECT_EQ(nurbs::homogeneous_derivative_table(s, 2, 3, 0.3, 0.6)[2][3], s.derivative_mn(2, 3, 0.3, 0.6));
}

TEST(GeometrySteps, HomotopyAndRevolveRows) {
    const auto k = nurbs::KnotVector::bezier_knot(2);
    const auto three = *nurbs::BsplineCurve<3>::try_new(k, {vec3(0, 0, 0), vec3(1, 1, 0), vec3(2, 0, 0)});
    const auto other = *nurbs::BsplineCurve<3>::try_new(k, {vec3(0, 0, 1), vec3(1, 1, 1), vec3(2, 0, 1)});
    auto rows = nurbs::homotopy_rows(three, other);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[1], (std::vector<Point3>{vec3(1, 1, 0), vec3(1, 1, 1)}));
    const auto two =
        *nurbs::BsplineCurve<3>::try_new(nurbs::KnotVector::bezier_knot(1), {vec3(0, 0, 0), vec3(1, 0, 0)});
    EXPECT_FALSE(nurbs::homotopy_rows(three, two).has_value());

    const auto circle = bspline_conversion::full_unit_circle_curve().control_points();
    const Point3 o = vec3(0, 0, 0);
    const Vector3 a = vec3(0, 0, 1);
    EXPECT_FALSE(bspline_conversion::revolve_row(vec4(1e-6, 0, 0, 1e-6), o, a, circle));
    EXPECT_TRUE(bspline_conversion::revolve_row(vec4(1.1e-6, 0, 0, 1.1e-6), o, a, circle));
    auto r1 = *bspline_conversion::revolve_row(vec4(1, 0, 0, 1), o, a, circle);
    EXPECT_EQ(r1[0], vec4(1, 0, 0, 1));
    EXPECT_EQ(r1[2], vec4(0, 1, 0, 1));
    auto r2 = *bspline_conversion::revolve_row(vec4(2, 0, 0, 2), o, a, circle);
    EXPECT_EQ(r2[0], vec4(2, 0, 0, 2));
    EXPECT_EQ(r2[2], vec4(0, 2, 0, 2));
    auto pole = *bspline_conversion::revolve_row(vec4(0, 0, 3, 1), o, a, circle);
    for (std::size_t i = 0; i < circle.size(); ++i) EXPECT_EQ(pole[i], vec4(0, 0, 3, 1) * circle[i][3]);
}

}  // namespace

}  // namespace element_steps_test
