#pragma once
// The JSON form of the solid model (see model.hpp and json.hpp).

#include "plinwark_solid/json.hpp"
