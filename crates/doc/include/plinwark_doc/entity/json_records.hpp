#pragma once
// Record descriptions of the entity model: each record's members in order,
// with their keys and what a missing member takes. The writers, readers and
// equality of the records come from these.

#include "plinwark_color/json.hpp"
#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/curves.hpp"
#include "plinwark_doc/entity/json.hpp"
#include "plinwark_doc/entity/json_values.hpp"
#include "plinwark_doc/entity/mline.hpp"
#include "plinwark_doc/entity/table_parts.hpp"
#include "plinwark_doc/entity/text.hpp"
#include "plinwark_geom/json.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_doc::entity {

namespace json_fields {
namespace sj = plinwark_support::json;
using sj::field;
using sj::record;
}  // namespace json_fields

// Common properties and their parts.

constexpr auto describe(plinwark_support::json::Tag<RawTag>) {
    using namespace json_fields;
    return record<RawTag>("RawTag", field("code", &RawTag::code), field("value", &RawTag::value));
}

constexpr auto describe(plinwark_support::json::Tag<AnnoScale>) {
    using namespace json_fields;
    return record<AnnoScale>("AnnoScale", field("name", &AnnoScale::name), field("paperUnits", &AnnoScale::paperUnits),
                             field("drawingUnits", &AnnoScale::drawingUnits));
}

namespace json_detail {

// The stored form of Common: its members in their stored order, with the
// names as text and the out-of-line ones in place.
struct CommonForm {
    Name layer = Name::zero();
    Color color = Color::by_layer();
    Name linetype = Name::by_layer();
    Lineweight lineweight = Lineweight::by_layer();
    double ltscale = 1.0;
    Transparency transparency = Transparency::by_layer();
    bool visible = true;
    double thickness = 0.0;
    Vec3 extrusion{0.0, 0.0, 1.0};
    Name plotStyle = Name::by_layer();
    std::vector<AnnoScale> annoScales;
    std::vector<RawTag> xdata;
};

constexpr auto describe(plinwark_support::json::Tag<CommonForm>) {
    using namespace json_fields;
    return record<CommonForm>("Common", field("layer", &CommonForm::layer), field("color", &CommonForm::color),
                              field("linetype", &CommonForm::linetype), field("lineweight", &CommonForm::lineweight),
                              field("ltscale", &CommonForm::ltscale), field("transparency", &CommonForm::transparency),
                              field("visible", &CommonForm::visible), field("thickness", &CommonForm::thickness),
                              field("extrusion", &CommonForm::extrusion), field("plotStyle", &CommonForm::plotStyle),
                              field("annoScales", &CommonForm::annoScales).omit_if_empty(),
                              field("xdata", &CommonForm::xdata).omit_if_empty())
        .with_defaults();
}

}  // namespace json_detail

// Curve, point and planar records.

constexpr auto describe(plinwark_support::json::Tag<Line>) {
    using namespace json_fields;
    return record<Line>("Line", field("a", &Line::a), field("b", &Line::b));
}

