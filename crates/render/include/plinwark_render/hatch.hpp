#pragma once
// Hatches: their boundary loops with the island style applied, solid and
// gradient fills, and the lines of hatch patterns clipped to the loops.

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_render/builder.hpp"

namespace plinwark_render::hatch {

using plinwark_doc::entity::Hatch;
using plinwark_doc::entity::PatternLine;

// Families taken from a hatch's own pattern lines.
inline constexpr std::size_t MAX_OWN_FAMILIES = 1024;
// Lines one family may lay without and with a view window.
inline constexpr std::int64_t MAX_FAMILY_LINES = 20'000;
inline constexpr std::int64_t MAX_FAMILY_LINES_WINDOWED = 100'000;
// Dash steps along one inside stretch of a line.
inline constexpr std::size_t MAX_DASH_STEPS = 100'000;
// Generation stops once it holds more pieces than this.
inline constexpr std::size_t MAX_PIECES = 999'999;
// Pieces of a palette swatch.
inline constexpr std::size_t MAX_SWATCH_PIECES = 4'000;
// Gradient colour bands and the most triangles a gradient splits into.
inline constexpr std::size_t GRADIENT_BANDS = 64;
inline constexpr std::size_t MAX_GRADIENT_TRIANGLES = 200'000;

// The boundary loops to fill: flattened, duplicates dropped, the island
// style applied.
[[nodiscard]] std::vector<std::vector<Vec2>> fill_loops(const Hatch& h, double tolerance);

// The hatch's line families: its own, else its library pattern's, else
// those of ANSI31.
[[nodiscard]] std::vector<PatternLine> lines_of(const plinwark_doc::Drawing& d, const Hatch& h);

// The pieces (one point: a dot; two: a segment) of the pattern lines over
// the loops, in entity coordinates, within the window when one is given.
[[nodiscard]] std::vector<std::vector<Vec2>> pattern_lines_until(const plinwark_doc::Drawing& d, const Hatch& h,
                                                                 const std::vector<std::vector<Vec2>>& loops,
                                                                 const std::optional<Bounds2>& window,
                                                                 double half_pixel,
                                                                 const std::shared_ptr<std::atomic<bool>>& cancel);

// The families drawn into the square (0, 0)-(size, size).
[[nodiscard]] std::vector<std::vector<Vec2>> pattern_swatch(const std::vector<PatternLine>& families, double size);

// Draws one hatch entity with its resolved ink and width; `tolerance` is
// the curve tolerance in entity units.
void draw(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e, const Hatch& h, const Ink& ink, float width,
          double tolerance);

// The triangles of a gradient fill, banded: the base colour first, then
// the 64 bands.
void gradient_fill(Builder& b, const Ctx& ctx, const std::vector<Vec2>& tris, const plinwark_doc::entity::Gradient& g,
                   const Ink& ink1, const Ink& ink2);

}  // namespace plinwark_render::hatch
