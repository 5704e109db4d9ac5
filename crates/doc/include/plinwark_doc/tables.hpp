#pragma once
// The named tables of a drawing: layers and layer states, linetypes, text
// and multileader styles, block definitions with their external reference
// status, layouts with their page setups, named views, user coordinate
// systems, viewport configurations and groups. Dimension styles are in
// dimstyle.hpp.
//
// Every record is a plain value that owns its texts and refers to other
// tables only by name (and to entities by handle). Member names are the JSON
// keys. JSON (tables_json.hpp): one object per record with every member in declaration order
// (a block's absent `array` alone is left out); reading takes the members in
// any order, skips unknown keys with their values and refuses a repeated
// key. Layers, text styles, multileader styles and page setups take every
// absent member from their default; the other records require some members
// and say below what the rest take.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_color/color.hpp"
#include "plinwark_doc/array.hpp"
#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_doc::tables {

using entity::Handle;
using entity::Lineweight;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;
using store::EntityStore;

// ------------------------------------------------------------------ layers

// A layer. A default-constructed layer is the layer "0".
struct Layer {
    std::string name = "0";
    // Colour of entities whose colour is by layer.
    Color color = Color::index(7);
    std::string linetype = "Continuous";
    Lineweight lineweight = Lineweight::default_width();
    bool on = true;
    bool frozen = false;
    bool locked = false;
    bool plot = true;
    // Transparency of entities whose transparency is by layer; 0 for none.
    std::uint8_t transparency = 0;
    std::string description;
    // Name of the layer's named plot style.
    std::string plotStyle = "Normal";
    // The layer starts frozen in viewports created later.
    bool vpFreezeNew = false;

    // The default layer under another name.
    [[nodiscard]] static Layer make(std::string name);

    // All twelve members equal; names compare byte for byte.
    friend bool operator==(const Layer&, const Layer&) = default;
};

// A named snapshot of the drawing's layers, whole records in layer order.
struct LayerState {
    std::string name;
    std::vector<Layer> layers;

    friend bool operator==(const LayerState&, const LayerState&) = default;
};

// --------------------------------------------------------------- linetypes

// One element of a linetype pattern. A default-constructed element is a
// plain one (no text, shape or style, scale 1, no rotation or offset).
struct DashElement {
    // Positive: a dash of this length; negative: a gap of its absolute
    // value; 0: a dot.
    double length = 0.0;
    // Text drawn at this element.
    std::optional<std::string> text;
    // Shape number of a shape element.
    std::optional<std::uint16_t> shape;
    // Style that draws the text or shape.
    std::optional<std::string> style;
    double scale = 1.0;
    // Radians; relative to the curve's direction unless `absolute`.
    double rotation = 0.0;
    Vec2 offset;
    bool absolute = false;

    friend bool operator==(const DashElement&, const DashElement&) = default;
};

// A named, repeating pattern of dashes, gaps and dots; an empty pattern is a
// continuous line.
struct Linetype {
    std::string name;
    std::string description;
    std::vector<DashElement> pattern;

    // One plain element per length, in order.
    [[nodiscard]] static Linetype simple(std::string_view name, std::string_view description,
                                         std::span<const double> lengths);

    friend bool operator==(const Linetype&, const Linetype&) = default;
};

// ------------------------------------------------------------ text styles

// A text style. A default-constructed style is "Standard".
struct TextStyle {
    std::string name = "Standard";
    std::string font = "Plinwark Stroke";
    // Big font for large character sets; empty for none.
    std::string bigFont;
    // Fixed text height; 0 asks for the height of each new text.
    double height = 0.0;
    double widthFactor = 1.0;
    // Slant of the characters, in radians.
    double oblique = 0.0;
    bool backwards = false;
    bool upsideDown = false;
    bool vertical = false;
    bool annotative = false;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A multileader style. A default-constructed style is "Standard".
struct MLeaderStyle {
    std::string name = "Standard";
    double arrowSize = 0.18;
    double textHeight = 0.18;
    double landingGap = 0.09;
    double dogleg = 0.36;
    std::string textStyle = "Standard";
    bool annotative = false;

