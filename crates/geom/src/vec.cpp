#include "plinwark_geom/vec.hpp"
