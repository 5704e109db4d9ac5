// The traits package is header templates; this unit checks that the
// headers stand alone.
#include "brevane_traits/algo/curve.hpp"
#include "brevane_traits/algo/intersection.hpp"
#include "brevane_traits/algo/surface.hpp"
#include "brevane_traits/traits/curve.hpp"
