#pragma once
// The document side of parametric drawing: constraint records (a relation
// or a dimension over pieces of geometry) and the parametric state (user
// parameters and the inference and display settings). The solver gives
// them meaning; here they are plain values with their text and JSON forms.
//
// JSON form (constraint_json.hpp; compact, every member always written, in
// this order):
//   Constraint          {"id":n,"kind":kind,"refs":[ref..],"name":"..","expr":".."}
//   ConstraintKind      "parallel" ... | {"distance":"aligned"|"horizontal"|"vertical"}
//   GeomRef             {"handle":h,"sub":sub}
//   Sub                 {"kind":"start"} | {"kind":"vertex","index":n}
//   Parameter           {"name":"..","expr":"..","description":".."}
//   ParametricSettings  {"infer":b,"distanceTolerance":x,"angleTolerance":x,
//                        "autoTypes":[".."..],"barsVisible":b,"barExceptions":[h..],
//                        "dimsVisible":b,"dimExceptions":[h..],"barTransparency":n}
//   Parametric          {"parameters":[..],"settings":{..}}
// Reading takes members in any order, skips unknown keys and refuses
// repeated ones; each record's array form (values in member order) is
// accepted too. Required members: a constraint's id, kind and refs; a
// reference's handle; a part's kind (and its index for vertex and segment);
// a parameter's name and expr. Every other member takes its default when
// absent; null is accepted only for the index of a part without number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity/common.hpp"

namespace plinwark_doc::constraint {

using entity::Handle;

// ---------------------------------------------------------------- constraints

// The axis along which a distance is measured.
enum class DistAxis : std::uint8_t { Aligned, Horizontal, Vertical };

// A geometric relation or a dimension. Only the distance kind carries data,
// its axis; the axis of every other kind is ignored.
struct ConstraintKind {
    enum class Type : std::uint8_t {
        Coincident,
        Collinear,
        Concentric,
        Fix,
        Parallel,
        Perpendicular,
        Horizontal,
        Vertical,
        Tangent,
        Smooth,
        Symmetric,
        Equal,
        Distance,
        Angular,
        Radius,
        Diameter,
    };
    static constexpr std::size_t COUNT = 16;

    Type type = Type::Coincident;
    DistAxis axis = DistAxis::Aligned;

    constexpr ConstraintKind() = default;
    constexpr ConstraintKind(Type t) : type(t) {}  // NOLINT: a kind is its type
    static constexpr ConstraintKind distance(DistAxis a) {
        ConstraintKind k(Type::Distance);
        k.axis = a;
        return k;
    }

    // The display name ("Parallel"; for a distance by its axis "Aligned",
    // "HorizontalDistance" or "VerticalDistance").
    std::string_view name() const;
    // The JSON name of the kind ("parallel", "distance").
    std::string_view json_name() const;

    friend constexpr bool operator==(ConstraintKind a, ConstraintKind b) {
        return a.type == b.type && (a.type != Type::Distance || a.axis == b.axis);
    }
};

// Which part of an entity a reference means.
struct Sub {
    enum class Part : std::uint8_t { Whole, Start, End, Mid, Center, Vertex, Segment };
    static constexpr std::size_t COUNT = 7;

    Part part = Part::Whole;
    // The vertex or segment number, counted from 0; ignored by other parts.
    std::uint32_t index = 0;

    constexpr Sub() = default;
    constexpr Sub(Part p) : part(p) {}  // NOLINT: a part without number is its name
    static constexpr Sub vertex(std::uint32_t n) { return numbered(Part::Vertex, n); }
    static constexpr Sub segment(std::uint32_t n) { return numbered(Part::Segment, n); }

    constexpr bool has_index() const { return part == Part::Vertex || part == Part::Segment; }

    // The part named by a user's text ("start", "c", "v3", "seg 12", "Midpoint"),
    // or none when the text names no part. Blank text is the whole entity.
    static std::optional<Sub> parse(std::string_view text);
    // The short label: "whole", "start", "end", "mid", "center", "v3", "seg2".
    // Parsing a label gives the same part back.
    std::string label() const;
    // The JSON name of the part ("start", "vertex").
    std::string_view json_name() const;

    friend constexpr bool operator==(Sub a, Sub b) {
        return a.part == b.part && (!a.has_index() || a.index == b.index);
    }

private:
    static constexpr Sub numbered(Part p, std::uint32_t n) {
        Sub s(p);
        s.index = n;
        return s;
    }
};

// A piece of geometry: an entity and the part of it meant.
struct GeomRef {
    Handle handle;
    Sub sub;

    friend bool operator==(const GeomRef&, const GeomRef&) = default;
};

struct Constraint {
    // Identifies the constraint within its drawing.
    std::uint32_t id = 0;
    ConstraintKind kind;
    // The geometry bound, in the order the kind expects.
    std::vector<GeomRef> refs;
    // Parameter name and value expression of a dimension; empty for a
    // geometric constraint.
    std::string name;
    std::string expr;

    friend bool operator==(const Constraint&, const Constraint&) = default;
};

// ---------------------------------------------------------------- parametric state

// A user parameter, referred to by its name from expressions.
struct Parameter {
    std::string name;
    std::string expr;
    std::string description;

    friend bool operator==(const Parameter&, const Parameter&) = default;
};

// The kinds automatic inference may create by default, by display name.
inline const std::vector<std::string>& default_auto_types() {
    static const std::vector<std::string> names{"Coincident", "Collinear", "Parallel",   "Perpendicular", "Horizontal",
                                                "Vertical",   "Tangent",   "Concentric", "Equal"};
    return names;
}

// Inference of geometric constraints and display of constraint bars and
// dynamic dimensions. The records check no ranges; the commands keep them.
struct ParametricSettings {
    // Infer constraints for the objects a drawing command has just created.
    bool infer = false;
    // Default tolerances of automatic constraining (drawing units, degrees).
    double distance_tolerance = 0.05;
    double angle_tolerance = 1.0;
    // The kinds inference may create, by display name; empty allows all.
    std::vector<std::string> auto_types = default_auto_types();
    bool bars_visible = true;
    // Entities whose constraint bar is shown contrary to bars_visible.
    std::vector<Handle> bar_exceptions;
    bool dims_visible = true;
    // Entities whose dynamic dimensions are shown contrary to dims_visible.
    std::vector<Handle> dim_exceptions;
    // Percent; the display treats values above 90 as 90.
    std::uint8_t bar_transparency = 50;

    // Member by member; tolerances as numbers (a NaN is never equal).
    friend bool operator==(const ParametricSettings&, const ParametricSettings&) = default;
};

// The drawing's user parameters and settings. The default has no
// parameters and the default settings.
struct Parametric {
    std::vector<Parameter> parameters;
    ParametricSettings settings;

    friend bool operator==(const Parametric&, const Parametric&) = default;
};

}  // namespace plinwark_doc::constraint
