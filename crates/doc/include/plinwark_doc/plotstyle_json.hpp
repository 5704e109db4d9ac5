#pragma once
// The JSON form of the plot style tables (see plotstyle.hpp), compiled once
// in plotstyle_json.cpp from their descriptions (plotstyle_codec.hpp).

#include "plinwark_doc/plotstyle.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::plotstyle::PlotStyleTable>;
template <>
struct Codec<plinwark_doc::plotstyle::PlotStyleTable> : CompiledCodec<plinwark_doc::plotstyle::PlotStyleTable> {};

}  // namespace plinwark_support::json
