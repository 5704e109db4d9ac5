#pragma once
// The OBJECTS section of a DXF file: the plot style names that the TABLES
// and entity readers need while they read, the records collected from every
// OBJECTS section while the sections are walked (`Objects`), the look-up of
// the program's own XRECORDs by dictionary name, and the application of the
// collected scales, layout views and groups to the drawing.
//
// Nothing here fails or reports: a record that breaks a rule or arrives
// when its list is full is passed over, and the rest is still used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dxf_tables.hpp"
#include "plinwark_doc/anno.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_objects {

using plinwark_doc::entity::Handle;
using plinwark_dxf::Section;
using plinwark_dxf::SectionView;
using plinwark_dxf::Tag;

// Annotation scales collected.
inline constexpr std::size_t MAX_SCALES = 1'000;
// Entries of the plot style dictionary looked at.
inline constexpr std::size_t MAX_PLOT_STYLE_ENTRIES = 100'000;
// Unicode scalar values kept of a plot style name.
inline constexpr std::size_t MAX_PLOT_STYLE_NAME_CHARS = 255;
// Bytes of an annotation scale name.
inline constexpr std::size_t MAX_SCALE_NAME_BYTES = 255;
// Every other collected list or map, the pairs of one draw-order table and
// the members of one group.
inline constexpr std::size_t MAX_ENTRIES = 1'000'000;

// One dictionary entry: the name as written and the handle key of the
// object it names.
struct DictEntry {
    std::string name;
    std::string handle;

    friend bool operator==(const DictEntry&, const DictEntry&) = default;
};

// The entries of one dictionary record, in order: a group 3 sets the pending
// name (replacing an earlier pending one); a group 350 or 360 met while a
// name is pending makes an entry and clears it; anything else is passed
// over.
[[nodiscard]] std::vector<DictEntry> dictionary_entries(std::span<const Tag> tags);

// Plot style handle key to plot style name, from the first section named
// "OBJECTS" (the others are not looked at): the entries of the dictionary
// that the root dictionary (the first DICTIONARY record) enters as
// "ACAD_PLOTSTYLENAME" (ASCII case ignored), at most the first
// MAX_PLOT_STYLE_ENTRIES of them. Names empty after trimming are passed
// over, longer names are cut to MAX_PLOT_STYLE_NAME_CHARS, and a later entry
// for the same handle replaces the earlier one. Empty when any link of the
// chain is missing.
[[nodiscard]] dxf_tables::HandleNames plot_style_names(std::span<const SectionView> sections);

// A record kept whole with its handle key.
struct KeyedRecord {
    std::string key;
    std::vector<Tag> tags;

    friend bool operator==(const KeyedRecord&, const KeyedRecord&) = default;
};

// The stored view of a layout's paper space, from the layout's own
// extension data.
struct LayoutView {
    std::string name;
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;

    friend bool operator==(const LayoutView&, const LayoutView&) = default;
};

// A draw-order table: the handle key of the block record it orders and its
// entity handle -> sort handle pairs.
struct SortTable {
    std::string owner;
    std::unordered_map<Handle, Handle> order;

    friend bool operator==(const SortTable&, const SortTable&) = default;
};

// Handle key -> entry name over the entries of every dictionary, in the
// order the keys were first entered. A later entry for a key replaces the
// name in place.
class DictEntries {
public:
    // Inserts or replaces; passed over once the map holds MAX_ENTRIES keys.
    void insert(std::string key, std::string name);
    // The name entered for the key, or null.
    [[nodiscard]] const std::string* find(std::string_view key) const;
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    // (key, name) pairs in the order of the map.
    [[nodiscard]] std::span<const std::pair<std::string, std::string>> entries() const noexcept { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

// The OBJECTS records the reader uses after the section walk.
struct Objects {
    std::vector<plinwark_doc::anno::AnnoScale> scales;
    std::vector<KeyedRecord> table_styles;
    std::vector<std::vector<Tag>> dim_assocs;
    std::vector<KeyedRecord> mleader_styles;
    std::vector<KeyedRecord> groups;
    std::vector<LayoutView> layout_views;
    std::vector<SortTable> sort_tables;
    DictEntries dict_entries;
    std::unordered_map<std::string, std::vector<Tag>> xrecords;

    // The text of the XRECORD entered under exactly this name in some
    // dictionary (the first such entry in map order): its group 1 and 3
    // texts joined in order, gathering stopping once the text is longer than
    // 67,108,864 bytes. None when no entry has the name or its record is
    // missing.
    [[nodiscard]] std::optional<std::string> xrecord_text(std::string_view name) const;
};

// Collects the records of one OBJECTS section (its tags between the name tag
// and ENDSEC) into `objects`, appending to what earlier sections gave:
// SCALE, GROUP, TABLESTYLE, MLEADERSTYLE, DIMASSOC, XRECORD, DICTIONARY,
// the view of LAYOUT and SORTENTSTABLE. Other record types are passed over.
void collect(std::span<const Tag> tags, Objects& objects);

// Applies the collected annotation scales, layout views and groups to the
// drawing, consuming the collection:
// - scales: a non-empty list replaces the drawing's; otherwise a header
//   MEASUREMENT reading as the integer 1 puts the metric list in place;
// - layout views: each sets the view of the first layout named exactly so;
// - groups (only when some dictionary entry was collected): each group the
//   dictionaries name replaces the drawing's group of that name (ASCII case
//   ignored) in place, or is appended;
// - the program's records: the current multileader style first, then, after
//   the groups, the constraints, the annotation scales, the layer states and
//   the plot style tables (see dxf_ext.hpp).
void apply(Objects objects, plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::dxf_objects
