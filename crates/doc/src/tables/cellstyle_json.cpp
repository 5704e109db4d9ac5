// The cell style's codec, compiled once for every serializer and reader the
// program uses.
#include "tables/cellstyle_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::tables::cellstyle::CellStyle>;

}  // namespace plinwark_support::json
