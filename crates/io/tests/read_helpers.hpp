#pragma once
// Helpers shared by the reader tests of this package: ASCII DXF text written
// from groups, the handles of entities in order, and a look-up of a layer.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/store.hpp"

namespace io_test {

// One group as it stands in an ASCII DXF file.
struct G {
    int code;
    std::string_view value;
};

// The ASCII DXF text of the groups, each as its code line and value line.
inline std::string dxf_text(std::initializer_list<G> groups) {
    std::string out;
    for (const G& g : groups) {
        out += std::to_string(g.code);
        out += '\n';
        out += g.value;
        out += '\n';
    }
    return out;
}

// The handles of the entities, in their order.
inline std::vector<std::uint64_t> handles(const std::vector<plinwark_doc::entity::Entity>& entities) {
    std::vector<std::uint64_t> out;
    for (const auto& e : entities) out.push_back(e.handle.value);
    return out;
}
inline std::vector<std::uint64_t> handles(const plinwark_doc::store::EntityStore& store) {
    std::vector<std::uint64_t> out;
    for (const auto& e : store) out.push_back(e->handle.value);
    return out;
}

// True when the drawing has a layer of exactly this name.
inline bool has_layer(const plinwark_doc::Drawing& d, std::string_view name) {
    for (const auto& l : d.layers) {
        if (l.name == name) return true;
    }
    return false;
}

}  // namespace io_test
