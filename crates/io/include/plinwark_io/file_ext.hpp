#pragma once
// The normalised extension of a path, on which every file-type decision is
// made.

#include <string>
#include <string_view>

namespace plinwark_io {

// The extension of the path's final file name, ASCII letters lower-cased;
// empty when there is none. Trailing separators and "." components are
// passed over; a name that starts with its only dot ("." and "brenk") and
// the name ".." have none; a name ending in a dot has the empty one.
[[nodiscard]] std::string ext(std::string_view path);

}  // namespace plinwark_io
