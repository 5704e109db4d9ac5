#pragma once
// The JSON form of the dimension style (see dimstyle.hpp), compiled once in
// dimstyle_json.cpp from its description (dimstyle_codec.hpp).

#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::tables::DimStyle>;
template <>
struct Codec<plinwark_doc::tables::DimStyle> : CompiledCodec<plinwark_doc::tables::DimStyle> {};

}  // namespace plinwark_support::json
