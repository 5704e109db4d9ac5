#pragma once
// The JSON form of the plotter configurations (see plotter.hpp), compiled
// once in plotter_json.cpp. Every member may be missing and then takes the
// record's default; members the records do not know are skipped; the
// enumerations are their lower-case names ("pdf", "landscape").

#include "plinwark_doc/plotter.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::plotter::DevicePaper>;
template <>
struct Codec<plinwark_doc::plotter::DevicePaper> : CompiledCodec<plinwark_doc::plotter::DevicePaper> {};
extern template struct CompiledCodec<plinwark_doc::plotter::PlotterConfig>;
template <>
struct Codec<plinwark_doc::plotter::PlotterConfig> : CompiledCodec<plinwark_doc::plotter::PlotterConfig> {};

}  // namespace plinwark_support::json
