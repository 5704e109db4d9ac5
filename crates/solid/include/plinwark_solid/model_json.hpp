#pragma once
// The JSON form of the solid model (see model.hpp), compiled once in
// model_json.cpp from its description (model_codec.hpp).

#include "plinwark_solid/model.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_solid::Model>;
template <>
struct Codec<plinwark_solid::Model> : CompiledCodec<plinwark_solid::Model> {};

}  // namespace plinwark_support::json
