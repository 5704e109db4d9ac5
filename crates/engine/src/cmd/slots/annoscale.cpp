// The place of the annotation scale commands in the command table. None of its 9 records
// exists yet: each enters the list with its target, in this order:
//   scalelistedit            the module's own run function
//   objectscale              the module's own run function
//   aiobjectscaleadd         the module's own run function
//   aiobjectscaleremove      the module's own run function
//   annoreset                the module's own run function
//   annoupdate               the module's own run function
//   annovisible.current      the module's own run function
//   annovisible.all          the module's own run function
//   annovisible.toggle       the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::annoscale {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::annoscale
