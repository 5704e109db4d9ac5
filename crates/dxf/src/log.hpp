#pragma once
// Warning lines of the tag layer.
//
// The program has no log facade below the engine yet, so warnings go to
// standard error as one line each: "[WARN <target>] <message>".

#include <string_view>

namespace plinwark_dxf::detail {

void log_warning(std::string_view target, std::string_view message);

}  // namespace plinwark_dxf::detail
