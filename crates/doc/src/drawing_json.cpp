// The drawing's writers, compiled once for every serializer the program
// uses; the readers are in drawing_json_read.cpp. The two halves are
// compiled apart to keep each file's compile time and memory moderate.
#include "drawing_codec.hpp"

namespace plinwark_support::json {

template void CompiledCodec<plinwark_doc::Drawing>::write(TextWriter<StringSink>&, const plinwark_doc::Drawing&);
template void CompiledCodec<plinwark_doc::Drawing>::write(TextWriter<ByteCount>&, const plinwark_doc::Drawing&);
template void CompiledCodec<plinwark_doc::Drawing>::write(TextWriter<BoundedBytes>&, const plinwark_doc::Drawing&);
template void CompiledCodec<plinwark_doc::Drawing>::write(ValueWriter&, const plinwark_doc::Drawing&);
template void CompiledCodec<plinwark_doc::Drawing>::write(shape::State&, const plinwark_doc::Drawing&);
template void CompiledCodec<plinwark_doc::Drawing>::write(FiniteCheck&, const plinwark_doc::Drawing&);

}  // namespace plinwark_support::json
