#pragma once
// The TABLES section of a DXF file: layers, linetypes, text and dimension
// styles, named views, user coordinate systems and tiled viewport
// configurations into the drawing's tables, plus the maps from table-record
// handles to names that the readers of the later sections need.
//
// The reader never fails and reports nothing: a record it cannot use is
// passed over, duplicate names are settled by each table's rule (layers,
// styles, views and coordinate systems: the later record replaces the entry
// in place; linetypes: the first definition stays), and record types that
// make no table entry (APPID, TABLE, ENDTAB, anything unknown) are ignored.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "dxf_dimvars.hpp"
#include "plinwark_doc/array.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_io::dxf_tables {

using plinwark_dxf::Tag;

// Handle key (trimmed, ASCII upper-cased) to record name.
using HandleNames = dxf_dimvars::HandleNames;

// What a BLOCK_RECORD says about its block.
struct BlockSettings {
    // Insertion units code, 0 to 255.
    std::uint8_t units = 0;
    bool explodable = true;

    friend bool operator==(const BlockSettings&, const BlockSettings&) = default;
};

// The part of the reading context that the TABLES reader fills and reads.
// A later insert under an existing key replaces the value.
struct Rx {
    // Filled here, keyed by handle key.
    HandleNames style_names;
    HandleNames block_names;
    HandleNames linetype_names;
    HandleNames layer_names;
    // Filled here, keyed by block name with ASCII letters upper-cased.
    std::map<std::string, BlockSettings, std::less<>> block_settings;
    // Associative array parameters of BLOCK_RECORDs, kept only when valid.
    std::map<std::string, plinwark_doc::array::ArrayParams, std::less<>> block_arrays;

    // Read here: plot style handle key to plot style name, filled from the
    // OBJECTS section before TABLES is read.
    HandleNames plot_style_names;
};

// Reads the tags of one TABLES section (between the section's name tag and
// its ENDSEC) into the drawing and the context. Snap and grid settings of
// the first active viewport replace the header values of the same names.
void tables(std::span<const Tag> tags, plinwark_doc::Drawing& drawing, Rx& rx);

// The handle key of a handle text: Unicode white space trimmed at both ends,
// ASCII letters upper-cased.
[[nodiscard]] std::string handle_key(std::string_view text);

}  // namespace plinwark_io::dxf_tables
