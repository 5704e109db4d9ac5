#include "brevane_geometry/nurbs/knot_vector.hpp"

#include <gtest/gtest.h>

#include <cmath>

// The file's own helpers and tests, apart from the other test files built with it.
namespace knot_vector_test {

namespace {

using namespace brevane_geometry::nurbs;
using Kind = brevane_geometry::errors::Error::Kind;

std::vector<double> vals(const BasisWindow& w) { return {w.values.span().begin(), w.values.span().end()}; }

TEST(Basis, QuadraticBezierWindows) {
    const KnotVector k({0, 0, 0, 1, 1, 1});
    struct Case {
        double t;
        std::size_t order;
        std::vector<double> values;
    };
    for (const auto& c : {Case{0.5, 0, {0.25, 0.5, 0.25}}, Case{0.5, 1, {-1, 0, 1}}, Case{1, 0, {0, 0, 1}},
                          Case{2, 0, {1, -4, 4}}, Case{0, 0, {1, 0, 0}}, Case{0.5, 3, {}}}) {
        auto w = k.try_bspline_basis_functions(2, c.order, c.t);
        ASSERT_TRUE(w.has_value());
        EXPECT_EQ(w->start, 0u);
        EXPECT_EQ(w->full_len, 3u);
        EXPECT_EQ(vals(*w), c.values) << c.t << " order " << c.order;
    }
}

TEST(Basis, RefusalsAndFullInteriorKnot) {
    EXPECT_EQ(KnotVector({0, 1}).try_bspline_basis_functions(2, 0, 0.5).error(),
              brevane_geometry::errors::Error::too_large_degree(2, 2));
    EXPECT_EQ(KnotVector({1, 1, 1}).try_bspline_basis_functions(1, 0, 1).error().kind, Kind::ZeroRange);
    EXPECT_TRUE(KnotVector({0, 1e-9}).try_bspline_basis_functions(0, 0, 0).has_value());

    const KnotVector k({0, 0, 0, 1, 1, 1, 2, 2, 2});
    auto w = *k.try_bspline_basis_functions(2, 0, 1);
    EXPECT_EQ(w.start, 3u);
    EXPECT_EQ(w.full_len, 6u);
    EXPECT_EQ(vals(w), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(w.to_full_values(), (std::vector<double>{0, 0, 0, 1, 0, 0}));
}

TEST(KnotVector, ConstructorsAndQueries) {
    EXPECT_EQ(KnotVector::uniform_knot(2, 4).values(), (std::vector<double>{0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1}));
    EXPECT_EQ(KnotVector::uniform_knot(3, 0), KnotVector::bezier_knot(3));
    using SM = std::pair<std::vector<double>, std::vector<std::size_t>>;
    EXPECT_EQ(KnotVector({0, 0, 0, 0.5, 1, 1, 1}).to_single_multi(), (SM{{0, 0.5, 1}, {3, 1, 3}}));
    EXPECT_EQ(KnotVector({0, 1e-7, 0.5}).to_single_multi(), (SM{{1e-7, 0.5}, {2, 1}}));
    EXPECT_EQ(KnotVector({0, 0.9e-6, 1.8e-6}).to_single_multi(), (SM{{1.8e-6}, {3}}));
    KnotVector inv({0, 0, 1, 3});
    inv.invert();
    EXPECT_EQ(inv.values(), (std::vector<double>{0, 2, 3, 3}));
    EXPECT_EQ(KnotVector::try_from_sorted({0, 1, 0.5, 2}).error().message(), "This knot vector is not sorted.");
    EXPECT_EQ(KnotVector::from_values({2, 0, 1})->values(), (std::vector<double>{0, 1, 2}));
    EXPECT_FALSE(KnotVector::from_values({0, std::nan("")}).has_value());
}

TEST(KnotVector, Concat) {
    KnotVector a({0, 0, 1, 1});
    ASSERT_TRUE(a.try_concat(KnotVector({1 + 5e-7, 1 + 5e-7, 2, 2}), 1).has_value());
    EXPECT_EQ(a.values(), (std::vector<double>{0, 0, 1 + 5e-7, 1 + 5e-7, 2, 2}));
    KnotVector b({0, 0, 1, 1});
    EXPECT_EQ(b.try_concat(KnotVector({1 - 5e-7, 1 - 5e-7, 2, 2}), 1).error().kind, Kind::DifferentBackFront);
    EXPECT_EQ(b.try_concat(KnotVector({1, 1, 2, 2}), 2).error().kind, Kind::NotClampedKnotVector);
    EXPECT_EQ(b.values(), (std::vector<double>{0, 0, 1, 1}));
    KnotVector c({0, 0, 0, 1, 1, 1});
    ASSERT_TRUE(c.try_concat(KnotVector({1, 1, 1, 2, 2, 2}), 2).has_value());
    EXPECT_EQ(c.values(), (std::vector<double>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
}

}  // namespace

}  // namespace knot_vector_test
