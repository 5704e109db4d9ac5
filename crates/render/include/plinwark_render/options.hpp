#pragma once
// The caller's choices for one build of a display list, and the two steps
// that complete them against a drawing before the build.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/plotstyle.hpp"
#include "plinwark_geom/bounds.hpp"

namespace plinwark_render {

// Which space a build draws: none for model space, or a layout's name.
using SpaceSel = std::optional<std::string>;

struct Options {
    // Visible region in output coordinates.
    std::optional<plinwark_geom::Bounds2> window;
    // A paper-space viewport whose content is not drawn.
    std::optional<plinwark_doc::Handle> skip_viewport;
    // Chord tolerance for flattening curves, in output units.
    double tolerance = 0.001;
    // One output pixel in output units; 0 for vector output.
    double pixel_size = 0.0;
    // Size of the view in output units, base of relative point sizes; 0 or
    // less when unknown.
    double view_height = 0.0;
    std::shared_ptr<const plinwark_doc::plotstyle::PlotStyleTable> plot_styles;
    // Raised by another thread to skip every later entity.
    std::shared_ptr<std::atomic<bool>> cancel;
    bool text = true;
    bool fill = true;
    bool lineweights = false;
    bool transparency = false;
};

// A copy of the options whose view height is supplied when the drawing's
// point size is relative to the view and the caller gave none.
[[nodiscard]] Options with_point_view(const plinwark_doc::Drawing& d, const SpaceSel& space, const Options& options);

// The plot style table that applies to a build: the explicit one, else (for
// display builds of a layout that shows plot styles) the layout's own.
[[nodiscard]] std::shared_ptr<const plinwark_doc::plotstyle::PlotStyleTable> style_table(
    const plinwark_doc::Drawing& d, const SpaceSel& space,
    const std::shared_ptr<const plinwark_doc::plotstyle::PlotStyleTable>& explicit_table, bool plot);

}  // namespace plinwark_render
