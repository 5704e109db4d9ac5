#pragma once
// The JSON forms of the constraint records and the parametric state (see
// constraint.hpp), compiled once in constraint_json.cpp from their
// descriptions (constraint_codec.hpp).

#include "plinwark_doc/constraint.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

extern template struct CompiledCodec<plinwark_doc::constraint::Constraint>;
template <>
struct Codec<plinwark_doc::constraint::Constraint> : CompiledCodec<plinwark_doc::constraint::Constraint> {};
extern template struct CompiledCodec<plinwark_doc::constraint::Parameter>;
template <>
struct Codec<plinwark_doc::constraint::Parameter> : CompiledCodec<plinwark_doc::constraint::Parameter> {};
extern template struct CompiledCodec<plinwark_doc::constraint::ParametricSettings>;
template <>
struct Codec<plinwark_doc::constraint::ParametricSettings>
    : CompiledCodec<plinwark_doc::constraint::ParametricSettings> {};
extern template struct CompiledCodec<plinwark_doc::constraint::Parametric>;
template <>
struct Codec<plinwark_doc::constraint::Parametric> : CompiledCodec<plinwark_doc::constraint::Parametric> {};

}  // namespace plinwark_support::json
