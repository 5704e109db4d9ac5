#pragma once

// Pieces shared by the two multiline-text layouts.

#include <optional>
#include <string>
#include <vector>

#include "plinwark_fonts/mtext.hpp"

namespace plinwark_fonts::mtext::detail_layout {

// Appends a shaped segment to the last piece when the colours are equal,
// else starts a new piece.
void add_piece(std::vector<MTextPiece>& pieces, Shaped shaped, const std::optional<MTextColor>& color);

// The layout result: polylines gathered piece by piece.
MTextLayout finish(std::vector<MTextPiece> pieces, std::vector<std::string> lines, plinwark_geom::Bounds2 bounds);

// A stack as "top/bottom", no-break spaces as spaces.
void append_seg_text(std::string& text, const Seg& seg);

}  // namespace plinwark_fonts::mtext::detail_layout
