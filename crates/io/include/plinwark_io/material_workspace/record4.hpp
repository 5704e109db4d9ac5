#pragma once
// The version-4 material workspace record: the records it holds, beginning
// with the binding of a material layer to the drawing's layer.

#include <string>

#include "plinwark_support/json.hpp"

namespace plinwark_io::material_workspace::record4 {

// One element of the record's "layers" list: the material layer's id and
// the name of the drawing layer that carries it. Its JSON form is the
// object {"id", "nativeName"}; both members are required and any other
// member is refused, so a binding written by a newer program is not read
// half-understood.
struct LayerBinding4 {
    std::string id;
    std::string nativeName;

    friend bool operator==(const LayerBinding4&, const LayerBinding4&) = default;
};

constexpr auto describe(plinwark_support::json::Tag<LayerBinding4>) {
    namespace json = plinwark_support::json;
    return json::record<LayerBinding4>("LayerBinding4", json::field("id", &LayerBinding4::id),
                                       json::field("nativeName", &LayerBinding4::nativeName))
        .deny_unknown_fields();
}

}  // namespace plinwark_io::material_workspace::record4
