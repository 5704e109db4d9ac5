// The place of the grip commands in the command table. None of its 7 records
// exists yet: each enters the list with its target, in this order:
//   grip.move                the module's own run function
//   grip.stretch             the module's own run function
//   grip.rotate              the module's own run function
//   grip.scale               the module's own run function
//   grip.mirror              the module's own run function
//   grip.option              the module's own run function
//   grip                     the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::gripcmds {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::gripcmds
