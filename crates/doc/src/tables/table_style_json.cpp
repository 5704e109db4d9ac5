// The table style's codec, compiled once for every serializer and reader the
// program uses.
#include "tables/table_style_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::tables::TableStyle>;

}  // namespace plinwark_support::json
