#pragma once
// The surface sum type of the B-rep: every surface a face carries. Spheres,
// tori and surfaces of revolution are processed entities (a matrix and an
// orientation around the entity); orientation false exchanges u and v.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "brevane_geometry/decorators/processor.hpp"
#include "brevane_geometry/decorators/revolved_curve.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"
#include "brevane_geometry/parameter_boundary.hpp"
#include "brevane_geometry/specifieds.hpp"
#include "brevane_geometry/t_spline.hpp"
#include "brevane_modeling/geometry/curve.hpp"

namespace brevane_modeling::geometry {

using Uv = std::pair<double, double>;
using UvHint = std::optional<Uv>;
using UvRange = std::pair<std::pair<double, double>, std::pair<double, double>>;
using brevane_traits::traits::curve::SurfaceRange;

using RevolutionSurface =
    brevane_geometry::decorators::Processor<brevane_geometry::decorators::RevolutionSurface<Curve>, Matrix4>;
using SphericalSurface = brevane_geometry::decorators::Processor<brevane_geometry::specifieds::Sphere, Matrix4>;
using ToroidalSurface = brevane_geometry::decorators::Processor<brevane_geometry::specifieds::Torus, Matrix4>;

// The cell budget of the adaptive division of free-form surfaces.
inline constexpr std::size_t DIVISION_BUDGET = 0x800000;

struct Surface {
    using Variant = std::variant<brevane_geometry::specifieds::Plane, brevane_geometry::nurbs::BsplineSurface<3>,
                                 brevane_geometry::nurbs::NurbsSurface, RevolutionSurface,
                                 brevane_geometry::t_spline::Tmesh, SphericalSurface, ToroidalSurface>;
    Variant v;

    Point3 evaluate(double u, double v) const;
    Vector3 derivative_u(double u, double v) const;
    Vector3 derivative_v(double u, double v) const;
    Vector3 derivative_uu(double u, double v) const;
    Vector3 derivative_uv(double u, double v) const;
    Vector3 derivative_vv(double u, double v) const;
    // The point itself, as a vector, for (0, 0).
    Vector3 derivative_mn(std::size_t m, std::size_t n, double u, double v) const;
    Result<brevane_core::derivatives::SurfaceDerivatives<Vector3>> derivatives(std::size_t n, double u, double v) const;
    SurfaceRange parameter_range() const;
    // The unit normal; refused ("invalid transform") for a processed surface
    // whose matrix is singular.
    Result<Vector3> try_normal(double u, double v) const;
    // The unit normal, NaN in every component where try_normal refuses.
    Vector3 normal(double u, double v) const;

    void invert();
    Surface inverse() const {
        Surface s = *this;
        s.invert();
        return s;
    }
    void transform_by(const Matrix4& m);
    Surface transformed(const Matrix4& m) const {
        Surface s = *this;
        s.transform_by(m);
        return s;
    }
    std::optional<brevane_geometry::nurbs::BsplineSurface<4>> try_into_homogeneous_bspline_surface() const;
    Result<std::pair<std::vector<double>, std::vector<double>>> parameter_division(UvRange range, double tol) const;

    std::optional<Uv> search_parameter(const Point3& p, UvHint hint, std::size_t trials) const;
    std::optional<Uv> search_nearest_parameter(const Point3& p, UvHint hint, std::size_t trials) const;

    void content_hash(ContentHasher& h) const;
    Json to_json() const;
    static Result<Surface> from_json(const Json& v);
    friend bool operator==(const Surface&, const Surface&) = default;
};

inline void content_hash(const Surface& s, ContentHasher& h) { s.content_hash(h); }

// The construction surfaces of the sweeps: a profile moved along a vector,
// and the ruled surface between two curves. They are never stored in a
// face, only converted.
struct ExtrusionSurface {
    Curve curve;
    Vector3 vector;
    // A plane for a line, the ruled B-spline or NURBS surface between the
    // profile and its translate; refused for parameter and intersection
    // curves.
    Result<Surface> to_same_geometry() const;
};
struct HomotopySurface {
    Curve curve0, curve1;
    // The NURBS ruled surface of the two curves' rational forms.
    Result<Surface> to_same_geometry() const;
};

// The boolean operations' forms: a surface curve over a B-spline leader
// with surfaces held inline, whose traces are parameter curves of boundary
// curves.
using BoundaryParameterCurve =
    brevane_geometry::decorators::ParameterCurve<brevane_geometry::parameter_boundary::BoundaryCurve2D, Surface>;
using BooleanSurfaceCurve =
    brevane_geometry::decorators::SurfaceCurve<brevane_geometry::nurbs::BsplineCurve<3>, Surface, Surface,
                                               BoundaryParameterCurve, BoundaryParameterCurve>;
// The same trace over the B-rep's 2D curve type, its surface in a box.
ParameterCurve boundary_curve_2d_to_model_curve(BoundaryParameterCurve c);
// The intersection variant of the curve sum type.
Curve to_model_curve(BooleanSurfaceCurve c);

// Whether two surfaces are the same: equal digests, or agreement within the
// tolerance at the corners and the middle of their parameter ranges.
bool same_surface(const Surface& a, const Surface& b);

// The nearest search of a surface of revolution: the fast path in the
// entity's frame for a similarity matrix unless
// BV_BOOL_DISABLE_REVOLUTION_NEAREST_FAST_PATH is set, the processor's
// general search otherwise.
std::optional<Uv> revolution_surface_nearest_parameter(const RevolutionSurface& s, const Point3& p, UvHint hint,
                                                       std::size_t trials);
// The node of the (n + 1)² grid nearest p, from n + 1 profile samples and
// n + 1 rotations.
Uv revolution_processor_presearch_separable(const RevolutionSurface& s, const Point3& p, UvRange range,
                                            std::size_t division);

// Whether every sample of the curve lies on the processed sphere or torus.
bool analytic_surface_includes_curve(const SphericalSurface& s, const Curve& c);
bool analytic_surface_includes_curve(const ToroidalSurface& s, const Curve& c);

}  // namespace brevane_modeling::geometry
