#include "plinwark_io/dxf_read.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "dxf_anno_objects.hpp"
#include "dxf_blocks.hpp"
#include "dxf_header.hpp"
#include "dxf_layouts.hpp"
#include "dxf_mline.hpp"
#include "dxf_objects.hpp"
#include "dxf_raw/raw.hpp"
#include "dxf_stream.hpp"
#include "dxf_tables.hpp"
#include "plinwark_doc/header.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_doc/tables.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_io/exact_cut/vector_boundary.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf {

namespace {

namespace unicode = plinwark_support::unicode;
using plinwark_doc::Drawing;
using plinwark_doc::entity::Handle;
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
    // Tables, multileaders and images the OBJECTS section completes.
    dxf_stream::Found found;
};

// Handles taken by the entities read so far, over every ENTITIES section
// and block definition. The entity stream keeps handles unique within one
// call only; an entity whose handle an earlier call already gave out takes
// a new handle from the seed, so that the first in file order keeps it and
// no entity replaces another or shares its handle with one in another space.
class TakenHandles {
public:
    // Once the seed has reached the largest handle there is nothing left to
    // hand out and the entity keeps its handle.
    void claim(plinwark_doc::entity::Entity& entity, std::uint64_t& seed) {
        if (take(entity.handle.value)) return;
        while (seed != MAX_U64) {
            const std::uint64_t candidate = seed++;
            if (take(candidate)) {
                entity.handle = plinwark_doc::entity::Handle{candidate};
                return;
            }
        }
    }

private:
    // Takes the handle; false when it was taken already.
    bool take(std::uint64_t h) {
        // The last run the handle may lie in: the last one starting at or
        // below it.
        const auto after =
            std::upper_bound(runs_.begin(), runs_.end(), h, [](std::uint64_t v, const Run& r) { return v < r.first; });
        if (after != runs_.begin() && h <= std::prev(after)->last) return false;
        if (after == runs_.end()) {
            // Above every run: the usual case, as files give their handles
            // mostly in ascending order and seeds lie above them.
            if (!runs_.empty() && runs_.back().last + 1 == h) {
                runs_.back().last = h;
                return true;
            }
            if (others_.contains(h)) return false;
            runs_.push_back(Run{h, h});
            return true;
        }
        return others_.insert_or_assign(h, 0);
    }

    // Handles taken in ascending order, as ascending runs of consecutive
    // values; a file with ascending handles needs one run, where a set of
    // its handles would hold every one.
    struct Run {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
    };
    std::vector<Run> runs_;
    // The other handles taken: a set, the values are not used.
    plinwark_doc::store::FlatIndex others_;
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

// Whether a tag is the group-0 marker with this text.
bool is_marker(const Tag& tag, std::string_view text) {
    if (tag.code != 0) return false;
    // Text is looked at in place; other values go through their text.
    if (const auto* s = tag.value.get_if<plinwark_dxf::Value::Str>()) return s->text == text;
    return tag.str() == text;
}

// Records of an ENTITIES section handed to the entity walk at a time. The
// walk keeps runs whole, so a piece may run past this to the end of a run.
constexpr std::size_t RECORDS_AT_A_TIME = 256;

// The entities of an ENTITIES section, read in the first pass by a deferred
// walk: the handle seed and the plot style names are known only once every
// tag has been read, and are given when the section's turn comes.
struct PendingEntities {
    std::uint64_t skipped = 0;
    dxf_stream::EntityWalk walk{skipped};
};

// Hands the tags of an ENTITIES section to a walk record by record: the
// tags of a few records at a time become entities and are let go, so that
// the section's tags are never all held at once.
class RecordFeed {
public:
    explicit RecordFeed(dxf_stream::EntityWalk& walk) : walk_(&walk) {}

    void add(Tag&& tag) {
        if (tag.code == 0) {
            // Record names are text; other values go through their text.
            auto* text = std::get_if<plinwark_dxf::Value::Str>(&tag.value.data);
            std::string name = text != nullptr ? std::move(text->text) : tag.str();
            if (starts_.size() >= RECORDS_AT_A_TIME && !dxf_stream::EntityWalk::continues_run(name)) flush();
            starts_.emplace_back(std::move(name), tags_.size());
            return;
        }
        // Tags before the first record belong to none.
        if (!starts_.empty()) tags_.push_back(std::move(tag));
    }

