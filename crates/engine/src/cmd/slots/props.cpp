// The place of the property and style commands in the command table. None of its 27 records
// exists yet: each enters the list with its target, in this order:
//   properties               the module's own run function
//   properties.set           the module's own run function
//   matchprop                the module's own run function
//   color                    the module's own run function
//   linetype                 the module's own run function
//   hatch.patterns           the module's own run function
//   -linetype                the module's own run function
//   lweight                  the module's own run function
//   ltscale                  the module's own run function
//   units                    the module's own run function
//   limits                   the module's own run function
//   style                    the module's own run function
//   style.list               the module's own run function
//   style.rename             the module's own run function
//   style.delete             the module's own run function
//   style.current            the module's own run function
//   dimstyle                 the module's own run function
//   dimstyle.dimension       the module's own run function
//   dimstyle.list            the module's own run function
//   dimstyle.rename          the module's own run function
//   dimstyle.delete          the module's own run function
//   dimstyle.current         the module's own run function
//   dimstyle.override        the module's own run function
//   tablestyle               the module's own run function
//   mleaderstyle             the module's own run function
//   ddptype                  the module's own run function
//   rename                   the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::props {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::props
