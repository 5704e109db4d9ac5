#include "plinwark_solid/model.hpp"

#include <string>

namespace plinwark_solid {

Check identity(std::uint64_t id, std::string_view name) {
    constexpr std::string_view MESSAGE = "Solid ID and name are invalid";
    if (id == 0 || name.empty() || name.size() > 256) return refuse(MESSAGE);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b < 0x20 || b == 0x7F) return refuse(MESSAGE);
        // C1 controls U+0080 to U+009F are encoded as C2 80 to C2 9F.
        if (b == 0xC2 && i + 1 < name.size()) {
            const auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return refuse(MESSAGE);
        }
    }
    return {};
}

SolidResult<std::uint64_t> Model::allocate_id() {
    if (next_id == 0) return refuse("Invalid next solid ID");
    if (next_id == UINT64_MAX) return refuse("Solid IDs exhausted");
    return next_id++;
}

std::string_view feature_tag(const Feature& f) {
    static constexpr std::string_view TAGS[] = {
        "primitive", "extrude",         "stock_extrude", "revolve",     "straight_sweep", "rect_loft", "polygon_loft",
        "swedge",    "milling_pattern", "grind",         "knife_holes", "modifier_stack", "jimping"};
    return TAGS[f.index()];
}

double outer_radius(const KnifeHole& hole) {
    double d = hole.diameter_mm;
    if (const auto* c = std::get_if<hole_kind::Counterbore>(&hole.kind)) {
        if (c->bore_diameter_mm > d) d = c->bore_diameter_mm;
    } else if (const auto* s = std::get_if<hole_kind::Countersink>(&hole.kind)) {
        if (s->head_diameter_mm > d) d = s->head_diameter_mm;
    }
    return d / 2.0;
}

}  // namespace plinwark_solid
