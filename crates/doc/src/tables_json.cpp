// The codecs of the named tables' records, compiled once for every
// serializer and reader the program uses.
#include "tables_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::tables::Layer>;
template struct CompiledCodec<plinwark_doc::tables::LayerState>;
template struct CompiledCodec<plinwark_doc::tables::DashElement>;
template struct CompiledCodec<plinwark_doc::tables::Linetype>;
template struct CompiledCodec<plinwark_doc::tables::TextStyle>;
template struct CompiledCodec<plinwark_doc::tables::MLeaderStyle>;
template struct CompiledCodec<plinwark_doc::tables::Block>;
template struct CompiledCodec<plinwark_doc::tables::PageSetup>;
template struct CompiledCodec<plinwark_doc::tables::Layout>;
template struct CompiledCodec<plinwark_doc::tables::NamedView>;
template struct CompiledCodec<plinwark_doc::tables::Ucs>;
template struct CompiledCodec<plinwark_doc::tables::VportConfig>;
template struct CompiledCodec<plinwark_doc::tables::Group>;

}  // namespace plinwark_support::json
