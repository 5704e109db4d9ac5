#pragma once
// The BLOCKS section of a DXF file: the external-reference paths named by
// BLOCK records, the walk that cuts the section into block definitions
// (BLOCK record, entity records, ENDBLK), and the creation of the drawing's
// block definitions once every section has been read. The two kinds of
// space block ("*MODEL_SPACE", "*PAPER_SPACE...") never become definitions:
// their contents go to model space or to a layout.
//
// Nothing here fails; records the walk cannot use are counted.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "dxf_layouts.hpp"
#include "dxf_tables.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_blocks {

using plinwark_doc::array::ArrayParams;
using plinwark_doc::entity::Entity;
using plinwark_dxf::Section;
using plinwark_dxf::SectionView;
using plinwark_dxf::Tag;

// Block-type flag bits kept from group 70.
inline constexpr std::int64_t XREF_BIT = 4;
inline constexpr std::int64_t OVERLAY_BIT = 8;

// Block names whose keys are the name with ASCII letters upper-cased.
using BlockNameSet = std::set<std::string, std::less<>>;

// The part of the reading context the block readers fill and read; every
// key is a block name with ASCII letters upper-cased.
struct BlockRx {
    // Block name -> path of the external reference, filled from BLOCK records.
    std::map<std::string, std::string, std::less<>> xref_paths;
    // Blocks whose definitions the drawing does not receive.
    BlockNameSet superseded_blocks;
    // Blocks that block references and multileader contents use.
    BlockNameSet inserted_blocks;
};

// One BLOCK record with the entities read between it and its ENDBLK.
struct BlockRead {
    std::string name;
    plinwark_doc::tables::Vec3 base;
    std::string description;
    std::vector<Entity> entities;
    // Group 70 reduced to XREF_BIT and OVERLAY_BIT.
    std::int64_t xref_flags = 0;

    friend bool operator==(const BlockRead&, const BlockRead&) = default;
};

// Reads the header of a BLOCK record (its tags without the leading group 0):
// name, base point, description and external-reference flags, no entities.
[[nodiscard]] BlockRead read_block(std::span<const Tag> tags);

// Turns the entity records of one definition into entities, adding the
// records it passes over to the counter.
using EntityParser = std::function<std::vector<Entity>(std::span<const SectionView> records, std::uint64_t& skipped)>;

// Reads one BLOCKS section (its tags between the name tag and ENDSEC):
// records external-reference paths in `rx`, then appends a definition per
// BLOCK record to `out`. A BLOCK takes the records up to the next ENDBLK, or
// to the end of the section when none follows. Returns the number of
// records passed over outside definitions plus those the parser passed over
// (a stray ENDBLK is not counted).
std::uint64_t read_blocks(std::span<const Tag> tags, const EntityParser& parse, BlockRx& rx,
                          std::vector<BlockRead>& out);

// Synchronises a copy of array parameters with the entities of its block;
// none when they do not fit.
using ArraySync = std::function<std::optional<ArrayParams>(ArrayParams, const plinwark_doc::store::EntityStore&)>;

// The synchronisation the DXF reader uses: the copy takes its block names
// from the block's references (ArrayParams::sync_names) and is kept only
// when they make up the array's items.
[[nodiscard]] std::optional<ArrayParams> sync_array(ArrayParams params,
                                                    const plinwark_doc::store::EntityStore& entities);

// True for a name that equals one of the standard dimension arrowhead block
// names, ASCII case ignored (names of 16 bytes or more never do).
[[nodiscard]] bool is_arrowhead_name(std::string_view name);

// Creates the drawing's block definitions from the definitions read, in
// order. Space blocks are placed through `map`; superseded blocks and
// arrowhead blocks that nothing inserts are dropped; the rest take their
// settings and array parameters from `tables`, their path from `rx` (whose
// entry is consumed), and replace a definition stored under the same name.
// External references keep no entities. Without `sync` no block gets array
// parameters.
void create_blocks(std::vector<BlockRead> read, plinwark_doc::Drawing& drawing, const dxf_tables::Rx& tables,
                   BlockRx& rx, const dxf_layouts::LayoutMap& map, const ArraySync& sync);

}  // namespace plinwark_io::dxf_blocks
