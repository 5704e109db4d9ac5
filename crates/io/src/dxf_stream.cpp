#include "plinwark_io/dxf_stream.hpp"

#include <limits>
#include <string>
#include <unordered_set>
#include <utility>

#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_io/dxf_entities.hpp"
#include "plinwark_io/dxf_polylines.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_stream {

namespace {

using plinwark_doc::entity::Entity;
using plinwark_doc::entity::Handle;
using SectionEntity = dxf_layouts::SectionEntity;

constexpr std::uint64_t MAX_U64 = std::numeric_limits<std::uint64_t>::max();

void bump(std::uint64_t& counter) {
    if (counter != MAX_U64) ++counter;
}

// Takes the current seed as a handle and moves the seed on.
Handle take_seed(std::uint64_t& seed) {
    const Handle h{seed};
    bump(seed);
    return h;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

const Tag* first_group(std::span<const Tag> tags, std::int32_t code) {
    for (const Tag& t : tags) {
        if (t.code == code) return &t;
    }
    return nullptr;
}

// The owner 330 outside any brace group and before the extension data.
std::optional<std::string> owner_of(std::span<const Tag> tags) {
    bool in_group = false;
    for (const Tag& t : tags) {
        if (t.code >= 1000) return std::nullopt;
        if (t.code == 102) {
            const std::string text = t.str();
            const std::string_view rest = plinwark_support::unicode::trim_start(text);
            in_group = !rest.empty() && rest.front() == '{';
        } else if (t.code == 330 && !in_group) {
            return t.str();
        }
    }
    return std::nullopt;
}

// The plot style name of the first 390 inside the AcDbEntity subclass, when
// its handle is known.
std::optional<std::string> plot_style_of(std::span<const Tag> tags, const dxf_tables::Rx& rx) {
    bool in_entity = false;
    for (const Tag& t : tags) {
        if (t.code == 100) {
            if (in_entity) return std::nullopt;
            in_entity = t.str() == "AcDbEntity";
        } else if (t.code == 390 && in_entity) {
            const auto it = rx.plot_style_names.find(dxf_tables::handle_key(t.str()));
            if (it == rx.plot_style_names.end()) return std::nullopt;
            return it->second;
        }
    }
    return std::nullopt;
}

// Moves the cursor past the ATTRIB records that follow a block reference
// and the SEQEND closing them; any other record ends the run unconsumed.
// The attributes are not kept: the per-kind reader does not yet give block
// references a kind that holds them.
void skip_attribute_run(std::span<const Section> records, std::size_t& cursor) {
    while (cursor < records.size() && records[cursor].name == "ATTRIB") ++cursor;
    if (cursor < records.size() && records[cursor].name == "SEQEND") ++cursor;
}

}  // namespace

std::vector<SectionEntity> parse_entities(std::span<const Section> records, std::uint64_t& handseed,
                                          const dxf_tables::Rx& rx, std::uint64_t& skipped) {
    std::vector<SectionEntity> out;
    out.reserve(records.size());
    std::size_t cursor = 0;
    while (cursor < records.size()) {
        const Section& record = records[cursor];
        ++cursor;
        const std::string_view type = record.name;
        const std::span<const Tag> tags = record.tags;

        std::optional<std::string> owner = owner_of(tags);
        const Tag* g67 = first_group(tags, 67);
        const bool paper_space = g67 != nullptr && g67->value.as_i64() == 1;
        std::optional<Handle> handle;
        if (const Tag* g5 = first_group(tags, 5)) handle = Handle::parse_hex(g5->str());

        if (type == "VERTEX" || type == "ATTRIB") {
            bump(skipped);
            continue;
        }
        if (type == "SEQEND") continue;

        std::optional<dxf_entity::ReadEntity> read = dxf_entity::entity(type, tags);
        if (read && !tags.empty()) {
            if (auto style = plot_style_of(tags, rx)) read->first.plotStyle = std::move(*style);
        }

        std::vector<plinwark_doc::entity::Face3d> further_faces;
        if (type == "INSERT") {
            const Tag* g66 = first_group(tags, 66);
            if (g66 != nullptr && g66->value.as_i64() == 1) skip_attribute_run(records, cursor);
        }
        if (type == "POLYLINE") {
            plinwark_doc::entity::Common common = read ? std::move(read->first) : dxf_entities::common(tags);
            auto run = dxf_polylines::polyline(tags, records, cursor, common, skipped);
            if (run) {
                read.emplace(std::move(common), std::move(run->kind));
                further_faces = std::move(run->further_faces);
            } else {
                read.reset();
            }
        }
        if (!read) {
            if (type == "HATCH") bump(skipped);
            continue;
        }

        Entity entity{Handle{}, std::move(read->first), std::move(read->second)};
        if (handle) {
            entity.handle = *handle;
            if (handle->value >= handseed) {
                handseed = handle->value;
                bump(handseed);
            }
        } else {
            entity.handle = take_seed(handseed);
        }

        const std::size_t first = out.size();
        out.push_back(SectionEntity{std::move(entity), std::move(owner), paper_space});
        for (auto& face : further_faces) {
            const SectionEntity& head = out[first];
            Entity extra{take_seed(handseed), head.entity.common, plinwark_doc::entity::EntityKind{std::move(face)}};
            std::optional<std::string> face_owner = head.owner;
            out.push_back(SectionEntity{std::move(extra), std::move(face_owner), paper_space});
        }
    }

    std::unordered_set<std::uint64_t> seen;
    seen.reserve(out.size());
    for (SectionEntity& e : out) {
        if (!seen.insert(e.entity.handle.value).second) {
            e.entity.handle = take_seed(handseed);
            seen.insert(e.entity.handle.value);
        }
    }
    return out;
}

dxf_blocks::EntityParser block_parser(std::uint64_t& handseed, const dxf_tables::Rx& rx) {
    return [&handseed, &rx](std::span<const Section> records, std::uint64_t& skipped) {
        std::vector<Entity> entities;
        for (SectionEntity& e : parse_entities(records, handseed, rx, skipped)) {
            entities.push_back(std::move(e.entity));
        }
        return entities;
    };
}

std::optional<dxf_entity::ReadEntity> entity_from_groups(std::string_view type_name, std::span<const Tag> tags) {
    return dxf_entity::entity(ascii_upper(type_name), tags);
}

}  // namespace plinwark_io::dxf_stream
