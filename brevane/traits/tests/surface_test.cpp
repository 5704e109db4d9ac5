#include "brevane_traits/algo/surface.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace brevane_core;
using namespace brevane_traits::algo::surface;

// Stand-in surfaces: a plane through the origin and the paraboloid
// z = a·u² + b·v².
struct Paraboloid {
    double a = 0.0, b = 0.0;
    Point3 evaluate(double u, double v) const { return vec3(u, v, a * u * u + b * v * v); }
    SurfaceJet jet(double u, double v) const {
        return {evaluate(u, v),    vec3(1, 0, 2 * a * u), vec3(0, 1, 2 * b * v),
                vec3(0, 0, 2 * a), vec3(0, 0, 0),         vec3(0, 0, 2 * b)};
    }
};

template <class S>
std::optional<Vector2> invert(const S& s, const Point3& p, Vector2 hint) {
    auto r =
        newton::solve([&](const Vector2& x) { return SearchParameterVector::subs(s.jet(x[0], x[1]), p); }, hint, 20);
    if (!r) return std::nullopt;
    return *r;
}

template <class S>
std::expected<Vector3, newton::NewtonFailure<Vector3>> nearest(const S& s, const Point3& p, Vector3 start) {
    return newton::solve(
        [&](const Vector3& x) { return SearchNearestParameterVector::subs(s.jet(x[0], x[1]), p, x[2]); }, start, 20);
}

TEST(SurfaceSystems, InversionAndNearest) {
    const Paraboloid s{0.5, 0.25};
    auto uv = invert(s, s.evaluate(0.3, -0.4), vec2(0, 0));
    ASSERT_TRUE(uv.has_value());
    EXPECT_NEAR((*uv)[0], 0.3, 1e-9);
    EXPECT_NEAR((*uv)[1], -0.4, 1e-9);

    // P on the surface: success at once with (u, v, 0).
    auto at = nearest(s, s.evaluate(0.2, 0.1), vec3(0.2, 0.1, 0));
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, vec3(0.2, 0.1, 0));
    // P = S + 0.5·N is a root at t = 0.5.
    const auto j = s.jet(0.2, 0.1);
    const Point3 off = j.s + cross(j.su, j.sv) * 0.5;
    auto r = nearest(s, off, vec3(0.2, 0.1, 0.5));
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR((*r)[2], 0.5, 1e-12);
    // From t = 0 Newton finds the same foot.
    auto f = nearest(s, off, vec3(0, 0, 0));
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR((*f)[0], 0.2, 1e-7);
    EXPECT_NEAR((*f)[1], 0.1, 1e-7);
}

TEST(SurfaceSystems, CollapsedTangentIsDegenerate) {
    SurfaceJet j{vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 0, 0), {}, {}, {}};
    auto r =
        newton::solve([&](const Vector2&) { return SearchParameterVector::subs(j, vec3(1, 1, 1)); }, vec2(0, 0), 10);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().degenerate);
}

TEST(SurfaceSystems, ProcessorExchangesAndTransforms) {
    const Paraboloid s{0.5, 0.25};
    Matrix4 m = Matrix4::identity();
    m.cols[3] = vec4(1, 2, 3, 2);  // a projective last row divides the point only
    auto inner = [&](double u, double v) { return s.jet(u, v); };
    const SurfaceJet kept = processor_jet(inner, m, true, 0.3, 0.6);
    const SurfaceJet swapped = processor_jet(inner, m, false, 0.6, 0.3);
    EXPECT_EQ(kept.s, swapped.s);
    EXPECT_EQ(kept.su, swapped.sv);
    EXPECT_EQ(kept.suu, swapped.svv);
    const Point3 p = s.evaluate(0.3, 0.6);
    EXPECT_EQ(kept.s, (p + vec3(1, 2, 3)) / 2);
    EXPECT_EQ(kept.su, s.jet(0.3, 0.6).su);
    // The nearest-point system on a sphere-like surface at its pole: two zero
    // columns, degenerate at once.
    SurfaceJet pole{vec3(0, 0, 1), vec3(1, 0, 0), vec3(0, 0, 0), vec3(0, 0, -1), vec3(0, 1, 0), vec3(0, 0, 0)};
    auto r =
        newton::solve([&](const Vector3& x) { return SearchNearestParameterVector::subs(pole, vec3(0, 0, 2), x[2]); },
                      vec3(0, 0, 0), 10);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().degenerate);
}

TEST(SurfacePresearch, GridAndCounter) {
    const Paraboloid s;
    const auto before = PRESEARCH_NODES_TOTAL.load();
    auto best = presearch(s, vec3(0.26, 0.74, 1), {{0, 1}, {0, 1}}, 4);
    EXPECT_EQ(best, (std::pair{0.25, 0.75}));
    EXPECT_EQ(PRESEARCH_NODES_TOTAL.load() - before, 25u);
    // Equal distances: smaller i, then smaller j.
    EXPECT_EQ(presearch(s, vec3(0.5, 0.5, 0), {{0, 1}, {0, 1}}, 1), (std::pair{0.0, 0.0}));
    struct Nan {
        Point3 evaluate(double, double) const { return vec3(std::nan(""), 0, 0); }
    };
    EXPECT_EQ(presearch(Nan{}, vec3(0, 0, 0), {{2, 3}, {2, 3}}, 3), (std::pair{0.0, 0.0}));
}

TEST(SurfaceDivision, BudgetsAndShapes) {
    const Paraboloid plane;
    auto flat = *parameter_division_with_budget(plane, {{0, 1}, {0, 2}}, 1e-3, 100);
    EXPECT_EQ(flat.us, (std::vector<double>{0, 1}));
    EXPECT_EQ(flat.vs, (std::vector<double>{0, 2}));
    EXPECT_EQ(flat.cells_used, 1u);
    EXPECT_FALSE(flat.exhausted);

    auto none = *parameter_division_with_budget(plane, {{0, 1}, {0, 2}}, 1e-3, 0);
    EXPECT_EQ(none.cells_used, 0u);
    EXPECT_TRUE(none.exhausted);

    const Paraboloid bowl{1.0, 1.0};
    auto one = *parameter_division_with_budget(bowl, {{-1, 1}, {-1, 1}}, 1e-3, 1);
    EXPECT_EQ(one.us, (std::vector<double>{-1, 0, 1}));
    EXPECT_EQ(one.vs, (std::vector<double>{-1, 0, 1}));
    EXPECT_EQ(one.cells_used, 1u);
    EXPECT_TRUE(one.exhausted);

    // A cell long in u and short in v splits only in u.
    const Paraboloid trough{0.1, 0.0};
    auto t = *parameter_division_with_budget(trough, {{-1, 1}, {0, 0.1}}, 1e-3, 1);
    EXPECT_EQ(t.us, (std::vector<double>{-1, 0, 1}));
    EXPECT_EQ(t.vs, (std::vector<double>{0, 0.1}));

    EXPECT_EQ(parameter_division_with_budget(bowl, {{0, 1}, {0, 1}}, 9.99e-7, 10).error().message(),
              "tolerance must be no less than 1e-6");
}

}  // namespace
