#pragma once
// Paper-space viewports: the clip region of a viewport, its model-space
// content drawn into a layout's list, and a viewport's content on its own.

#include <optional>

#include "plinwark_render/builder.hpp"
#include "plinwark_render/clip.hpp"
#include "plinwark_render/options.hpp"

namespace plinwark_render {

// A layout considers no more viewport entities than this.
inline constexpr std::size_t MAX_LAYOUT_VIEWPORTS = 256;

// The region of a viewport clipped by a boundary object; none without a
// usable clipping object.
[[nodiscard]] std::optional<clip::PolyClip> viewport_clip(const plinwark_doc::Drawing& d, plinwark_doc::Handle handle,
                                                          const plinwark_doc::entity::Viewport& vp);

// Draws the viewport's model-space content into the layout's builder,
// clipped to `clip`; `rect` is the viewport's rectangle on paper.
void contents(Builder& b, const plinwark_doc::Drawing& d, const plinwark_doc::entity::Viewport& vp, const Bounds2& rect,
              const Clip& clip);

// The content of one viewport of a space alone, clipped to `rect`; an empty
// list when the handle names no drawable viewport there.
[[nodiscard]] DisplayList viewport_content(const plinwark_doc::Drawing& d, const SpaceSel& space,
                                           plinwark_doc::Handle handle, const Bounds2& rect, const Options& options);

// One viewport entity of a layout met by the space driver: its frame, its
// content and, in plot builds, the relinking of layer ids and plot texts.
// `counter` counts the viewport entities met so far.
void layout_viewport(Builder& b, const plinwark_doc::Drawing& d, const plinwark_doc::Entity& e, std::size_t& counter);

}  // namespace plinwark_render
