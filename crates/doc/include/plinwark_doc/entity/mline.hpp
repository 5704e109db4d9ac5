#pragma once
// The multiline record and the multiline style it carries a copy of.

#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/entity/common.hpp"

namespace plinwark_doc::entity {

// One element line of a multiline style.
struct MLineElement {
    // Offset from the vertex path, positive to the left of travel.
    double offset = 0.0;
    Color color = Color::by_layer();
    std::string linetype = "ByLayer";

    friend bool operator==(const MLineElement&, const MLineElement&) = default;
};

// The caps at one end of a multiline.
struct MLineCaps {
    bool line = false;
    bool outerArc = false;
    bool innerArcs = false;
    // Angle between the cap and the vertex path; pi/2 gives a square end.
    double angle = std::numbers::pi / 2.0;

    friend bool operator==(const MLineCaps&, const MLineCaps&) = default;
};

// A multiline style. Default-constructed, it is the built-in style
// "STANDARD": two elements at offsets 0.5 and -0.5, square caps without
// lines or arcs, no joints, no fill.
struct MLineStyle {
    std::string name = "STANDARD";
    std::string description;
    std::vector<MLineElement> elements{MLineElement{0.5, Color::by_layer(), "ByLayer"},
                                       MLineElement{-0.5, Color::by_layer(), "ByLayer"}};
    MLineCaps startCaps;
    MLineCaps endCaps;
    bool joints = false;
    std::optional<Color> fill;

    friend bool operator==(const MLineStyle&, const MLineStyle&) = default;
};

enum class MLineJust : std::uint8_t { Top = 0, Zero = 1, Bottom = 2 };

// A gap in one element line on the segment that starts at its vertex.
struct MLineCut {
    // Index into the style's elements.
    std::uint64_t element = 0;
    // Distances along the element line from its point at the vertex.
    double start = 0.0;
    double end = 0.0;

    friend bool operator==(const MLineCut&, const MLineCut&) = default;
};

struct MLineVertex {
    Vec3 p;
    std::vector<MLineCut> cuts;

    friend bool operator==(const MLineVertex&, const MLineVertex&) = default;
};

struct MLine {
    // Name of the style the multiline was drawn with.
    std::string style;
    // The copy of that style used for drawing.
    MLineStyle def;
    double scale = 1.0;
    MLineJust justification = MLineJust::Top;
    bool closed = false;
    bool noStartCaps = false;
    bool noEndCaps = false;
    std::vector<MLineVertex> vertices;

    friend bool operator==(const MLine&, const MLine&) = default;
};

}  // namespace plinwark_doc::entity
