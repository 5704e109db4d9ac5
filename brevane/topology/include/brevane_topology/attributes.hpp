#pragma once
// Named, typed values a solid attaches to its elements by stable id, per
// element kind. The kernel carries them whole: copied with the solid and
// stored with its compressed form.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <plinwark_support/json/value.hpp>

#include "brevane_core/fault.hpp"

namespace brevane_topology::attributes {

struct AttributeValue {
    using Vec3 = std::array<double, 3>;
    using Color = std::array<float, 4>;
    using IdSet = std::vector<std::uint64_t>;
    // F32, F64, Vec3, Color, Bool, String, IdSet.
    std::variant<float, double, Vec3, Color, bool, std::string, IdSet> v;
    friend bool operator==(const AttributeValue&, const AttributeValue&) = default;
};

struct Attribute {
    std::map<std::uint64_t, AttributeValue> values;
    friend bool operator==(const Attribute&, const Attribute&) = default;
};

struct ElementAttributes {
    std::map<std::string, Attribute> attrs;
    friend bool operator==(const ElementAttributes&, const ElementAttributes&) = default;
};

struct SolidAttributes {
    ElementAttributes vertices, edges, faces, trim_curves, iso_parameters;

    // Present when any of the five maps names an attribute.
    bool any() const {
        return !vertices.attrs.empty() || !edges.attrs.empty() || !faces.attrs.empty() || !trim_curves.attrs.empty() ||
               !iso_parameters.attrs.empty();
    }
    friend bool operator==(const SolidAttributes&, const SolidAttributes&) = default;
};

plinwark_support::json::Value to_json(const SolidAttributes& a);
brevane_core::Result<SolidAttributes> solid_attributes_from_json(const plinwark_support::json::Value& v);

}  // namespace brevane_topology::attributes
