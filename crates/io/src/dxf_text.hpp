#pragma once
// The single-line text payload that TEXT, ATTRIB and ATTDEF records share:
// string, style, insertion and alignment points, height, rotation, width
// factor, obliquing and justification, and the attribute mode flags.
//
// Both readers take the first occurrence of each group code they use and
// never fail: every missing or unreadable value has a stated default.

#include <span>

#include "plinwark_doc/entity/text.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_io::dxf_text {

// The height given to a text whose height is missing.
inline constexpr double DEFAULT_HEIGHT = 0.2;
// The smallest height a text keeps; smaller (and zero) heights are raised to it.
inline constexpr double MIN_HEIGHT = 0.000000001;

// The text record of a TEXT, ATTRIB or ATTDEF (for an attribute, the tags
// before its embedded multiline part). A text whose extrusion points down is
// turned into the equivalent text seen from above.
[[nodiscard]] plinwark_doc::entity::Text text_from(std::span<const plinwark_dxf::Tag> tags);

// The verify, preset and lock-position flags of an ATTRIB or ATTDEF.
[[nodiscard]] plinwark_doc::entity::AttribModes attrib_modes(std::span<const plinwark_dxf::Tag> tags);

// A point in the object coordinate system of an extrusion direction, in world
// coordinates. A direction within 1e-12 of +Z leaves the point unchanged.
[[nodiscard]] plinwark_geom::Vec3 ocs_n(plinwark_geom::Vec3 extrusion, plinwark_geom::Vec3 p);

// An angle reduced into [0, 2 pi); 0 for a value that is not finite.
[[nodiscard]] double wrap_angle(double a);

}  // namespace plinwark_io::dxf_text
