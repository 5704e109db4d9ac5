// The array parameters' codec, compiled once for every serializer and reader
// the program uses.
#include "array_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::array::ArrayParams>;

}  // namespace plinwark_support::json
