#pragma once
// The JSON form of the drawing (see drawing.hpp): one object holding its
// persisted members in their stored order. Compiled once in
// drawing_json.cpp; each member goes through the codec of its own family,
// compiled once too.

#include "plinwark_doc/drawing.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

// The drawing root: the derived record codec, then the checks of a drawing
// just read.
extern template struct CompiledCodec<plinwark_doc::Drawing>;
template <>
struct Codec<plinwark_doc::Drawing> : CompiledCodec<plinwark_doc::Drawing> {};

}  // namespace plinwark_support::json
