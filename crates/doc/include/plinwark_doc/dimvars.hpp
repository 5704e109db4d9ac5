#pragma once
// Keeping the header's dimension variables (DIMSCALE, DIMASZ, ...) and the
// current dimension style in step, in both directions.
//
// The current style is the first of the drawing's dimension styles named by
// DIMSTYLE (a text; "Standard" when the variable is missing or no text),
// ASCII case ignored.

#include <array>
#include <string_view>
#include <utility>

#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_doc/drawing.hpp"

namespace plinwark_doc {

using tables::DIM_VAR_FIELDS;

// The header's dimension variables whose values differ from the current
// style, keyed by the style's member names, each value in the style's own
// JSON form for that member. Variables the header lacks, or whose value the
// style does not accept, give no entry. Names of text styles, arrow blocks
// and linetypes compare ignoring ASCII case. Empty when there is no current
// style. New dimensions store this map as their own overrides.
[[nodiscard]] tables::Overrides dim_overrides(const Drawing& d);

// Copies the current style's members into the dimension variables the
// header already holds, each in the variant it already has (never adding a
// variable or changing its variant). A variable whose member cannot be
// expressed in its variant is removed. Nothing changes when there is no
// current style.
void sync_dim_vars(Drawing& d);

}  // namespace plinwark_doc
