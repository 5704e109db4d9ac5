#include "plinwark_io/dxf_read.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "plinwark_doc/header.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_io/dxf_blocks.hpp"
#include "plinwark_io/dxf_header.hpp"
#include "plinwark_io/dxf_layouts.hpp"
#include "plinwark_io/dxf_objects.hpp"
#include "plinwark_io/dxf_stream.hpp"
#include "plinwark_io/dxf_tables.hpp"

namespace plinwark_io::dxf {

namespace {

using plinwark_doc::Drawing;
using plinwark_dxf::SectionView;
using plinwark_dxf::Tag;

constexpr std::uint64_t MAX_U64 = std::numeric_limits<std::uint64_t>::max();

// Labels of the skipped-record counts.
constexpr std::string_view NO_SECTION = "(no section)";
constexpr std::string_view BLOCKS = "BLOCKS";
constexpr std::string_view ENTITIES = "ENTITIES";

// The reading context of one read, shared by the section readers.
struct Rx {
    // Handle-to-name maps, block settings and arrays, plot style names.
    dxf_tables::Rx tables;
    // External-reference paths, superseded and inserted block names.
    dxf_blocks::BlockRx blocks;
};

// Handles taken by the entities read so far, over every ENTITIES section
// and block definition. The entity stream keeps handles unique within one
// call only; an entity whose handle an earlier call already gave out takes
// a new handle from the seed, so that the first in file order keeps it and
// no entity replaces another or shares its handle with one in another space.
class TakenHandles {
public:
    // Makes room for this many more handles at once.
    void reserve_more(std::size_t count) { taken_.reserve(taken_.size() + count); }