constexpr auto describe(plinwark_support::json::Tag<Point>) {
    using namespace json_fields;
    return record<Point>("Point", field("p", &Point::p), field("angle", &Point::angle).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<Circle>) {
    using namespace json_fields;
    return record<Circle>("Circle", field("center", &Circle::center), field("radius", &Circle::radius));
}

constexpr auto describe(plinwark_support::json::Tag<Arc>) {
    using namespace json_fields;
    return record<Arc>("Arc", field("center", &Arc::center), field("radius", &Arc::radius), field("start", &Arc::start),
                       field("end", &Arc::end));
}

constexpr auto describe(plinwark_support::json::Tag<Ellipse>) {
    using namespace json_fields;
    return record<Ellipse>("Ellipse", field("center", &Ellipse::center), field("major", &Ellipse::major),
                           field("ratio", &Ellipse::ratio), field("start", &Ellipse::start),
                           field("end", &Ellipse::end));
}

constexpr auto describe(plinwark_support::json::Tag<LwPolyline>) {
    using namespace json_fields;
    return record<LwPolyline>(
        "LwPolyline", field("vertices", &LwPolyline::vertices), field("closed", &LwPolyline::closed),
        field("const_width", &LwPolyline::const_width).defaulted(),
        field("elevation", &LwPolyline::elevation).defaulted(), field("plinegen", &LwPolyline::plinegen).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<Polyline3d>) {
    using namespace json_fields;
    return record<Polyline3d>("Polyline3d", field("points", &Polyline3d::points), field("closed", &Polyline3d::closed));
}

constexpr auto describe_enum(plinwark_support::json::Tag<HelixConstrain>) {
    return plinwark_support::json::enum_names<HelixConstrain>("HelixConstrain", "turnHeight", "turns", "height");
}

}  // namespace plinwark_doc::entity

// The entity records' enumerations of unit variants are read by the rules
// of buffered content (json_detail::UnitEnumCodec): the name, or a
// one-member object holding null or an empty object.
namespace plinwark_support::json {
template <>
struct Codec<plinwark_doc::entity::HelixConstrain>
    : plinwark_doc::entity::json_detail::UnitEnumCodec<plinwark_doc::entity::HelixConstrain> {};
}  // namespace plinwark_support::json

namespace plinwark_doc::entity {

constexpr auto describe(plinwark_support::json::Tag<Helix>) {
    using namespace json_fields;
    return record<Helix>("Helix", field("center", &Helix::center), field("baseRadius", &Helix::baseRadius),
                         field("topRadius", &Helix::topRadius), field("height", &Helix::height),
                         field("turns", &Helix::turns), field("startAngle", &Helix::startAngle).defaulted(),
                         field("ccw", &Helix::ccw).defaulted(), field("constrain", &Helix::constrain).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<RayLine>) {
    using namespace json_fields;
    return record<RayLine>("RayLine", field("base", &RayLine::base), field("dir", &RayLine::dir));
}

constexpr auto describe(plinwark_support::json::Tag<Solid>) {
    using namespace json_fields;
    return record<Solid>("Solid", field("corners", &Solid::corners));
}

constexpr auto describe(plinwark_support::json::Tag<Face3d>) {
    using namespace json_fields;
    return record<Face3d>("Face3d", field("corners", &Face3d::corners),
                          field("hidden_edges", &Face3d::hidden_edges).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<HatchLoop>) {
    using namespace json_fields;
    return record<HatchLoop>("HatchLoop", field("vertices", &HatchLoop::vertices),
                             field("outer", &HatchLoop::outer).defaulted(),
                             field("sources", &HatchLoop::sources).omit_if_empty());
}

constexpr auto describe(plinwark_support::json::Tag<Region>) {
    using namespace json_fields;
    return record<Region>("Region", field("loops", &Region::loops));
}

constexpr auto describe(plinwark_support::json::Tag<Wipeout>) {
    using namespace json_fields;
    return record<Wipeout>("Wipeout", field("boundary", &Wipeout::boundary));
}

// Text, attribute and block reference records.

constexpr auto describe_enum(plinwark_support::json::Tag<HAlign>) {
    return plinwark_support::json::enum_names<HAlign>("HAlign", "left", "center", "right", "aligned", "middle", "fit");
}

constexpr auto describe_enum(plinwark_support::json::Tag<VAlign>) {
    return plinwark_support::json::enum_names<VAlign>("VAlign", "baseline", "bottom", "middle", "top");
}

constexpr auto describe_enum(plinwark_support::json::Tag<MTextColumnType>) {
    return plinwark_support::json::enum_names<MTextColumnType>("MTextColumnType", "static", "dynamic");
}

}  // namespace plinwark_doc::entity

namespace plinwark_support::json {
template <>
struct Codec<plinwark_doc::entity::HAlign>
    : plinwark_doc::entity::json_detail::UnitEnumCodec<plinwark_doc::entity::HAlign> {};
template <>
struct Codec<plinwark_doc::entity::VAlign>
    : plinwark_doc::entity::json_detail::UnitEnumCodec<plinwark_doc::entity::VAlign> {};
template <>
struct Codec<plinwark_doc::entity::MTextColumnType>
    : plinwark_doc::entity::json_detail::UnitEnumCodec<plinwark_doc::entity::MTextColumnType> {};
}  // namespace plinwark_support::json

namespace plinwark_doc::entity {

constexpr auto describe(plinwark_support::json::Tag<Text>) {
    using namespace json_fields;
    return record<Text>("Text", field("insert", &Text::insert), field("alignPt", &Text::alignPt),
                        field("height", &Text::height), field("value", &Text::value),
                        field("rotation", &Text::rotation).defaulted(),
                        field("widthFactor", &Text::widthFactor).defaulted(),
                        field("oblique", &Text::oblique).defaulted(), field("style", &Text::style).defaulted(),
                        field("halign", &Text::halign).defaulted(), field("valign", &Text::valign).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<MTextColumns>) {
    using namespace json_fields;
    return record<MTextColumns>("MTextColumns", field("type", &MTextColumns::type),
                                field("count", &MTextColumns::count), field("gutter", &MTextColumns::gutter),
                                field("height", &MTextColumns::height), field("autoHeight", &MTextColumns::autoHeight),
                                field("heights", &MTextColumns::heights).omit_if_empty(),
                                field("flowReversed", &MTextColumns::flowReversed))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<MText>) {
    using namespace json_fields;
    return record<MText>("MText", field("insert", &MText::insert), field("height", &MText::height),
                         field("width", &MText::width).defaulted(), field("attach", &MText::attach).defaulted(),
                         field("rotation", &MText::rotation).defaulted(), field("style", &MText::style).defaulted(),
                         field("contents", &MText::contents), field("lineSpacing", &MText::lineSpacing).defaulted(),
                         field("lineSpacingExact", &MText::lineSpacingExact).defaulted(),
                         field("columns", &MText::columns).omit_if_none());
}

constexpr auto describe(plinwark_support::json::Tag<AttribProps>) {
    using namespace json_fields;
    return record<AttribProps>("AttribProps", field("layer", &AttribProps::layer).omit_if_none(),
                               field("color", &AttribProps::color).omit_if_none(),
                               field("linetype", &AttribProps::linetype).omit_if_none(),
                               field("lineweight", &AttribProps::lineweight).omit_if_none())
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<AttribModes>) {
    using namespace json_fields;
    return record<AttribModes>("AttribModes", field("verify", &AttribModes::verify),
                               field("preset", &AttribModes::preset), field("lockPosition", &AttribModes::lockPosition))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<MultilineAttrib>) {
    using namespace json_fields;
    return record<MultilineAttrib>("MultilineAttrib", field("mtext", &MultilineAttrib::mtext),
                                   field("readAs", &MultilineAttrib::readAs));
}

// "props" is left out when no override is present, "modes" when no flag is
// set: both are tested through the records' empty().
constexpr auto describe(plinwark_support::json::Tag<Attrib>) {
    using namespace json_fields;
    return record<Attrib>(
        "Attrib", field("tag", &Attrib::tag), field("text", &Attrib::text),
        field("invisible", &Attrib::invisible).defaulted(), field("constant", &Attrib::constant).defaulted(),
        field("prompt", &Attrib::prompt).defaulted(), field("props", &Attrib::props).omit_if_empty(),
        field("multiline", &Attrib::multiline).omit_if_none(), field("modes", &Attrib::modes).omit_if_empty());
}

constexpr auto describe(plinwark_support::json::Tag<Insert>) {
    using namespace json_fields;
    return record<Insert>("Insert", field("block", &Insert::block), field("insert", &Insert::insert),
                          field("scale", &Insert::scale).defaulted(), field("rotation", &Insert::rotation).defaulted(),
                          field("attribs", &Insert::attribs).defaulted(), field("cols", &Insert::cols).defaulted(),
                          field("rows", &Insert::rows).defaulted(),
                          field("colSpacing", &Insert::colSpacing).defaulted(),
                          field("rowSpacing", &Insert::rowSpacing).defaulted());
}

// Dimension and annotation records.

constexpr auto describe(plinwark_support::json::Tag<DimAssoc>) {
    using namespace json_fields;
    return record<DimAssoc>("DimAssoc", field("point", &DimAssoc::point), field("handle", &DimAssoc::handle),
                            field("snap", &DimAssoc::snap));
}

constexpr auto describe(plinwark_support::json::Tag<JoggedRadius>) {
    using namespace json_fields;
    return record<JoggedRadius>("JoggedRadius", field("center", &JoggedRadius::center),
                                field("jog", &JoggedRadius::jog))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<DimBreak>) {
    using namespace json_fields;
    return record<DimBreak>("DimBreak", field("at", &DimBreak::at), field("size", &DimBreak::size),
                            field("auto", &DimBreak::auto_))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<Inspection>) {
    using namespace json_fields;
    return record<Inspection>("Inspection", field("shape", &Inspection::shape), field("label", &Inspection::label),
                              field("rate", &Inspection::rate))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<DimMarks>) {
    using namespace json_fields;
    return record<DimMarks>(
               "DimMarks", field("oblique", &DimMarks::oblique).omit_if_none(),
               field("jogLine", &DimMarks::jogLine).omit_if_none(), field("jogged", &DimMarks::jogged).omit_if_none(),
               field("breaks", &DimMarks::breaks).omit_if_empty(), field("inspect", &DimMarks::inspect).omit_if_none())
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<Dimension>) {
    using namespace json_fields;
    return record<Dimension>(
        "Dimension", field("kind", &Dimension::kind), field("defpt", &Dimension::defpt),
        field("textMid", &Dimension::textMid), field("p13", &Dimension::p13).defaulted(),
        field("p14", &Dimension::p14).defaulted(), field("p15", &Dimension::p15).defaulted(),
        field("p16", &Dimension::p16).defaulted(), field("text", &Dimension::text).defaulted(),
        field("style", &Dimension::style).defaulted(), field("measurement", &Dimension::measurement).defaulted(),
        field("textRotation", &Dimension::textRotation).defaulted(),
        field("userTextPos", &Dimension::userTextPos).defaulted(), field("block", &Dimension::block),
        field("overrides", &Dimension::overrides).omit_if_empty(), field("assoc", &Dimension::assoc).omit_if_empty(),
        field("marks", &Dimension::marks).omit_if_empty());
}

constexpr auto describe(plinwark_support::json::Tag<Leader>) {
    using namespace json_fields;
    return record<Leader>("Leader", field("vertices", &Leader::vertices), field("arrow", &Leader::arrow).defaulted(),
                          field("spline", &Leader::spline).defaulted(), field("style", &Leader::style).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<MLeader>) {
    using namespace json_fields;
    return record<MLeader>("MLeader", field("leaders", &MLeader::leaders), field("landing", &MLeader::landing),
                           field("dogleg", &MLeader::dogleg), field("text", &MLeader::text),
                           field("style", &MLeader::style).defaulted(),
                           field("arrowSize", &MLeader::arrowSize).defaulted(),
                           field("spline", &MLeader::spline).defaulted(), field("block", &MLeader::block));
}

constexpr auto describe(plinwark_support::json::Tag<Tolerance>) {
    using namespace json_fields;
    return record<Tolerance>("Tolerance", field("insert", &Tolerance::insert),
                             field("dir", &Tolerance::dir).defaulted(), field("style", &Tolerance::style).defaulted(),
                             field("text", &Tolerance::text));
}

// Hatch, table, image, viewport and unknown records.

constexpr auto describe(plinwark_support::json::Tag<PatternLine>) {
    using namespace json_fields;
    return record<PatternLine>("PatternLine", field("angle", &PatternLine::angle),
                               field("origin", &PatternLine::origin), field("delta", &PatternLine::delta),
                               field("dashes", &PatternLine::dashes));
}

constexpr auto describe(plinwark_support::json::Tag<Gradient>) {
    using namespace json_fields;
    return record<Gradient>("Gradient", field("name", &Gradient::name), field("color1", &Gradient::color1),
                            field("color2", &Gradient::color2), field("angle", &Gradient::angle).defaulted(),
                            field("centered", &Gradient::centered).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<Hatch>) {
    using namespace json_fields;
    return record<Hatch>(
        "Hatch", field("pattern", &Hatch::pattern), field("solid", &Hatch::solid), field("loops", &Hatch::loops),
        field("scale", &Hatch::scale).defaulted(), field("angle", &Hatch::angle).defaulted(),
        field("associative", &Hatch::associative).defaulted(), field("style", &Hatch::style).defaulted(),
        field("elevation", &Hatch::elevation).defaulted(), field("gradient", &Hatch::gradient),
        field("origin", &Hatch::origin).defaulted(), field("background", &Hatch::background),
        field("patternLines", &Hatch::patternLines).omit_if_empty());
}

constexpr auto describe_enum(plinwark_support::json::Tag<BreakDirection>) {
    return plinwark_support::json::enum_names<BreakDirection>("BreakDirection", "right", "left", "down");
}

constexpr auto describe(plinwark_support::json::Tag<TableBreak>) {
    using namespace json_fields;
    return record<TableBreak>("TableBreak", field("enabled", &TableBreak::enabled),
                              field("direction", &TableBreak::direction), field("repeatTop", &TableBreak::repeatTop),
                              field("repeatBottom", &TableBreak::repeatBottom), field("height", &TableBreak::height),
                              field("heights", &TableBreak::heights), field("spacing", &TableBreak::spacing),
                              field("offsets", &TableBreak::offsets))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<DataLink>) {
    using namespace json_fields;
    return record<DataLink>("DataLink", field("path", &DataLink::path), field("startRow", &DataLink::startRow))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<TableCell>) {
    using namespace json_fields;
    return record<TableCell>("TableCell", field("text", &TableCell::text), field("merged", &TableCell::merged),
                             field("style", &TableCell::style).omit_if_empty(),
                             field("formula", &TableCell::formula).omit_if_none(),
                             field("textHeight", &TableCell::textHeight).omit_if_none());
}

constexpr auto describe(plinwark_support::json::Tag<Table>) {
    using namespace json_fields;
    return record<Table>("Table", field("insert", &Table::insert), field("colWidths", &Table::colWidths),
                         field("rowHeights", &Table::rowHeights), field("cells", &Table::cells),
                         field("style", &Table::style).defaulted(), field("textHeight", &Table::textHeight).defaulted(),
                         field("title", &Table::title).defaulted(), field("header", &Table::header).defaulted(),
                         field("rowStyles", &Table::rowStyles).omit_if_empty(),
                         field("breaks", &Table::breaks).omit_if_none(),
                         field("dataLink", &Table::dataLink).omit_if_none());
}

constexpr auto describe(plinwark_support::json::Tag<Image>) {
    using namespace json_fields;
    return record<Image>("Image", field("insert", &Image::insert), field("u", &Image::u), field("v", &Image::v),
                         field("size", &Image::size), field("path", &Image::path),
                         field("name", &Image::name).omit_if_empty(), field("clip", &Image::clip).omit_if_empty(),
                         field("clipping", &Image::clipping).defaulted(), field("display", &Image::display).defaulted(),
                         field("brightness", &Image::brightness).defaulted(),
                         field("contrast", &Image::contrast).defaulted(), field("fade", &Image::fade).defaulted(),
                         field("pixelSize", &Image::pixelSize).defaulted(),
                         field("resolutionUnits", &Image::resolutionUnits).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<Viewport>) {
    using namespace json_fields;
    return record<Viewport>("Viewport", field("center", &Viewport::center), field("width", &Viewport::width),
                            field("height", &Viewport::height), field("viewCenter", &Viewport::viewCenter),
                            field("viewHeight", &Viewport::viewHeight), field("id", &Viewport::id).defaulted(),
                            field("locked", &Viewport::locked).defaulted(),
                            field("frozenLayers", &Viewport::frozenLayers).defaulted(),
                            field("layerColors", &Viewport::layerColors).omit_if_empty(),
                            field("clip", &Viewport::clip).omit_if_none(), field("on", &Viewport::on).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<Unknown>) {
    using namespace json_fields;
    return record<Unknown>("Unknown", field("dxf_type", &Unknown::dxf_type), field("tags", &Unknown::tags));
}

// Multiline records.

constexpr auto describe(plinwark_support::json::Tag<MLineElement>) {
    using namespace json_fields;
    return record<MLineElement>("MLineElement", field("offset", &MLineElement::offset),
                                field("color", &MLineElement::color), field("linetype", &MLineElement::linetype))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<MLineCaps>) {
    using namespace json_fields;
    return record<MLineCaps>("MLineCaps", field("line", &MLineCaps::line), field("outerArc", &MLineCaps::outerArc),
                             field("innerArcs", &MLineCaps::innerArcs), field("angle", &MLineCaps::angle))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<MLineStyle>) {
    using namespace json_fields;
    return record<MLineStyle>("MLineStyle", field("name", &MLineStyle::name),
                              field("description", &MLineStyle::description), field("elements", &MLineStyle::elements),
                              field("startCaps", &MLineStyle::startCaps), field("endCaps", &MLineStyle::endCaps),
                              field("joints", &MLineStyle::joints), field("fill", &MLineStyle::fill))
        .with_defaults();
}

constexpr auto describe_enum(plinwark_support::json::Tag<MLineJust>) {
    return plinwark_support::json::enum_names<MLineJust>("MLineJust", "top", "zero", "bottom");
}

}  // namespace plinwark_doc::entity

namespace plinwark_support::json {
template <>
struct Codec<plinwark_doc::entity::MLineJust>
    : plinwark_doc::entity::json_detail::UnitEnumCodec<plinwark_doc::entity::MLineJust> {};
}  // namespace plinwark_support::json

namespace plinwark_doc::entity {

constexpr auto describe(plinwark_support::json::Tag<MLineCut>) {
    using namespace json_fields;
    return record<MLineCut>("MLineCut", field("element", &MLineCut::element), field("start", &MLineCut::start),
                            field("end", &MLineCut::end));
}

constexpr auto describe(plinwark_support::json::Tag<MLineVertex>) {
    using namespace json_fields;
    return record<MLineVertex>("MLineVertex", field("p", &MLineVertex::p),
                               field("cuts", &MLineVertex::cuts).omit_if_empty());
}

constexpr auto describe(plinwark_support::json::Tag<MLine>) {
    using namespace json_fields;
    return record<MLine>(
        "MLine", field("style", &MLine::style), field("def", &MLine::def).defaulted(),
        field("scale", &MLine::scale).defaulted(), field("justification", &MLine::justification).defaulted(),
        field("closed", &MLine::closed).defaulted(), field("noStartCaps", &MLine::noStartCaps).defaulted(),
        field("noEndCaps", &MLine::noEndCaps).defaulted(), field("vertices", &MLine::vertices));
}

}  // namespace plinwark_doc::entity

namespace plinwark_support::json {

// Common is written and read through its stored form (CommonForm); this is
// the codec compiled once for it (entity/json.hpp declares it).
template <>
struct CodecImpl<plinwark_doc::entity::Common> {
    using T = plinwark_doc::entity::Common;
    using Form = plinwark_doc::entity::json_detail::CommonForm;

    template <class S>
    static void write(S& s, const T& v) {
        write_record(s, Form{v.layer, v.color, v.linetype, v.lineweight, v.ltscale, v.transparency, v.visible,
                             v.thickness(), v.extrusion(), v.plotStyle, v.annoScales(), v.xdata()});
    }
    template <class R>
    static bool read(R& r, T& out) {
        Form f;
        if (!read_record(r, f)) return false;
        T c;
        c.layer = f.layer;
        c.color = f.color;
        c.linetype = f.linetype;
        c.lineweight = f.lineweight;
        c.ltscale = f.ltscale;
        c.transparency = f.transparency;
        c.visible = f.visible;
        c.set_thickness(f.thickness);
        c.set_extrusion(f.extrusion);
        c.plotStyle = f.plotStyle;
        c.set_annoScales(std::move(f.annoScales));
        c.set_xdata(std::move(f.xdata));
        out = std::move(c);
        return true;
    }
};

}  // namespace plinwark_support::json
