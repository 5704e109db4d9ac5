#pragma once
// The JSON forms of the named tables' records (see tables.hpp), compiled
// once in tables_json.cpp from their descriptions (tables_codec.hpp).

#include "plinwark_doc/tables.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::tables::Layer>;
template <>
struct Codec<plinwark_doc::tables::Layer> : CompiledCodec<plinwark_doc::tables::Layer> {};
extern template struct CompiledCodec<plinwark_doc::tables::LayerState>;
template <>
struct Codec<plinwark_doc::tables::LayerState> : CompiledCodec<plinwark_doc::tables::LayerState> {};
extern template struct CompiledCodec<plinwark_doc::tables::DashElement>;
template <>
struct Codec<plinwark_doc::tables::DashElement> : CompiledCodec<plinwark_doc::tables::DashElement> {};
extern template struct CompiledCodec<plinwark_doc::tables::Linetype>;
template <>
struct Codec<plinwark_doc::tables::Linetype> : CompiledCodec<plinwark_doc::tables::Linetype> {};
extern template struct CompiledCodec<plinwark_doc::tables::TextStyle>;
template <>
struct Codec<plinwark_doc::tables::TextStyle> : CompiledCodec<plinwark_doc::tables::TextStyle> {};
extern template struct CompiledCodec<plinwark_doc::tables::MLeaderStyle>;
template <>
struct Codec<plinwark_doc::tables::MLeaderStyle> : CompiledCodec<plinwark_doc::tables::MLeaderStyle> {};
extern template struct CompiledCodec<plinwark_doc::tables::Block>;
template <>
struct Codec<plinwark_doc::tables::Block> : CompiledCodec<plinwark_doc::tables::Block> {};
extern template struct CompiledCodec<plinwark_doc::tables::PageSetup>;
template <>
struct Codec<plinwark_doc::tables::PageSetup> : CompiledCodec<plinwark_doc::tables::PageSetup> {};
extern template struct CompiledCodec<plinwark_doc::tables::Layout>;
template <>
struct Codec<plinwark_doc::tables::Layout> : CompiledCodec<plinwark_doc::tables::Layout> {};
extern template struct CompiledCodec<plinwark_doc::tables::NamedView>;
template <>
struct Codec<plinwark_doc::tables::NamedView> : CompiledCodec<plinwark_doc::tables::NamedView> {};
extern template struct CompiledCodec<plinwark_doc::tables::Ucs>;
template <>
struct Codec<plinwark_doc::tables::Ucs> : CompiledCodec<plinwark_doc::tables::Ucs> {};
extern template struct CompiledCodec<plinwark_doc::tables::VportConfig>;
template <>
struct Codec<plinwark_doc::tables::VportConfig> : CompiledCodec<plinwark_doc::tables::VportConfig> {};
extern template struct CompiledCodec<plinwark_doc::tables::Group>;
template <>
struct Codec<plinwark_doc::tables::Group> : CompiledCodec<plinwark_doc::tables::Group> {};

}  // namespace plinwark_support::json
