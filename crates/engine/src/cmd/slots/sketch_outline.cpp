// The place of the point-outline sketch commands in the command table. None of its 6 records
// exists yet: each enters the list with its target, in this order:
//   sketch.outline           the module's own run function
//   sketch.outline.edit      the module's own run function
//   sketch.outline.delete_points the module's own run function
//   sketch.path.insert_point the module's own run function
//   sketch.outline.insert_point the module's own run function
//   sketch.outline.topolyline the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::sketch_outline {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::sketch_outline
