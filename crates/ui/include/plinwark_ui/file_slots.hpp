#pragma once
// Fills the engine's file slots with the file formats' reading and writing
// dispatch and the native project's persistence check. Start-up calls it
// once; calling it again fills the slots afresh.

namespace plinwark_ui {

void install_file_slots();

}  // namespace plinwark_ui
