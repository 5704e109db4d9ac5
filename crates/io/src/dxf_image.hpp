#pragma once
// Raster images in DXF, reading side: the IMAGE entity's own groups, and
// the binding of each image to its IMAGEDEF object (picture path, name from
// the dictionaries, pixel size and resolution units) once the OBJECTS
// section has been read.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_image {

using plinwark_dxf::Tag;

// Clip boundary points read of one image.
inline constexpr std::size_t MAX_CLIP_POINTS = 100'000;

// What an IMAGEDEF object gives its images.
struct Def {
    std::optional<plinwark_geom::Vec2> pixel_size;
    std::string name;
    std::string path;
    std::uint8_t resolution_units = 0;
};

// An image from the groups of an IMAGE record, with an empty path and name.
[[nodiscard]] plinwark_doc::entity::Image read_entity(std::span<const Tag> tags);

// The definition key of an IMAGE record: its first group 340, trimmed and
// upper-cased; none without one.
[[nodiscard]] std::optional<std::string> definition_key(std::span<const Tag> tags);

// Entity handle to the definition it is bound to.
using Bindings = std::unordered_map<std::uint64_t, Def>;

// Binds images (entity handle and definition key, in file order; a later
// entry for a handle replaces an earlier one) to the IMAGEDEF objects of
// the sections named "OBJECTS", named by the entries of every dictionary.
[[nodiscard]] Bindings resolve(std::span<const std::pair<std::uint64_t, std::string>> images,
                               std::span<const plinwark_dxf::SectionView> sections);

// Gives every bound image of the store its definition's path, name, pixel
// size (when the definition has one) and resolution units. True when an
// image was changed.
bool fill(plinwark_doc::store::EntityStore& store, const Bindings& bindings);

// ------------------------------------------------------------ write side

// One picture definition to write and the images that use it.
struct PlannedDef {
    std::string handle;
    // Unique among the plan's definitions, ASCII case ignored.
    std::string name;
    // The image name as stored: with the path, what images share a
    // definition by.
    std::string key_name;
    std::string path;
    plinwark_geom::Vec2 size;
    plinwark_geom::Vec2 pixel_size;
    std::uint8_t resolution_units = 0;
    // (reactor handle, image entity handle), in order.
    std::vector<std::pair<std::string, std::uint64_t>> reactors;
};

// The definitions, reactors, dictionary and raster variables of one write.
struct Plan {
    std::vector<PlannedDef> defs;
    std::string dictionary;
    std::string variables;
    // Image entity handle -> (definition handle, reactor handle).
    std::unordered_map<std::uint64_t, std::pair<std::string, std::string>> images;

    [[nodiscard]] bool empty() const { return defs.empty(); }
};

// Plans the images among the entities about to be written: images of the
// same path and name share a definition; each image gets a reactor. Handles
// come from `new_handle`; no image, no handle taken.
[[nodiscard]] Plan plan(std::span<const plinwark_doc::entity::Entity* const> entities,
                        const std::function<std::string()>& new_handle);

// The groups of an IMAGE record after its subclass marker.
[[nodiscard]] std::vector<Tag> entity_tags(const plinwark_doc::entity::Image& image, std::string_view definition,
                                           std::string_view reactor);

// The image dictionary, the definitions with their reactors and the raster
// variables, owned by `owner`; nothing for an empty plan.
[[nodiscard]] std::vector<Tag> objects(const Plan& plan, std::string_view owner);

}  // namespace plinwark_io::dxf_image
