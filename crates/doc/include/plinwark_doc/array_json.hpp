#pragma once
// The JSON form of the array parameters (see array.hpp), compiled once in
// array_json.cpp from its description (array_codec.hpp).

#include "plinwark_doc/array.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::array::ArrayParams>;
template <>
struct Codec<plinwark_doc::array::ArrayParams> : CompiledCodec<plinwark_doc::array::ArrayParams> {};

}  // namespace plinwark_support::json
