#pragma once
// The built-in sample drawing: a dimensioned mounting bracket in two views
// with a section, notes and a title block, in inches, made in memory for the
// "ui.sample" command and the --sample start-up option.

#include <cstdint>
#include <string_view>

#include "plinwark_doc/drawing.hpp"

namespace plinwark_engine::sample {

// Default entity properties on that layer.
[[nodiscard]] plinwark_doc::Common on(std::string_view layer);

// A default layer with that name, colour index, linetype and lineweight
// (hundredths of a millimetre).
[[nodiscard]] plinwark_doc::tables::Layer layer(std::string_view name, std::uint8_t color, std::string_view linetype,
                                                std::uint16_t lineweight);

// The Bracket drawing.
[[nodiscard]] plinwark_doc::Drawing bracket();

}  // namespace plinwark_engine::sample
