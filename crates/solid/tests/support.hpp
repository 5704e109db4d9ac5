#pragma once
// Small fixtures shared by the solid rule tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/profile.hpp"

namespace solid_test {

using plinwark_solid::Point;
using plinwark_solid::Profile;
using plinwark_solid::ProfileLoop;
namespace loop = plinwark_solid::loop;

// The refusal text of a failed check, or "ok".
template <class R>
std::string outcome(const R& r) {
    return r ? std::string("ok") : r.error().message();
}

inline ProfileLoop rect(double x0, double y0, double x1, double y1) {
    return loop::Polygon{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {}};
}

inline ProfileLoop circle(double x, double y, double r) { return loop::Circle{{x, y}, r}; }

inline Profile plate(double w, double h) { return Profile{rect(0, 0, w, h), {}}; }

}  // namespace solid_test
