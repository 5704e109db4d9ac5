#pragma once
// Reading entity and table names as plain string views, whatever type the
// records hold them in.

#include <string>
#include <string_view>

namespace plinwark_render::detail {

template <class T>
[[nodiscard]] inline std::string_view sv(const T& name) {
    return static_cast<std::string_view>(name);
}

[[nodiscard]] inline std::string str(std::string_view s) { return std::string(s); }

}  // namespace plinwark_render::detail