    friend bool operator==(const MLeaderStyle&, const MLeaderStyle&) = default;
};

// ----------------------------------------------------------------- blocks

// Load status of an external reference.
enum class XrefStatus : std::uint8_t { NotLoaded = 0, Loaded = 1, Unloaded = 2, NotFound = 3, Unresolved = 4 };

// A block definition: a named group of entities with a base point. Also an
// external reference, an anonymous block (name beginning with '*') or the
// body of an associative array. A default-constructed block is what
// Block::make gives for the empty name.
struct Block {
    std::string name;
    bool annotative = false;
    // The point of the block's coordinates that lands on a reference's
    // insertion point.
    Vec3 base;
    EntityStore entities;
    std::string description;
    bool xrefOverlay = false;
    XrefStatus xrefStatus = XrefStatus::NotLoaded;
    bool anonymous = false;
    // Path of the referenced drawing; none for a block that is no external
    // reference.
    std::optional<std::string> xrefPath;
    bool explodable = true;
    // Insertion units code of the content; 0 for none.
    std::uint8_t units = 0;
    // The parameters of the associative array whose body the block is; none
    // for an ordinary block.
    std::optional<array::ArrayParams> array;

    // A new block: anonymous exactly when the name begins with '*',
    // explodable, everything else empty or off.
    [[nodiscard]] static Block make(std::string name);

    friend bool operator==(const Block&, const Block&) = default;
};

// ---------------------------------------------------------------- layouts

// How a layout is plotted. A default-constructed page setup is ANSI A
// (portrait measures) turned to landscape, plotted at 1:1 on no device.
struct PageSetup {
    // Plotter configuration name, or "None".
    std::string device = "None";
    std::string paper = "ANSI A (8.50 x 11.00 Inches)";
    double widthMm = 215.9;
    double heightMm = 279.4;
    // Unprintable margins: left, bottom, right, top.
    std::array<double, 4> marginsMm{6.35, 6.35, 6.35, 6.35};
    bool landscape = true;
    // "layout", "extents", "display", "limits" or "window".
    std::string plotArea = "layout";
    bool scaleToFit = false;
    // Plot scale when not scaled to fit.
    double scale = 1.0;
    std::string plotStyleTable;
    bool center = false;
    bool lineweights = true;
    bool showPlotStyles = false;
    bool plotTransparency = false;

    friend bool operator==(const PageSetup&, const PageSetup&) = default;
};

// A paper-space sheet of the drawing.
struct Layout {
    std::string name;
    std::uint32_t tabOrder = 0;
    PageSetup page;
    EntityStore entities;
    // The stored view of the paper space: centre and view height.
    std::optional<std::pair<Vec2, double>> view;

    // A layout with the default page setup, no entities and no view.
    [[nodiscard]] static Layout make(std::string name, std::uint32_t tab_order);

    friend bool operator==(const Layout&, const Layout&) = default;
};

// ------------------------------------- views, coordinate systems, groups

// A saved window onto model space or a layout.
struct NamedView {
    std::string name;
    Vec2 center;
    double height = 0.0;
    double width = 0.0;
    // Layer state restored with the view.
    std::optional<std::string> layerState;
    double twist = 0.0;
    // Layout whose paper space the view shows; none for model space.
    std::optional<std::string> layout;

    friend bool operator==(const NamedView&, const NamedView&) = default;
};

// A user coordinate system.
struct Ucs {
    std::string name;
    Vec3 origin;
    Vec3 xAxis;
    Vec3 yAxis;

    friend bool operator==(const Ucs&, const Ucs&) = default;
};

// One tile of a viewport configuration.
struct VportTile {
    // Corners of the tile within the canvas.
    Vec2 min;
    Vec2 max;
    // The tile's view: centre and height in drawing units, width-to-height
    // ratio.
    Vec2 center;
    double height = 0.0;
    double aspect = 0.0;

    friend bool operator==(const VportTile&, const VportTile&) = default;
};

// A tiled split of the model-space canvas.
struct VportConfig {
    std::string name;
    std::vector<VportTile> tiles;

    friend bool operator==(const VportConfig&, const VportConfig&) = default;
};

// A named group of entities.
struct Group {
    std::string name;
    std::string description;
    // Picking one member selects the whole group.
    bool selectable = false;
    std::vector<Handle> members;

    friend bool operator==(const Group&, const Group&) = default;
};

}  // namespace plinwark_doc::tables
