// The entity kind codec, for the value-tree writer, the shape check and the
// finite-number check (see kind_json_text.cpp).
#include "entity/kind_codec.hpp"

namespace plinwark_support::json {

using plinwark_doc::entity::EntityKind;

template void CompiledCodec<EntityKind>::write(ValueWriter& s, const EntityKind& v);
template void CompiledCodec<EntityKind>::write(shape::State& s, const EntityKind& v);
template void CompiledCodec<EntityKind>::write(FiniteCheck& s, const EntityKind& v);

}  // namespace plinwark_support::json
