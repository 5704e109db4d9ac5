#include "log.hpp"

#include <cstdio>

#include <fmt/format.h>

namespace plinwark_dxf::detail {

void log_warning(std::string_view target, std::string_view message) {
    fmt::print(stderr, "[WARN {}] {}\n", target, message);
}

}  // namespace plinwark_dxf::detail
