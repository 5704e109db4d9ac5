// The place of the layer commands in the command table. None of its 25 records
// exists yet: each enters the list with its target, in this order:
//   layer                    factory: LayerM (module layer::prompts), initial state
//   layer.new                the module's own run function
//   layer.set                the module's own run function
//   layer.current            the module's own run function
//   layer.reorder            the module's own run function
//   layer.delete             the module's own run function
//   laymcur                  the module's own run function
//   laymch                   the module's own run function
//   laycur                   factory: SelectRun: command laycur, title "LAYCUR"
//   layiso                   the module's own run function
//   layuniso                 the module's own run function
//   layfrz                   factory: SelectRun: command layfrz, title "LAYFRZ", prompt "Select an object on
//                            the layer to be frozen"; run: set_obj_layers with the change that sets frozen
//   layoff                   factory: SelectRun: command layoff, title "LAYOFF", prompt "Select an object on
//                            the layer to be turned off"; run: set_obj_layers with the change that clears on
//   laylck                   factory: SelectRun: command laylck, title "LAYLCK", prompt "Select an object on
//                            the layer to be locked"; run: set_obj_layers with the change that sets locked
//   layulk                   factory: SelectRun: command layulk, title "LAYULK", prompt "Select an object on
//                            the layer to be unlocked"; run: set_obj_layers with the change that clears
//                            locked
//   layon                    run: turn every layer on
//   laythw                   run: thaw every layer
//   layerp                   the module's own run function
//   layerstate.save          the module's own run function
//   layerstate.restore       the module's own run function
//   layerstate.list          the module's own run function
//   layerstate.delete        the module's own run function
//   layerstate.rename        the module's own run function
//   laymrg                   factory: LayerRemove (module layer::merge) in merge mode
//   laydel                   factory: LayerRemove in delete mode

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::layer {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::layer
