// The drawing's special members and equality, compiled once here: they
// copy, move, destroy or compare every table, store and shared record of a
// drawing, which is a lot of code to repeat in each file that holds one.
#include "plinwark_doc/drawing.hpp"

namespace plinwark_doc {

Drawing::Drawing() = default;
Drawing::Drawing(const Drawing& other) = default;
Drawing::Drawing(Drawing&& other) noexcept = default;
Drawing& Drawing::operator=(const Drawing& other) = default;
Drawing& Drawing::operator=(Drawing&& other) noexcept = default;
Drawing::~Drawing() = default;

bool operator==(const Drawing& a, const Drawing& b) = default;

}  // namespace plinwark_doc
