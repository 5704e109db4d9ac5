#pragma once
// The exact solids of the B-rep as the project file stores them: the
// compressed form of a solid over model curves and surfaces, and its JSON.

#include <plinwark_support/json/value.hpp>

#include "brevane_core/fault.hpp"
#include "brevane_modeling/geometry/surface.hpp"
#include "brevane_topology/attributes.hpp"
#include "brevane_topology/compress.hpp"

namespace brevane_modeling::stored_solid {

using brevane_core::Point3;
using geometry::Curve;
using geometry::Json;
using geometry::Surface;

using Attributes = brevane_topology::attributes::SolidAttributes;
using Solid = brevane_topology::compress::StoredSolid<Point3, Curve, Surface, Attributes>;
using CompressedSolid = brevane_topology::compress::CompressedSolid<Point3, Curve, Surface, Attributes>;
using CompressedShell = brevane_topology::compress::CompressedShell<Point3, Curve, Surface>;
using Shell = brevane_topology::Shell<Point3, Curve, Surface>;

Json to_json(const CompressedSolid& s);
// Members in any order, unknown ones skipped, missing or repeated ones
// refused; the record read whole or not at all.
brevane_core::Result<CompressedSolid> from_json(const Json& v);

}  // namespace brevane_modeling::stored_solid
