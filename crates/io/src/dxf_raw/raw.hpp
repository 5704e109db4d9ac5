#pragma once
// Round trip of what the document model does not hold. A DXF file carries
// non-graphical objects, classes, extension dictionaries, reactors, other
// applications' extended data, colour-book colours, entity types without a
// reader and the data-store section. `read` keeps them with the drawing
// (its `foreign` record and every entity's `xdata`) at the end of a DXF
// read; `finish` and `data_store` merge them back into the tag list of a DXF
// write, renumbered above the writer's handles and with every handle inside
// them pointed at what the writer wrote.
//
// Handle texts are compared in one normal form (`norm`): upper-case
// hexadecimal without leading zeros, or else the trimmed text upper-cased.
// A handle value is valid from 1 to 2^48. Nothing here fails on content:
// what cannot be used is left out, and the limits below cut silently.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dxf_write/tag_list.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/foreign.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_raw {

using plinwark_doc::entity::RawTag;
using plinwark_doc::foreign::Foreign;
using plinwark_doc::foreign::ForeignExtra;
using plinwark_doc::foreign::ForeignObject;
using plinwark_dxf::Tag;
using plinwark_io::dxf_write::TagList;

// (kind, name) naming a record independently of its handle, upper-cased.
using Identity = plinwark_doc::foreign::TextPair;

// ------------------------------------------------------------------ limits

// The largest valid handle value of preserved data.
inline constexpr std::uint64_t MAX_HANDLE = std::uint64_t{1} << 48;
// Kept objects and kept classes, each.
inline constexpr std::size_t MAX_KEPT = 1'000'000;
// Tags of the data-store section.
inline constexpr std::size_t MAX_DATA_STORE_TAGS = std::size_t{1} << 26;
// Extended-data tags kept per record.
inline constexpr std::size_t MAX_XDATA_TAGS = 16'384;
// Owners followed from one object.
inline constexpr std::size_t MAX_OWNER_CHAIN = 64;

// --------------------------------------------------------------- the map

// Whether a group code holds a handle that is re-pointed on write.
[[nodiscard]] bool is_handle_code(std::int32_t code) noexcept;

// The normal form of a handle text.
[[nodiscard]] std::string norm(std::string_view text);

// A handle text's value when it parses and lies in 1..2^48.
[[nodiscard]] std::optional<std::uint64_t> valid_handle(std::string_view text);

// Upper-case hexadecimal without leading zeros.
[[nodiscard]] std::string hex(std::uint64_t value);

// Trimmed of Unicode white space, ASCII letters upper-cased.
[[nodiscard]] std::string key(std::string_view text);

// The head of one raw record: its handle, owner, extension dictionary and
// reactors, all in normal form.
struct Head {
    std::vector<std::string> reactors;
    std::optional<std::string> handle;
    std::optional<std::string> owner;
    std::optional<std::string> xdict;
    bool reactors_group = false;
};

// The head of a record's tags after its group-0 tag.
[[nodiscard]] Head head(std::span<const Tag> tags);

// The same over n tags read through `code(k)` and `str(k)` (the text as
// `Tag::str` gives it), for tags held in another form.
template <class Code, class Str>
[[nodiscard]] Head head_of(std::size_t n, const Code& code, const Str& str) {
    Head out;
    // The open 102 group's name, none outside a group.
    std::optional<std::string> group;
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t c = code(k);
        if (c >= 1000) break;
        if (c == 102) {
            const std::string text = str(k);
            const std::string_view s = plinwark_support::unicode::trim(text);
            if (!s.empty() && s.front() == '{') {
                group = std::string(s.substr(1));
                if (*group == "ACAD_REACTORS") out.reactors_group = true;
            } else {
                group.reset();
            }
            continue;
        }
        if (!group) {
            if ((c == 5 || c == 105) && !out.handle) out.handle = norm(str(k));
            if (c == 330 && !out.owner) out.owner = norm(str(k));
            continue;
        }
        if (*group == "ACAD_REACTORS") {
            out.reactors.push_back(norm(str(k)));
        } else if (*group == "ACAD_XDICTIONARY" && !out.xdict) {
            out.xdict = norm(str(k));
        }
    }
    return out;
}

// A stored tag typed back by its group code.
[[nodiscard]] Tag tag(const RawTag& raw);
// A tag stored as its group code and text.
[[nodiscard]] RawTag raw(const Tag& tag);