    // Whether a group other than a record's name goes to a record, and is
    // best read with add_group.
    [[nodiscard]] bool has_record() const noexcept { return !starts_.empty(); }
    // A group other than a record's name, of a record: its value is read
    // straight into the list.
    const Tag& add_group(std::int32_t code, plinwark_dxf::TagReader& reader) {
        return tags_.emplace_back(Tag{code, reader.value()});
    }

    // Walks the records held.
    void flush() {
        records_.clear();
        for (std::size_t k = 0; k < starts_.size(); ++k) {
            const std::size_t begin = starts_[k].second;
            const std::size_t end = k + 1 < starts_.size() ? starts_[k + 1].second : tags_.size();
            records_.emplace_back(std::move(starts_[k].first), std::span<const Tag>(tags_).subspan(begin, end - begin));
        }
        walk_->feed(records_);
        tags_.clear();
        starts_.clear();
    }

private:
    dxf_stream::EntityWalk* walk_;
    std::vector<Tag> tags_;
    // Each record's name and the position of its first tag after the name.
    std::vector<std::pair<std::string, std::size_t>> starts_;
    std::vector<SectionView> records_;
};

// A section of the file, found by the first pass over its tags: its name
// and where its content starts. The content runs from there to the next
// code-0 "ENDSEC" tag or to the end of the tags.
struct SectionPlace {
    std::string name;
    plinwark_dxf::TagReader::Mark content;
    // The content of an OBJECTS section, read in the first pass: the other
    // sections need some of its records before they are read.
    std::vector<Tag> tags;
    // The entities of an ENTITIES section, read in the first pass, which
    // reads every tag anyway, rather than read again.
    std::unique_ptr<PendingEntities> entities;
};

// What the first pass over the tags finds.
struct Outline {
    std::vector<SectionPlace> sections;
    // Records outside every section: group-0 tags other than SECTION, ENDSEC
    // and EOF while no section is open.
    std::uint64_t stray = 0;
    // The largest handle of a group-5 or group-105 tag inside a section.
    std::optional<std::uint64_t> largest_handle;
    // Whether the file's code-0 "EOF" marker was met outside every section.
    bool eof_marker = false;
    // The name of the section the file ends inside, if it ends inside one
    // (empty for a section cut off before its name).
    std::optional<std::string> ends_inside;
    // Whether a record of an ENTITIES section has a group that the capture
    // of what the drawing does not hold looks for: a 102 group (reactors,
    // extension dictionary), extended data, a material, a shadow mode or a
    // colour-book colour.
    bool entity_extras = false;
};

// The note a drawing carries when its file ended early: inside a section, or
// after the last one without the closing EOF marker. Such a file is read as
// far as it goes; the user is told it may be incomplete.
std::optional<std::string> early_end_note(const Outline& found) {
    if (found.ends_inside) {
        if (found.ends_inside->empty()) return "the file ends inside a section; it may be incomplete";
        return fmt::format("the file ends inside the {} section; it may be incomplete",
                           unicode::shorten(*found.ends_inside, 100));
    }
    if (!found.eof_marker) return "the file ends without its EOF marker; it may be incomplete";
    return std::nullopt;
}

// The first pass: reads every tag of the file, as the tag layer checks it,
// and finds the sections as the tag layer splits a whole list into them (a
// code-0 "SECTION" tag starts one, named by the code-2 tag right after it,
// whose content begins after that tag whether or not it was a name).
// Values are decoded only where they are needed: markers, names, handles and
// the OBJECTS sections.
std::expected<Outline, plinwark_dxf::DxfError> outline(plinwark_dxf::TagReader& reader) {
    enum class At : std::uint8_t { Outside, Name, Content };
    Outline out;
    At at = At::Outside;
    // Whether a section is open for the count of stray records, which
    // follows the markers alone.
    bool open = false;
    // Whether the content being read is of an OBJECTS section, the last one
    // found.
    bool in_objects = false;
    // The records of the ENTITIES section being read go to its walk.
    std::optional<RecordFeed> feed;
    // Raises the largest handle to that of a group 5 or 105.
    const auto note_handle = [&out](const Tag& tag) {
        const auto* str = tag.value.get_if<plinwark_dxf::Value::Str>();
        const auto h = str != nullptr ? Handle::parse_hex(str->text) : Handle::parse_hex(tag.str());
        if (h && (!out.largest_handle || h->value > *out.largest_handle)) out.largest_handle = h->value;
    };
    for (;;) {
        const auto code = reader.next_code();
        if (!code) return std::unexpected(code.error());
        if (!*code) break;
        // The bulk of a file: the groups inside the records of ENTITIES.
        if (feed && **code != 0 && feed->has_record()) {
            const Tag& tag = feed->add_group(**code, reader);
            if (tag.code == 5 || tag.code == 105) {
                note_handle(tag);
            } else if (tag.code == 102 || tag.code == 1001 || tag.code == 347 || tag.code == 284 || tag.code == 430) {
                out.entity_extras = true;
            }
            continue;
        }
        const bool needed = **code == 0 || at == At::Name || in_objects || feed ||
                            (at == At::Content && (**code == 5 || **code == 105));
        if (!needed) continue;
        Tag tag{**code, reader.value()};
        if (tag.code == 0) {
            const auto* str = tag.value.get_if<plinwark_dxf::Value::Str>();
            const std::string other = str != nullptr ? std::string() : tag.str();
            const std::string_view text = str != nullptr ? std::string_view(str->text) : std::string_view(other);
            if (text == "SECTION") {
                open = true;
            } else if (text == "ENDSEC") {
                open = false;
            } else if (!open && text == "EOF") {
                out.eof_marker = true;
            } else if (!open && out.stray != MAX_U64) {
                ++out.stray;
            }
        }
        switch (at) {
            case At::Outside:
                if (is_marker(tag, "SECTION")) at = At::Name;
                break;
            case At::Name: {
                SectionPlace& place = out.sections.emplace_back(
                    SectionPlace{tag.code == 2 ? tag.str() : std::string(), reader.mark(), {}, nullptr});
                in_objects = place.name == "OBJECTS";
                if (place.name == ENTITIES) {
                    place.entities = std::make_unique<PendingEntities>();
                    feed.emplace(place.entities->walk);
                }
                at = At::Content;
                break;
            }
            case At::Content:
                if (is_marker(tag, "ENDSEC")) {
                    in_objects = false;
                    if (feed) feed->flush();
                    feed.reset();
                    at = At::Outside;
                    break;
                }
                // (Handle::parse_hex trims the text itself.)
                if (tag.code == 5 || tag.code == 105) note_handle(tag);
                if (in_objects) out.sections.back().tags.push_back(std::move(tag));
                if (feed) feed->add(std::move(tag));
                break;
        }
    }
    if (feed) feed->flush();
    if (at == At::Content) out.ends_inside = out.sections.back().name;
    // A SECTION tag at the very end starts an empty section without a name.
    if (at == At::Name) {
        out.sections.push_back(SectionPlace{std::string(), reader.mark(), {}, nullptr});
        out.ends_inside = std::string();
    }
    return out;
}

// Reads the content of a section again from its start, handing each tag to
// `f`. The first pass has read these tags without error.
template <class F>
void section_tags(plinwark_dxf::TagReader& reader, const SectionPlace& place, F&& f) {
    reader.seek(place.content);
    for (;;) {
        auto tag = reader.next();
        if (!tag || !*tag || is_marker(**tag, "ENDSEC")) return;
        f(std::move(**tag));
    }
}

// Reads one section into the drawing, the context and the work lists.
// Sections of other names are not read.
void read_section(plinwark_dxf::TagReader& reader, SectionPlace& place, Drawing& drawing, Rx& rx, WorkLists& work) {
    const std::string_view name = place.name;
    if (name == ENTITIES) {
        // Read in the first pass; the seed and the plot style names are
        // given now, in file order.
        PendingEntities& pending = *place.entities;
        pending.walk.settle(drawing.handseed, rx.tables);
        dxf_stream::Notes notes = pending.walk.take_notes();
        auto entities = std::move(pending.walk).finish();
        const std::uint64_t skipped = pending.skipped;
        place.entities.reset();
        for (std::size_t i = 0; i < entities.size(); ++i)
            work.handles.claim(entities.entity(i).make_mut(), drawing.handseed);
        rx.found.take(
            std::move(notes), [&entities](std::size_t i) { return entities.entity(i)->handle.value; }, rx.blocks);
        work.entities.append(std::move(entities));
        add_skipped(work.skipped, ENTITIES, skipped);
        return;
    }
    if (name == "OBJECTS") {
        dxf_objects::collect(place.tags, work.objects);
        dxf_layouts::collect(place.tags, work.layouts);
        return;
    }
    if (name != "HEADER" && name != "TABLES" && name != "BLOCKS") return;
    // The other sections are small next to the entities: their tags are held
    // while the section is read.
    std::vector<Tag> tags;
    section_tags(reader, place, [&tags](Tag&& tag) { tags.push_back(std::move(tag)); });
    if (name == "HEADER") {
        dxf_header::read_header(tags, drawing.header);
    } else if (name == "TABLES") {
        dxf_tables::tables(tags, drawing, rx.tables);
    } else {
        dxf_stream::Notes notes;
        const auto stream = dxf_stream::block_parser(drawing.handseed, rx.tables, &notes);
        const dxf_blocks::EntityParser parser = [&](std::span<const SectionView> records, std::uint64_t& skipped) {
            auto entities = stream(records, skipped);
            for (auto& e : entities) work.handles.claim(e, drawing.handseed);
            rx.found.take(
                std::move(notes), [&entities](std::size_t i) { return entities[i].handle.value; }, rx.blocks);
            return entities;
        };
        add_skipped(work.skipped, BLOCKS, dxf_blocks::read_blocks(tags, parser, rx.blocks, work.blocks));
    }
}

// Associative array parameters are kept on a block only when they match the
// block's entities.
dxf_blocks::ArraySync array_sync() { return &dxf_blocks::sync_array; }

// Inserts the default layer "0" first when no layer has that name.
void ensure_layer_zero(Drawing& drawing) {
    const bool present = std::ranges::any_of(drawing.layers, [](const auto& l) { return l.name == "0"; });
    if (!present) drawing.layers.insert(drawing.layers.begin(), plinwark_doc::tables::Layer{});
}

// Keeps with the drawing what it does not hold of the file. The first
// CLASSES, TABLES, BLOCKS and data-store sections are read again whole; the
// first ENTITIES section is walked record by record, so that its tags are
// never all held at once.
void capture(plinwark_dxf::TagReader& reader, const Outline& found, Drawing& drawing) {
    const auto first = [&found](auto&& is) -> const SectionPlace* {
        for (const SectionPlace& place : found.sections) {
            if (is(place.name)) return &place;
        }
        return nullptr;
    };
    const auto named = [&first](std::string_view name) {
        return first([name](std::string_view n) { return n == name; });
    };
    const auto tags_of = [&reader](const SectionPlace* place) {
        std::vector<Tag> tags;
        if (place != nullptr) section_tags(reader, *place, [&tags](Tag&& tag) { tags.push_back(std::move(tag)); });
        return tags;
    };
    const std::vector<Tag> classes = tags_of(named("CLASSES"));
    const std::vector<Tag> tables = tags_of(named("TABLES"));
    const std::vector<Tag> blocks = tags_of(named("BLOCKS"));
    const std::vector<Tag> store = tags_of(
        first([](std::string_view n) { return plinwark_support::unicode::eq_ignore_ascii_case(n, "ACDSDATA"); }));
    const SectionPlace* objects = named("OBJECTS");
    const SectionPlace* entities = named(ENTITIES);

    dxf_raw::Sources src;
    src.classes = classes;
    src.tables = tables;
    src.blocks = blocks;
    src.data_store = store;
    if (objects != nullptr) src.objects = objects->tags;
    // The records of ENTITIES are walked only when one of them has a group
    // the capture keeps.
    if (entities != nullptr && found.entity_extras) {
        src.entities = [&reader, entities](const std::function<void(std::string_view, std::span<const Tag>)>& f) {
            std::string type;
            bool open = false;
            std::vector<Tag> tags;
            section_tags(reader, *entities, [&](Tag&& tag) {
                if (tag.code != 0) {
                    if (open) tags.push_back(std::move(tag));
                    return;
                }
                if (open) f(type, tags);
                type = tag.str();
                open = true;
                tags.clear();
            });
            if (open) f(type, tags);
        };
    }
    dxf_raw::read(src, drawing);
}

}  // namespace

