// The entity kind codec, compiled once for every serializer and reader the
// program uses.
#include "plinwark_doc/entity/json.hpp"

namespace plinwark_support::json {

using plinwark_doc::entity::EntityKind;

void Codec<EntityKind>::write(TextWriter<StringSink>& s, const EntityKind& v) { write_impl(s, v); }
void Codec<EntityKind>::write(TextWriter<ByteCount>& s, const EntityKind& v) { write_impl(s, v); }
void Codec<EntityKind>::write(TextWriter<BoundedBytes>& s, const EntityKind& v) { write_impl(s, v); }
void Codec<EntityKind>::write(ValueWriter& s, const EntityKind& v) { write_impl(s, v); }
void Codec<EntityKind>::write(shape::State& s, const EntityKind& v) { write_impl(s, v); }
bool Codec<EntityKind>::read(TextReader& r, EntityKind& out) { return read_impl(r, out); }
bool Codec<EntityKind>::read(NodeReader& r, EntityKind& out) { return read_impl(r, out); }

}  // namespace plinwark_support::json
