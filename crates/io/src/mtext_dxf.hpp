#pragma once
// The multiline text payload of MTEXT records and of the embedded multiline
// part of ATTRIB and ATTDEF records, in both directions.
//
// Contents longer than one DXF value travel as groups 3 followed by a final
// group 1. Control characters are caret-encoded: "^I" a tab, "^J" a line
// feed, "^ " a literal caret. Columns, when present, follow a group 75 ahead
// of the embedded object data (the first group 101).
//
// Reading never fails: every missing or unreadable value has a stated
// default, and an unknown column type gives a text without columns.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/entity/text.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::mtext_dxf {

// Characters (Unicode scalar values) per written contents piece.
inline constexpr std::size_t CONTENTS_PIECE = 250;
// The most columns and column heights a text holds.
inline constexpr std::size_t MAX_COLUMNS = 1000;

// The MText of a payload. `extrusion_z` is the z of the record's extrusion
// direction (group 230); when it is below 0 the text is seen from below and
// its rotation and attachment are mirrored. The insertion point is taken as
// written.
[[nodiscard]] plinwark_doc::entity::MText mtext_from(std::span<const plinwark_dxf::Tag> tags, double extrusion_z);

// The multiline part of an attribute (its tags after the first group 101);
// none for an empty tag list.
[[nodiscard]] std::optional<plinwark_doc::entity::MultilineAttrib> multiline_attrib(
    std::span<const plinwark_dxf::Tag> tags, double extrusion_z);

// Undoes the caret codes of DXF contents, left to right.
[[nodiscard]] std::string decode_carets(std::string_view text);

// The contents as written: tab, line feed and caret caret-encoded, every other
// control character (carriage return included) dropped. Text without any of
// them comes back unchanged.
[[nodiscard]] std::string encode_contents(std::string_view contents);

// Encoded contents cut into the groups 3 and the final group 1 of a record.
// Empty contents give one empty group 1.
[[nodiscard]] std::vector<plinwark_dxf::Tag> contents_tags(std::string_view encoded);

// The column groups of a text: 75, 76, 78, 79, 48, 49, then one 50 per column
// height. Empty for a text without columns.
[[nodiscard]] std::vector<plinwark_dxf::Tag> column_tags(const plinwark_doc::entity::MText& mtext);

}  // namespace plinwark_io::mtext_dxf
