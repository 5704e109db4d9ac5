#pragma once
// The DXF writer: turns a drawing into the complete group-code tag list of a
// DXF file of release 2000 to 2018 (HEADER, CLASSES, TABLES, BLOCKS,
// ENTITIES, OBJECTS), which the tag layer writes as ASCII or binary DXF.
//
// Versions are numbered 0 AC1015 (2000), 1 AC1018 (2004), 2 AC1021 (2007),
// 3 AC1024 (2010), 4 AC1027 (2013), 5 AC1032 (2018). The header version
// decides $ACADVER and the header-dependent forms; the target version what
// the records are written for. A DXF save passes the same version twice.
//
// Nothing here fails. Entities of the kinds the writer does not write are
// left out of the file, and `left_out` says which and how many, so that a
// save can tell the user or refuse.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_write {

inline constexpr std::uint8_t R2000 = 0;
inline constexpr std::uint8_t R2004 = 1;
inline constexpr std::uint8_t R2007 = 2;
inline constexpr std::uint8_t R2010 = 3;
inline constexpr std::uint8_t R2013 = 4;
inline constexpr std::uint8_t R2018 = 5;

// The $ACADVER text of a version ("AC1015" ... "AC1032"); versions above 5
// count as 5.
[[nodiscard]] std::string_view version_text(std::uint8_t version);

// The tag list of the file, from (0, "SECTION") to (0, "EOF").
[[nodiscard]] std::vector<plinwark_dxf::Tag> tags_for(const plinwark_doc::Drawing& drawing, std::uint8_t header_version,
                                                      std::uint8_t target_version);

// The DXF file of a version (header and target alike), ASCII or binary:
// the bytes `plinwark_dxf::write_ascii_as` and `write_binary` give for
// `tags_for(drawing, version, version)`, text as UTF-8 from 2007 on. The
// tags are kept in a compact form on the way, so a save touches far less
// memory than the tag list would take.
[[nodiscard]] std::string write_ascii(const plinwark_doc::Drawing& drawing, std::uint8_t version);
[[nodiscard]] std::string write_binary(const plinwark_doc::Drawing& drawing, std::uint8_t version);

// The DXF text from which a DWG file of that version is made: written with
// header version 2000 and the DWG version as target, in the text form of
// files before 2007.
[[nodiscard]] std::string dwg_bridge(const plinwark_doc::Drawing& drawing, std::uint8_t dwg_version);

// An entity's DXF type name and its own groups (without owner and reactor
// groups, without subordinate records), as a 2018 file would write them.
[[nodiscard]] std::pair<std::string, std::vector<plinwark_dxf::Tag>> entity_groups(
    const plinwark_doc::Drawing& drawing, const plinwark_doc::entity::Entity& entity);

// Appends the six extended-data tags that mark a style record annotative:
// 1001 "AcadAnnotative", 1000 "AnnotativeData", 1002 "{", 1070 1, 1070 1,
// 1002 "}".
void annotative_xdata(std::vector<plinwark_dxf::Tag>& tags);

// The sheet size (width, height, in drawing units) of a layout, for the
// overall paper-space viewport the writer adds in front of the layout's
// first viewport; none when the layout has no sheet. Paper sizes belong to
// the renderer, which this package does not call: a layer above both
// installs the source. Without one every sheet is 12 by 9.
using SheetSource = std::optional<std::pair<double, double>> (*)(const plinwark_doc::Drawing& drawing,
                                                                 std::string_view layout);
void set_sheet_source(SheetSource source);

// What the renderer computes of a dimension for the writer: the measured
// value and default text position the DIMENSION record carries, and the
// drawn form a regenerated dimension block holds (polylines, filled
// polygons, one text run).
struct DimGeometry {
    double measurement = 0.0;
    plinwark_geom::Vec2 text_position;
    std::vector<std::vector<plinwark_geom::Vec2>> polylines;
    std::vector<std::vector<plinwark_geom::Vec2>> fills;
    std::string text;
    plinwark_geom::Vec2 text_at;
    double text_rotation = 0.0;
    double text_height = 0.0;
};

// For the record: the geometry with the named style (no per-dimension
// overrides) and DIMSCALE; for a block: the dimension as drawn in the
// drawing, overrides applied.
enum class DimGeometryUse : std::uint8_t { Record, Block };

// Dimension geometry belongs to the renderer, which this package does not
// call: a layer above both installs the source. Without one a DIMENSION
// record carries its stored measurement and text midpoint, and a
// regenerated dimension block is empty.
using DimGeometrySource = std::optional<DimGeometry> (*)(const plinwark_doc::Drawing& drawing,
                                                         const plinwark_doc::entity::Dimension& dimension,
                                                         DimGeometryUse use);
void set_dim_geometry_source(DimGeometrySource source);

// What the renderer computes of a table for the writer: the drawn form its
// anonymous block holds (cell fills with their colours, border pieces, cell
// texts), in drawing coordinates, and which cells a merged cell covers.
struct TableFill {
    std::array<plinwark_geom::Vec2, 4> corners{};
    plinwark_color::Color color;
};
struct TableLine {
    plinwark_geom::Vec2 from;
    plinwark_geom::Vec2 to;
};
struct TableText {
    std::string text_style;
    std::string text;
    plinwark_geom::Vec2 position;
    double height = 0.0;
    plinwark_color::Color color;
    // 1 top left ... 5 middle centre ... 9 bottom right.
    std::uint8_t attach = 1;
};
struct TableGeometry {
    std::vector<TableFill> fills;
    std::vector<TableLine> lines;
    std::vector<TableText> texts;
    // [row][column]: true where another cell's merge hides the cell; rows
    // or columns missing here count as not covered.
    std::vector<std::vector<bool>> covered;
};

// Table geometry belongs to the renderer, which this package does not call:
// a layer above both installs the source. Without one a table's "*T" block
// is empty and no cell counts as covered.
using TableGeometrySource = std::optional<TableGeometry> (*)(const plinwark_doc::Drawing& drawing,
                                                             const plinwark_doc::entity::Table& table);
void set_table_geometry_source(TableGeometrySource source);

// Whether entities of this kind are written; the others are left out.
[[nodiscard]] bool writes_kind(plinwark_doc::entity::KindId id);

// Entities a file of this drawing leaves out, by kind (the stored kind name,
// such as "dimension"), in kind order; kinds with none are not listed.
struct LeftOut {
    std::string kind;
    std::uint64_t count = 0;

    friend bool operator==(const LeftOut&, const LeftOut&) = default;
};
[[nodiscard]] std::vector<LeftOut> left_out(const plinwark_doc::Drawing& drawing);

// What a file of this drawing and version leaves out of the content kept
// from the file it was read from: entities of unknown types that find no
// place (their space or block is not written) or whose type cannot be
// written, kept objects nothing written reaches any more, kept classes
// without a name, and kept groups whose code does not fit 16 bits (left out
// of ASCII and binary files alike).
struct PreservedLeftOut {
    std::uint64_t unplaced_entities = 0;
    std::uint64_t objects_dropped = 0;
    std::uint64_t unnamed_classes = 0;
    std::uint64_t wide_codes = 0;

    friend bool operator==(const PreservedLeftOut&, const PreservedLeftOut&) = default;
};
[[nodiscard]] PreservedLeftOut preserved_left_out(const plinwark_doc::Drawing& drawing, std::uint8_t version);

}  // namespace plinwark_io::dxf_write
