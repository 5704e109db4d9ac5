#pragma once
// The DXF reader: turns the bytes of a DXF file (ASCII or binary, any
// version) into a drawing.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/error.hpp"

namespace plinwark_io::dxf {

// The most DXF group codes one file may hold.
inline constexpr std::size_t MAX_GROUP_CODES = 50'000'000;

// Reads a whole DXF file. Fails only when the bytes cannot be tokenised (the
// tag layer's message), when the file holds no section ("no sections
// found"), or when the drawing may not be opened from a DXF file. Reads no
// file, setting or environment and keeps nothing between calls.
std::expected<plinwark_doc::Drawing, IoError> read(std::span<const std::uint8_t> bytes);

}  // namespace plinwark_io::dxf
