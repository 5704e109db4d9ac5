// The codecs of the constraint records and the parametric state, compiled
// once for every serializer and reader the program uses.
#include "constraint_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::constraint::Constraint>;
template struct CompiledCodec<plinwark_doc::constraint::Parameter>;
template struct CompiledCodec<plinwark_doc::constraint::ParametricSettings>;
template struct CompiledCodec<plinwark_doc::constraint::Parametric>;

}  // namespace plinwark_support::json
