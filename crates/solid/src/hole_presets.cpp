#include "plinwark_solid/hole_presets.hpp"

namespace plinwark_solid::hole_presets {

const std::array<HolePreset, 8> PRESETS{{
    {hole_kind::Simple{}, "pivot-6", "Pivot 6 mm", "Nominal 6 mm pin. Add clearance for your bushing or washer stack.",
     6.0, Basis::Nominal},
    {hole_kind::Simple{}, "pivot-quarter-inch", "Pivot 1/4\"",
     "1/4 in = 6.35 mm exactly. Add clearance for your bushing or washer stack.", 6.35, Basis::Nominal},
    {hole_kind::Simple{}, "pin-eighth-inch", "Pin 1/8\"", "1/8 in = 3.175 mm exactly.", 3.175, Basis::Nominal},
    // The double-precision product 0.1875 * 25.4.
    {hole_kind::Simple{}, "pin-three-sixteenths-inch", "Pin 3/16\"", "3/16 in = 4.7625 mm exactly.", 4.762499999999999,
     Basis::Nominal},
    {hole_kind::Countersink{6.0, 90.0}, "scale-screw-m3-flat", "Scale screw, M3 flat head",
     "Custom starting size for an M3 flat head: 3.4 mm is the ISO 273 medium clearance hole for M3 and 90 deg is the "
     "usual flat-head angle. The 6.0 mm head is a round starting size, not a published value: measure your screw. "
     "Drive sizes (Torx) are not tied to a thread here.",
     3.4, Basis::Custom},
    {hole_kind::Countersink{5.0, 90.0}, "scale-screw-m2.5-flat", "Scale screw, M2.5 flat head",
     "Custom starting size for an M2.5 flat head: 2.9 mm is the ISO 273 medium clearance hole for M2.5. The 5.0 mm "
     "head is a round starting size, not a published value: measure your screw. Drive sizes (Torx) are not tied to a "
     "thread here.",
     2.9, Basis::Custom},
    {hole_kind::Simple{}, "lanyard-tube", "Lanyard tube",
     "Custom: tube sizes vary. Measure your tube and add a little clearance.", 4.0, Basis::Custom},
    {hole_kind::Simple{}, "thumb-hole", "Thumb hole", "Custom: a common starting size. Try it for your hand.", 12.0,
     Basis::Custom},
}};

std::optional<HolePreset> preset(std::string_view key) {
    for (const HolePreset& p : PRESETS)
        if (p.key == key) return p;
    return std::nullopt;
}

}  // namespace plinwark_solid::hole_presets
