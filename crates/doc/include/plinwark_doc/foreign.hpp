#pragma once
// What a drawing read from a DXF or DWG file carries that the document
// model has no record for (registered classes, non-graphical objects,
// dictionary entries, extension dictionaries, reactors, extended data,
// colour-book colours, the data-store section), kept as raw group codes so
// that writing the drawing out again reproduces it.
//
// JSON form (foreign_json.hpp): every member is always written, in declared
// order:
//   Foreign        {"classes":[[tag..]..],"objects":[..],"dictionary":[[name,h]..],
//                   "entities":{"h":extra..},"records":[[[type,name],extra]..],
//                   "targets":{"h":[type,name]..},"data_store":[tag..]}
//   ForeignExtra   {"xdict":h|null,"reactors":[h..],"xdata":[tag..],
//                   "color_book":[true colour,name]|null,"props":[tag..]}
//   ForeignObject  {"handle":h,"kind":"..","tags":[tag..]}
// Handles are plain integers, and decimal digits in quotes as object keys.
// Reading takes members in any order and skips unknown ones; all members
// are required except xdict and color_book (missing or null: absent).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/entity/common.hpp"

namespace plinwark_doc::foreign {

using entity::Handle;
using entity::RawTag;

// A pair of texts: (record type, record name), (kind, name) or (colour
// book, colour name).
using TextPair = std::pair<std::string, std::string>;

// What was kept for one entity or named record.
struct ForeignExtra {
    // Its extension dictionary.
    std::optional<Handle> xdict;
    // Its persistent reactors.
    std::vector<Handle> reactors;
    // Its extended data, in file order.
    std::vector<RawTag> xdata;
    // A colour taken from a colour book: (the true-colour text of group 420,
    // the colour-book name of group 430).
    std::optional<TextPair> color_book;
    // Further group codes the model does not hold.
    std::vector<RawTag> props;

    friend bool operator==(const ForeignExtra&, const ForeignExtra&) = default;
};

// A non-graphical object the model does not understand.
struct ForeignObject {
    Handle handle;
    // Its type name as read (its DXF record type).
    std::string kind;
    // Its group codes in file order.
    std::vector<RawTag> tags;

    friend bool operator==(const ForeignObject&, const ForeignObject&) = default;
};

// The extras of named records, by (record type, record name), ordered by
// type and then name, byte by byte.
using RecordMap = std::map<TextPair, ForeignExtra>;

// Everything kept from a foreign file. A default Foreign is empty; every
// member may be empty in any combination. Copies are deep; equality
// compares every member (lists in order, maps entry by entry).
struct Foreign {
    // One tag list per registered class, in file order.
    std::vector<std::vector<RawTag>> classes;
    std::vector<ForeignObject> objects;
    // Named dictionary entries: entry name and the handle it owns.
    std::vector<std::pair<std::string, Handle>> dictionary;
    // Extras of entities, by entity handle.
    std::map<std::uint64_t, ForeignExtra> entities;
    RecordMap records;
    // What object of the file a handle stood for: (kind, name).
    std::map<std::uint64_t, TextPair> targets;
    // The tags of the data-store section.
    std::vector<RawTag> data_store;

    friend bool operator==(const Foreign&, const Foreign&) = default;
};

// The stored form of `records` holds at most this many entries.
inline constexpr std::size_t MAX_STORED_RECORDS = 200'000;
inline constexpr std::string_view TOO_MANY_RECORDS = "too many foreign records";
inline constexpr std::string_view DUPLICATE_RECORD_KEY = "duplicate foreign record key";

// Group code that opens a history group in a preserved object's tags.
inline constexpr std::int32_t HISTORY_GROUP_CODE = 1071;

// Drops from an object's tag list the history groups that new history
// entries replace. The tags before the first tag of code 1071 stay; from
// there on each tag of code 1071 opens a group whose identifier is that
// tag's value. A group is dropped when `new_ids` is not empty and its
// identifier, trimmed of white space, reads as a signed 32-bit decimal
// integer (optional sign, digits only) equal to one of `new_ids`. The kept
// groups keep their order.
void drop_replaced_history(std::vector<RawTag>& tags, std::span<const std::int32_t> new_ids);

}  // namespace plinwark_doc::foreign
