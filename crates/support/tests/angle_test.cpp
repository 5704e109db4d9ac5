#include "plinwark_support/angle.hpp"

#include <gtest/gtest.h>

namespace plinwark_support {
namespace {

// The factors are the doubles nearest to pi / 180 and 180 / pi, written out
// so that a change of how they are computed cannot go unnoticed.
TEST(Angle, FactorsAreTheNearestDoubles) {
    EXPECT_EQ(DEG_TO_RAD, 0.017453292519943295);
    EXPECT_EQ(RAD_TO_DEG, 57.29577951308232);
    EXPECT_EQ(180.0 * DEG_TO_RAD, 3.141592653589793);
    EXPECT_EQ(90.0 * DEG_TO_RAD, 1.5707963267948966);
}

}  // namespace
}  // namespace plinwark_support
