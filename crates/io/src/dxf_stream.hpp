#pragma once
// The walk over the entity records of an ENTITIES section or of one block
// definition. Runs of records that describe one entity (an old-style
// POLYLINE with its VERTEX records and SEQEND) are grouped, every other
// record goes to the per-kind reader, and each entity then gets its handle,
// owner, paper-space flag and plot style name. The ATTRIB run after a block
// reference with the attributes-follow flag, and its SEQEND, are consumed.
// Records that cannot be used are dropped or counted; nothing fails.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_blocks.hpp"
#include "dxf_entity.hpp"
#include "dxf_layouts.hpp"
#include "dxf_tables.hpp"
#include "plinwark_dxf/tag.hpp"

namespace plinwark_io::dxf_stream {

using plinwark_dxf::Section;
using plinwark_dxf::SectionView;
using plinwark_dxf::Tag;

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
    // Gives the entities of a deferred walk their seeded handles, moving the
    // seed on as the walk would have, and their plot style names; `handseed`
    // and `rx` must outlive the walk. Nothing for an immediate walk.
    void settle(std::uint64_t& handseed, const dxf_tables::Rx& rx);
    // Gives every later holder of a repeated handle a seed and hands over
    // the entities. A deferred walk must be settled first.
    [[nodiscard]] dxf_layouts::SectionEntities finish() &&;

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
};

// `parse_entities` for the records of a block definition, keeping only the
// entities. The referenced seed and context must outlive the parser.
[[nodiscard]] dxf_blocks::EntityParser block_parser(std::uint64_t& handseed, const dxf_tables::Rx& rx);

// One entity's common properties and kind from a type name (ASCII letters
// upper-cased before reading) and its groups; no handle is assigned.
[[nodiscard]] std::optional<dxf_entity::ReadEntity> entity_from_groups(std::string_view type_name,
                                                                       std::span<const Tag> tags);

}  // namespace plinwark_io::dxf_stream
