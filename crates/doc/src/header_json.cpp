// The header's codec, compiled once for every serializer and reader the
// program uses.
#include "header_codec.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::header::Header>;

}  // namespace plinwark_support::json