    // Once the seed has reached the largest handle there is nothing left to
    // hand out and the entity keeps its handle.
    void claim(plinwark_doc::entity::Entity& entity, std::uint64_t& seed) {
        if (taken_.insert(entity.handle.value).second) return;
        while (seed != MAX_U64) {
            const std::uint64_t candidate = seed++;
            if (taken_.insert(candidate).second) {
                entity.handle = plinwark_doc::entity::Handle{candidate};
                return;
            }
        }
    }

private:
    std::unordered_set<std::uint64_t> taken_;
};

// What the section walk collects for the wiring steps that follow it.
struct WorkLists {
    std::vector<dxf_blocks::BlockRead> blocks;
    std::vector<dxf_layouts::LayoutRead> layouts;
    dxf_layouts::SectionEntities entities;
    dxf_objects::Objects objects;
    std::map<std::string, std::uint64_t> skipped;
    TakenHandles handles;
};

// Adds a non-zero count under the label, saturating.
void add_skipped(std::map<std::string, std::uint64_t>& skipped, std::string_view label, std::uint64_t count) {
    if (count == 0) return;
    std::uint64_t& total = skipped[std::string(label)];
    total = count > MAX_U64 - total ? MAX_U64 : total + count;
}

// Records met outside every section: group-0 tags other than SECTION,
// ENDSEC and EOF while no section is open.
std::uint64_t stray_records(std::span<const Tag> tags) {
    std::uint64_t count = 0;
    bool inside = false;
    for (const Tag& t : tags) {
        if (t.code != 0) continue;
        // Text is looked at in place; other values go through their text.
        const auto* str = t.value.get_if<plinwark_dxf::Value::Str>();
        const std::string other = str != nullptr ? std::string() : t.str();
        const std::string_view text = str != nullptr ? std::string_view(str->text) : std::string_view(other);
        if (text == "SECTION") {
            inside = true;
        } else if (text == "ENDSEC") {
            inside = false;
        } else if (!inside && text != "EOF" && count != MAX_U64) {
            ++count;
        }
    }
    return count;
}

// Reads one section into the drawing, the context and the work lists.
// Sections of other names are left to the capture of preserved content.
void read_section(const SectionView& section, Drawing& drawing, Rx& rx, WorkLists& work) {
    const std::string_view name = section.name;
    if (name == "HEADER") {
        dxf_header::read_header(section.tags, drawing.header);
    } else if (name == "TABLES") {
        dxf_tables::tables(section.tags, drawing, rx.tables);
    } else if (name == "BLOCKS") {
        const auto stream = dxf_stream::block_parser(drawing.handseed, rx.tables);
        const dxf_blocks::EntityParser parser = [&](std::span<const SectionView> records, std::uint64_t& skipped) {
            auto entities = stream(records, skipped);
            work.handles.reserve_more(entities.size());
            for (auto& e : entities) work.handles.claim(e, drawing.handseed);
            return entities;
        };
        add_skipped(work.skipped, BLOCKS, dxf_blocks::read_blocks(section.tags, parser, rx.blocks, work.blocks));
    } else if (name == "ENTITIES") {
        const auto records = plinwark_dxf::record_views(section.tags);
        std::uint64_t skipped = 0;
        auto entities = dxf_stream::parse_entities(records, drawing.handseed, rx.tables, skipped);
        work.handles.reserve_more(entities.size());
        for (std::size_t i = 0; i < entities.size(); ++i) work.handles.claim(entities[i].entity, drawing.handseed);
        work.entities.append(std::move(entities));
        add_skipped(work.skipped, ENTITIES, skipped);
    } else if (name == "OBJECTS") {
        dxf_objects::collect(section.tags, work.objects);
        dxf_layouts::collect(section.tags, work.layouts);
    }
}

// Associative array parameters are kept on a block only when they match the
// block's entities.
dxf_blocks::ArraySync array_sync() { return &dxf_blocks::sync_array; }

// Binds raster image entities to their definitions. No image records are
// read yet, so there is nothing to bind.
void bind_images(Drawing& /*drawing*/) {}

// Reads the multiline styles of the OBJECTS sections and ties multilines to
// them. Multiline entities are not read yet, so there is nothing to tie.
void resolve_multilines(std::span<const SectionView> /*sections*/, Drawing& /*drawing*/) {}

// Captures what the document model does not hold for writing back. No
// capture exists yet.
void capture_preserved(std::span<const SectionView> /*sections*/, Drawing& /*drawing*/) {}

// Refuses a drawing that carries exact-cut ownership links. The drawing has
// no such records yet, so nothing is refused.
std::optional<IoError> exact_cut_refusal(const Drawing& /*drawing*/) { return std::nullopt; }

// Inserts the default layer "0" first when no layer has that name.
void ensure_layer_zero(Drawing& drawing) {
    const bool present = std::ranges::any_of(drawing.layers, [](const auto& l) { return l.name == "0"; });
    if (!present) drawing.layers.insert(drawing.layers.begin(), plinwark_doc::tables::Layer{});
}

}  // namespace

std::expected<plinwark_doc::Drawing, IoError> read(std::span<const std::uint8_t> bytes) {
    // 1. Tokenise.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto tags = plinwark_dxf::parse_with_limit(text, MAX_GROUP_CODES);
    if (!tags) return std::unexpected(IoError::message_of(tags.error().message()));

    // 2. Sections, as views into the tag list, which lives until the drawing
    // is made.
    const std::vector<SectionView> sections = plinwark_dxf::section_views(*tags);
    if (sections.empty()) return std::unexpected(IoError::message_of("no sections found"));

    // 3. The bare drawing with the imperial header and no layouts.
    Drawing drawing = Drawing::bare();
    drawing.header = plinwark_doc::header::Header::imperial();
    drawing.layouts.clear();

    Rx rx;
    WorkLists work;

    // 4. Plot style names, needed while TABLES and ENTITIES are read.
    rx.tables.plot_style_names = dxf_objects::plot_style_names(sections);

    // 5. Handle seed above every handle of the file, unless the file has
    // the program's own seed record.
    dxf_header::prepare_seed(sections, drawing);

    // 6. Records outside every section.
    add_skipped(work.skipped, NO_SECTION, stray_records(*tags));

    // 7. The sections in file order.
    for (const SectionView& section : sections) read_section(section, drawing, rx, work);

    // 8. The program's seed record.
    std::optional<std::uint64_t> seed_record;
    if (const auto seed_text = work.objects.xrecord_text(dxf_header::SEED_RECORD)) {
        seed_record = dxf_header::seed_record_value(*seed_text);
    }

    // 9. Layouts.
    const dxf_layouts::LayoutMap layout_map =
        dxf_layouts::create_layouts(std::move(work.layouts), drawing, rx.tables.block_names);

    // 10. Block definitions, and the contents of the space blocks.
    dxf_blocks::create_blocks(std::move(work.blocks), drawing, rx.tables, rx.blocks, layout_map, array_sync());

    // 11. Entities of the ENTITIES sections.
    dxf_layouts::place_entities(std::move(work.entities), drawing, layout_map, rx.tables.block_names);

    // 12. Draw orders.
    dxf_layouts::apply_draw_orders(work.objects.sort_tables, drawing, layout_map, rx.tables.block_names);

    // 13. The collected objects.
    dxf_objects::apply(std::move(work.objects), drawing);

    // 14. Raster images.
    bind_images(drawing);

    // 15. Multilines.
    resolve_multilines(sections, drawing);

    // 16. Final handle seed.
    drawing.handseed = dxf_header::settle_seed(drawing.handseed, seed_record, drawing.header);

    // 17. Layer "0".
    ensure_layer_zero(drawing);

    // 18. Preserved content.
    capture_preserved(sections, drawing);

    // 19. Skipped-record counts.
    drawing.skipped_records = std::move(work.skipped);

    // 20. Exact-cut ownership check.
    if (auto refusal = exact_cut_refusal(drawing)) return std::unexpected(std::move(*refusal));
    return drawing;
}

}  // namespace plinwark_io::dxf
