#pragma once
// The named tables of a drawing: layers and layer states, linetypes, text
// and multileader styles, block definitions with their external reference
// status, layouts with their page setups, named views, user coordinate
// systems, viewport configurations and groups. Dimension styles are in
// dimstyle.hpp.
//
// Every record is a plain value that owns its texts and refers to other
// tables only by name (and to entities by handle). Member names are the JSON
// keys. JSON: one object per record with every member in declaration order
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
#include "plinwark_color/json.hpp"
#include "plinwark_doc/array.hpp"
#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/json.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_geom/json.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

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

// ------------------------------------------------------------ JSON forms

namespace table_json {
// Absent members that read as zero or false although the record's own
// default (the plain element, the new block) says otherwise.
constexpr void zero(double& v) { v = 0.0; }
constexpr void no(bool& v) { v = false; }
}  // namespace table_json

constexpr auto describe(plinwark_support::json::Tag<Layer>) {
    namespace json = plinwark_support::json;
    return json::record<Layer>(
               "Layer", json::field("name", &Layer::name), json::field("color", &Layer::color),
               json::field("linetype", &Layer::linetype), json::field("lineweight", &Layer::lineweight),
               json::field("on", &Layer::on), json::field("frozen", &Layer::frozen),
               json::field("locked", &Layer::locked), json::field("plot", &Layer::plot),
               json::field("transparency", &Layer::transparency), json::field("description", &Layer::description),
               json::field("plotStyle", &Layer::plotStyle), json::field("vpFreezeNew", &Layer::vpFreezeNew))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<LayerState>) {
    namespace json = plinwark_support::json;
    return json::record<LayerState>("LayerState", json::field("name", &LayerState::name),
                                    json::field("layers", &LayerState::layers));
}

constexpr auto describe(plinwark_support::json::Tag<DashElement>) {
    namespace json = plinwark_support::json;
    using E = DashElement;
    return json::record<E>("DashElement", json::field("length", &E::length), json::field("text", &E::text),
                           json::field("shape", &E::shape), json::field("style", &E::style),
                           json::field("scale", &E::scale).default_with(table_json::zero),
                           json::field("rotation", &E::rotation).defaulted(),
                           json::field("offset", &E::offset).defaulted(),
                           json::field("absolute", &E::absolute).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<Linetype>) {
    namespace json = plinwark_support::json;
    return json::record<Linetype>("Linetype", json::field("name", &Linetype::name),
                                  json::field("description", &Linetype::description),
                                  json::field("pattern", &Linetype::pattern));
}

constexpr auto describe(plinwark_support::json::Tag<TextStyle>) {
    namespace json = plinwark_support::json;
    using S = TextStyle;
    return json::record<S>("TextStyle", json::field("name", &S::name), json::field("font", &S::font),
                           json::field("bigFont", &S::bigFont), json::field("height", &S::height),
                           json::field("widthFactor", &S::widthFactor), json::field("oblique", &S::oblique),
                           json::field("backwards", &S::backwards), json::field("upsideDown", &S::upsideDown),
                           json::field("vertical", &S::vertical), json::field("annotative", &S::annotative))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<MLeaderStyle>) {
    namespace json = plinwark_support::json;
    using S = MLeaderStyle;
    return json::record<S>("MLeaderStyle", json::field("name", &S::name), json::field("arrowSize", &S::arrowSize),
                           json::field("textHeight", &S::textHeight), json::field("landingGap", &S::landingGap),
                           json::field("dogleg", &S::dogleg), json::field("textStyle", &S::textStyle),
                           json::field("annotative", &S::annotative))
        .with_defaults();
}

constexpr auto describe_enum(plinwark_support::json::Tag<XrefStatus>) {
    return plinwark_support::json::enum_names<XrefStatus>("XrefStatus", "notLoaded", "loaded", "unloaded", "notFound",
                                                          "unresolved");
}

constexpr auto describe(plinwark_support::json::Tag<Block>) {
    namespace json = plinwark_support::json;
    return json::record<Block>(
        "Block", json::field("name", &Block::name), json::field("annotative", &Block::annotative).defaulted(),
        json::field("base", &Block::base), json::field("entities", &Block::entities).defaulted(),
        json::field("description", &Block::description).defaulted(),
        json::field("xrefOverlay", &Block::xrefOverlay).defaulted(),
        json::field("xrefStatus", &Block::xrefStatus).defaulted(),
        json::field("anonymous", &Block::anonymous).defaulted(), json::field("xrefPath", &Block::xrefPath),
        json::field("explodable", &Block::explodable).default_with(table_json::no),
        json::field("units", &Block::units).defaulted(), json::field("array", &Block::array).omit_if_none());
}

constexpr auto describe(plinwark_support::json::Tag<PageSetup>) {
    namespace json = plinwark_support::json;
    using P = PageSetup;
    return json::record<P>("PageSetup", json::field("device", &P::device), json::field("paper", &P::paper),
                           json::field("widthMm", &P::widthMm), json::field("heightMm", &P::heightMm),
                           json::field("marginsMm", &P::marginsMm), json::field("landscape", &P::landscape),
                           json::field("plotArea", &P::plotArea), json::field("scaleToFit", &P::scaleToFit),
                           json::field("scale", &P::scale), json::field("plotStyleTable", &P::plotStyleTable),
                           json::field("center", &P::center), json::field("lineweights", &P::lineweights),
                           json::field("showPlotStyles", &P::showPlotStyles),
                           json::field("plotTransparency", &P::plotTransparency))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<Layout>) {
    namespace json = plinwark_support::json;
    return json::record<Layout>("Layout", json::field("name", &Layout::name),
                                json::field("tabOrder", &Layout::tabOrder), json::field("page", &Layout::page),
                                json::field("entities", &Layout::entities).defaulted(),
                                json::field("view", &Layout::view));
}

constexpr auto describe(plinwark_support::json::Tag<NamedView>) {
    namespace json = plinwark_support::json;
    using V = NamedView;
    return json::record<V>("NamedView", json::field("name", &V::name), json::field("center", &V::center),
                           json::field("height", &V::height), json::field("width", &V::width),
                           json::field("layerState", &V::layerState), json::field("twist", &V::twist).defaulted(),
                           json::field("layout", &V::layout));
}

constexpr auto describe(plinwark_support::json::Tag<Ucs>) {
    namespace json = plinwark_support::json;
    return json::record<Ucs>("Ucs", json::field("name", &Ucs::name), json::field("origin", &Ucs::origin),
                             json::field("xAxis", &Ucs::xAxis), json::field("yAxis", &Ucs::yAxis));
}

constexpr auto describe(plinwark_support::json::Tag<VportTile>) {
    namespace json = plinwark_support::json;
    using T = VportTile;
    return json::record<T>("VportTile", json::field("min", &T::min), json::field("max", &T::max),
                           json::field("center", &T::center), json::field("height", &T::height),
                           json::field("aspect", &T::aspect).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<VportConfig>) {
    namespace json = plinwark_support::json;
    return json::record<VportConfig>("VportConfig", json::field("name", &VportConfig::name),
                                     json::field("tiles", &VportConfig::tiles));
}

constexpr auto describe(plinwark_support::json::Tag<Group>) {
    namespace json = plinwark_support::json;
    return json::record<Group>("Group", json::field("name", &Group::name),
                               json::field("description", &Group::description),
                               json::field("selectable", &Group::selectable), json::field("members", &Group::members));
}

}  // namespace plinwark_doc::tables
