// The foreign records' codec, compiled once for every serializer and reader
// the program uses.
#include "foreign_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::foreign::Foreign>;

}  // namespace plinwark_support::json
