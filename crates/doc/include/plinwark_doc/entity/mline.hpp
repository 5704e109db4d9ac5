#pragma once
// The multiline record, the multiline style it carries a copy of, and the
// geometry of a multiline: segment directions, vertex miters, the scaled
// element offsets, and the element lines with their cuts, the caps, the
// joints and the fill outline.
//
// Every geometry function is a pure function of the record and never fails:
// fewer than two vertices or a non-finite vertex give empty geometry, and
// zero-length segments or an empty style give partial geometry.

#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_geom/curve.hpp"

namespace plinwark_doc::header {
struct Header;
}  // namespace plinwark_doc::header

namespace plinwark_doc::entity {

using plinwark_geom::Segment;

// One element line of a multiline style.
struct MLineElement {
    // Offset from the vertex path, positive to the left of travel.
    double offset = 0.0;
    Color color = Color::by_layer();
    // "ByLayer" or "ByBlock" (trimmed, any ASCII case) draw with the
    // entity's own linetype.
    std::string linetype = "ByLayer";

    friend bool operator==(const MLineElement&, const MLineElement&) = default;
};

// The caps at one end of a multiline.
struct MLineCaps {
    // A straight line across the whole multiline.
    bool line = false;
    // An arc joining the two outermost elements.
    bool outerArc = false;
    // Arcs joining the further pairs of elements, working inwards.
    bool innerArcs = false;
    // Angle between the cap and the vertex path; pi/2 gives a square end.
    double angle = std::numbers::pi / 2.0;

    friend bool operator==(const MLineCaps&, const MLineCaps&) = default;
};

// Most elements a repaired style keeps.
inline constexpr std::size_t MLINE_MAX_ELEMENTS = 16;
// Element offsets of this magnitude or more are dropped by the repair.
inline constexpr double MLINE_MAX_OFFSET = 1e12;
// The range a repaired cap angle is clamped to: 10 to 170 degrees.
inline constexpr double MLINE_MIN_CAP_ANGLE = 0.17453292519943295;
inline constexpr double MLINE_MAX_CAP_ANGLE = 2.9670597283903604;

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
    // A line across all elements at each joint vertex.
    bool joints = false;
    // When present, the area between the outermost elements is filled.
    std::optional<Color> fill;

    friend bool operator==(const MLineStyle&, const MLineStyle&) = default;

    // The style repaired for use:
    //  - elements whose offset is not finite or has a magnitude of
    //    MLINE_MAX_OFFSET or more are dropped, the others keep their order;
    //  - of what remains only the first MLINE_MAX_ELEMENTS are kept;
    //  - a style left without elements gets one at offset 0, colour by
    //    layer, linetype "ByLayer";
    //  - the elements are sorted largest offset first (stable, +0 before -0);
    //  - a non-finite cap angle becomes pi/2, a finite one is clamped to
    //    MLINE_MIN_CAP_ANGLE..MLINE_MAX_CAP_ANGLE.
    // Everything else is kept as it is.
    [[nodiscard]] MLineStyle sanitized() const&;
    [[nodiscard]] MLineStyle sanitized() &&;
};

// Which part of the element band lies on the vertex path: the element with
// the largest offset, offset 0, or the element with the smallest offset.
enum class MLineJust : std::uint8_t { Top = 0, Zero = 1, Bottom = 2 };

// A gap in one element line on the segment that starts at its vertex.
struct MLineCut {
    // Index into the style's elements.
    std::uint64_t element = 0;
    // Distances along the element line from its point at the vertex, in
    // drawing units; either may be the larger.
    double start = 0.0;
    double end = 0.0;

    friend bool operator==(const MLineCut&, const MLineCut&) = default;
};

struct MLineVertex {
    // Geometry uses x and y only.
    Vec3 p;
    // Cuts of the segment that starts at this vertex.
    std::vector<MLineCut> cuts;

    friend bool operator==(const MLineVertex&, const MLineVertex&) = default;
};

// One visible piece of an element line.
struct MLinePiece {
    Vec2 start;
    // Index of the element in the style's stored order.
    std::uint64_t element = 0;
    Vec2 end;

    friend bool operator==(const MLinePiece&, const MLinePiece&) = default;
};

// Everything a multiline draws.
struct MLineGeometry {
    // Visible element pieces, segment by segment, element by element.
    std::vector<MLinePiece> lines;
    // Start cap, end cap, then the joint lines.
    std::vector<Segment> caps;
    // Closed loops bounding the fill: one for an open multiline, the outer
    // and inner rings of the band for a closed one; empty without fill.
    std::vector<std::vector<Vec2>> fill_loops;

    friend bool operator==(const MLineGeometry&, const MLineGeometry&) = default;
};

struct MLine {
    // Name of the style the multiline was drawn with.
    std::string style;
    // The copy of that style used for drawing.
    MLineStyle def;
    // Multiplies every element offset; negative mirrors the band, a
    // non-finite scale counts as 1.
    double scale = 1.0;
    MLineJust justification = MLineJust::Top;
    // The last vertex joins back to the first.
    bool closed = false;
    bool noStartCaps = false;
    bool noEndCaps = false;
    std::vector<MLineVertex> vertices;

    friend bool operator==(const MLine&, const MLine&) = default;

    // A multiline drawn with `style` (copied as given, not repaired)
    // through the points at z 0, without cuts, with both caps allowed.
    [[nodiscard]] static MLine make(const MLineStyle& style, std::span<const Vec2> points, bool closed,
                                    MLineJust justification, double scale);

    // The unit direction of each segment: none below two vertices, else one
    // per vertex pair (and one back to the first vertex when closed). A
    // segment of 1e-9 or less, or one whose direction is not finite, has
    // the zero vector.
    [[nodiscard]] std::vector<Vec2> directions() const;

    // One miter vector per vertex: an element at offset o lies at the
    // vertex plus o times the miter. Inside the path the miter bisects the
    // neighbouring non-zero directions and keeps offsets perpendicular to
    // them (never longer than 20; the left normal of the incoming direction
    // where the path turns straight back). At the ends of an open multiline
    // it leans by the cap angle, so offsets stay perpendicular to the end
    // segment; a vertex of an open multiline with only zero-length segments
    // before (after) it lies on the first (last) vertex and shares its
    // miter. A closed multiline looks round its end for directions. (0, 1)
    // for every vertex when there are no directions.
    [[nodiscard]] std::vector<Vec2> miters() const;

    // The offset of each element in stored order, less the justification's
    // shift, times the scale. The shift is for top the largest offset
    // (NaN ignored) but at least -1e12, for bottom the smallest but at most
    // 1e12, for zero 0.
    [[nodiscard]] std::vector<double> offsets() const;

    // Element lines with their cuts, caps and joints, and the fill loops.
    [[nodiscard]] MLineGeometry geometry() const;

    // The geometry as plain pieces: each element line as a line, then the
    // caps and joints. The fill is not included.
    [[nodiscard]] std::vector<Segment> segments() const;
};

// The first style whose name equals `name` trimmed of surrounding white
// space, ASCII case ignored; nullptr when there is none.
[[nodiscard]] const MLineStyle* mline_style(std::span<const MLineStyle> styles, std::string_view name);

// A copy, as stored, of the drawing's current style: the one named by the
// header variable CMLSTYLE when it holds text ("STANDARD" otherwise), else
// the first style named "STANDARD" in any ASCII case, else the built-in
// default style.
[[nodiscard]] MLineStyle current_mline_style(const header::Header& header, std::span<const MLineStyle> styles);

}  // namespace plinwark_doc::entity
