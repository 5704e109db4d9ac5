// The place of the array commands in the command table. None of its 5 records
// exists yet: each enters the list with its target, in this order:
//   array                    factory: ArrayM, initial state
//   arrayrect                factory: RectM, initial state
//   arraypolar               factory: PolarM, 6 items filling 360.0 degrees, items rotated; one row and one
//                            level, their spacings 1.0
//   arrayedit                factory: EditM (plinwark_engine::cmd::array::edit), initial state
//   arrayclose               factory: CloseM (plinwark_engine::cmd::array::edit), (no state)

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::array {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::array
