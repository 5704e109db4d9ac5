// The place of the solid modelling commands in the command table. None of its 49 records
// exists yet: each enters the list with its target, in this order:
//   solid.curves.preview     the module's own run function
//   solid.curves.to_arcs     the module's own run function
//   solid.jimping.read       the module's own run function
//   solid.jimping            the module's own run function
//   solid.grind.read         the module's own run function
//   solid.grind              the module's own run function
//   solid.material           the module's own run function
//   solid.stack.read         the module's own run function
//   solid.stack              the module's own run function
//   solid.holes.presets      the module's own run function
//   solid.holes.read         the module's own run function
//   solid.holes              the module's own run function
//   solid.milling.read       the module's own run function
//   solid.milling            the module's own run function
//   solid.swedge.read        the module's own run function
//   solid.swedge             the module's own run function
//   solid.swedge.length      the module's own run function
//   solid.profile.read       the module's own run function
//   solid.profile.replace    the module's own run function
//   solid.profile.inspect    the module's own run function
//   solid.inspect            the module's own run function
//   solid.box                the module's own run function
//   solid.hollow_box.create  the module's own run function
//   solid.hollow_box.edit    the module's own run function
//   solid.cylinder           the module's own run function
//   solid.cone               the module's own run function
//   solid.sphere             the module's own run function
//   solid.torus              the module's own run function
//   solid.pyramid            the module's own run function
//   solid.loft.rect          the module's own run function
//   solid.loft.sketch        the module's own run function
//   solid.extrude            the module's own run function
//   solid.sweep.straight     the module's own run function
//   solid.revolve            the module's own run function
//   solid.align.bounds       the module's own run function
//   solid.transform          the module's own run function
//   solid.copy               the module's own run function
//   solid.pattern.linear     the module's own run function
//   solid.pattern.circular   the module's own run function
//   solid.boolean            the module's own run function
//   solid.delete             the module's own run function
//   solid.rename             the module's own run function
//   solid.box_face           the module's own run function
//   solid.rebuild            the module's own run function
//   solid.commit             the module's own run function
//   solid.exact.inspect      the module's own run function
//   solid.exact.create       the module's own run function
//   solid.exact.rebuild      the module's own run function
//   solid.exact.commit       the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::solid {

std::vector<cmd::CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::solid
