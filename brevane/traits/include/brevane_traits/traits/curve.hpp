#pragma once
// What the kernel asks of a curve: parameter ranges with bounds, the curve
// interface the generic searches read, and the join error of two curves.

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "brevane_core/fault.hpp"
#include "brevane_core/format.hpp"
#include "brevane_core/vec.hpp"

namespace brevane_traits::traits::curve {

enum class BoundKind { Included, Excluded, Unbounded };

struct Bound {
    BoundKind kind = BoundKind::Unbounded;
    double value = 0.0;

    static Bound included(double v) { return {BoundKind::Included, v}; }
    static Bound excluded(double v) { return {BoundKind::Excluded, v}; }
    static Bound unbounded() { return {}; }
    friend bool operator==(const Bound&, const Bound&) = default;
};

struct ParameterRange {
    Bound start;
    Bound end;
    friend bool operator==(const ParameterRange&, const ParameterRange&) = default;
};

// The ranges of a surface's two parameters.
struct SurfaceRange {
    ParameterRange u;
    ParameterRange v;
    friend bool operator==(const SurfaceRange&, const SurfaceRange&) = default;
};

// Both ends as numbers; refused when either end is unbounded.
inline brevane_core::Result<std::pair<double, double>> try_range_tuple(const ParameterRange& r) {
    if (r.start.kind == BoundKind::Unbounded || r.end.kind == BoundKind::Unbounded)
        return brevane_core::fault("Parameter range is unbounded.");
    return std::pair{r.start.value, r.end.value};
}

// A curve the generic routines can read: point, first and second
// derivative at t, and the parameter range.
template <class C>
concept ParametricCurve = requires(const C& c, double t) {
    c.evaluate(t);
    c.derivative(t);
    c.derivative_2(t);
    { c.parameter_range() } -> std::convertible_to<ParameterRange>;
};

// The reason two curves cannot be joined end to start.
template <class P>
struct ConcatError {
    struct DisconnectedParameters {
        double end;
        double start;
    };
    struct DisconnectedPoints {
        P end;
        P start;
    };
    std::variant<DisconnectedParameters, DisconnectedPoints> reason;

    std::string message() const {
        if (auto* p = std::get_if<DisconnectedParameters>(&reason))
            return fmt::format(
                "The end parameter {} of the first curve is different from the start parameter {} of the second "
                "curve.",
                brevane_core::format::display_f64(p->end), brevane_core::format::display_f64(p->start));
        const auto& q = std::get<DisconnectedPoints>(reason);
        return fmt::format(
            "The end point {} of the first curve is different from the start point {} of the second curve.",
            brevane_core::format::debug(q.end), brevane_core::format::debug(q.start));
    }
};

}  // namespace brevane_traits::traits::curve
