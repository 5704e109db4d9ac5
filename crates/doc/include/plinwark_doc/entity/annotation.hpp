#pragma once
// Records of dimensions, leaders, multileaders, tolerance frames, hatches,
// tables, images, paper-space viewports and entities of unknown type.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_doc/entity/table_parts.hpp"
#include "plinwark_doc/entity/text.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_doc::entity {

// Which dimension a Dimension record is. Linear carries the angle of its
// dimension line, Ordinate whether it measures x (true) or y.
struct DimKind {
    enum class Kind : std::uint8_t {
        Linear = 0,
        Aligned = 1,
        Angular = 2,
        Angular3P = 3,
        Diameter = 4,
        Radius = 5,
        Ordinate = 6,
        ArcLength = 7,
    };

    Kind kind = Kind::Linear;
    // Payload of Linear; ignored by the other variants.
    double rotation = 0.0;
    // Payload of Ordinate; ignored by the other variants.
    bool x_type = false;

    [[nodiscard]] static constexpr DimKind linear(double rotation) { return {Kind::Linear, rotation, false}; }
    [[nodiscard]] static constexpr DimKind ordinate(bool x_type) { return {Kind::Ordinate, 0.0, x_type}; }
    // A variant without payload.
    [[nodiscard]] static constexpr DimKind plain(Kind k) { return {k, 0.0, false}; }

    friend constexpr bool operator==(const DimKind& a, const DimKind& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == Kind::Linear) return a.rotation == b.rotation;
        if (a.kind == Kind::Ordinate) return a.x_type == b.x_type;
        return true;
    }
};

// Which point of an associated entity a dimension point follows.
struct AssocSnap {
    enum class Kind : std::uint8_t {
        Start = 0,
        End = 1,
        Mid = 2,
        Center = 3,
        OnCircle = 4,
        Intersection = 5,
        Vertex = 6,
    };

    Kind kind = Kind::Start;
    // Payload of OnCircle: the point at this angle on a circle or arc.
    double angle = 0.0;
    // Payload of Intersection: the handle of the second entity.
    std::uint64_t other = 0;
    // Payload of Vertex: the vertex number.
    std::uint64_t index = 0;

    [[nodiscard]] static constexpr AssocSnap plain(Kind k) { return {k, 0.0, 0, 0}; }
    [[nodiscard]] static constexpr AssocSnap on_circle(double angle) { return {Kind::OnCircle, angle, 0, 0}; }
    [[nodiscard]] static constexpr AssocSnap intersection(std::uint64_t other) {
        return {Kind::Intersection, 0.0, other, 0};
    }
    [[nodiscard]] static constexpr AssocSnap vertex(std::uint64_t index) { return {Kind::Vertex, 0.0, 0, index}; }

    friend constexpr bool operator==(const AssocSnap& a, const AssocSnap& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
            case Kind::OnCircle:
                return a.angle == b.angle;
            case Kind::Intersection:
                return a.other == b.other;
            case Kind::Vertex:
                return a.index == b.index;
            default:
                return true;
        }
    }
};

// Association of a definition point ("defpt", "p13" ... "p16") with a point
// of another entity.
struct DimAssoc {
    std::string point;
    Handle handle;
    AssocSnap snap;

    friend bool operator==(const DimAssoc&, const DimAssoc&) = default;
};

struct JoggedRadius {
    // The substitute centre point.
    Vec3 center;
    Vec3 jog;

    friend bool operator==(const JoggedRadius&, const JoggedRadius&) = default;
};

struct DimBreak {
    Vec3 at;
    double size = 0.0;
    // Placed automatically.
    bool auto_ = false;

    friend bool operator==(const DimBreak&, const DimBreak&) = default;
};

struct Inspection {
    // Frame shape code: 0 round, 1 angular, 2 none.
    std::uint8_t shape = 0;
    std::string label;
    std::string rate;

    friend bool operator==(const Inspection&, const Inspection&) = default;
};

// The optional marks and modifications of a dimension.
struct DimMarks {
    std::optional<double> oblique;
    std::optional<Vec3> jogLine;
    std::optional<JoggedRadius> jogged;
    std::vector<DimBreak> breaks;
    std::optional<Inspection> inspect;

    friend bool operator==(const DimMarks&, const DimMarks&) = default;

    // True when nothing is marked.
    [[nodiscard]] bool empty() const { return !oblique && !jogLine && !jogged && breaks.empty() && !inspect; }
};

