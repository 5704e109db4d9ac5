#pragma once
// The DXF writer takes what only the renderer computes — dimension geometry,
// table geometry and the paper sheet of a layout — through sources installed
// by a layer above both. The program installs the renderer's at start.

namespace plinwark_ui {

// Installs the renderer as the DXF writer's source of dimension geometry,
// table geometry and layout sheets, and as the renderer of framed PNG and
// 1:1 template exports. Idempotent.
void install_dxf_writer_sources();

}  // namespace plinwark_ui
