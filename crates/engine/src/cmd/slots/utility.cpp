// The place of the calculator and measuring commands in the command table. None of its 6 records
// exists yet: each enters the list with its target, in this order:
//   cal                      the module's own run function
//   quickcalc.pick           the module's own run function
//   find                     the module's own run function
//   measuregeom              the module's own run function
//   radius.measure           the module's own run function
//   angle.measure            the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::utility {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::utility
