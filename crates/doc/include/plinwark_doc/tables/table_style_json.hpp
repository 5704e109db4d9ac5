#pragma once
// The JSON form of the table style (see table_style.hpp), compiled once in
// table_style_json.cpp from its description (table_style_codec.hpp).

#include "plinwark_doc/tables/table_style.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::tables::TableStyle>;
template <>
struct Codec<plinwark_doc::tables::TableStyle> : CompiledCodec<plinwark_doc::tables::TableStyle> {};

}  // namespace plinwark_support::json