// A dimension. The definition points are named after their DXF group codes
// (10, 11, 13 to 16); which of them a dimension uses follows its kind.
struct Dimension {
    DimKind kind;
    Vec3 defpt;
    Vec3 textMid;
    Vec3 p13;
    Vec3 p14;
    Vec3 p15;
    Vec3 p16;
    // User text (text override).
    std::string text;
    std::string style{standard()};
    double measurement = 0.0;
    double textRotation = 0.0;
    bool userTextPos = false;
    // The block holding the dimension's drawn form.
    std::optional<std::string> block;
    // Per-dimension overrides of dimension-style members, by member or
    // system-variable name; compared entry by entry in key order.
    std::map<std::string, plinwark_support::json::Value> overrides;
    std::vector<DimAssoc> assoc;
    DimMarks marks;

    friend bool operator==(const Dimension&, const Dimension&) = default;
};

struct Leader {
    // The path from the arrow end.
    std::vector<Vec3> vertices;
    bool arrow = true;
    bool spline = false;
    // Dimension style name.
    std::string style{standard()};

    friend bool operator==(const Leader&, const Leader&) = default;
};

struct MLeader {
    // Each leader line as a list of vertices.
    std::vector<std::vector<Vec3>> leaders;
    // Where the leaders meet the content.
    Vec3 landing;
    double dogleg = 0.0;
    std::optional<MText> text;
    std::string style{standard()};
    double arrowSize = 1.0;
    bool spline = false;
    std::optional<Insert> block;

    friend bool operator==(const MLeader&, const MLeader&) = default;
};

// A geometric tolerance frame; `text` holds its contents in coded form.
struct Tolerance {
    Vec3 insert;
    // Direction of the frame's x axis.
    Vec3 dir{1.0, 0.0, 0.0};
    // Dimension style name.
    std::string style{standard()};
    std::string text;

    friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

struct Gradient {
    std::string name;
    Color color1;
    Color color2;
    double angle = 0.0;
    bool centered = false;

    friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct Hatch {
    std::string pattern;
    bool solid = false;
    std::vector<HatchLoop> loops;
    double scale = 1.0;
    double angle = 0.0;
    bool associative = false;
    // Style code as in DXF: 0 normal, 1 outer, 2 ignore.
    std::uint8_t style = 0;
    double elevation = 0.0;
    std::optional<Gradient> gradient;
    Vec2 origin;
    std::optional<Color> background;
    std::vector<PatternLine> patternLines;

    friend bool operator==(const Hatch&, const Hatch&) = default;
};

struct TableCell {
    std::string text;
    // On the top left cell of a merged block: the rows (first) and columns
    // (second) it spans; a span of 0 counts as 1.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> merged;
    // Cell style name; empty when the cell names none.
    std::string style;
    std::optional<std::string> formula;
    // The cell's own text height, else the table's.
    std::optional<double> textHeight;

    friend bool operator==(const TableCell&, const TableCell&) = default;
};

struct Table {
    Vec3 insert;
    std::vector<double> colWidths;
    std::vector<double> rowHeights;
    // The cells row by row.
    std::vector<std::vector<TableCell>> cells;
    std::string style{standard()};
    double textHeight = 0.18;
    bool title = false;
    bool header = false;
    // Cell style name of each row.
    std::vector<std::string> rowStyles;
    std::optional<TableBreak> breaks;
    std::optional<DataLink> dataLink;

    friend bool operator==(const Table&, const Table&) = default;
};

// Cuts a flat list of cells, in row order, into rows of `columns` cells
// (at least 1); the last row holds what is left when the length is not a
// multiple. No rows for no cells.
[[nodiscard]] std::vector<std::vector<TableCell>> cells_into_rows(const std::vector<TableCell>& cells,
                                                                  std::size_t columns);

// A raster image: it covers insert + x * u + y * v for x from 0 to the width
// and y from 0 to the height in pixels.
struct Image {
    Vec3 insert;
    Vec3 u;
    Vec3 v;
    Vec2 size;
    std::string path;
    std::string name;
    std::vector<Vec2> clip;
    bool clipping = false;
    std::uint16_t display = 7;
    std::uint8_t brightness = 50;
    std::uint8_t contrast = 50;
    std::uint8_t fade = 0;
    Vec2 pixelSize{1.0, 1.0};
    std::uint8_t resolutionUnits = 0;

    friend bool operator==(const Image&, const Image&) = default;
};

// A paper-space viewport.
struct Viewport {
    Vec3 center;
    double width = 0.0;
    double height = 0.0;
    Vec2 viewCenter;
    double viewHeight = 0.0;
    std::uint32_t id = 0;
    bool locked = false;
    std::vector<std::string> frozenLayers;
    std::vector<std::pair<std::string, Color>> layerColors;
    // The entity whose outline clips the viewport.
    std::optional<Handle> clip;
    bool on = true;

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// An entity of a type the model does not understand, kept to be written
// back.
struct Unknown {
    std::string dxf_type;
    std::vector<RawTag> tags;

    friend bool operator==(const Unknown&, const Unknown&) = default;
};

}  // namespace plinwark_doc::entity
