#pragma once
// The inquiry commands that read a drawing without changing it.

#include <vector>

#include "plinwark_engine/cmd/spec.hpp"

namespace plinwark_engine::cmd::inquiry {

// The rows of the inquiry command table, in table order.
[[nodiscard]] std::vector<CommandSpec> specs();

}  // namespace plinwark_engine::cmd::inquiry
