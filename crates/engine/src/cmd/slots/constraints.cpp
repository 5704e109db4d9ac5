// The place of the constraint commands in the command table. None of its 34 records
// exists yet: each enters the list with its target, in this order:
//   geomconstraint           factory: GcM with no kind chosen (it asks)
//   gccoincident             factory: GcM, kind coincident; run: run_gc, kind coincident
//   gcperpendicular          factory: GcM, kind perpendicular; run: run_gc, kind perpendicular
//   gcparallel               factory: GcM, kind parallel; run: run_gc, kind parallel
//   gctangent                factory: GcM, kind tangent; run: run_gc, kind tangent
//   gchorizontal             factory: GcM, kind horizontal; run: run_gc, kind horizontal
//   gcvertical               factory: GcM, kind vertical; run: run_gc, kind vertical
//   gccollinear              factory: GcM, kind collinear; run: run_gc, kind collinear
//   gcconcentric             factory: GcM, kind concentric; run: run_gc, kind concentric
//   gcsmooth                 factory: GcM, kind smooth; run: run_gc, kind smooth
//   gcsymmetric              factory: GcM, kind symmetric; run: run_gc, kind symmetric
//   gcequal                  factory: GcM, kind equal; run: run_gc, kind equal
//   gcfix                    factory: GcM, kind fix; run: run_gc, kind fix
//   autoconstrain            factory: SelM, mode automatic constraining
//   constraintbar            factory: SelM, mode constraint bars
//   constraintbar.showall    run: set_bars for constraint bars with "showall"
//   constraintbar.hideall    run: set_bars for constraint bars with "hideall"
//   dimconstraint            factory: DcM with no kind chosen (it asks)
//   dcaligned                factory: DcM, kind aligned; run: run_dc, kind aligned
//   dchorizontal             factory: DcM, kind horizontal; run: run_dc, kind horizontal
//   dcvertical               factory: DcM, kind vertical; run: run_dc, kind vertical
//   dcangular                factory: DcM, kind angular; run: run_dc, kind angular
//   dcradius                 factory: DcM, kind radius; run: run_dc, kind radius
//   dcdiameter               factory: DcM, kind diameter; run: run_dc, kind diameter
//   dclinear                 factory: DcM, kind linear; run: run_dc, kind linear
//   dcdisplay                factory: SelM, mode dynamic-constraint display
//   dcdisplay.showall        run: set_bars for dynamic constraints with "showall"
//   dcdisplay.hideall        run: set_bars for dynamic constraints with "hideall"
//   delconstraint            factory: SelM, mode deleting constraints
//   parameters               the module's own run function
//   constraintsettings       the module's own run function
//   constraintinfer          factory: InferM (no state)
//   constraints.inspect      the module's own run function
//   constraints.dof          the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::constraints {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::constraints
