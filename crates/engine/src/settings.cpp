#include "plinwark_engine/settings.hpp"

#include "settings_codec.hpp"

namespace plinwark_engine {

plinwark_support::json::Value Settings::to_json() const { return plinwark_support::json::to_value(*this); }

}  // namespace plinwark_engine
