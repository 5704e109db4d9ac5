#pragma once
// The JSON form of the mesh model (see mesh.hpp), compiled once in
// mesh_json.cpp from its codec (mesh_codec.hpp).

#include "plinwark_doc/mesh.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::mesh::Model>;
template <>
struct Codec<plinwark_doc::mesh::Model> : CompiledCodec<plinwark_doc::mesh::Model> {};

}  // namespace plinwark_support::json
