#pragma once
// The record description of the settings, for the files that write their
// JSON form (settings.cpp) or test it.

#include "plinwark_engine/settings.hpp"
#include "plinwark_geom/json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine {

constexpr auto describe_enum(plinwark_support::json::Tag<IsoPlane>) {
    return plinwark_support::json::enum_names<IsoPlane>("IsoPlane", "left", "top", "right");
}

constexpr auto describe(plinwark_support::json::Tag<Settings>) {
    namespace json = plinwark_support::json;
    using S = Settings;
    return json::record<S>(
        "Settings", json::field("osmode", &S::osmode), json::field("orthomode", &S::orthomode),
        json::field("polarmode", &S::polarmode), json::field("polarang", &S::polarang),
        json::field("gridmode", &S::gridmode), json::field("snapmode", &S::snapmode),
        json::field("snapunit", &S::snapunit), json::field("osnaphatch", &S::osnaphatch),
        json::field("gridunit", &S::gridunit), json::field("gridmajor", &S::gridmajor),
        json::field("zoomfactor", &S::zoomfactor), json::field("viewLayerSnapshot", &S::viewLayerSnapshot),
        json::field("dynmode", &S::dynmode), json::field("dyndigrip", &S::dyndigrip),
        json::field("dyndivis", &S::dyndivis), json::field("dynpiCartesian", &S::dynpiCartesian),
        json::field("dynpiAbsolute", &S::dynpiAbsolute), json::field("dynprompt", &S::dynprompt),
        json::field("lwdisplay", &S::lwdisplay), json::field("transparencyDisplay", &S::transparencyDisplay),
        json::field("plotTransparencyOverride", &S::plotTransparencyOverride),
        json::field("selectionCycling", &S::selectionCycling), json::field("selectsimilarmode", &S::selectsimilarmode),
        json::field("otrack", &S::otrack), json::field("pickbox", &S::pickbox), json::field("aperture", &S::aperture),
        json::field("pickfirst", &S::pickfirst), json::field("acadlspasdoc", &S::acadlspasdoc),
        json::field("pickadd", &S::pickadd), json::field("pickstyle", &S::pickstyle),
        json::field("gripsize", &S::gripsize), json::field("cursorsize", &S::cursorsize),
        json::field("maxarray", &S::maxarray), json::field("isodraft", &S::isodraft),
        json::field("isoplane", &S::isoplane), json::field("annoallvisible", &S::annoallvisible),
        json::field("annoautoscale", &S::annoautoscale), json::field("qpmode", &S::qpmode),
        json::field("highlight", &S::highlight), json::field("selectioneffect", &S::selectioneffect),
        json::field("selectionpreview", &S::selectionpreview), json::field("previeweffect", &S::previeweffect),
        json::field("previewfilter", &S::previewfilter), json::field("grips", &S::grips),
        json::field("gripobjlimit", &S::gripobjlimit), json::field("selectionarea", &S::selectionarea),
        json::field("windowareacolor", &S::windowareacolor), json::field("crossingareacolor", &S::crossingareacolor),
        json::field("selectionareaopacity", &S::selectionareaopacity), json::field("polarFlags", &S::polarFlags),
        json::field("polaraddang", &S::polaraddang), json::field("polarsnap", &S::polarsnap),
        json::field("polardist", &S::polardist));
}

}  // namespace plinwark_engine
