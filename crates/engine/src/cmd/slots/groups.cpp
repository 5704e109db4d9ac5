// The place of the group commands in the command table. None of its 6 records
// exists yet: each enters the list with its target, in this order:
//   group                    factory: GroupM, initial state
//   ungroup                  the module's own run function
//   groupedit                factory: GroupEditM, initial state
//   groups.list              the module's own run function
//   -group                   factory: DashGroupM (module groups::dash), initial state
//   pickstyle                the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::groups {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::groups
