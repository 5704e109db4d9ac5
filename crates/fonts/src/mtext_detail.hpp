#pragma once

// Pieces shared by the two multiline-text layouts.

#include <cmath>
#include <cstdint>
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

// The cell of the attachment point in the 3 x 3 grid of the frame: row 0
// top, 1 middle, 2 bottom; column 0 left, 1 centre, 2 right. Attachment 0
// counts as 1 (top left), values above 9 as 9.
struct Attachment {
    int row = 0;
    int col = 0;
};
[[nodiscard]] Attachment attachment_of(std::uint8_t attach);

// How far an attachment row or column moves the frame: not at all for the
// first, by half the extent for the second, by the whole extent for the third.
[[nodiscard]] double attach_shift(int k, double extent);

// Turns a point of the frame by the rotation and moves it to the insertion
// point.
class ToWorld {
public:
    ToWorld(Vec2 origin, double rotation) : origin_(origin), c_(std::cos(rotation)), s_(std::sin(rotation)) {}
    Vec2 operator()(Vec2 p) const { return Vec2{origin_.x + c_ * p.x - s_ * p.y, origin_.y + s_ * p.x + c_ * p.y}; }

private:
    Vec2 origin_;
    double c_;
    double s_;
};

// A stack as "top/bottom", no-break spaces as spaces.
void append_seg_text(std::string& text, const Seg& seg);

}  // namespace plinwark_fonts::mtext::detail_layout
