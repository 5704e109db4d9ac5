#pragma once
// Multileaders in DXF, reading side: the values of a MULTILEADER (or
// MLEADER) record's groups at its top level, in its context data and in
// its leader roots and lines (`parse`), and the document multileader made
// from them (`assemble`). Names that need the rest of the file (styles, the
// block of the content, attribute values) are left for later steps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_mleader {

using plinwark_dxf::Tag;

inline constexpr std::size_t MAX_ROOTS = 256;
inline constexpr std::size_t MAX_LINES = 4'096;
inline constexpr std::size_t MAX_VERTICES = 100'000;
inline constexpr std::size_t MAX_ATTRIBUTE_VALUES = 4'096;

// A point whose components were each read or not; an absent y or z counts
// 0 when the point is used.
struct MaybePoint {
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> z;

    [[nodiscard]] bool any() const { return x || y || z; }
    [[nodiscard]] plinwark_geom::Vec3 value() const { return {x.value_or(0.0), y.value_or(0.0), z.value_or(0.0)}; }
};

struct Root {
    MaybePoint connection;
    std::optional<double> dogleg;
    std::vector<std::vector<plinwark_geom::Vec3>> lines;
};

// What a multileader still needs once the OBJECTS section has been read.
struct Pending {
    std::optional<std::string> style_key;
    // (attribute definition handle key, value), in the record's order.
    std::vector<std::pair<std::string, std::string>> values;
};

struct Parsed {
    // Top level.
    std::optional<std::int64_t> line_type;
    std::optional<double> dogleg_length;
    std::optional<double> arrow_size;
    std::optional<std::int64_t> content_type;
    MaybePoint block_scale;
    std::optional<double> block_rotation;
    std::optional<std::int64_t> dogleg_enabled;
    std::optional<std::int64_t> left_attachment;
    std::optional<std::int64_t> right_attachment;
    std::optional<std::string> text_style_key;
    std::optional<std::string> block_key;
    // Context data.
    MaybePoint base;
    std::optional<double> text_height;
    std::optional<double> context_arrow_size;
    MaybePoint text_location;
    MaybePoint text_direction;
    std::optional<double> text_rotation;
    std::optional<double> text_width;
    std::optional<double> line_spacing;
    std::optional<std::int64_t> line_spacing_style;
    std::optional<std::int64_t> text_attachment;
    MaybePoint block_position;
    MaybePoint context_block_scale;
    std::optional<double> context_block_rotation;
    std::optional<std::int64_t> has_text;
    std::optional<std::int64_t> has_block;
    std::optional<std::string> contents;
    std::optional<std::string> context_text_style_key;
    std::optional<std::string> context_block_key;
    std::vector<Root> roots;

    Pending pending;
};

// The values of a record's groups. Never fails.
[[nodiscard]] Parsed parse(std::span<const Tag> tags);

// The handles a written multileader refers to.
struct Refs {
    // The MLEADERSTYLE object of its style.
    std::string style;
    // The text style of its text content, and the block record of its block
    // content, when known.
    std::optional<std::string> text_style;
    std::optional<std::string> block;
};

// The groups of a MULTILEADER record after its subclass marker: the
// context data (content, one leader root holding every leader line, the
// plane) and the entity-level properties, block attributes included.
[[nodiscard]] std::vector<Tag> entity_tags(const plinwark_doc::Drawing& drawing,
                                           const plinwark_doc::entity::MLeader& mleader, const Refs& refs);

// The document multileader of the parsed values: leaders, landing, dogleg,
// arrow size, and a text or block content with their placement. The text
// style stays "Standard" and the block name empty.
[[nodiscard]] plinwark_doc::entity::MLeader assemble(const Parsed& p);

}  // namespace plinwark_io::dxf_mleader
