#pragma once
// The exchange commands: import, export, plot preview, batch publishing,
// sheet books, and three that only answer that they are not available.

#include <vector>

#include "plinwark_engine/cmd/spec.hpp"

namespace plinwark_engine::cmd::exchange {

// The module's records, in table order.
[[nodiscard]] std::vector<CommandSpec> specs();

}  // namespace plinwark_engine::cmd::exchange
