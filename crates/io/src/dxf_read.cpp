#include "plinwark_io/dxf_read.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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
#include "plinwark_io/dxf_read_detail.hpp"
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

// The entities of an ENTITIES section, read in the first pass by a deferred
// walk: the handle seed and the plot style names are known only once every
// tag has been read, and are given when the section's turn comes.
struct PendingEntities {
    std::uint64_t skipped = 0;
    dxf_stream::EntityWalk walk{skipped};
};

// Whether a group of an entity record is one that the capture of what the
// drawing does not hold looks for: a 102 group (reactors, extension
// dictionary), extended data, a material, a shadow mode or a colour-book
// colour.
bool is_extra_group(std::int32_t code) noexcept {
    return code == 102 || code == 1001 || code == 347 || code == 284 || code == 430;
}

// The handle of a group 5 or 105, when its text is one.
std::optional<std::uint64_t> handle_value(const Tag& tag) {
    const auto* str = tag.value.get_if<plinwark_dxf::Value::Str>();
    const auto h = str != nullptr ? Handle::parse_hex(str->text) : Handle::parse_hex(tag.str());
    if (!h) return std::nullopt;
    return h->value;
}

// Raises `largest` to `h`.
void raise(std::optional<std::uint64_t>& largest, std::optional<std::uint64_t> h) {
    if (h && (!largest || *h > *largest)) largest = h;
}

// A run of records of an ENTITIES section (a piece), read into entities as
// one: its groups other than the records' names, in file order, and where
// each record starts among them. A piece never starts inside a run of
// records that make one entity, so that reading the pieces one after
// another gives what reading every record in turn gives.
struct Piece {
    // A group whose value is still its line of an ASCII file.
    struct RawGroup {
        std::int32_t code = 0;
        std::string_view line;
    };
    // The lists a piece is gathered in. They are used again for later
    // pieces: memory touched for the first time costs more than reading
    // the values put into it.
    struct Lists {
        // The groups as written (ASCII, read by another thread) or decoded.
        std::vector<RawGroup> raw;
        std::vector<Tag> tags;
        // Each record's name and the position of its first group after the
        // name.
        std::vector<std::pair<std::string, std::size_t>> starts;

        [[nodiscard]] std::size_t size() const noexcept { return raw.empty() ? tags.size() : raw.size(); }
    };
    // What a thread that reads pieces keeps from one to the next.
    struct Scratch {
        std::vector<Tag> tags;
        std::vector<SectionView> records;
    };

    Lists lists;
    // What reading the piece found: the largest handle of its groups 5 and
    // 105 and whether it has a group of is_extra_group.
    std::optional<std::uint64_t> largest_handle;
    bool extras = false;
    // The entities of a piece read apart from the section's walk.
    std::uint64_t skipped = 0;
    std::unique_ptr<dxf_stream::EntityWalk> walk;
    // What stopped the reading of the piece on another thread.
    std::exception_ptr failure;

    // Decodes the groups and reads the records into `into`. The lists are
    // left empty, their room kept.
    void read(dxf_stream::EntityWalk& into, Scratch& scratch) {
        std::vector<Tag>* tags = &lists.tags;
        if (!lists.raw.empty()) {
            tags = &scratch.tags;
            tags->clear();
            tags->reserve(lists.raw.size());
            for (const RawGroup& g : lists.raw) {
                tags->push_back(Tag{g.code, plinwark_dxf::TagReader::decode_value(g.code, g.line)});
            }
            lists.raw.clear();
        }
        for (const Tag& tag : *tags) {
            if (tag.code == 5 || tag.code == 105) {
                raise(largest_handle, handle_value(tag));
            } else if (is_extra_group(tag.code)) {
                extras = true;
            }
        }
        std::vector<std::pair<std::string, std::size_t>>& starts = lists.starts;
        std::vector<SectionView>& records = scratch.records;
        records.clear();
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const std::size_t begin = starts[k].second;
            const std::size_t end = k + 1 < starts.size() ? starts[k + 1].second : tags->size();
            records.emplace_back(std::move(starts[k].first), std::span<const Tag>(*tags).subspan(begin, end - begin));
        }
        into.feed(records);
        records.clear();
        tags->clear();
        starts.clear();
    }
};

