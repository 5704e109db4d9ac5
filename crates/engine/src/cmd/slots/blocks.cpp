// The place of the block, attribute and external reference commands in the command table. None of its 32 records
// exists yet: each enters the list with its target, in this order:
//   block                    factory: BlockM, dialog-style block definition
//   -block                   factory: BlockM, its command-line flag set
//   insert                   factory: InsertM, initial state
//   attdef                   factory: AttdefM, initial state
//   attedit                  factory: AtteditM (module blocks::attedit), initial state
//   -attedit                 factory: DashAtteditM (module blocks::attedit), the default edit settings
//                            (attedit::Specs default)
//   wblock                   the module's own run function
//   base                     the module's own run function
//   blocks.dynamic           the module's own run function
//   blocks.reference         the module's own run function
//   blocks.reference.set     the module's own run function
//   blocks.reference.grips   the module's own run function
//   blocks.reference.grip    the module's own run function
//   purge                    factory: PurgeM (module blocks::purge), initial state
//   blocks.list              the module's own run function
//   battman                  factory: BattmanM, made by BattmanM::new from the session, as its constructor
//                            makes it
//   attdisp                  factory: AttdispM (module blocks::attribs), (no state)
//   attsync                  factory: AttsyncM (module blocks::attribs), initial state
//   dataextraction           factory: ExtractM (module blocks::extract), initial state (one factory shared by
//                            both records)
//   eattext                  factory: ExtractM (module blocks::extract), initial state (one factory shared by
//                            both records)
// then the records of blocks::xref:
//   xattach                  the module's own run function
//   xref                     the module's own run function
//   -xref                    the module's own run function
//   xbind                    the module's own run function
//   xopen                    the module's own run function
// then the records of blocks::refedit:
//   refedit                  the module's own run function
//   refset                   the module's own run function
//   refclose                 the module's own run function
// then the records of blocks::bedit:
//   bedit                    factory: BeditM (module blocks::bedit), (no state)
//   bsave                    the module's own run function
//   bsaveas                  factory: BsaveasM (module blocks::bedit), no name yet
//   bclose                   factory: BcloseM (module blocks::bedit), (no state)

#include "cmd/slots/slots.hpp"

namespace plinwark_engine::cmd::blocks {

std::vector<CommandSpec> specs() { return {}; }

}  // namespace plinwark_engine::cmd::blocks
