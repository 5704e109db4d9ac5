// The drawing's readers, compiled once for every reader the program uses;
// the writers are in drawing_json.cpp.
#include "drawing_codec.hpp"

namespace plinwark_support::json {

template bool CompiledCodec<plinwark_doc::Drawing>::read(TextReader&, plinwark_doc::Drawing&);
template bool CompiledCodec<plinwark_doc::Drawing>::read(NodeReader&, plinwark_doc::Drawing&);

}  // namespace plinwark_support::json
