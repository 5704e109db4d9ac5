// The mesh model's codec, compiled once for every serializer and reader the
// program uses; the readers with their bounds and checks are in mesh.cpp.
#include "mesh_codec.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::mesh::Model>;

}  // namespace plinwark_support::json
