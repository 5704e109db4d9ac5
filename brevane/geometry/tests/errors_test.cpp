#include "brevane_geometry/errors.hpp"

#include <gtest/gtest.h>

namespace {

using brevane_geometry::errors::Error;

TEST(GeometryErrors, DisplayAndDebugForms) {
    struct Case {
        Error e;
        const char* message;
        const char* debug;
    };
    for (const auto& c : {
             Case{Error::of(Error::Kind::ZeroRange), "This knot vector consists single value.", "ZeroRange"},
             Case{Error::different_back_front(1.0, 2.5),
                  "Cannot concat two knot vectors whose the back of the first and the front of the second are "
                  "different.\nthe back of the first knot vector: 1\nthe front of the second knot vector: 2.5",
                  "DifferentBackFront(1.0, 2.5)"},
             Case{Error::different_back_front(1e-7, 0),
                  "Cannot concat two knot vectors whose the back of the first and the front of the second are "
                  "different.\nthe back of the first knot vector: 0.0000001\nthe front of the second knot vector: 0",
                  "DifferentBackFront(1e-7, 0.0)"},
             Case{Error::too_large_degree(2, 3),
                  "This knot vector is too short compared to the degree.\nthe length of knot_vec: 2\nthe degree: 3",
                  "TooLargeDegree(2, 3)"},
             Case{Error::cannot_remove_knot(2), "The 2th knot in this knot vector cannot be removed.",
                  "CannotRemoveKnot(2)"},
             Case{Error::too_short_knot_vector(4, 4),
                  "The knot vector must be more than the control points.\nthe length of knot_vec: 4\nthe number of "
                  "control points: 4",
                  "TooShortKnotVector(4, 4)"},
             Case{Error::of(Error::Kind::IrregularControlPoints), "The number of control points is irregular",
                  "IrregularControlPoints"},
             Case{Error::tmesh_non_cubic_degree(2, 3),
                  "The B-spline surface must be cubic (degree 3) in both directions, got (2, 3).",
                  "TmeshNonCubicDegree(2, 3)"},
             Case{Error::of(Error::Kind::TnurccEdgeTripleFace),
                  "An edge in T-NURCC constructor has been defined to have more than 2 faces.", "TnurccEdgeTripleFace"},
         }) {
        EXPECT_EQ(c.e.message(), c.message);
        EXPECT_EQ(c.e.debug(), c.debug);
        EXPECT_EQ(c.e.to_fault().message(), c.message);
    }
}

}  // namespace
