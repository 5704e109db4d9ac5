#pragma once
// Plotter configurations: the output devices a layout is plotted to.
//
// A configuration names a device, the kind of file it produces, its
// resolution and preferred orientation, and the paper sizes it offers. The
// records are plain values here with the defaults a configuration read
// without a member takes; their JSON form is declared in plotter_json.hpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinwark_doc::plotter {

// The kind of file a device produces.
enum class PlotOutput : std::uint8_t { Pdf = 0, Png, Svg };

// The output kind of a typed word: trimmed, ASCII case ignored, "pdf",
// "png" or "svg"; none for anything else.
[[nodiscard]] std::optional<PlotOutput> parse_output(std::string_view text);

// Limits of a configuration and its file.
inline constexpr std::size_t MAX_NAME_CHARS = 100;
inline constexpr std::size_t MAX_DESCRIPTION_CHARS = 1000;
inline constexpr std::size_t MAX_PAPERS = 512;
inline constexpr std::uint32_t MIN_RESOLUTION = 50;
inline constexpr std::uint32_t MAX_RESOLUTION = 2400;
inline constexpr double MIN_PAPER_MM = 1.0;
inline constexpr double MAX_PAPER_MM = 5080.0;
inline constexpr double MAX_MARGIN_MM = 1000.0;
inline constexpr std::size_t MAX_FILE_BYTES = 1024 * 1024;
// The member of a configuration file that marks it and gives its format
// version, and the version written.
inline constexpr std::string_view FORMAT_KEY = "plinwarkPlotter";
inline constexpr std::uint64_t FORMAT_VERSION = 1;
// The ending of every configuration file's name.
inline constexpr std::string_view FILE_SUFFIX = ".plotter.json";
// The preferred orientation of the sheet.
enum class Orientation : std::uint8_t { Portrait = 0, Landscape };

// One paper size a device offers, in millimetres; the margins are the
// unprintable borders, in the order left, bottom, right, top.
struct DevicePaper {
    std::string name;
    double width = 210.0;
    double height = 297.0;
    std::array<double, 4> margins{};

    // Repaired: sizes within 1..5080 mm in portrait form (width not above
    // height), margins within 0..1000 mm and all 0 when they leave no room,
    // the name cleaned or, when that is empty, made from the size
    // ("User (210.00 x 297.00 MM)").
    [[nodiscard]] DevicePaper sanitized() const&;
    [[nodiscard]] DevicePaper sanitized() &&;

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

    // Repaired: the name cleaned (it may end up empty), the description
    // without control characters other than line feeds and cut to 1000
    // characters, the resolution within 50..2400 dpi, the first 512 papers
    // each repaired with later spellings of one paper key dropped, and the
    // default paper the exact name of a kept paper (the first one when it
    // names none; empty without papers).
    [[nodiscard]] PlotterConfig sanitized() const&;
    [[nodiscard]] PlotterConfig sanitized() &&;

    // The first paper whose key equals the name's; none for an empty key.
    [[nodiscard]] const DevicePaper* paper(std::string_view name) const;
    // The paper `defaultPaper` names, else the first paper, else none.
    [[nodiscard]] const DevicePaper* default_paper() const;

    // The configuration read from its file's text, sanitised, or the reason
    // the text is refused.
    [[nodiscard]] static std::expected<PlotterConfig, std::string> from_file_text(std::string_view text);
    // The file text of a sanitised copy: the JSON form with the format
    // version, indented by two spaces, members of every object in byte
    // order, reals in their shortest form with a fraction or exponent (the
    // text Python's json.dumps(obj, indent=2, sort_keys=True,
    // ensure_ascii=False) writes), no line break after the closing brace.
    [[nodiscard]] std::string to_file_text() const;

    friend bool operator==(const PlotterConfig&, const PlotterConfig&) = default;
};

// A device or paper name as stored: trimmed, control characters removed, cut
// to 100 characters and trimmed again.
[[nodiscard]] std::string clean_name(std::string_view text);

// The lookup key of a paper name: white space, hyphens and underscores
// removed, ASCII letters lower-cased ("ISO A4", "iso_a4" and "ISO-A4" share
// "isoa4").
[[nodiscard]] std::string key(std::string_view name);

// The file name of a device: its cleaned name with every character other
// than letters, digits, space and "()+,-_" replaced by "_", trimmed, with
// ".plotter.json" appended; none when nothing is left.
[[nodiscard]] std::optional<std::string> plotter_file_name(std::string_view name);

}  // namespace plinwark_doc::plotter
