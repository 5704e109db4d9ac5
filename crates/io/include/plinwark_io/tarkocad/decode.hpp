#pragma once
// The reading side of the companion service's 2D exchange (versions 1 and
// 2): the records a received exchange document is read into.

#include <string>

#include "plinwark_support/json.hpp"

namespace plinwark_io::tarkocad::decode {

// A reference note of a received exchange: its layer and its text, both
// required. A member the note does not know is refused.
struct InputAnnotation {
    std::string layer;
    std::string text;

    friend bool operator==(const InputAnnotation&, const InputAnnotation&) = default;
};

constexpr auto describe(plinwark_support::json::Tag<InputAnnotation>) {
    namespace json = plinwark_support::json;
    return json::record<InputAnnotation>("InputAnnotation", json::field("layer", &InputAnnotation::layer),
                                         json::field("text", &InputAnnotation::text))
        .deny_unknown_fields();
}

}  // namespace plinwark_io::tarkocad::decode
