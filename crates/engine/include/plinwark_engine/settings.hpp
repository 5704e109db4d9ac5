#pragma once
// The drafting and selection settings that belong to the user rather than to
// a drawing: object snap and tracking modes, polar tracking, grid and snap
// switches, dynamic input, selection and grip behaviour, pick box and cursor
// sizes, isometric drafting.
//
// The session holds one record. Members are named after the system
// variables that read and write them, and those names are also the keys of
// the JSON form. Snap and grid spacing are the exception to "the session's
// record is the truth": while a drawing is open its SNAPUNIT and GRIDUNIT
// header variables win, so readers take the combined record from
// Session::drafting_settings.

#include <cstdint>
#include <numbers>
#include <vector>

#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_engine {

// The plane of isometric drafting, in this order.
enum class IsoPlane : std::uint8_t { Left, Top, Right };

struct Settings {
    std::uint32_t osmode = 4133;
    bool orthomode = false;
    bool polarmode = true;
    double polarang = std::numbers::pi / 2.0;
    bool gridmode = true;
    bool snapmode = false;
    plinwark_geom::Vec2 snapunit{0.5, 0.5};
    bool osnaphatch = false;
    plinwark_geom::Vec2 gridunit{0.5, 0.5};
    std::uint32_t gridmajor = 5;
    std::uint32_t zoomfactor = 60;
    bool viewLayerSnapshot = true;
    bool dynmode = true;
    std::uint32_t dyndigrip = 31;
    std::uint8_t dyndivis = 1;
    bool dynpiCartesian = false;
    bool dynpiAbsolute = false;
    bool dynprompt = true;
    bool lwdisplay = false;
    bool transparencyDisplay = true;
    std::uint8_t plotTransparencyOverride = 1;
    bool selectionCycling = false;
    std::uint32_t selectsimilarmode = 130;
    bool otrack = true;
    double pickbox = 3.0;
    double aperture = 10.0;
    bool pickfirst = true;
    bool acadlspasdoc = false;
    bool pickadd = true;
    std::uint8_t pickstyle = 1;
    double gripsize = 5.0;
    double cursorsize = 5.0;
    std::uint64_t maxarray = 100000;
    bool isodraft = false;
    IsoPlane isoplane = IsoPlane::Left;
    bool annoallvisible = true;
    bool annoautoscale = false;
    bool qpmode = false;
    bool highlight = true;
    std::uint8_t selectioneffect = 1;
    std::uint8_t selectionpreview = 3;
    std::uint8_t previeweffect = 2;
    std::uint8_t previewfilter = 3;
    std::uint8_t grips = 1;
    std::uint32_t gripobjlimit = 100;
    bool selectionarea = true;
    std::uint8_t windowareacolor = 150;
    std::uint8_t crossingareacolor = 100;
    std::uint8_t selectionareaopacity = 25;
    std::uint32_t polarFlags = 0;
    std::vector<double> polaraddang;
    bool polarsnap = false;
    double polardist = 0.0;

    friend bool operator==(const Settings&, const Settings&) = default;

    // The JSON form: an object with exactly one member per setting, keyed by
    // its name. Vectors are {"x","y"} objects, the plane its lower-case name,
    // and a non-finite real is null. Nothing reads this form back: settings
    // change member by member through system variables and commands.
    [[nodiscard]] plinwark_support::json::Value to_json() const;
};

}  // namespace plinwark_engine
