#pragma once
// The JSON form of the cell style (see cellstyle.hpp), compiled once in
// cellstyle_json.cpp from its description (cellstyle_codec.hpp).

#include "plinwark_doc/tables/cellstyle.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::tables::cellstyle::CellStyle>;
template <>
struct Codec<plinwark_doc::tables::cellstyle::CellStyle> : CompiledCodec<plinwark_doc::tables::cellstyle::CellStyle> {};

}  // namespace plinwark_support::json
