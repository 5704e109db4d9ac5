// The place of the selection tools in the command table. None of its 4 records
// exists yet: each enters the list with its target, in this order:
//   selectsimilar            the module's own run function
//   isolateobjects           the module's own run function
//   hideobjects              the module's own run function
//   unisolateobjects         the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::selecttools {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::selecttools
