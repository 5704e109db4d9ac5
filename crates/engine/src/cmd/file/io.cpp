#include "plinwark_engine/cmd/file/io.hpp"

namespace plinwark_engine::cmd::file {

Slot<FileIo> IO;
Slot<WriteAs> WRITE_AS;
Slot<PersistenceCheck> PERSISTENCE;

}  // namespace plinwark_engine::cmd::file
