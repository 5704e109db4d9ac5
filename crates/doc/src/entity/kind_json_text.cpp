// The entity kind codec, for the text writers. The 30 kinds make this codec
// large: its writers and readers are compiled in three files (text writers,
// the other serializers, readers) so that no one file grows too big.
#include "entity/kind_codec.hpp"

namespace plinwark_support::json {

using plinwark_doc::entity::EntityKind;

template void CompiledCodec<EntityKind>::write(TextWriter<StringSink>& s, const EntityKind& v);
template void CompiledCodec<EntityKind>::write(TextWriter<ByteCount>& s, const EntityKind& v);
template void CompiledCodec<EntityKind>::write(TextWriter<BoundedBytes>& s, const EntityKind& v);

}  // namespace plinwark_support::json
