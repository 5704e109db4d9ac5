// The plot style tables' codec, compiled once for every serializer and
// reader the program uses.
#include "plotstyle_codec.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::plotstyle::PlotStyleTable>;

}  // namespace plinwark_support::json
