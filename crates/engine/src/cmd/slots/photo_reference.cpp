// The place of the photo reference commands in the command table. None of its 7 records
// exists yet: each enters the list with its target, in this order:
//   photo.promote            the module's own run function
//   photo.attach             the module's own run function
//   photo.commit             the module's own run function
//   photo.calibrate          the module's own run function
//   photo.remove             the module's own run function
//   photo.visibility         the module's own run function
//   photo.inspect            the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::photo_reference {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::photo_reference
