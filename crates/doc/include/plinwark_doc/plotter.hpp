#pragma once
// Plotter configurations: the output devices a layout is plotted to.
//
// A configuration names a device, the kind of file it produces, its
// resolution and preferred orientation, and the paper sizes it offers. The
// records are plain values here with the defaults a configuration read
// without a member takes; their JSON form is declared in plotter_json.hpp.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plinwark_doc::plotter {

// The kind of file a device produces.
enum class PlotOutput : std::uint8_t { Pdf = 0, Png, Svg };
// The preferred orientation of the sheet.
enum class Orientation : std::uint8_t { Portrait = 0, Landscape };

// One paper size a device offers, in millimetres; the margins are the
// unprintable borders, in the order left, bottom, right, top.
struct DevicePaper {
    std::string name;
    double width = 210.0;
    double height = 297.0;
    std::array<double, 4> margins{};

    friend bool operator==(const DevicePaper&, const DevicePaper&) = default;
};

// One output device.
struct PlotterConfig {
    std::string name;
    std::string description;
    PlotOutput output = PlotOutput::Pdf;
    std::uint32_t resolution = 300;  // dots per inch
    Orientation orientation = Orientation::Landscape;
    std::string defaultPaper;  // the name of one of `papers`
    std::vector<DevicePaper> papers;

    friend bool operator==(const PlotterConfig&, const PlotterConfig&) = default;
};

}  // namespace plinwark_doc::plotter
