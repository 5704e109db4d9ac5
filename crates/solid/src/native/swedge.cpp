#include "plinwark_solid/native/swedge.hpp"

#include <cmath>

namespace plinwark_solid::native::swedge {

SolidResult<Swedge> resized_cut(const Body& body, double length) {
    const auto* recipe = body.feature ? std::get_if<feature::Swedge>(&*body.feature) : nullptr;
    if (recipe == nullptr) return refuse("Select an existing retained swedge");
    if (!(std::isfinite(length) && length >= 0.1 && length <= 600.0)) {
        return refuse("Swedge length must be 0.1–600 mm");
    }
    Swedge cut = recipe->recipe.cut;
    const Point run = cut.end_mm - cut.start_mm;
    const double current = run.len();
    if (length == current) return cut;
    if (!cut.fixed_anchor) return refuse("Choose which swedge endpoint stays fixed: start or end; no geometry changed");
    const Point unit = run / current;
    if (*cut.fixed_anchor == SwedgeAnchor::Start) {
        cut.end_mm = cut.start_mm + unit * length;
    } else {
        cut.start_mm = cut.end_mm - unit * length;
    }
    return cut;
}

}  // namespace plinwark_solid::native::swedge