struct IdentityHash {
    std::size_t operator()(const Identity& id) const noexcept {
        const std::size_t a = std::hash<std::string>{}(id.first);
        return a ^ (std::hash<std::string>{}(id.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

// The handle map of one write.
struct Map {
    const Foreign* foreign = nullptr;
    // Preserved object handle to its new handle, for the objects written.
    std::unordered_map<std::string, std::string> remap;
    // Every preserved object's handle, written or not.
    std::unordered_set<std::string> objects;
    // Identity to the handle of the written record with it.
    std::unordered_map<Identity, std::string, IdentityHash> by_identity;
    // Handles of the drawing's entities in the written file.
    std::unordered_set<std::uint64_t> live;

    // The handle to write for one found in preserved data; none when its
    // target is not in the written file.
    [[nodiscard]] std::optional<std::string> get(std::string_view text) const;
    // A stored tag to write, handle codes re-pointed ("0" when gone).
    [[nodiscard]] Tag group(const RawTag& raw) const;
    // Appends 102 "{name", the re-pointed handles under `code`, 102 "}";
    // nothing when no handle survives.
    void handle_group(std::vector<Tag>& out, std::string_view name, std::int32_t code,
                      std::span<const std::string> handles) const;
};

// ---------------------------------------------------------------- records

// One record of a section: its type, the position of its group-0 tag among
// the section's tags, and the tags after that tag.
struct Record {
    std::string type;
    std::size_t pos = 0;
    std::span<const Tag> tags;
};

[[nodiscard]] std::vector<Record> split(std::span<const Tag> tags);

// A dictionary's entries (name as read, handle in normal form), in order.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> entries(std::span<const Tag> tags);

// The first group-2 text before the extended data, trimmed and upper-cased.
[[nodiscard]] std::string record_name(std::span<const Tag> tags);

using Identities = std::unordered_map<std::string, Identity>;

// Handle text to identity over table records, blocks and the root
// dictionary with its entries two levels down.
[[nodiscard]] Identities identities(std::span<const Record> tables, std::span<const Record> blocks,
                                    std::span<const Record> objects);

// ---------------------------------------------------------------- capture

// The extras of one record beyond the model: its kept extension dictionary
// and reactors, other applications' extended data, material and shadow
// groups and colour-book colour.
[[nodiscard]] ForeignExtra extra(std::string_view type, std::span<const Tag> tags, bool entity_form, bool unknown,
                                 const std::unordered_set<std::string>& kept_handles);

// Walks the records of the ENTITIES section in file order, each as its
// type and its tags after the group-0 tag. It may be run more than once.
using RecordWalk = std::function<void(const std::function<void(std::string_view, std::span<const Tag>)>&)>;

// What the capture reads of a file: the tags of its first CLASSES, TABLES,
// BLOCKS and OBJECTS sections and of its data-store section (empty when
// missing), and a walk over the records of its first ENTITIES section.
struct Sources {
    std::span<const Tag> classes;
    std::span<const Tag> tables;
    std::span<const Tag> blocks;
    std::span<const Tag> objects;
    std::span<const Tag> data_store;
    RecordWalk entities;
};

// Keeps with the drawing what the model did not take of the file, moves
// other applications' extended data into the entities, and raises the
// handle seed above every kept object.
void read(const Sources& sources, plinwark_doc::Drawing& drawing);
// The same from the file's sections.
void read(std::span<const plinwark_dxf::Section> sections, plinwark_doc::Drawing& drawing);

// Gives every entity of the store whose handle is a key its extended data,
// removing the entry.
void put_xdata(std::unordered_map<std::uint64_t, std::vector<RawTag>>& pending,
               plinwark_doc::store::EntityStore& store);

// ------------------------------------------------------------------- write

// Extras found for a written record: none, borrowed from the drawing, or
// owned.
class ExtraRef {
public:
    ExtraRef() = default;
    explicit ExtraRef(const ForeignExtra* borrowed) : borrowed_(borrowed) {}
    explicit ExtraRef(ForeignExtra owned) : owned_(std::move(owned)) {}
    [[nodiscard]] const ForeignExtra* get() const { return owned_ ? &*owned_ : borrowed_; }

private:
    const ForeignExtra* borrowed_ = nullptr;
    std::optional<ForeignExtra> owned_;
};

// Entity handle to the entity's own extended data, for non-empty lists.
using OwnXdata = std::unordered_map<std::uint64_t, const std::vector<RawTag>*>;

// Where a written record stands: its section name and group-0 text.
struct RecHead {
    std::string_view section;
    std::string_view kind;
};

[[nodiscard]] ExtraRef entity_extra(const std::map<std::uint64_t, ForeignExtra>& entities, const OwnXdata& own,
                                    std::uint64_t handle);
// The extras of a written record, found by its head (entities), its name
// (table records) or the name of its block (BLOCK records).
[[nodiscard]] ExtraRef extra_for(const Foreign& foreign, const OwnXdata& own, RecHead rec, const Head& head,
                                 std::string_view name, std::string_view block);

// Appends stored extended data, leaving out the applications of the set.
void xdata(const Map& map, std::span<const RawTag> tags, const std::unordered_set<std::string>& leave_out,
           std::vector<Tag>& out);

// Appends a record's body with its extras merged in.
void record(const Map& map, RecHead rec, std::span<const Tag> body, const ForeignExtra* extra, bool unknown,
            bool root_dictionary, std::vector<Tag>& out);

// The head of one record of a written tag list.
struct Rec {
    std::string section;
    std::string kind;
    std::size_t start = 0;
    std::size_t end = 0;
};

[[nodiscard]] std::vector<Rec> written_records(const TagList& tags);

// The largest group-5 or 105 handle (0 when none); the position of the
// $HANDSEED value tag; the next free handle (above both).
[[nodiscard]] std::uint64_t max_handle(const TagList& tags);
[[nodiscard]] std::optional<std::size_t> seed_index(const TagList& tags);
[[nodiscard]] std::uint64_t next_free(const TagList& tags);

// What a merge left out.
struct MergeReport {
    // `Unknown` entities that found no place or cannot be written.
    std::uint64_t unplaced_entities = 0;
    // Preserved objects not kept.
    std::uint64_t objects_dropped = 0;
    // Preserved classes without a name.
    std::uint64_t unnamed_classes = 0;
    // Preserved tags whose group code does not fit 16 bits.
    std::uint64_t wide_codes = 0;

    friend bool operator==(const MergeReport&, const MergeReport&) = default;
};

// Merges the drawing's preserved content into the writer's complete tag
// list. A drawing with nothing preserved leaves the list as it is. The
// writer's compact list is merged as it is: only the records that change
// and the few the merge reads in full are taken out of it as tags.
MergeReport finish(TagList& tags, const plinwark_doc::Drawing& drawing);
MergeReport finish(std::vector<Tag>& tags, const plinwark_doc::Drawing& drawing);

// Whether `finish` would change anything for this drawing.
[[nodiscard]] bool has_preserved(const plinwark_doc::Drawing& drawing);

// Puts the preserved data-store section before EOF (only when `later_than_2010`).
// Returns the number of stored tags left out for a group code too wide.
std::uint64_t data_store(TagList& tags, const plinwark_doc::Drawing& drawing, bool later_than_2010);
std::uint64_t data_store(std::vector<Tag>& tags, const plinwark_doc::Drawing& drawing, bool later_than_2010);

// Internals shared by the merge files.
// Small helpers the merge's files share.
inline Tag text_tag(std::int32_t code, std::string text) {
    return Tag{code, plinwark_dxf::Value{plinwark_dxf::Value::Str{std::move(text)}}};
}

inline bool fits_16(std::int32_t code) {
    return code >= std::numeric_limits<std::int16_t>::min() && code <= std::numeric_limits<std::int16_t>::max();
}

inline bool is_dictionary(std::string_view kind) { return kind == "DICTIONARY" || kind == "ACDBDICTIONARYWDFLT"; }

// Calls f with every entity of the drawing: model space, layouts, blocks.
template <class F>
void each_entity(const plinwark_doc::Drawing& d, F&& f) {
    for (const auto& e : d.model) f(*e);
    for (const auto& l : d.layouts) {
        for (const auto& e : l.entities) f(*e);
    }
    for (const auto& [name, b] : d.blocks) {
        for (const auto& e : b->entities) f(*e);
    }
}

namespace detail {
using Planned = std::vector<std::pair<std::string, std::vector<Tag>>>;
using Insertions = std::map<std::size_t, Planned>;

// `names` holds the name of every BLOCK record of `recs`, by position.
Insertions plan_unknown(const plinwark_doc::Drawing& drawing, std::span<const Rec> recs,
                        std::span<const std::string> names,
                        const std::unordered_map<Identity, std::string, IdentityHash>& by_identity,
                        const std::unordered_map<std::uint64_t, std::size_t>& positions,
                        std::optional<std::size_t> entities_end, std::uint64_t& unplaced);

// Appends the APPID records extended data needs and raises $HANDSEED.
void register_appids_and_seed(TagList& out);
void register_appids_and_seed(std::vector<Tag>& out);
}  // namespace detail

}  // namespace plinwark_io::dxf_raw
