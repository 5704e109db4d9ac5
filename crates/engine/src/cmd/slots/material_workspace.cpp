// The place of the material workspace commands in the command table. None of its 5 records
// exists yet: each enters the list with its target, in this order:
//   sketch.material.apply    the module's own run function
//   sketch.material.select   the module's own run function
//   sketch.material.point    the module's own run function
//   sketch.material.insert_point the module's own run function
//   sketch.material.stock    the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::material_workspace {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::material_workspace
