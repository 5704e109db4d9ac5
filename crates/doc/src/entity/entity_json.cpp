// The codecs of the entity envelope and of the common properties, compiled
// once for every serializer and reader the program uses.
#include "entity/kind_codec.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::entity::Common>;
template struct CompiledCodec<plinwark_doc::entity::Entity>;

}  // namespace plinwark_support::json