std::expected<plinwark_doc::Drawing, IoError> read(std::span<const std::uint8_t> bytes) {
    // The first pass checks every tag and finds the sections and what the
    // reading of every section needs beforehand; it reads the entities of
    // the ENTITIES sections as it goes, a few records' tags at a time. The
    // second reads each other section from its start, so that only one
    // section's tags are held at a time.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    plinwark_dxf::TagReader reader(text, MAX_GROUP_CODES);

    // 1. Tokenise: the sections, the stray records and the largest handle.
    auto found = outline(reader);
    if (!found) return std::unexpected(IoError::message_of(found.error().message()));
    if (found->sections.empty()) return std::unexpected(IoError::message_of("no sections found"));
    std::vector<SectionView> objects;
    for (const SectionPlace& place : found->sections) {
        if (place.name == "OBJECTS") objects.emplace_back(place.name, place.tags);
    }

    // 2. The bare drawing with the imperial header and no layouts.
    Drawing drawing = Drawing::bare();
    drawing.header = plinwark_doc::header::Header::imperial();
    drawing.layouts.clear();

    Rx rx;
    WorkLists work;

    // 3. Plot style names, needed while TABLES and ENTITIES are read.
    rx.tables.plot_style_names = dxf_objects::plot_style_names(objects);

    // 4. Handle seed above every handle of the file, unless the file has
    // the program's own seed record.
    if (!dxf_header::has_seed_record(objects) && found->largest_handle && *found->largest_handle >= drawing.handseed) {
        drawing.handseed = *found->largest_handle == MAX_U64 ? MAX_U64 : *found->largest_handle + 1;
    }

    // 5. Records outside every section.
    add_skipped(work.skipped, NO_SECTION, found->stray);

    // 6. The sections in file order. (Multiline styles of OBJECTS and the
    // capture of content the drawing does not hold would be read here too.)
    for (SectionPlace& place : found->sections) read_section(reader, place, drawing, rx, work);

    // 7. The program's seed record.
    std::optional<std::uint64_t> seed_record;
    if (const auto seed_text = work.objects.xrecord_text(dxf_header::SEED_RECORD)) {
        seed_record = dxf_header::seed_record_value(*seed_text);
    }

    // 8. Layouts.
    const dxf_layouts::LayoutMap layout_map =
        dxf_layouts::create_layouts(std::move(work.layouts), drawing, rx.tables.block_names);

    // 9. Block definitions, and the contents of the space blocks.
    dxf_blocks::create_blocks(std::move(work.blocks), drawing, rx.tables, rx.blocks, layout_map, array_sync());

    // 10. Entities of the ENTITIES sections.
    dxf_layouts::place_entities(std::move(work.entities), drawing, layout_map, rx.tables.block_names);

    // 11. Draw orders.
    dxf_layouts::apply_draw_orders(work.objects.sort_tables, drawing, layout_map, rx.tables.block_names);

    // 12. The collected objects, then the annotation entities they complete
    // (these keep what they need of the collection), the images and the
    // multiline styles.
    dxf_objects::Objects kept;
    kept.mleader_styles = std::move(work.objects.mleader_styles);
    kept.dim_assocs = std::move(work.objects.dim_assocs);
    kept.dict_entries = work.objects.dict_entries;
    dxf_objects::apply(std::move(work.objects), drawing);
    dxf_anno_objects::apply(rx.found, kept, rx.tables.style_names, objects, drawing);
    dxf_mline::resolve(objects, drawing);

    // 13. Final handle seed.
    drawing.handseed = dxf_header::settle_seed(drawing.handseed, seed_record, drawing.header);

    // 14. Layer "0".
    ensure_layer_zero(drawing);

    // 15. What the drawing does not hold of the file.
    capture(reader, *found, drawing);

    // 16. Skipped-record counts, and the refusal of a drawing with
    // exact-cut ownership links.
    drawing.skipped_records = std::move(work.skipped);
    if (auto clear = exact_cut::vector_boundary::require_clear(drawing); !clear) {
        return std::unexpected(std::move(clear.error()));
    }

    // 17. A file that ended early.
    if (auto note = early_end_note(*found)) drawing.read_notes.push_back(std::move(*note));
    return drawing;
}

}  // namespace plinwark_io::dxf
