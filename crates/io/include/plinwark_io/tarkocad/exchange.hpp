#pragma once
// The pieces of the companion service's exchange that records of this
// package use: the canonical writer of version 4 and the metadata handle
// allocator of version 3.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"
#include "plinwark_support/json/value.hpp"

namespace plinwark_io::tarkocad::v4 {

// The RFC 8785 text of a value, refused with "Identified2D: canonical
// output bound" when it would pass max_bytes.
[[nodiscard]] std::expected<std::string, IoError> canonical(const plinwark_support::json::Value& value,
                                                            std::size_t max_bytes);

}  // namespace plinwark_io::tarkocad::v4

namespace plinwark_io::tarkocad::v3::entities {

// The first handle at or after the drawing's seed that no entity (model,
// paper spaces, blocks) or preserved object uses, at most
// FFFFFFFEFFFFFFFE; the seed moves past it.
[[nodiscard]] std::expected<std::uint64_t, IoError> allocate_metadata_handle(plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::tarkocad::v3::entities
