#pragma once
// The places of the command table, in table order: one per command module
// or group of records written out in the registry. A place whose records
// are not part of the program yet has no record list and contributes
// nothing; its records go in its place once they exist. Tests read the
// places to check each module's records against its expected count.

#include <span>
#include <string_view>
#include <vector>

#include "plinwark_engine/cmd/spec.hpp"

namespace plinwark_engine::cmd {

struct ModuleSlot {
    // The module's name, or "inline: " and the records written out in the
    // registry.
    std::string_view source;
    std::vector<CommandSpec> (*records)() = nullptr;
};

[[nodiscard]] std::span<const ModuleSlot> module_slots();

}  // namespace plinwark_engine::cmd
