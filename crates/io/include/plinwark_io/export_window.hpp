#pragma once
// Export windows and framed PNG output. The renderer stands on the same
// row as this package, so what is needed of it (a space built into a
// display list, and a display list drawn into PNG bytes) comes through
// sources that a layer above both installs; the program installs the
// renderer's at start.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_io/error.hpp"

namespace plinwark_io {

// The refusal of a build that passed the renderer's bounded budget.
inline constexpr std::string_view RENDER_LIMIT_REFUSAL =
    "The drawing exceeds the bounded export rendering limit; no partial file was written. Reduce plotted geometry, "
    "or save the complete drawing as DXF or Brenk.";

// Accepts an export window whose coordinates are finite, within ±1e12, and
// whose width and height are positive relative to its size.
[[nodiscard]] std::expected<void, IoError> check_window(const plinwark_geom::Bounds2& window);

namespace render_source {

// What to build: model space or a layout, the chord tolerance in drawing
// units, and whether plot-style tables are left out.
struct Request {
    std::optional<std::string> layout;
    double tolerance = 0.001;
    bool plot_styles_off = false;
};

// A built space as the exports see it.
struct Rendered {
    // The renderer's budget was passed and output stopped.
    bool over_limit = false;
    // Polylines drawn, and whether any is the geometry of an unbounded
    // construction line or ray, or has a coordinate that is not finite.
    std::size_t polylines = 0;
    bool unbounded = false;
    bool nonfinite = false;
    plinwark_geom::Bounds2 extents;
    // The renderer's own display list, for the writers that draw it.
    std::shared_ptr<const void> list;
};

// The raster view: centre, pixels per drawing unit, size in pixels.
struct RasterView {
    double cx = 0.0;
    double cy = 0.0;
    double scale = 1.0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const RasterView&, const RasterView&) = default;
};

using Build = Rendered (*)(const plinwark_doc::Drawing& drawing, const Request& request);
// PNG bytes of the view on the background (33, 40, 48); none on failure.
using Raster = std::optional<std::vector<std::uint8_t>> (*)(const Rendered& rendered, const RasterView& view);

// Installs the sources; null leaves none, and then exports that render
// answer that rendering is not available in this build.
void set_sources(Build build, Raster raster);
[[nodiscard]] Build build();
[[nodiscard]] Raster raster();

}  // namespace render_source

// The view png_framed renders: the window, or the extents of what was
// drawn with a 2.5 % margin on the tighter axis.
[[nodiscard]] render_source::RasterView framed_view(const plinwark_geom::Bounds2& rectangle, bool window,
                                                    std::uint32_t width, std::uint32_t height);

// A space rendered to PNG bytes of the given size, fitted to the window or
// to the drawing; every refusal comes before any byte.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, IoError> png_framed(
    const plinwark_doc::Drawing& drawing, const std::optional<std::string>& space, std::uint32_t width,
    std::uint32_t height, const std::optional<plinwark_geom::Bounds2>& window);

}  // namespace plinwark_io
