// The dimension style's codec, compiled once for every serializer and reader
// the program uses.
#include "dimstyle_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

static_assert(decltype(describe(Tag<plinwark_doc::tables::DimStyle>{}))::size == 69);

template struct CompiledCodec<plinwark_doc::tables::DimStyle>;

}  // namespace plinwark_support::json
