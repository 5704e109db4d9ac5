// The codecs of the named tables' records, compiled once for every
// serializer and reader the program uses; those of the blocks and layouts,
// which hold entity stores, are in tables_json_layouts.cpp.
#include "tables_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::tables::Layer>;
template struct CompiledCodec<plinwark_doc::tables::LayerState>;
template struct CompiledCodec<plinwark_doc::tables::DashElement>;
template struct CompiledCodec<plinwark_doc::tables::Linetype>;
template struct CompiledCodec<plinwark_doc::tables::TextStyle>;
template struct CompiledCodec<plinwark_doc::tables::MLeaderStyle>;
template struct CompiledCodec<plinwark_doc::tables::NamedView>;
template struct CompiledCodec<plinwark_doc::tables::Ucs>;
template struct CompiledCodec<plinwark_doc::tables::VportConfig>;
template struct CompiledCodec<plinwark_doc::tables::Group>;

}  // namespace plinwark_support::json
