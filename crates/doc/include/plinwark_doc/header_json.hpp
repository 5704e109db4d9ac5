#pragma once
// The JSON form of the header (see header.hpp), compiled once in
// header_json.cpp from its codec (header_codec.hpp).

#include "plinwark_doc/header.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::header::Header>;
template <>
struct Codec<plinwark_doc::header::Header> : CompiledCodec<plinwark_doc::header::Header> {};

}  // namespace plinwark_support::json
