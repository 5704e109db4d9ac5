#include "plinwark_ui/canvas/state.hpp"

#include "gpu.hpp"

namespace plinwark_ui::canvas {

CanvasState::CanvasState() = default;
CanvasState::~CanvasState() = default;

}  // namespace plinwark_ui::canvas
