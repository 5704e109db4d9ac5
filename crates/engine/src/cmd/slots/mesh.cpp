// The place of the mesh body commands in the command table. None of its 17 records
// exists yet: each enters the list with its target, in this order:
//   mesh.import              the module's own run function
//   mesh.inspect             the module's own run function
//   mesh.transform           the module's own run function
//   mesh.refine              the module's own run function
//   mesh.sculpt              the module's own run function
//   mesh.face.extrude        the module's own run function
//   mesh.edge.split          the module's own run function
//   mesh.hole.fill_triangle  the module's own run function
//   mesh.hole.fill           the module's own run function
//   mesh.faces.delete        the module's own run function
//   mesh.components.delete   the module's own run function
//   mesh.component.reverse   the module's own run function
//   mesh.rename              the module's own run function
//   mesh.delete              the module's own run function
//   mesh.fromsolid           the module's own run function
//   mesh.export.stl          the module's own run function
//   mesh.commit              the module's own run function

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::mesh {

std::vector<cmd::CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::mesh
