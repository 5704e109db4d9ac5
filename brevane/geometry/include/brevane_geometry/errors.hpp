#pragma once
// The one error type of the geometry package, with its user-facing texts.

#include <cstddef>
#include <expected>
#include <string>

#include "brevane_core/fault.hpp"

namespace brevane_geometry::errors {

struct Error {
    enum class Kind {
        ZeroRange,
        DifferentBackFront,
        NotClampedKnotVector,
        NotSortedVector,
        TooLargeDegree,
        CannotRemoveKnot,
        EmptyControlPoints,
        TooShortKnotVector,
        IrregularControlPoints,
        DifferentLength,
        GaussianEliminationFailure,
        TmeshExistingConnection,
        TmeshControlPointNotFound,
        TmeshConnectionNotFound,
        TmeshInvalidKnotRatio,
        TmeshConnectionInvalidKnotInterval,
        TmeshUnknownError,
        TmeshMalformedMesh,
        TmeshKnotVectorsNotEqual,
        TmeshExistingControlPoint,
        TmeshForeignControlPoint,
        TmeshOutOfBoundsInsertion,
        TmeshNonCubicDegree,
        TnurccExistingConnection,
        TnurccNonRectangularFace,
        TnurccIncompleteFaceEdge,
        TnurccMalformedFace,
        TnurccBadConnectionConditions,
        TnurccMissingFace,
        TnurccEdgeTripleFace,
    };
    Kind kind;
    // The values of the variants that carry them (floats for
    // DifferentBackFront, sizes for the others).
    double f0 = 0.0, f1 = 0.0;
    std::size_t n0 = 0, n1 = 0;

    static Error of(Kind k) { return {k}; }
    static Error different_back_front(double back, double front) { return {Kind::DifferentBackFront, back, front}; }
    static Error too_large_degree(std::size_t knots, std::size_t degree) {
        return {Kind::TooLargeDegree, 0, 0, knots, degree};
    }
    static Error cannot_remove_knot(std::size_t i) { return {Kind::CannotRemoveKnot, 0, 0, i}; }
    static Error too_short_knot_vector(std::size_t knots, std::size_t points) {
        return {Kind::TooShortKnotVector, 0, 0, knots, points};
    }
    static Error tmesh_non_cubic_degree(std::size_t u, std::size_t v) {
        return {Kind::TmeshNonCubicDegree, 0, 0, u, v};
    }
    static Error tnurcc_bad_connection_conditions(std::size_t a, std::size_t b) {
        return {Kind::TnurccBadConnectionConditions, 0, 0, a, b};
    }

    // The display form.
    std::string message() const;
    // The variant name, with its values in parentheses when it has any.
    std::string debug() const;
    brevane_core::Fault to_fault() const { return {message()}; }

    friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> err(Error e) { return std::unexpected<Error>(e); }
inline std::unexpected<Error> err(Error::Kind k) { return std::unexpected<Error>(Error::of(k)); }

}  // namespace brevane_geometry::errors
