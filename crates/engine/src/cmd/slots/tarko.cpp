// The place of the knife and coin design commands in the command table. None of its 9 records
// exists yet: each enters the list with its target, in this order:
//   tarko.starter            the module's own run function
//   tarko.liner              the module's own run function
//   tarko.blade              the module's own run function
//   tarko.lanyard_tube       the module's own run function
//   tarko.thumb_stud         the module's own run function
//   tarko.folder_position    the module's own run function
//   tarko.scale              the module's own run function
//   tarko.knife              the module's own run function
//   tarko.coin               the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::tarko {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::tarko