// Threads that read pieces while the thread that reads the file goes on.
// Pieces are handed out in the order they are given; the reading thread
// waits for them in that order too, and reads a piece itself when no other
// thread has taken it yet.
class PieceThreads {
public:
    explicit PieceThreads(unsigned count) {
        threads_.reserve(count);
        for (unsigned k = 0; k < count; ++k) threads_.emplace_back([this] { run(); });
    }
    PieceThreads(const PieceThreads&) = delete;
    PieceThreads& operator=(const PieceThreads&) = delete;
    ~PieceThreads() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    [[nodiscard]] unsigned count() const noexcept { return static_cast<unsigned>(threads_.size()); }

    // Lists for the next piece: those of a piece read already, when there
    // are any.
    [[nodiscard]] Piece::Lists lists() {
        const std::lock_guard lock(mutex_);
        if (spare_.empty()) return {};
        Piece::Lists out = std::move(spare_.back());
        spare_.pop_back();
        return out;
    }

    // Hands a piece to the threads; its walk must be set.
    void give(Piece& piece) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(&piece);
        }
        work_.notify_one();
    }

    // Whether the piece has been read.
    [[nodiscard]] bool is_read(const Piece& piece) {
        const std::lock_guard lock(mutex_);
        return std::find(reading_.begin(), reading_.end(), &piece) == reading_.end() &&
               std::find(queue_.begin(), queue_.end(), &piece) == queue_.end();
    }

    // Waits until the piece has been read, reading it on this thread when no
    // other thread has taken it. With `read` false a piece not taken yet is
    // dropped unread.
    void finish(Piece& piece, bool read = true) {
        std::unique_lock lock(mutex_);
        if (const auto it = std::find(queue_.begin(), queue_.end(), &piece); it != queue_.end()) {
            queue_.erase(it);
            lock.unlock();
            if (read) read_piece(piece, own_scratch_);
            return;
        }
        done_.wait(lock, [&] { return std::find(reading_.begin(), reading_.end(), &piece) == reading_.end(); });
    }

