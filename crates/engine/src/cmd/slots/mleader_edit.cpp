// The place of the multileader editing commands in the command table. None of its 5 records
// exists yet: each enters the list with its target, in this order:
//   mleaderedit              factory: EditM (plinwark_engine::cmd::mleader_edit) with no mode chosen (it
//                            asks)
//   mleaderedit.add          factory: EditM with the mode preset to adding leaders; run: with_mode on the
//                            parameters with the mode "add", then run_edit
//   mleaderedit.remove       factory: EditM with the mode preset to removing leaders; run: with_mode on the
//                            parameters with the mode "remove", then run_edit
//   mleaderalign             factory: AlignM in its initial state, no option chosen
//   mleadercollect           factory: CollectM in its initial state

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::mleader_edit {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::mleader_edit
