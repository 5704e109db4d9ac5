#pragma once
// The type expectation texts of the STEP entity-table reader: every entity
// it reads is held as a place holder of a typed holder, and an entity that
// does not fit is refused naming what was expected, "PlaceHolder<{path}>"
// with the holder's full type path.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brevane_core::step_holders {

struct Holder {
    // The module under the holder types' root; empty for the top level.
    std::string_view module;
    std::string_view name;
};

inline constexpr std::string_view ROOT = "brevane_io::step::load::step_types";

inline constexpr std::array<Holder, 37> HOLDERS{{
    {"", "DefinitionalRepresentationHolder"},
    {"", "DummyHolder"},
    {"", "PcurveOrSurfaceHolder"},
    {"", "RepresentationContextHolder"},
    {"", "RepresentationItemHolder"},
    {"curve", "CurveAnyHolder"},
    {"curve", "GeometricSetSelectHolder"},
    {"curve", "NonRationalBsplineCurveHolder"},
    {"placement", "Axis1PlacementHolder"},
    {"placement", "Axis2Placement3dHolder"},
    {"placement", "Axis2PlacementHolder"},
    {"placement", "CartesianPointHolder"},
    {"placement", "DirectionHolder"},
    {"placement", "VectorHolder"},
    {"product", "ApplicationContextHolder"},
    {"product", "CharacterizedDefinitionHolder"},
    {"product", "ItemDefinedTransformationHolder"},
    {"product", "ProductContextHolder"},
    {"product", "ProductDefinitionContextHolder"},
    {"product", "ProductDefinitionFormationHolder"},
    {"product", "ProductDefinitionHolder"},
    {"product", "ProductDefinitionShapeHolder"},
    {"product", "ProductHolder"},
    {"product", "ShapeRepresentationHolder"},
    {"product", "ShapeRepresentationRelationshipWithTransformationHolder"},
    {"surface", "NonRationalBsplineSurfaceHolder"},
    {"surface", "SurfaceAnyHolder"},
    {"topology", "EdgeAnyHolder"},
    {"topology", "EdgeCurveHolder"},
    {"topology", "EdgeLoopHolder"},
    {"topology", "FaceAnyHolder"},
    {"topology", "FaceBoundHolder"},
    {"topology", "FaceSurfaceHolder"},
    {"topology", "OrientedShellHolder"},
    {"topology", "ShellAnyHolder"},
    {"topology", "ShellHolder"},
    {"topology", "VertexPointHolder"},
}};

// "PlaceHolder<brevane_io::step::load::step_types::{module::}{name}>".
inline std::string expectation(const Holder& h) {
    std::string s = "PlaceHolder<";
    s += ROOT;
    s += "::";
    if (!h.module.empty()) {
        s += h.module;
        s += "::";
    }
    s += h.name;
    s += ">";
    return s;
}

// The text of a holder named alone; none for a name not in the table.
inline std::optional<std::string> expectation(std::string_view name) {
    for (const Holder& h : HOLDERS)
        if (h.name == name) return expectation(h);
    return std::nullopt;
}

}  // namespace brevane_core::step_holders
