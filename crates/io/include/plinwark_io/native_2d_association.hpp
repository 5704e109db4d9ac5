#pragma once
// What the records of this package need of the 2D association records
// (plain and identified), which this build does not read yet: their
// presence tests, and readers that refuse a drawing holding one ("... is
// not supported by this build") instead of reading it as if it had none.

#include <cstdint>
#include <expected>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"

namespace plinwark_io::native_2d_association::record {

// True when a dictionary entry's name, ASCII letters upper-cased, starts
// with TARKO_NATIVE_2D_ASSOCIATIONS_.
[[nodiscard]] bool claims(const plinwark_doc::Drawing& drawing);
// Checks a retained plain record against its source; refuses any present.
[[nodiscard]] std::expected<void, IoError> validate_retained(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::native_2d_association::record

namespace plinwark_io::native_2d_association::identified {

// True when a dictionary entry's name, ASCII letters upper-cased, starts
// with TARKO_IDENTIFIED_2D_.
[[nodiscard]] bool claims(const plinwark_doc::Drawing& drawing);
// Reads the identified record within the budget; none when absent,
// refused when present.
[[nodiscard]] std::expected<void, IoError> read_with_usage_scoped(const plinwark_doc::Drawing& drawing,
                                                                  std::uint64_t& budget);

}  // namespace plinwark_io::native_2d_association::identified
