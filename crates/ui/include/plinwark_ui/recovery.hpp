#pragma once
// The interface around the engine's autosave: the two stored settings, the
// list of drawings an earlier run left behind, and the notice shown when
// the graphics layer reports a fault.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_engine/autosave.hpp"
#include "plinwark_engine/preferences.hpp"

namespace plinwark_ui::autosave {

// Applies the stored settings ({"saveFilePath","savetime"}); anything
// unreadable is ignored.
void load_prefs(plinwark_engine::Preferences& prefs, std::string_view text);
// The settings to store, as compact JSON text.
[[nodiscard]] std::string prefs_json(const plinwark_engine::Preferences& prefs);

// A recovery entry's time and size: "2024-05-01 09:30 UTC · 3 KB".
[[nodiscard]] std::string time_and_size(const plinwark_engine::autosave::Recoverable& entry);

// The write hook of the recovery files: the drawing as DXF text.
[[nodiscard]] plinwark_engine::autosave::WriteHook dxf_writer();

// What the graphics-fault notice shows.
struct GpuNotice {
    std::string text;
    std::uint64_t reports = 0;
    bool device_lost = false;
    // Recovery writes asked for, saturating.
    std::uint64_t requested = 0;
};
// The notice's first and second paragraphs.
[[nodiscard]] std::string notice_fault_text(const GpuNotice& n);
[[nodiscard]] std::string notice_writes_text(const GpuNotice& n);

}  // namespace plinwark_ui::autosave
