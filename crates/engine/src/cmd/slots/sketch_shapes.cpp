// The place of the sketch shape commands in the command table. None of its 3 records
// exists yet: each enters the list with its target, in this order:
//   sketch.square            the module's own run function
//   sketch.ellipse           the module's own run function
//   sketch.ring              the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::sketch_shapes {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::sketch_shapes
