#pragma once
// The font folders the database scans when no folders were set.

#include <string>
#include <vector>

namespace plinwark_fonts::detail {

// fontconfig's font folders (or the usual ones when fontconfig names none),
// the user's first and the system's last.
[[nodiscard]] std::vector<std::string> default_font_folders();

}  // namespace plinwark_fonts::detail
