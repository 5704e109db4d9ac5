#pragma once
// The solid document of a drawing: its solid parts (bodies) and the counter
// from which new body identifiers are taken. Every drawing owns exactly one
// Model; a new one has no bodies and next_id 1.
//
// JSON form (json.hpp; compact, members in this order):
//   Model  {"bodies":[body..],"next_id":n}
//   Body   {"id":n,"name":"..","topology":{..},"feature":recipe or null,
//           "placement":{"matrix":[[..],[..],[..]]},"material":{..}}
// A body leaves out the identity placement and an absent material. Reading
// takes the members in any order and refuses unknown and repeated keys; the
// array forms [bodies, next_id] and [id, name, topology, feature, placement,
// material] (the last two may be left off) are accepted as well.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/feature.hpp"
#include "plinwark_solid/part_material.hpp"
#include "plinwark_solid/placement.hpp"

#include "plinwark_support/json/value.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_solid {

namespace sj = plinwark_support::json;

// One solid part.
struct Body {
    // Identifier inside its model: never 0, unique, below the model's next_id.
    std::uint64_t id = 0;
    // Display name.
    std::string name;
    // The stored exact kernel solid, kept as the JSON value it is.
    sj::Value topology{};
    // The recipe that built the solid; none when only the topology is kept.
    std::optional<Feature> feature{};
    // Where the stored solid stands in the drawing.
    Placement placement{};
    std::optional<PartMaterial> material{};

    // Compares id, name byte for byte, topology as JSON values (numbers of
    // different kinds differ, so 1 and 1.0 are not equal), the recipe, the
    // twelve placement numbers (-0 equals 0, a NaN equals nothing) and the
    // material, stopping at the first difference.
    friend bool operator==(const Body&, const Body&) = default;
};

// A body's identifier and name: id not 0; name 1 to 256 bytes with no C0
// control, DEL or C1 control character.
Check identity(std::uint64_t id, std::string_view name);

// The solid document. Bodies are shared: copying a model copies references,
// and a body held by a model is never changed in place.
struct Model {
    std::vector<plinwark_support::Shared<Body>> bodies;
    // The identifier the next new body receives.
    std::uint64_t next_id = 1;

    // Takes the next body identifier; refuses next_id 0 and the largest
    // 64-bit value, leaving the model unchanged.
    SolidResult<std::uint64_t> allocate_id();

    // Compares bodies by content, in list order, and next_id.
    friend bool operator==(const Model&, const Model&) = default;
};

}  // namespace plinwark_solid
