// The place of the part material commands in the command table. None of its 7 records
// exists yet: each enters the list with its target, in this order:
//   sketch.material.properties.apply the module's own run function
//   sketch.material.parts.assign the module's own run function
//   sketch.material.parts.rename the module's own run function
//   sketch.material.parts.usage the module's own run function
//   sketch.material.parts.exit the module's own run function
//   sketch.material.parts.bom the module's own run function
//   sketch.material.properties.inspect the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::part_materials {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::part_materials
