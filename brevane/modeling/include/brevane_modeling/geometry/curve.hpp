#pragma once
// The curve sum types of the B-rep: `Curve`, every 3D curve an edge
// carries, and `Curve2D`, the curves of a surface's parameter space, with
// the conics `Conic2D`. Each value owns all its parts; copies are deep.
// The variant order is the order of the stored form and of every dispatch.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include <plinwark_support/json/value.hpp>

#include "brevane_core/boxed.hpp"
#include "brevane_core/content_hash.hpp"
#include "brevane_core/derivatives.hpp"
#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_geometry/decorators/pcurve.hpp"
#include "brevane_geometry/decorators/processor.hpp"
#include "brevane_geometry/decorators/surface_curve.hpp"
#include "brevane_geometry/nurbs/bspline_curve.hpp"
#include "brevane_geometry/specifieds.hpp"
#include "brevane_mesh/polyline_curve.hpp"
#include "brevane_traits/algo/curve.hpp"
#include "brevane_traits/traits/curve.hpp"

namespace brevane_modeling::geometry {

using brevane_core::Box;
using brevane_core::Matrix3;
using brevane_core::Matrix4;
using brevane_core::Point2;
using brevane_core::Point3;
using brevane_core::Result;
using brevane_core::Vector2;
using brevane_core::Vector3;
using brevane_core::Vector4;
using brevane_core::content_hash::ContentHasher;
using brevane_traits::traits::curve::ParameterRange;
using Json = plinwark_support::json::Value;
template <class V>
using CurveDerivatives = brevane_core::derivatives::CurveDerivatives<V>;

// Bounds of the stored form: how many geometry values may sit inside one
// another (a curve in a surface of revolution in an intersection curve is
// three levels), and how many of those may be intersection curves, whose
// points cost a multiple of their leader's and surfaces' points.
inline constexpr std::size_t MAX_GEOMETRY_NESTING = 12;
inline constexpr std::size_t MAX_INTERSECTION_NESTING = 3;

// The three unit conics behind the 2D conics: (cos s, sin s),
// (cosh s, sinh s) and (s², 2s).
struct UnitConic {
    enum class Kind : std::uint8_t { Ellipse, Hyperbola, Parabola };
    Kind kind = Kind::Ellipse;

    Point2 evaluate(double s) const { return derivative_n(0, s); }
    Vector2 derivative_n(std::size_t k, double s) const;
    friend bool operator==(const UnitConic&, const UnitConic&) = default;
};

// A trimmed unit conic carried by a 3×3 matrix (its third column the
// translation), possibly reversed.
struct Conic2D {
    using Kind = UnitConic::Kind;
    brevane_geometry::decorators::Processor<brevane_geometry::decorators::TrimmedCurve<UnitConic>, Matrix3> processor;

    static Conic2D make(Kind kind, std::pair<double, double> range, const Matrix3& m, bool orientation) {
        Conic2D c;
        c.processor.entity.curve.kind = kind;
        c.processor.entity.range = range;
        c.processor.transform = m;
        c.processor.orientation = orientation;
        return c;
    }
    Kind kind() const { return processor.entity.curve.kind; }
    friend bool operator==(const Conic2D&, const Conic2D&) = default;
};

struct Curve2D {
    using Variant = std::variant<brevane_geometry::specifieds::Line<2>, brevane_mesh::PolylineCurve<Point2>, Conic2D,
                                 brevane_geometry::nurbs::BsplineCurve<2>, brevane_geometry::nurbs::NurbsCurve<3>>;
    Variant v;

    Point2 evaluate(double t) const;
    Result<CurveDerivatives<Vector2>> derivatives(std::size_t n, double t) const;
    Vector2 derivative(double t) const;
    Vector2 derivative_2(double t) const;
    ParameterRange parameter_range() const;
    void invert();
    // Keeps the part before t, returns the part after it.
    Curve2D cut(double t);
    void content_hash(ContentHasher& h) const;
    Json to_json() const;
    static Result<Curve2D> from_json(const Json& v);
    friend bool operator==(const Curve2D&, const Curve2D&) = default;
};

struct Surface;
struct Curve;

using ParameterCurve = brevane_geometry::decorators::ParameterCurve<Curve2D, Box<Surface>>;
using IntersectionCurve =
    brevane_geometry::decorators::SurfaceCurve<Box<Curve>, Box<Surface>, Box<Surface>, ParameterCurve, ParameterCurve>;
using Division = brevane_traits::algo::curve::Division<Point3>;

struct Curve {
    using Variant = std::variant<brevane_geometry::specifieds::Line<3>, brevane_geometry::nurbs::BsplineCurve<3>,
                                 brevane_geometry::nurbs::NurbsCurve<4>, ParameterCurve, IntersectionCurve>;
    Variant v;

    Point3 evaluate(double t) const;
    Vector3 derivative(double t) const;
    Vector3 derivative_2(double t) const;
    Result<Vector3> derivative_n(std::size_t n, double t) const;
    // Orders 0 to n; refused ("too long iterator") from n = 32 on.
    Result<CurveDerivatives<Vector3>> derivatives(std::size_t n, double t) const;
    ParameterRange parameter_range() const;
    std::pair<double, double> range_tuple() const;
    Point3 front() const { return evaluate(range_tuple().first); }
    Point3 back() const { return evaluate(range_tuple().second); }

    void invert();
    Curve inverse() const;
    Curve cut(double t);
    void transform_by(const Matrix4& m);
    Curve transformed(const Matrix4& m) const;
    // The exact rational form, through the leaders of intersection curves;
    // none for a parameter curve.
    std::optional<brevane_geometry::nurbs::BsplineCurve<4>> try_into_homogeneous_bspline_curve() const;
    // The rational form, with a 17-point polyline standing for a parameter
    // curve.
    Result<brevane_geometry::nurbs::BsplineCurve<4>> lift_up() const;
    // Parameters from t0 to t1 and the points at them, fine enough for the
    // tolerance; with BV_PROFILE_CURVE_DIVISION set, one trace line per call
    // on standard error.
    Result<Division> parameter_division(std::pair<double, double> range, double tol) const;
    std::optional<double> search_nearest_parameter(const Point3& p, std::optional<double> hint,
                                                   std::size_t trials) const;

    void content_hash(ContentHasher& h) const;
    Json to_json() const;
    static Result<Curve> from_json(const Json& v);
    friend bool operator==(const Curve&, const Curve&) = default;
};

inline void content_hash(const Curve2D& c, ContentHasher& h) { c.content_hash(h); }
inline void content_hash(const Curve& c, ContentHasher& h) { c.content_hash(h); }

}  // namespace brevane_modeling::geometry
