#pragma once
// The record descriptions of the named tables, for the files that compile
// their codecs (tables_json.cpp) or test them.

#include "plinwark_color/json.hpp"
#include "plinwark_doc/array_json.hpp"
#include "plinwark_doc/entity/json_values.hpp"
#include "plinwark_doc/store_json.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_doc/tables_json.hpp"
#include "plinwark_geom/json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_doc::tables {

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
    return json::record<E>("DashElement", json::field("length", &E::length), json::field("text", &E::text).defaulted(),
                           json::field("shape", &E::shape).defaulted(), json::field("style", &E::style).defaulted(),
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
        json::field("anonymous", &Block::anonymous).defaulted(), json::field("xrefPath", &Block::xrefPath).defaulted(),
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
                                json::field("view", &Layout::view).defaulted());
}

constexpr auto describe(plinwark_support::json::Tag<NamedView>) {
    namespace json = plinwark_support::json;
    using V = NamedView;
    return json::record<V>("NamedView", json::field("name", &V::name), json::field("center", &V::center),
                           json::field("height", &V::height), json::field("width", &V::width),
                           json::field("layerState", &V::layerState).defaulted(),
                           json::field("twist", &V::twist).defaulted(), json::field("layout", &V::layout).defaulted());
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
