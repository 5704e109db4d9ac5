// The solid model's codec, compiled once for every serializer and reader the
// program uses.
#include "model_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_solid::Model>;

}  // namespace plinwark_support::json
