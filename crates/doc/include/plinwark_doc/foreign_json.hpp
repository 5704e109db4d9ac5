#pragma once
// The JSON form of the foreign records (see foreign.hpp), compiled once in
// foreign_json.cpp from their descriptions (foreign_codec.hpp).

#include "plinwark_doc/foreign.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::foreign::Foreign>;
template <>
struct Codec<plinwark_doc::foreign::Foreign> : CompiledCodec<plinwark_doc::foreign::Foreign> {};

}  // namespace plinwark_support::json
