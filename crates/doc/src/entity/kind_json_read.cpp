// The entity kind codec, for the readers (see kind_json_text.cpp). Both
// readers read a kind's record from buffered content, so the records'
// readers are instantiated once, for the node reader.
#include "entity/kind_codec.hpp"

namespace plinwark_support::json {

using plinwark_doc::entity::EntityKind;

template bool CompiledCodec<EntityKind>::read(TextReader& r, EntityKind& out);
template bool CompiledCodec<EntityKind>::read(NodeReader& r, EntityKind& out);

}  // namespace plinwark_support::json
