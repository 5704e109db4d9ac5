#pragma once
// Process-wide preferences that outlive documents and sessions: the autosave
// interval and folder, and the template of new drawings. The system
// variables SAVETIME, SAVEFILEPATH and QNEWTEMPLATE read and write them; the
// autosave and the new-drawing command read them.
//
// Each is guarded for use from any thread. They start at their defaults on
// every run: nothing here is persisted.

#include <cstdint>
#include <string>
#include <string_view>

namespace plinwark_engine::stores {

// Autosave interval in minutes at start-up; 0 means autosave is off.
inline constexpr std::uint32_t DEFAULT_SAVETIME = 10;

// The autosave interval in minutes (SAVETIME).
[[nodiscard]] std::uint32_t savetime();
void set_savetime(std::uint32_t minutes);

// The autosave folder (SAVEFILEPATH); empty means no folder, so nothing is
// autosaved.
[[nodiscard]] std::string savefilepath();
// Stores the text without its leading and trailing white space.
void set_savefilepath(std::string_view folder);

// The path of the template used for new drawings (QNEWTEMPLATE); empty when
// none.
[[nodiscard]] std::string qnew_template();
// Stores the trimmed text; a single "." means none and stores the empty
// text.
void set_qnew_template(std::string_view path);

}  // namespace plinwark_engine::stores
