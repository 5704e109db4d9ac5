// The place of the further editing commands in the command table. None of its 11 records
// exists yet: each enters the list with its target, in this order:
//   pedit                    the module's own run function
//   splinedit                the module's own run function
//   lengthen                 the module's own run function
//   align                    the module's own run function
//   blend                    the module's own run function
//   reverse                  the module's own run function
//   ncopy                    the module's own run function
//   chspace                  the module's own run function
//   flatten                  the module's own run function
//   arraypath                the module's own run function
//   textedit                 the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::modify2 {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::modify2
