// The place of the dimension and leader commands in the command table. None of its 30 records
// exists yet: each enters the list with its target, in this order:
//   dimlinear                factory: LinearM in its linear mode (both records share one factory)
//   dimaligned               factory: LinearM in its aligned mode
//   dimradius                factory: RadialM in its radius mode
//   dimdiameter              factory: RadialM in its diameter mode
//   dimangular               factory: AngularM, initial state
//   dimarc                   factory: ArcLenM, initial state
//   dimordinate              factory: OrdinateM, initial state
//   dimcontinue              factory: ChainM in its continue mode
//   dimbaseline              factory: ChainM in its baseline mode
//   qdim                     factory: QDimM (module annotate::qdim), initial state
//   dim                      factory: LinearM in its linear mode (both records share one factory)
//   mleader                  factory: MLeaderM from the remembered multileader options
//   leader                   the module's own run function
//   dimstyle.update          factory: SelectRun: command dimstyle.update, title "DIMSTYLE"
//   dimoverride              factory: OverrideM, initial state
//   dimreassociate           factory: SelectRun: command dimreassociate, title "DIMREASSOCIATE"
//   dimdisassociate          factory: SelectRun: command dimdisassociate, title "DIMDISASSOCIATE"
//   dimtedit.home            run: run_tedit with "home"
//   dimtedit.angle           factory: TEditM in its angle mode; run: run_tedit with "angle"
//   dimtedit.left            run: run_tedit with "left"
//   dimtedit.center          run: run_tedit with "center"
//   dimtedit.right           run: run_tedit with "right"
//   dimtedit                 factory: TEditM (module annotate::tedit), asking for the text position
//   dimspace                 factory: DimSpaceM, empty selection phase
// then the records of annotate::dimedit:
//   dimedit                  factory: DimEditM with no edit kind chosen (it asks)
//   dimedit.oblique          factory: DimEditM with the edit kind preset to oblique; run: adds the mode
//                            "oblique" to the parameters, then run_dimedit
//   dimjogged                factory: JoggedM, initial state
//   dimjogline               factory: JogLineM, initial state
//   dimbreak                 factory: DimBreakM, initial state
//   diminspect               factory: InspectM, initial state

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::annotate {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::annotate
