#pragma once
// Small builders of the geometry the modeling tests share.

#include <cmath>
#include <numbers>

#include "brevane_modeling/geometry/surface.hpp"

namespace modeling_test {

using namespace brevane_core;
using namespace brevane_modeling::geometry;
namespace specifieds = brevane_geometry::specifieds;
namespace nurbs = brevane_geometry::nurbs;
namespace decorators = brevane_geometry::decorators;

inline Surface plane(Point3 o, Point3 p, Point3 q) { return Surface{specifieds::Plane{o, p, q}}; }
inline Surface sphere(Point3 c, double r, Matrix4 m = Matrix4::identity(), bool orientation = true) {
    return Surface{SphericalSurface{specifieds::Sphere{c, r}, m, orientation}};
}
inline Surface torus(double big, double small, Matrix4 m = Matrix4::identity(), bool orientation = true) {
    return Surface{ToroidalSurface{specifieds::Torus{vec3(0, 0, 0), big, small}, m, orientation}};
}
inline Curve line(Point3 a, Point3 b) { return Curve{specifieds::Line<3>{a, b}}; }
inline Curve intersection(Surface a, Surface b, Curve leader) {
    return Curve{IntersectionCurve{Box<Surface>(std::move(a)), Box<Surface>(std::move(b)),
                                   Box<Curve>(std::move(leader)), std::nullopt, std::nullopt}};
}
// A profile: a quadratic B-spline arc from (2, 0, -1) out to (3, 0, 0) and
// back to (2, 0, 1), turned about the z axis.
inline Curve profile() {
    return Curve{nurbs::BsplineCurve<3>::new_unchecked(nurbs::KnotVector({0, 0, 0, 1, 1, 1}),
                                                       {vec3(2, 0, -1), vec3(4, 0, 0), vec3(2, 0, 1)})};
}
inline Surface revolution(Matrix4 m = Matrix4::identity(), bool orientation = true) {
    return Surface{RevolutionSurface{decorators::RevolutionSurface<Curve>{profile(), {vec3(0, 0, 0), vec3(0, 0, 1)}}, m,
                                     orientation}};
}
inline Matrix4 translation(double x, double y, double z) {
    Matrix4 m = Matrix4::identity();
    m.cols[3] = vec4(x, y, z, 1);
    return m;
}
inline Matrix4 scaling(double x, double y, double z) {
    Matrix4 m = Matrix4::identity();
    m.at(0, 0) = x;
    m.at(1, 1) = y;
    m.at(2, 2) = z;
    return m;
}
inline Matrix4 rotation_z(double a) {
    Matrix4 m = Matrix4::identity();
    m.at(0, 0) = std::cos(a);
    m.at(0, 1) = -std::sin(a);
    m.at(1, 0) = std::sin(a);
    m.at(1, 1) = std::cos(a);
    return m;
}

}  // namespace modeling_test
