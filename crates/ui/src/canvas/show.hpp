#pragma once
// The canvas's frame routine and the command line's drawing (Dear ImGui).

#include "plinwark_ui/cad_app.hpp"

namespace plinwark_ui::canvas {

// Lays out the canvas in `rect` (screen points) for this frame: keeps the
// display list current, draws it, routes the pointer to the engine, paints
// the rubber band and the cursor, then the command line.
void show(CadApp& app, Rect rect, const input::FrameInput& input);

}  // namespace plinwark_ui::canvas

namespace plinwark_ui::cmdline {

// Draws the command line over the bottom of the canvas and handles clicks
// on its suggestions and history toggle.
void show(CadApp& app, canvas::Rect rect);

}  // namespace plinwark_ui::cmdline
