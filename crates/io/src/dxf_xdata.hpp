#pragma once
// The program's own extension data in DXF: the PLINWARK XDATA group on
// entities, table records and objects, and the text of the PLINWARK_*
// records of the root dictionary.
//
// Shared pieces: finding one application's group among the XDATA of several
// (`xdata`), finding a named list inside it (`xdata_list`), cutting a JSON
// payload into DXF-sized chunks (`json_chunks`) and gathering the text of a
// PLINWARK_* record (`xrecord_text`).
//
// Builders and readers of the single-record lists: "ASSOC", "MARKS" and
// "ARCLEN" on dimensions, "VPFROZEN" and "VPCOLORS" on viewports, "ARRAY" on
// block records. Builders give the items only; the writer puts the 1001
// PLINWARK tag in front of them. Readers take the list that `xdata_list`
// found and never fail: what breaks a rule is dropped, the rest is kept.
//
// Written values follow one convention: texts, names and chunks as 1000,
// braces as 1002, handles as 1005 in upper-case hexadecimal, points as 1010,
// 1020, 1030, reals as 1040, small integers as 1070, counts as 1071 clamped
// to 2,147,483,647; a real that is not finite is written as 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/entity/annotation.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_ext {

using plinwark_dxf::Tag;

// The application name of the program's XDATA group.
inline constexpr std::string_view APP = "PLINWARK";

// Largest piece of a drawing-wide JSON payload, in characters.
inline constexpr std::size_t CHUNK_CHARS = 250;
// Weight budget of one 1000 item of the array payload. An ASCII character
// weighs 1, another character of the Basic Multilingual Plane 7 and any other
// character 14: the length each may take once escaped as \U+XXXX in an ASCII
// file.
inline constexpr std::size_t ARRAY_ITEM_WEIGHT = 240;
// Text of a PLINWARK_* record beyond which gathering stops and a JSON payload
// is dropped.
inline constexpr std::size_t MAX_RECORD_TEXT_BYTES = 67'108'864;

// Caps of the list readers on untrusted input.
inline constexpr std::size_t MAX_ASSOCIATIONS = 4'096;
inline constexpr std::size_t MAX_MARKS_TAGS = 4'096;
inline constexpr std::size_t MAX_FROZEN_TAGS = 4'096;
inline constexpr std::size_t MAX_COLOR_TAGS = 8'192;
inline constexpr std::size_t MAX_ARRAY_TAGS = 4'096;
// Breaks written per dimension.
inline constexpr std::size_t MAX_BREAKS_WRITTEN = 512;

// ------------------------------------------------------------- lookups

// The group of one application: the tags after the first 1001 tag whose
// trimmed text equals `app` (ASCII case ignored), up to the next 1001 tag or
// the end. Empty when there is no such tag.
[[nodiscard]] std::span<const Tag> xdata(std::span<const Tag> tags, std::string_view app);

// The items of the named list in a group: the first 1000 tag whose trimmed
// text equals `name` (ASCII case ignored) must be followed by a 1002 "{";
// the items run to the matching 1002 "}" (nested braces are items), or to
// the end when the list is never closed. Empty when the name is missing or
// not followed by "{"; a later tag of the same name is not looked at.
[[nodiscard]] std::span<const Tag> xdata_list(std::span<const Tag> group, std::string_view name);

// ------------------------------------------------------ JSON chunk scheme

// Cuts a compact JSON text into the pieces of a PLINWARK_* record: every
// escaped backslash pair becomes \u005c (so no doubled backslash reaches the
// DXF text), then the text is cut every 250 characters (not bytes). An empty
// text gives no pieces.
[[nodiscard]] std::vector<std::string> json_chunks(std::string_view json);

// The text of a PLINWARK_* record: the texts of its group 1 and 3 tags
// joined in file order. Gathering stops before a piece once the text holds
// more than MAX_RECORD_TEXT_BYTES.
[[nodiscard]] std::string xrecord_text(std::span<const Tag> record);

