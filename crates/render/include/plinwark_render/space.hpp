#pragma once
// The front door: a space of a drawing, or a list of entities, built into
// a display list.

#include <span>

#include "plinwark_render/display_list.hpp"
#include "plinwark_render/options.hpp"

namespace plinwark_render {

// Model-space builds of at least this many entities run in parallel, in
// chunks of PARALLEL_CHUNK entities.
inline constexpr std::size_t PARALLEL_MIN = 512;
inline constexpr std::size_t PARALLEL_CHUNK = 256;

[[nodiscard]] DisplayList build_space(const plinwark_doc::Drawing& d, const SpaceSel& space, const Options& options,
                                      bool plot);

[[nodiscard]] DisplayList build_entities(const plinwark_doc::Drawing& d,
                                         std::span<const plinwark_doc::Entity* const> entities, const Options& options);

// The same build done without the thread pool whatever the size (for
// checking that a parallel build equals a sequential one).
[[nodiscard]] DisplayList build_space_sequential(const plinwark_doc::Drawing& d, const SpaceSel& space,
                                                 const Options& options, bool plot);

}  // namespace plinwark_render
