// The place of the hatch, boundary and region commands in the command table. None of its 6 records
// exists yet: each enters the list with its target, in this order:
//   hatch                    factory: HatchM, settings from HatchSettings::from (the session's current hatch
//                            settings, pattern kind); boundary mode as remembered by the session from the
//                            last hatch command (pick points or select objects)
//   gradient                 factory: HatchM, as hatch but gradient kind, and the machine's gradient flag set
//   boundary                 factory: BoundaryM, initial state
//   region                   the module's own run function
//   hatchedit                factory: HatchEditM, made by HatchEditM::new from the session, as its
//                            constructor makes it
//   hatchpick                factory: HatchPickM (plinwark_engine::cmd::hatch::pick), initial state

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::hatch {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::hatch