// The text of a PLINWARK_* record that carries JSON, or none when it is
// longer than MAX_RECORD_TEXT_BYTES and so must be dropped.
[[nodiscard]] std::optional<std::string> xrecord_json_text(std::span<const Tag> record);

// -------------------------------------------------------------- builders

// "ASSOC": every association as a braced group of point, handle, snap index
// and the snap's value.
[[nodiscard]] std::vector<Tag> assoc_xdata(std::span<const plinwark_doc::entity::DimAssoc> assoc);

// "MARKS": jog line, jogged-radius points, the first 512 breaks and the
// inspection label; empty when none of them is present.
[[nodiscard]] std::vector<Tag> marks_xdata(const plinwark_doc::entity::DimMarks& marks);

// "ARCLEN": the arc-length dimension's point (p15).
[[nodiscard]] std::vector<Tag> arclen_xdata(const plinwark_geom::Vec3& p);

// "VPFROZEN": the names of the layers frozen in a viewport.
[[nodiscard]] std::vector<Tag> frozen_xdata(std::span<const std::string> layers);

// "VPCOLORS": layer name and colour display name, pair by pair.
[[nodiscard]] std::vector<Tag> layer_colors_xdata(
    std::span<const std::pair<std::string, plinwark_color::Color>> colors);

// "ARRAY": the array parameters as JSON, backslash pairs rewritten, cut into
// 1000 items by the weight budget. Empty when the parameters do not
// serialise.
[[nodiscard]] std::vector<Tag> array_xdata(const plinwark_doc::array::ArrayParams& params);

// The items of a dimension's PLINWARK group in their written order: "ARCLEN"
// for an arc-length dimension, "ASSOC" when it has associations, "MARKS"
// when it has marks. Empty when the dimension needs no group.
[[nodiscard]] std::vector<Tag> dimension_items(const plinwark_doc::entity::Dimension& dim);

// The items of a viewport's PLINWARK group: "VPFROZEN" then "VPCOLORS", each
// only when its list is not empty. Empty when the viewport needs no group.
[[nodiscard]] std::vector<Tag> viewport_items(const plinwark_doc::entity::Viewport& vp);

// --------------------------------------------------------------- readers

// The associations of an "ASSOC" list, at most MAX_ASSOCIATIONS. An
// association with an unknown point name, no valid handle or an unusable
// snap is dropped.
[[nodiscard]] std::vector<plinwark_doc::entity::DimAssoc> read_assoc(std::span<const Tag> list);

// The marks of a "MARKS" list, starting from empty marks: accepted breaks
// are appended in order, an accepted jog line, jogged-radius pair or
// inspection label replaces the one before it. Only the first
// MAX_MARKS_TAGS tags are examined. The oblique angle is never set here.
[[nodiscard]] plinwark_doc::entity::DimMarks read_marks(std::span<const Tag> list);

// The point of an "ARCLEN" list, or none when its x or y is missing or not
// finite. A missing or unusable z reads as 0.
[[nodiscard]] std::optional<plinwark_geom::Vec3> read_arclen(std::span<const Tag> list);

// The layer names of a "VPFROZEN" list (1000 tags among the first
// MAX_FROZEN_TAGS).
[[nodiscard]] std::vector<std::string> read_frozen(std::span<const Tag> list);

// The colour overrides of a "VPCOLORS" list: the 1000 texts among the first
// MAX_COLOR_TAGS taken in pairs; a pair whose colour does not parse is
// dropped, an odd last text is ignored.
[[nodiscard]] std::vector<std::pair<std::string, plinwark_color::Color>> read_layer_colors(std::span<const Tag> list);

// The array parameters of an "ARRAY" list: the 1000 texts among the first
// MAX_ARRAY_TAGS joined and read as a JSON object; none when that fails.
// Whether the parameters are usable is the caller's check.
[[nodiscard]] std::optional<plinwark_doc::array::ArrayParams> read_array(std::span<const Tag> list);

}  // namespace plinwark_io::dxf_ext
