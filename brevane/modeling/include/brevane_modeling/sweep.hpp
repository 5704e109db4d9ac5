#pragma once
// Sweeps of the exact model: an element moved by a transform and joined to
// its moved copy by the next higher element (a vertex gives an edge, an edge
// a face, a wire a shell, a face a solid), in one step, in n steps, or in n
// steps closing on the element itself. The paths of the vertices come from a
// point connector, the side surfaces from a curve connector.

#include <cstddef>
#include <functional>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "brevane_modeling/geometry/surface.hpp"
#include "brevane_modeling/stored_solid.hpp"
#include "brevane_topology/topology.hpp"

namespace brevane_modeling::sweep {

using brevane_core::Matrix4;
using brevane_core::Point3;
using brevane_core::Vector3;
using geometry::Curve;
using geometry::Surface;
using Vertex = brevane_topology::Vertex<Point3>;
using Edge = brevane_topology::Edge<Point3, Curve>;
using Wire = brevane_topology::Wire<Point3, Curve>;
using Face = brevane_topology::Face<Point3, Curve, Surface>;
using Shell = brevane_topology::Shell<Point3, Curve, Surface>;
using Solid = stored_solid::Solid;

// Two points to the curve of a vertex's path; two curves to the surface
// between them.
using PointConnector = std::function<Curve(const Point3&, const Point3&)>;
using CurveConnector = std::function<Surface(const Curve&, const Curve&)>;

// The straight family, for a translation by d.
PointConnector line_connector();
CurveConnector extrude_connector(const Vector3& d);
// The circular family, for a rotation by the angle about the line through
// origin along the unit axis.
PointConnector arc_connector(const Point3& origin, const Vector3& axis, double angle);
CurveConnector revolute_connector(const Point3& origin, const Vector3& axis);

// Translation by d; rotation by the angle about the line through origin.
Matrix4 translation(const Vector3& d);
Matrix4 rotation(const Point3& origin, const Vector3& axis, double angle);

struct Connectors {
    PointConnector point;
    CurveConnector curve;
};

// The face between an edge and its moved copy, with two new path edges.
Face connect_edges(const Edge& e0, const Edge& e1, const Connectors& c);
// Pairs of corresponding edges joined in order; the paths of shared
// vertices are made once and shared by the faces beside them.
std::vector<Face> connect_raw_wires(const std::vector<std::pair<Edge, Edge>>& pairs, const Connectors& c);

Edge sweep(const Vertex& v, const Matrix4& t, const Connectors& c);
Face sweep(const Edge& e, const Matrix4& t, const Connectors& c);
// One shell: the face inverted, the side faces in its reading order, the
// moved face.
Solid sweep(const Face& f, const Matrix4& t, const Connectors& c);

Wire multi_sweep(const Vertex& v, const Matrix4& t, const Connectors& c, std::size_t n);
Shell multi_sweep(const Edge& e, const Matrix4& t, const Connectors& c, std::size_t n);
Shell multi_sweep(const Wire& w, const Matrix4& t, const Connectors& c, std::size_t n);
Solid multi_sweep(const Face& f, const Matrix4& t, const Connectors& c, std::size_t n);

Wire closed_sweep(const Vertex& v, const Matrix4& t, const Connectors& c, std::size_t n);
Shell closed_sweep(const Edge& e, const Matrix4& t, const Connectors& c, std::size_t n);
Shell closed_sweep(const Wire& w, const Matrix4& t, const Connectors& c, std::size_t n);
// One shell per boundary of the face, without caps.
Solid closed_sweep(const Face& f, const Matrix4& t, const Connectors& c, std::size_t n);

// Extrusion by a vector: the straight sweep of a face.
Solid extrude(const Face& f, const Vector3& d);

}  // namespace brevane_modeling::sweep
