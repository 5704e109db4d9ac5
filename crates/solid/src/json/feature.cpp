// The feature's writer and reader, compiled on their own: the thirteen kinds
// instantiate the most code of any solid record.
#include "json/describe.hpp"

namespace plinwark_support::json {

template struct SolidCompiled<plinwark_solid::Feature>;

}  // namespace plinwark_support::json
