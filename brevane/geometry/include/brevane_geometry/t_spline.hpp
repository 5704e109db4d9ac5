#pragma once
// T-spline surfaces: a T-mesh of control points placed at knot coordinates
// and linked to at most one neighbour per axis direction, evaluated over
// the local cubic knot vectors inferred by casting rays through the mesh.
//
// The mesh owns its points and links name neighbours by their index in the
// mesh, so a link can never keep a point alive and a copy of the mesh is a
// deep copy. `connect` is all-or-nothing: it changes both points or neither.

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

#include <plinwark_support/json/value.hpp>

#include "brevane_core/content_hash.hpp"
#include "brevane_core/fault.hpp"
#include "brevane_core/vec.hpp"
#include "brevane_geometry/errors.hpp"
#include "brevane_geometry/nurbs/bspline_surface.hpp"
#include "brevane_geometry/nurbs/knot_vector.hpp"

namespace brevane_geometry::t_spline {

using brevane_core::Point3;
using brevane_core::Vector3;
using errors::Error;

enum class TmeshDirection : std::uint8_t { Up = 0, Right = 1, Down = 2, Left = 3 };
inline constexpr std::array<TmeshDirection, 4> DIRECTIONS{TmeshDirection::Up, TmeshDirection::Right,
                                                          TmeshDirection::Down, TmeshDirection::Left};
inline TmeshDirection opposite(TmeshDirection d) { return TmeshDirection((static_cast<int>(d) + 2) % 4); }
inline TmeshDirection clockwise(TmeshDirection d) { return TmeshDirection((static_cast<int>(d) + 1) % 4); }
inline TmeshDirection anticlockwise(TmeshDirection d) { return TmeshDirection((static_cast<int>(d) + 3) % 4); }

// One direction of a control point: no edge, an edge condition (boundary
// with the interval to a virtual knot), or a link to a neighbour.
struct Slot {
    enum class State : std::uint8_t { None, Edge, Point };
    State state = State::Edge;
    double interval = 1.0;
    std::size_t neighbour = 0;

    static Slot none() { return {State::None, 0.0, 0}; }
    static Slot edge(double w) { return {State::Edge, w, 0}; }
    static Slot point(std::size_t n, double w) { return {State::Point, w, n}; }
    friend bool operator==(const Slot&, const Slot&) = default;
};

struct TmeshControlPoint {
    Point3 point;
    std::array<Slot, 4> connections{Slot::edge(1.0), Slot::edge(1.0), Slot::edge(1.0), Slot::edge(1.0)};
    std::pair<double, double> knot_coordinates{-1.0, -1.0};

    explicit TmeshControlPoint(Point3 p = {}) : point(p) {}
    Slot& slot(TmeshDirection d) { return connections[static_cast<std::size_t>(d)]; }
    const Slot& slot(TmeshDirection d) const { return connections[static_cast<std::size_t>(d)]; }
    friend bool operator==(const TmeshControlPoint&, const TmeshControlPoint&) = default;
};

using KnotPair = std::pair<nurbs::KnotVector, nurbs::KnotVector>;

class Tmesh {
public:
    Tmesh() = default;
    explicit Tmesh(std::vector<TmeshControlPoint> points) : points_(std::move(points)) {}
    Tmesh(const Tmesh& o) : points_(o.points_) {}
    Tmesh& operator=(const Tmesh& o) {
        points_ = o.points_;
        std::unique_lock lock(cache_mutex_);
        cache_.reset();
        return *this;
    }

    const std::vector<TmeshControlPoint>& control_points() const { return points_; }
    std::size_t add_point(Point3 p) {
        points_.emplace_back(p);
        invalidate();
        return points_.size() - 1;
    }
    void set_knot_coordinates(std::size_t i, std::pair<double, double> uv) {
        points_[i].knot_coordinates = uv;
        invalidate();
    }
    void set_edge_interval(std::size_t i, TmeshDirection d, double w);

    // Links a to b in direction d with the interval, and moves b to a's knot
    // coordinates shifted by the interval along d. Both points change or
    // neither does.
    errors::Result<void> connect(std::size_t a, std::size_t b, TmeshDirection d, double interval);
    errors::Result<void> remove_connection(std::size_t a, TmeshDirection d);
    // Walks along d from a until a point with a link in direction c; that
    // point and the summed intervals.
    errors::Result<std::pair<std::size_t, double>> navigate_until_con(std::size_t a, TmeshDirection d,
                                                                      TmeshDirection c) const;
    // The two knot intervals met by a ray from p along d.
    errors::Result<std::array<double, 2>> cast_ray(std::size_t p, TmeshDirection d) const;
    // One pair of local five-knot vectors (u, v) per control point.
    errors::Result<std::vector<KnotPair>> generate_knot_vectors() const;

    brevane_core::Result<Point3> evaluate(double u, double v) const;
    // Exact derivatives for orders up to 2 in each direction.
    brevane_core::Result<Vector3> analytical_der_mn(std::size_t m, std::size_t n, double u, double v) const;
    // Beyond order 2, central differences of step 1e-6 over the exact ones.
    brevane_core::Result<Vector3> derivative_mn(std::size_t m, std::size_t n, double u, double v) const;

    void invert();
    void transform_by(const brevane_core::Matrix4& m);
    // Interpolates the surface at the Greville points of uniform cubic knot
    // vectors of the given division.
    brevane_core::Result<nurbs::BsplineSurface<3>> to_bspline_surface(std::size_t division) const;

    std::optional<std::pair<double, double>> search_parameter(const Point3& p,
                                                              std::optional<std::pair<double, double>> hint,
                                                              std::size_t trials) const;
    std::optional<std::pair<double, double>> search_nearest_parameter(const Point3& p,
                                                                      std::optional<std::pair<double, double>> hint,
                                                                      std::size_t trials) const;

    plinwark_support::json::Value to_json() const;
    static brevane_core::Result<Tmesh> from_json(const plinwark_support::json::Value& v);
    void content_hash(brevane_core::content_hash::ContentHasher& h) const;

private:
    void invalidate() {
        std::unique_lock lock(cache_mutex_);
        cache_.reset();
    }
    brevane_core::Result<std::shared_ptr<const std::vector<KnotPair>>> knot_vectors() const;

    std::vector<TmeshControlPoint> points_;
    mutable std::shared_mutex cache_mutex_;
    mutable std::shared_ptr<const std::vector<KnotPair>> cache_;
};

inline void content_hash(const Tmesh& t, brevane_core::content_hash::ContentHasher& h) { t.content_hash(h); }

// The cubic B-spline basis function over five knots, and its derivatives.
double basis_function(const std::vector<double>& t, double x);
double basis_function_der(const std::vector<double>& t, std::size_t k, double x);
std::vector<double> greville_abscissae(const nurbs::KnotVector& k, std::size_t p);

}  // namespace brevane_geometry::t_spline
