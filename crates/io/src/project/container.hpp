#pragma once
// The project object in file order, written through any serializer: the
// writer's text, the byte count of the persistence check.

#include <cstdint>
#include <optional>
#include <string>

#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_io::project::container {

template <class S>
void write(S& s, const plinwark_doc::Drawing& d, std::uint32_t version, const std::optional<std::string>& note) {
    s.begin_object();
    s.field("format");
    s.string(FORMAT);
    s.field("version");
    s.u64(version);
    s.field("solid_units");
    s.string("mm");
    if (holds_meshes(d)) {
        s.field("mesh_units");
        s.string("mm");
    }
    s.field("drawing");
    plinwark_support::json::Codec<plinwark_doc::Drawing>::write(s, d);
    if (note) {
        s.field("recovery_note");
        s.string(*note);
    }
    s.end_object();
}

}  // namespace plinwark_io::project::container
