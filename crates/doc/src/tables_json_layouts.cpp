// The codecs of the table records that hold entity stores (block
// definitions, layouts and their page setups), compiled once for every
// serializer and reader the program uses; the other tables' codecs are in
// tables_json.cpp.
#include "tables_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::tables::Block>;
template struct CompiledCodec<plinwark_doc::tables::PageSetup>;
template struct CompiledCodec<plinwark_doc::tables::Layout>;

}  // namespace plinwark_support::json
