#pragma once
// Multiline styles in DXF, writing side: which MLINESTYLE objects a file
// must carry (the drawing's styles, STANDARD first when the drawing lacks
// it, and one style for every multiline whose style the drawing does not
// hold), the handle each gets, and the tags of the ACAD_MLINESTYLE
// dictionary with its objects.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_mline {

// The styles to write, each with its handle, and the dictionary's handle.
struct Plan {
    std::string dictionary;
    std::vector<std::pair<plinwark_doc::entity::MLineStyle, std::string>> styles;

    // The handle for a multiline's style name (trimmed, ASCII case ignored),
    // else the STANDARD style's, else "0".
    [[nodiscard]] std::string handle(std::string_view name) const;
};

// Plans the styles over the drawing and the entities about to be written,
// drawing the dictionary's handle and then one per style from `new_handle`.
[[nodiscard]] Plan plan(const plinwark_doc::Drawing& drawing,
                        std::span<const plinwark_doc::entity::Entity* const> entities,
                        const std::function<std::string()>& new_handle);

// The groups of an MLINE record after its subclass marker: style name (cut
// to 32 characters), the style's handle `style_handle`, scale,
// justification, flags, counts, start point, then per vertex its point,
// segment direction, miter and each element's parameters (the visible runs
// left by the vertex's cuts).
[[nodiscard]] std::vector<plinwark_dxf::Tag> entity_tags(const plinwark_doc::entity::MLine& ml,
                                                         std::string_view style_handle);

// The ACAD_MLINESTYLE dictionary, owned by `owner`, and its MLINESTYLE
// objects.
[[nodiscard]] std::vector<plinwark_dxf::Tag> objects(const Plan& plan, std::string_view owner);

// The most MLINESTYLE objects read, and elements read per style.
inline constexpr std::size_t MAX_STYLES = 10'000;
inline constexpr std::size_t MAX_ELEMENTS = 16;

// Most vertices, parameter lists per vertex, values per list and cuts per
// vertex an MLINE record gives.
inline constexpr std::size_t MAX_VERTICES = 100'000;
inline constexpr std::size_t MAX_PARAM_VALUES = 2'002;
inline constexpr std::size_t MAX_CUTS = 1'000;

// A multiline from the groups of an MLINE record: its style name, scale,
// justification, flags and vertices, the element parameters turned into
// cuts, and a style copy whose element offsets come from the first
// vertex's parameters (until `resolve` finds the named style).
[[nodiscard]] plinwark_doc::entity::MLine read_entity(std::span<const plinwark_dxf::Tag> tags);

// Reads the MLINESTYLE objects of the sections named "OBJECTS" into the
// drawing: a style named like one of the drawing's (ASCII case ignored)
// replaces it whole, any other is appended; then every multiline of the
// drawing whose style is now known with as many elements takes a copy of
// it. A style with a blank name is dropped. Reports nothing.
void resolve(std::span<const plinwark_dxf::SectionView> sections, plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::dxf_mline
