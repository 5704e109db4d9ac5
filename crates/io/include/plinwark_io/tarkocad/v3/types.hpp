#pragma once
// The records of the typed version-3 exchange document.

#include <string>

#include "plinwark_support/json.hpp"

namespace plinwark_io::tarkocad::v3::types {

// A reference note: its layer and its text, both required. A member the
// note does not know is refused.
struct Annotation {
    std::string layer;
    std::string text;

    friend bool operator==(const Annotation&, const Annotation&) = default;
};

constexpr auto describe(plinwark_support::json::Tag<Annotation>) {
    namespace json = plinwark_support::json;
    return json::record<Annotation>("Annotation", json::field("layer", &Annotation::layer),
                                    json::field("text", &Annotation::text))
        .deny_unknown_fields();
}

}  // namespace plinwark_io::tarkocad::v3::types
