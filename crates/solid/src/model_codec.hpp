#pragma once
// The codecs of the solid model, for the files and tests that write or read
// it.

#include "plinwark_solid/model.hpp"
#include "plinwark_solid/model_json.hpp"
#include "plinwark_support/json.hpp"
