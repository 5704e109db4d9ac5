#include "brevane_geometry/errors.hpp"

#include <fmt/format.h>

#include "brevane_core/format.hpp"

namespace brevane_geometry::errors {

namespace {
struct Row {
    const char* name;
    const char* text;
};
constexpr Row ROWS[] = {
    {"ZeroRange", "This knot vector consists single value."},
    {"DifferentBackFront",
     "Cannot concat two knot vectors whose the back of the first and the front of the second are different.\n"
     "the back of the first knot vector: {}\nthe front of the second knot vector: {}"},
    {"NotClampedKnotVector", "This knot vector is not clamped."},
    {"NotSortedVector", "This knot vector is not sorted."},
    {"TooLargeDegree",
     "This knot vector is too short compared to the degree.\nthe length of knot_vec: {}\nthe degree: {}"},
    {"CannotRemoveKnot", "The {}th knot in this knot vector cannot be removed."},
    {"EmptyControlPoints", "The control point must not be empty."},
    {"TooShortKnotVector",
     "The knot vector must be more than the control points.\nthe length of knot_vec: {}\nthe number of control "
     "points: {}"},
    {"IrregularControlPoints", "The number of control points is irregular"},
    {"DifferentLength", "The vector of control points and the one of weights have different length."},
    {"GaussianEliminationFailure", "Gaussian elimination is failed."},
    {"TmeshExistingConnection", "Cannot connect T-mesh control point to an existing connection."},
    {"TmeshControlPointNotFound", "Cannot locate the desired control point in the T-mesh."},
    {"TmeshConnectionNotFound", "T-mesh connection does not exist."},
    {"TmeshInvalidKnotRatio", "T-mesh knot ratios for new connections must be between 0.0 and 1.0."},
    {"TmeshConnectionInvalidKnotInterval", "T-mesh knot intervals on a connection do not match in both directions."},
    {"TmeshUnknownError", "An unknown T-mesh error occurred."},
    {"TmeshMalformedMesh", "The T-mesh is malformed and should no longer be used."},
    {"TmeshKnotVectorsNotEqual",
     "A knot could not be inserted into the mesh at the desired location without violating Rule 3."},
    {"TmeshExistingControlPoint", "A control point with the same knot coordinates already exists."},
    {"TmeshForeignControlPoint", "The control point passed does not belong to the current Tmesh."},
    {"TmeshOutOfBoundsInsertion", "The control point being inserted is out of the bounds of the Tmesh."},
    {"TmeshNonCubicDegree", "The B-spline surface must be cubic (degree 3) in both directions, got ({}, {})."},
    {"TnurccExistingConnection", "The two points are already connected."},
    {"TnurccNonRectangularFace", "A T-NURCC face has opposing edges with differing knot intervals."},
    {"TnurccIncompleteFaceEdge", "A T-NURCC face edge must contain at least 2 control points."},
    {"TnurccMalformedFace", "A T-NURCC face must have at least two points and one edge defining it."},
    {"TnurccBadConnectionConditions",
     "Automatically connecting the two edges {} and {} would result in a bad topological state."},
    {"TnurccMissingFace", "Missing face in T-NURCC constructor."},
    {"TnurccEdgeTripleFace", "An edge in T-NURCC constructor has been defined to have more than 2 faces."},
};

int arity(Error::Kind k) {
    switch (k) {
        case Error::Kind::DifferentBackFront:
        case Error::Kind::TooLargeDegree:
        case Error::Kind::TooShortKnotVector:
        case Error::Kind::TmeshNonCubicDegree:
        case Error::Kind::TnurccBadConnectionConditions:
            return 2;
        case Error::Kind::CannotRemoveKnot:
            return 1;
        default:
            return 0;
    }
}
}  // namespace

std::string Error::message() const {
    const Row& r = ROWS[static_cast<int>(kind)];
    if (kind == Kind::DifferentBackFront)
        return fmt::format(fmt::runtime(r.text), brevane_core::format::display_f64(f0),
                           brevane_core::format::display_f64(f1));
    switch (arity(kind)) {
        case 1:
            return fmt::format(fmt::runtime(r.text), n0);
        case 2:
            return fmt::format(fmt::runtime(r.text), n0, n1);
        default:
            return r.text;
    }
}

std::string Error::debug() const {
    const Row& r = ROWS[static_cast<int>(kind)];
    if (kind == Kind::DifferentBackFront)
        return fmt::format("{}({}, {})", r.name, brevane_core::format::debug_f64(f0),
                           brevane_core::format::debug_f64(f1));
    switch (arity(kind)) {
        case 1:
            return fmt::format("{}({})", r.name, n0);
        case 2:
            return fmt::format("{}({}, {})", r.name, n0, n1);
        default:
            return r.name;
    }
}

}  // namespace brevane_geometry::errors
