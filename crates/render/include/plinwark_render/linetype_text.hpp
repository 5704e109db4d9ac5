#pragma once
// The text elements of complex linetypes: each element's text shaped once
// and placed in every period of the pattern along a path.

#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_fonts/shaped.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_render::linetype_text {

using plinwark_geom::Vec2;

// Placing stops after this many texts.
inline constexpr std::size_t MAX_TEXTS = 10'000;

// One text element of a pattern, shaped at the origin.
struct Element {
    plinwark_fonts::Shaped shaped;
    // From the start of a period to the end of the element, scaled.
    double at = 0.0;
    double rotation = 0.0;
    Vec2 offset;
    // The rotation is not relative to the path's direction.
    bool absolute = false;
};

// The text runs of the linetype's text elements along the path, in the
// path's coordinates, period by period; none where the pattern draws the
// path solid (too fine, too coarse, degenerate) or has no text.
[[nodiscard]] std::vector<plinwark_fonts::Shaped> texts(const plinwark_doc::Drawing& d, const std::vector<Vec2>& points,
                                                        const plinwark_doc::tables::Linetype& lt, double scale,
                                                        double min_period);

}  // namespace plinwark_render::linetype_text
