// The place of the layout, viewport and plot commands in the command table. None of its 26 records
// exists yet: each enters the list with its target, in this order:
//   layout                   factory: LayoutM (module layout::prompts), initial state
//   layout.new               factory: NewLayoutM (no state)
//   layout.delete            the module's own run function
//   layout.rename            the module's own run function
//   layout.copy              the module's own run function
//   layout.list              the module's own run function
//   mview                    factory: MviewM (module layout::viewports) for one viewport
//   mview.polygonal          factory: MviewM in its polygonal mode; run: viewports::with on the parameters
//                            with the member option set to "polygonal", then run_mview
//   vpclip                   factory: VpclipM (module layout::viewports), initial state
//   vports                   factory: MviewM in a layout, else VportsM (viewport count 1, count still to be asked)
//   vports.1                 factory: MviewM in a layout, else VportsM (viewport count 1 to 4); run: layout::mview
//                            with the parameters, the viewport count 1 to 4 and the command word "vports"
//   vports.2                 factory: MviewM in a layout, else VportsM (viewport count 1 to 4); run: layout::mview
//                            with the parameters, the viewport count 1 to 4 and the command word "vports"
//   vports.3                 factory: MviewM in a layout, else VportsM (viewport count 1 to 4); run: layout::mview
//                            with the parameters, the viewport count 1 to 4 and the command word "vports"
//   vports.4                 factory: MviewM in a layout, else VportsM (viewport count 1 to 4); run: layout::mview
//                            with the parameters, the viewport count 1 to 4 and the command word "vports"
//   viewport.set             the module's own run function
//   vplayer                  factory: VplayerM (module layout::vplayer), initial state
//   pagesetup                the module's own run function
//   plot                     run: plot_options with the parameters and the name "plot"; on success run_plot
//                            with those options and the name "plot"; its error otherwise
//   exportpdf                run: as plot with the name "exportpdf"
//   mspace                   the module's own run function
//   pspace                   the module's own run function
//   plotstyle                the module's own run function
//   stylesmanager            the module's own run function
// then the records of plotters:
//   plotwindow               factory: PlotWindowM with no corner yet
//   plottermanager           factory: PlotterManagerM in its first stage
//   -plottermanager          the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::layout {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::layout
