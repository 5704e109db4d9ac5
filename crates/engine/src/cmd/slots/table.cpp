// The place of the table commands in the command table. None of its 17 records
// exists yet: each enters the list with its target, in this order:
//   table                    the module's own run function
//   table.set                the module's own run function
//   table.insertrow          the module's own run function
//   table.deleterow          the module's own run function
//   table.insertcol          the module's own run function
//   table.deletecol          the module's own run function
//   table.merge              the module's own run function
//   table.unmerge            the module's own run function
// then the records of table::cells:
//   tablestyle.cellstyle     factory: CellStyleM (module table::cells) with the table style CTABLESTYLE names, else
//   "Standard" table.cellstyle          the module's own run function table.formula            the module's own run
//   function table.recalc             the module's own run function tabledit                 factory: TableEditM
//   (module table::cells), initial state tableexport              factory: ExportM (module table::cells), initial state
// then the records of table::breaks:
//   table.break              factory: BreakM (module table::breaks), initial state
//   datalink                 the module's own run function
//   datalinkupdate           factory: SelectRun: command datalinkupdate, title "DATALINKUPDATE"

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::table {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::table
