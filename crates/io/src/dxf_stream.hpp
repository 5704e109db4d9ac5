#pragma once
// The walk over the entity records of an ENTITIES section or of one block
// definition. Runs of records that describe one entity (an old-style
// POLYLINE with its VERTEX records and SEQEND) are grouped, every other
// record goes to the per-kind reader, and each entity then gets its handle,
// owner, paper-space flag and plot style name. The ATTRIB run after a block
// reference with the attributes-follow flag, and its SEQEND, are consumed
// and become the reference's attributes. Dimensions, tables, multileaders
// and viewports are completed from the rest of their record and the
// reading context, and what the OBJECTS section must still settle is noted.
// Records that cannot be used are dropped or counted; nothing fails.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_blocks.hpp"
#include "dxf_entity.hpp"
#include "dxf_layouts.hpp"
#include "dxf_mleader.hpp"
#include "dxf_tables.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_stream {

using plinwark_dxf::Section;
using plinwark_dxf::SectionView;
using plinwark_dxf::Tag;

// What a walk leaves for the steps after the sections are read, the
// entities named by their position in the walk's output.
struct Notes {
    // Block names (ASCII letters upper-cased) that block references and
    // multileader contents use, and those holding a table's graphics.
    std::vector<std::string> inserted_blocks;
    std::vector<std::string> superseded_blocks;
    // Tables another program wrote, with the handle key of their style.
    std::vector<std::pair<std::size_t, std::string>> pending_tables;
    // Every multileader, with its style key and attribute values.
    std::vector<std::pair<std::size_t, dxf_mleader::Pending>> pending_mleaders;
    // Every image, with the handle key of its definition.
    std::vector<std::pair<std::size_t, std::string>> images;
};

// The notes of every walk of a file, the entities named by their final
// handles.
struct Found {
    std::vector<std::pair<std::uint64_t, std::string>> pending_tables;
    std::vector<std::pair<std::uint64_t, dxf_mleader::Pending>> pending_mleaders;
    std::vector<std::pair<std::uint64_t, std::string>> images;

    // Takes a walk's notes once its entities have their final handles:
    // `handle_at` gives the handle of the entity at a position. The block
    // names go to `blocks`.
    void take(Notes&& notes, const std::function<std::uint64_t(std::size_t)>& handle_at, dxf_blocks::BlockRx& blocks);
};

// Turns the records (type name and tags, in file order) into entities with
// their owner text and paper-space flag, in the order they were made.
// Handles come from group 5; records without one, later duplicates within
// this call and the further faces of a mesh take `handseed`, which is
// raised past every handle used (saturating). `rx` supplies plot style
// names. A VERTEX or ATTRIB outside its run and a HATCH the per-kind reader
// rejects add one to `skipped` (saturating).
[[nodiscard]] dxf_layouts::SectionEntities parse_entities(std::span<const SectionView> records, std::uint64_t& handseed,
                                                          const dxf_tables::Rx& rx, std::uint64_t& skipped);

// `parse_entities` over records that come in pieces, for a reader that does
// not hold a whole section's records at once. The pieces together give what
// `parse_entities` gives for all of them, as long as no piece starts with a
// record that continues a run (see `continues_run`). The referenced seed,
// context and count must outlive the walk.
//
// A deferred walk reads the records before the seed and the context are
// known: the handles taken from the seed and the plot style names are left
// for `settle`, which gives each exactly what an immediate walk started
// with that seed and context would have given.
class EntityWalk {
public:
    EntityWalk(std::uint64_t& handseed, const dxf_tables::Rx& rx, std::uint64_t& skipped);
    // A deferred walk.
    explicit EntityWalk(std::uint64_t& skipped);

    // Reads the next records in file order.
    void feed(std::span<const SectionView> records);
    // Takes over what another deferred walk read of the records right after
    // this one's, as if this walk had read them itself: its entities, notes
    // and count of skipped records (added to this walk's). Walks that read
    // the pieces of a section apart are joined so, in file order.
    void append(EntityWalk&& later);
    // Gives the entities of a deferred walk their seeded handles, moving the
    // seed on as the walk would have, and their plot style names; `handseed`
    // and `rx` must outlive the walk. Nothing for an immediate walk.
    void settle(std::uint64_t& handseed, const dxf_tables::Rx& rx);
    // Gives every later holder of a repeated handle a seed and hands over
    // the entities. A deferred walk must be settled first.
    [[nodiscard]] dxf_layouts::SectionEntities finish() &&;
    // Hands over the notes taken so far. A deferred walk must be settled
    // first.
    [[nodiscard]] Notes take_notes();

    // Whether a record of this type may belong to the run of the record
    // before it (the vertices of a POLYLINE, the attributes of an INSERT
    // and the SEQEND closing either).
    [[nodiscard]] static bool continues_run(std::string_view type) noexcept;

private:
    // A plot style reference of a deferred walk: the entities at positions
    // [begin, end) take the name of this handle key, when it has one.
    struct StyleRef {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string key;
    };

    std::uint64_t* handseed_ = nullptr;
    const dxf_tables::Rx* rx_ = nullptr;
    std::uint64_t& skipped_;
    dxf_layouts::SectionEntities out_;
    bool deferred_ = false;
    // Of a deferred walk: the positions of the entities that take a handle
    // from the seed, in order, and the plot style references.
    std::vector<std::size_t> seeded_;
    std::vector<StyleRef> styles_;

    // A completion that needs the names of the reading context: the
    // entity's position and what its record gave (the "DSTYLE" list of a
    // dimension; the text style and block keys of a multileader; the
    // frozen-layer keys of a viewport).
    struct Completion {
        std::size_t at = 0;
        std::vector<Tag> list;
        std::vector<std::optional<std::string>> keys;
    };
    // Completes the entity just output from its record.
    void complete(std::string_view type, std::span<const Tag> tags, std::size_t at);
    // Runs the completions waiting for the context.
    void run_completions();
    std::vector<Completion> completions_;
    Notes notes_;
};

// `parse_entities` for the records of a block definition, keeping only the
// entities. The referenced seed and context must outlive the parser.
// The notes of each call go to `notes`, named by position in the list the
// call returns, when it is given.
[[nodiscard]] dxf_blocks::EntityParser block_parser(std::uint64_t& handseed, const dxf_tables::Rx& rx,
                                                    Notes* notes = nullptr);

// One entity's common properties and kind from a type name (ASCII letters
// upper-cased before reading) and its groups; no handle is assigned.
[[nodiscard]] std::optional<dxf_entity::ReadEntity> entity_from_groups(std::string_view type_name,
                                                                       std::span<const Tag> tags);

}  // namespace plinwark_io::dxf_stream