private:
    void read_piece(Piece& piece, Piece::Scratch& scratch) {
        try {
            piece.read(*piece.walk, scratch);
        } catch (...) {
            piece.failure = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        spare_.push_back(std::move(piece.lists));
    }

    void run() {
        Piece::Scratch scratch;
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            Piece* piece = queue_.front();
            queue_.pop_front();
            reading_.push_back(piece);
            lock.unlock();
            read_piece(*piece, scratch);
            lock.lock();
            std::erase(reading_, piece);
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<Piece*> queue_;
    std::vector<Piece*> reading_;
    // The lists of pieces read, for later pieces.
    std::vector<Piece::Lists> spare_;
    bool stop_ = false;
    // What the thread that reads the file uses when it reads a piece.
    Piece::Scratch own_scratch_;
    std::vector<std::thread> threads_;
};

// Hands the groups of an ENTITIES section to a walk record by record: the
// groups of a few records at a time (a piece) become entities and are let
// go, so that the section's groups are never all held at once. With threads
// the pieces are read on them, each into a deferred walk of its own, and
// the walks are joined to the section's walk in file order; the values of
// an ASCII file are then decoded there too.
class RecordFeed {
public:
    RecordFeed(dxf_stream::EntityWalk& walk, std::optional<std::uint64_t>& largest_handle, bool& extras,
               std::size_t records_per_piece, PieceThreads* threads)
        : walk_(&walk),
          largest_handle_(&largest_handle),
          extras_(&extras),
          records_per_piece_(records_per_piece),
          threads_(threads),
          raw_values_(threads != nullptr),
          max_out_(threads != nullptr ? 4 * (threads->count() + 1) : 0) {}
    RecordFeed(const RecordFeed&) = delete;
    RecordFeed& operator=(const RecordFeed&) = delete;
    // Pieces still out when the read stops early are dropped.
    ~RecordFeed() {
        for (const std::unique_ptr<Piece>& piece : out_) threads_->finish(*piece, false);
    }

    void add(Tag&& tag) {
        if (tag.code == 0) {
            // Record names are text; other values go through their text.
            auto* text = std::get_if<plinwark_dxf::Value::Str>(&tag.value.data);
            std::string name = text != nullptr ? std::move(text->text) : tag.str();
            if (piece_.lists.starts.size() >= records_per_piece_ && !dxf_stream::EntityWalk::continues_run(name)) {
                end_piece();
            }
            piece_.lists.starts.emplace_back(std::move(name), piece_.lists.size());
            return;
        }
        // Tags before the first record belong to none.
        if (!piece_.lists.starts.empty()) piece_.lists.tags.push_back(std::move(tag));
    }

    // Whether a group other than a record's name goes to a record, and is
    // best read with add_group.
    [[nodiscard]] bool has_record() const noexcept { return !piece_.lists.starts.empty(); }
    // A group other than a record's name, of a record: its value is read
    // straight into the piece, or its line kept for the thread that reads
    // the piece to decode.
    void add_group(std::int32_t code, plinwark_dxf::TagReader& reader) {
        if (raw_values_) {
            if (const auto line = reader.raw_value()) {
                piece_.lists.raw.push_back(Piece::RawGroup{code, *line});
                return;
            }
            // A binary file gives no lines: its values are decoded as they
            // are read, and a piece holds one form alone.
            for (const Piece::RawGroup& g : piece_.lists.raw) {
                piece_.lists.tags.push_back(Tag{g.code, plinwark_dxf::TagReader::decode_value(g.code, g.line)});
            }
            piece_.lists.raw.clear();
            raw_values_ = false;
        }
        piece_.lists.tags.push_back(Tag{code, reader.value()});
    }

    // Reads every record held and joins their entities to the walk.
    void flush() {
        end_piece();
        while (!out_.empty()) join_front();
    }

private:
    // Reads the records held, or hands them to the threads.
    void end_piece() {
        if (piece_.lists.starts.empty()) return;
        if (threads_ == nullptr) {
            piece_.read(*walk_, scratch_);
            take_findings(piece_);
            piece_.largest_handle.reset();
            piece_.extras = false;
            return;
        }
        auto& piece = out_.emplace_back(std::make_unique<Piece>());
        piece->lists = std::exchange(piece_.lists, threads_->lists());
        piece->walk = std::make_unique<dxf_stream::EntityWalk>(piece->skipped);
        threads_->give(*piece);
        // Pieces read already are joined at once, and the pieces out are
        // bounded, which bounds the memory their groups take.
        while (!out_.empty() && (out_.size() > max_out_ || threads_->is_read(*out_.front()))) join_front();
    }

    // Waits for the first piece out and joins its walk.
    void join_front() {
        Piece& piece = *out_.front();
        threads_->finish(piece);
        if (piece.failure) std::rethrow_exception(piece.failure);
        walk_->append(std::move(*piece.walk));
        take_findings(piece);
        out_.pop_front();
    }

    void take_findings(const Piece& piece) {
        raise(*largest_handle_, piece.largest_handle);
        *extras_ = *extras_ || piece.extras;
    }

    dxf_stream::EntityWalk* walk_;
    std::optional<std::uint64_t>* largest_handle_;
    bool* extras_;
    std::size_t records_per_piece_;
    PieceThreads* threads_;
    bool raw_values_;
    // The piece being gathered; read on this thread, it is used again.
    Piece piece_;
    Piece::Scratch scratch_;
    // The pieces handed to the threads and not joined yet, in file order.
    std::deque<std::unique_ptr<Piece>> out_;
    // The most pieces out at once.
    std::size_t max_out_;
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

// The threads that read the records of ENTITIES, the calling one included.
unsigned read_threads(const detail::ReadOptions& options, std::size_t file_bytes) {
    if (file_bytes < options.parallel_from_bytes) return 1;
    const unsigned wanted = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
    return std::clamp(wanted, 1U, detail::MAX_READ_THREADS);
}

// The first pass: reads every tag of the file, as the tag layer checks it,
// and finds the sections as the tag layer splits a whole list into them (a
// code-0 "SECTION" tag starts one, named by the code-2 tag right after it,
// whose content begins after that tag whether or not it was a name).
// Values are decoded only where they are needed: markers, names, handles and
// the OBJECTS sections.
// The records of an ENTITIES section are read into entities on `threads`
// threads (the calling one included) when that is more than one.
std::expected<Outline, plinwark_dxf::DxfError> outline(plinwark_dxf::TagReader& reader, unsigned threads,
                                                       std::size_t records_per_piece) {
    enum class At : std::uint8_t { Outside, Name, Content };
    Outline out;
    At at = At::Outside;
    // Whether a section is open for the count of stray records, which
    // follows the markers alone.
    bool open = false;
    // Whether the content being read is of an OBJECTS section, the last one
    // found.
    bool in_objects = false;
    // The threads that read pieces of ENTITIES besides this one, started
    // with the first such section; they outlive the feeds that use them.
    std::optional<PieceThreads> others;
    // The records of the ENTITIES section being read go to its walk.
    std::optional<RecordFeed> feed;
    // Raises the largest handle to that of a group 5 or 105.
    const auto note_handle = [&out](const Tag& tag) { raise(out.largest_handle, handle_value(tag)); };
    for (;;) {
        const auto code = reader.next_code();
        if (!code) return std::unexpected(code.error());
        if (!*code) break;
        // The bulk of a file: the groups inside the records of ENTITIES.
        // Their handles and extra groups are noted as their piece is read.
        if (feed && **code != 0 && feed->has_record()) {
            feed->add_group(**code, reader);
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
                    if (threads > 1 && !others) others.emplace(threads - 1);
                    feed.emplace(place.entities->walk, out.largest_handle, out.entity_extras, records_per_piece,
                                 others ? &*others : nullptr);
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
    return detail::read_with(bytes, detail::ReadOptions{});
}

std::expected<plinwark_doc::Drawing, IoError> detail::read_with(std::span<const std::uint8_t> bytes,
                                                                const ReadOptions& options) {
    // The first pass checks every tag and finds the sections and what the
    // reading of every section needs beforehand; it reads the entities of
    // the ENTITIES sections as it goes, a few records' tags at a time. The
    // second reads each other section from its start, so that only one
    // section's tags are held at a time.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    plinwark_dxf::TagReader reader(text, options.max_group_codes);

    // 1. Tokenise: the sections, the stray records and the largest handle.
    auto found =
        outline(reader, read_threads(options, bytes.size()), std::max<std::size_t>(options.records_per_piece, 1));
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

    // One note per section whose records were passed over, so the user
    // learns what the drawing lacks. Stray records outside every section
    // belong to no part of the drawing and are not mentioned.
    for (const auto& [section, count] : drawing.skipped_records) {
        if (section == NO_SECTION) continue;
        drawing.read_notes.push_back(fmt::format(
            "{} {} in the {} section could not be read and {} left out of the drawing", count,
            count == 1 ? "record" : "records", section, count == 1 ? "was" : "were"));
    }

    // 17. A file that ended early.
    if (auto note = early_end_note(*found)) drawing.read_notes.push_back(std::move(*note));
    return drawing;
}

}  // namespace plinwark_io::dxf
