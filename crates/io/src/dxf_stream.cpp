#include "dxf_stream.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "dxf_annotation.hpp"
#include "dxf_entities.hpp"
#include "dxf_image.hpp"
#include "dxf_polylines.hpp"
#include "dxf_text.hpp"
#include "dxf_xdata.hpp"
#include "mtext_dxf.hpp"
#include "plinwark_doc/entity/kind.hpp"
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

using plinwark_support::unicode::ascii_upper;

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

// The handle key of the first 390 inside the AcDbEntity subclass.
std::optional<std::string> plot_style_key(std::span<const Tag> tags) {
    bool in_entity = false;
    for (const Tag& t : tags) {
        if (t.code == 100) {
            if (in_entity) return std::nullopt;
            const auto* text = t.value.get_if<plinwark_dxf::Value::Str>();
            in_entity = text != nullptr ? text->text == "AcDbEntity" : t.str() == "AcDbEntity";
        } else if (t.code == 390 && in_entity) {
            return dxf_tables::handle_key(t.str());
        }
    }
    return std::nullopt;
}

// The plot style name of a handle key, when the key is known.
std::optional<std::string> plot_style_name(const std::string& key, const dxf_tables::Rx& rx) {
    const auto it = rx.plot_style_names.find(key);
    if (it == rx.plot_style_names.end()) return std::nullopt;
    return it->second;
}

// The handle of group 5, read in place when it is text.
std::optional<Handle> handle_of(const Tag& g5) {
    if (const auto* text = g5.value.get_if<plinwark_dxf::Value::Str>()) return Handle::parse_hex(text->text);
    return Handle::parse_hex(g5.str());
}

// The attribute of an ATTRIB record that follows a block reference on the
// layer `insert_layer`. Its own properties are kept only where they differ
// from the reference's.
plinwark_doc::entity::Attrib attribute(std::span<const Tag> tags, std::string_view insert_layer) {
    namespace unicode = plinwark_support::unicode;
    const auto split = std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 101; });
    const std::span<const Tag> head(tags.begin(), split);
    const std::span<const Tag> tail =
        split == tags.end() ? std::span<const Tag>{} : std::span<const Tag>(split + 1, tags.end());
    const plinwark_doc::entity::Common common = dxf_entities::common(tags);

    plinwark_doc::entity::Attrib a;
    a.text = dxf_text::text_from(head);
    a.multiline = mtext_dxf::multiline_attrib(tail, common.extrusion().z);
    if (a.multiline) a.text.value = a.multiline->readAs;
    if (const Tag* g2 = first_group(head, 2)) a.tag = g2->str();
    const Tag* g70 = first_group(head, 70);
    a.invisible = g70 != nullptr && (g70->value.as_i64() & 1) != 0;
    if (const Tag* g8 = first_group(tags, 8)) {
        std::string layer = g8->str();
        if (!layer.empty() && !unicode::eq_ignore_ascii_case(layer, insert_layer)) a.props.layer = std::move(layer);
    }
    if (first_group(tags, 62) != nullptr || first_group(tags, 420) != nullptr) a.props.color = common.color;
    if (const Tag* g6 = first_group(tags, 6)) {
        std::string linetype = g6->str();
        if (!linetype.empty()) a.props.linetype = std::move(linetype);
    }
    if (first_group(tags, 370) != nullptr) a.props.lineweight = common.lineweight;
    a.modes = dxf_text::attrib_modes(head);
    return a;
}

// Reads the ATTRIB records that follow a block reference, moving the cursor
// past them and past the SEQEND closing them; any other record ends the run
// unconsumed.
std::vector<plinwark_doc::entity::Attrib> attribute_run(std::span<const SectionView> records, std::size_t& cursor,
                                                        std::string_view insert_layer) {
    std::vector<plinwark_doc::entity::Attrib> out;
    while (cursor < records.size() && records[cursor].name == "ATTRIB") {
        out.push_back(attribute(records[cursor].tags, insert_layer));
        ++cursor;
    }
    if (cursor < records.size() && records[cursor].name == "SEQEND") ++cursor;
    return out;
}

}  // namespace

EntityWalk::EntityWalk(std::uint64_t& handseed, const dxf_tables::Rx& rx, std::uint64_t& skipped)
    : handseed_(&handseed), rx_(&rx), skipped_(skipped) {}

EntityWalk::EntityWalk(std::uint64_t& skipped) : skipped_(skipped), deferred_(true) {}

void EntityWalk::feed(std::span<const SectionView> records) {
    // A deferred walk moves a seed of its own, which settle() replaces.
    std::uint64_t unused_seed = 0;
    std::uint64_t& handseed = deferred_ ? unused_seed : *handseed_;
    std::uint64_t& skipped = skipped_;
    dxf_layouts::SectionEntities& out = out_;
    std::size_t cursor = 0;
    while (cursor < records.size()) {
        const SectionView& record = records[cursor];
        ++cursor;
        const std::string_view type = record.name;
        const std::span<const Tag> tags = record.tags;

        std::optional<std::string> owner = owner_of(tags);
        const Tag* g67 = first_group(tags, 67);
        const bool paper_space = g67 != nullptr && g67->value.as_i64() == 1;
        std::optional<Handle> handle;
        if (const Tag* g5 = first_group(tags, 5)) handle = handle_of(*g5);

        if (type == "VERTEX" || type == "ATTRIB") {
            bump(skipped);
            continue;
        }
        if (type == "SEQEND") continue;

        std::optional<dxf_entity::ReadEntity> read = dxf_entity::entity(type, tags);
        std::optional<std::string> style_key;
        if (read && !tags.empty()) {
            style_key = plot_style_key(tags);
            if (style_key && !deferred_) {
                if (auto style = plot_style_name(*style_key, *rx_)) read->first.plotStyle = std::move(*style);
            }
        }

        std::vector<plinwark_doc::entity::Face3d> further_faces;
        if (type == "INSERT") {
            const Tag* g66 = first_group(tags, 66);
            if (g66 != nullptr && g66->value.as_i64() == 1) {
                const std::string layer = read ? read->first.layer.str() : std::string();
                auto attribs = attribute_run(records, cursor, layer);
                if (read) {
                    if (auto* ins = read->second.get_if<plinwark_doc::entity::KindId::Insert>()) {
                        ins->attribs = std::move(attribs);
                    }
                }
            }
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

        // Built in the allocation the store will hold: an entity is large.
        const std::size_t first = out.size();
        plinwark_support::Shared<Entity> made = plinwark_support::make_shared_value<Entity>();
        Entity& entity = made.make_mut();
        entity.common = std::move(read->first);
        entity.kind = std::move(read->second);
        if (handle) {
            entity.handle = *handle;
            if (handle->value >= handseed) {
                handseed = handle->value;
                bump(handseed);
            }
        } else if (deferred_) {
            seeded_.push_back(first);
        } else {
            entity.handle = take_seed(handseed);
        }
        out.push(std::move(made), owner, paper_space);
        complete(type, tags, first);

        for (auto& face : further_faces) {
            const SectionEntity head = out[first];
            if (deferred_) seeded_.push_back(out.size());
            const Handle seed = deferred_ ? Handle{} : take_seed(handseed);
            Entity extra{seed, head.entity->common, plinwark_doc::entity::EntityKind{std::move(face)}};
            std::optional<std::string> face_owner = head.owner;
            out.push_back(SectionEntity(std::move(extra), std::move(face_owner), paper_space));
        }
        // The further faces share the first one's common properties, its
        // plot style name among them.
        if (deferred_ && style_key) styles_.push_back(StyleRef{first, out.size(), std::move(*style_key)});
    }
    if (!deferred_) run_completions();
}

void EntityWalk::append(EntityWalk&& later) {
    // A deferred walk carries nothing from one record to the next but what
    // it output and the positions it noted, so the later walk's positions
    // only move by the entities before them.
    const std::size_t offset = out_.size();
    for (const std::size_t i : later.seeded_) seeded_.push_back(offset + i);
    for (StyleRef& ref : later.styles_) {
        styles_.push_back(StyleRef{offset + ref.begin, offset + ref.end, std::move(ref.key)});
    }
    for (Completion& c : later.completions_) {
        c.at += offset;
        completions_.push_back(std::move(c));
    }
    Notes& notes = later.notes_;
    for (std::string& name : notes.inserted_blocks) notes_.inserted_blocks.push_back(std::move(name));
    for (std::string& name : notes.superseded_blocks) notes_.superseded_blocks.push_back(std::move(name));
    for (auto& [at, key] : notes.pending_tables) notes_.pending_tables.emplace_back(offset + at, std::move(key));
    for (auto& [at, p] : notes.pending_mleaders) notes_.pending_mleaders.emplace_back(offset + at, std::move(p));
    for (auto& [at, key] : notes.images) notes_.images.emplace_back(offset + at, std::move(key));
    out_.append(std::move(later.out_));
    skipped_ = later.skipped_ > MAX_U64 - skipped_ ? MAX_U64 : skipped_ + later.skipped_;
    later.seeded_ = {};
    later.styles_ = {};
    later.completions_ = {};
    later.notes_ = {};
    later.skipped_ = 0;
}

void EntityWalk::complete(std::string_view type, std::span<const Tag> tags, std::size_t at) {
    namespace ent = plinwark_doc::entity;
    using plinwark_support::unicode::ascii_upper;
    ent::Entity& entity = out_.entity(at).make_mut();
    const ent::KindId id = entity.kind.id();
    if (type == "INSERT" && id == ent::KindId::Insert) {
        notes_.inserted_blocks.push_back(ascii_upper(entity.kind.get_if<ent::KindId::Insert>()->block));
    } else if (type == "DIMENSION" && id == ent::KindId::Dimension) {
        dxf_annotation::complete_dimension_own(tags, *entity.kind.get_if<ent::KindId::Dimension>());
        const auto list = dxf_ext::xdata_list(dxf_ext::xdata(tags, "ACAD"), "DSTYLE");
        completions_.push_back(Completion{at, std::vector<Tag>(list.begin(), list.end()), {}});
    } else if (type == "ACAD_TABLE" && id == ent::KindId::Table) {
        if (const Tag* g2 = first_group(tags, 2)) notes_.superseded_blocks.push_back(ascii_upper(g2->str()));
        const auto group = dxf_ext::xdata(tags, dxf_ext::APP);
        const bool ours =
            std::any_of(group.begin(), group.end(), [](const Tag& t) { return t.code == 1000 && t.str() == "TABLE"; });
        if (!ours) {
            const Tag* g342 = first_group(tags, 342);
            notes_.pending_tables.emplace_back(at, g342 != nullptr ? dxf_tables::handle_key(g342->str()) : "");
        }
    } else if ((type == "MLEADER" || type == "MULTILEADER") && id == ent::KindId::MLeader) {
        dxf_mleader::Parsed parsed = dxf_mleader::parse(tags);
        completions_.push_back(Completion{
            at,
            {},
            {parsed.context_text_style_key, parsed.text_style_key, parsed.context_block_key, parsed.block_key}});
        notes_.pending_mleaders.emplace_back(at, std::move(parsed.pending));
    } else if (type == "VIEWPORT" && id == ent::KindId::Viewport &&
               entity.kind.get_if<ent::KindId::Viewport>()->frozenLayers.empty()) {
        Completion c{at, {}, {}};
        for (const Tag& t : tags) {
            if (t.code >= 1000) break;
            if (t.code == 341) c.keys.push_back(dxf_tables::handle_key(t.str()));
        }
        if (!c.keys.empty()) completions_.push_back(std::move(c));
    } else if (type == "IMAGE" && id == ent::KindId::Image) {
        if (auto key = dxf_image::definition_key(tags)) notes_.images.emplace_back(at, std::move(*key));
    }
}

void EntityWalk::run_completions() {
    namespace ent = plinwark_doc::entity;
    const dxf_tables::Rx& rx = *rx_;
    const auto name_of = [](const dxf_tables::HandleNames& names,
                            const std::optional<std::string>& key) -> const std::string* {
        if (!key) return nullptr;
        const auto it = names.find(*key);
        return it != names.end() ? &it->second : nullptr;
    };
    for (Completion& c : completions_) {
        ent::Entity& entity = out_.entity(c.at).make_mut();
        if (auto* dim = entity.kind.get_if<ent::KindId::Dimension>()) {
            const dxf_dimvars::NameMaps maps{rx.style_names, rx.block_names, rx.linetype_names};
            dim->overrides = dxf_dimvars::read_dimvar_list(c.list, maps);
        } else if (auto* ml = entity.kind.get_if<ent::KindId::MLeader>()) {
            if (ml->text) {
                const std::string* style = name_of(rx.style_names, c.keys[0]);
                if (style == nullptr) style = name_of(rx.style_names, c.keys[1]);
                if (style != nullptr && !style->empty()) ml->text->style = *style;
            }
            if (ml->block) {
                const std::string* block = name_of(rx.block_names, c.keys[2]);
                if (block == nullptr) block = name_of(rx.block_names, c.keys[3]);
                if (block != nullptr && !block->empty()) {
                    ml->block->block = *block;
                    notes_.inserted_blocks.push_back(plinwark_support::unicode::ascii_upper(*block));
                } else {
                    ml->block.reset();
                }
            }
        } else if (auto* vp = entity.kind.get_if<ent::KindId::Viewport>()) {
            for (const auto& key : c.keys) {
                if (const std::string* layer = name_of(rx.layer_names, key)) vp->frozenLayers.push_back(*layer);
            }
        }
    }
    completions_.clear();
}

Notes EntityWalk::take_notes() { return std::exchange(notes_, Notes{}); }

void Found::take(Notes&& notes, const std::function<std::uint64_t(std::size_t)>& handle_at,
                 dxf_blocks::BlockRx& blocks) {
    for (auto& name : notes.inserted_blocks) blocks.inserted_blocks.insert(std::move(name));
    for (auto& name : notes.superseded_blocks) blocks.superseded_blocks.insert(std::move(name));
    for (auto& [at, key] : notes.pending_tables) pending_tables.emplace_back(handle_at(at), std::move(key));
    for (auto& [at, p] : notes.pending_mleaders) pending_mleaders.emplace_back(handle_at(at), std::move(p));
    for (auto& [at, key] : notes.images) images.emplace_back(handle_at(at), std::move(key));
}

void EntityWalk::settle(std::uint64_t& handseed, const dxf_tables::Rx& rx) {
    if (!deferred_) return;
    handseed_ = &handseed;
    rx_ = &rx;
    // The seed moves as it would have in file order: past every handle the
    // records give, and on by one for each entity that takes it.
    std::size_t next_seeded = 0;
    for (std::size_t i = 0; i < out_.size(); ++i) {
        if (next_seeded < seeded_.size() && seeded_[next_seeded] == i) {
            out_.entity(i).make_mut().handle = take_seed(handseed);
            ++next_seeded;
            continue;
        }
        const std::uint64_t h = out_.entity(i)->handle.value;
        if (h >= handseed) {
            handseed = h;
            bump(handseed);
        }
    }
    for (const StyleRef& ref : styles_) {
        const std::optional<std::string> style = plot_style_name(ref.key, rx);
        if (!style) continue;
        for (std::size_t i = ref.begin; i < ref.end; ++i) out_.entity(i).make_mut().common.plotStyle = *style;
    }
    seeded_ = {};
    styles_ = {};
    deferred_ = false;
    run_completions();
}

bool EntityWalk::continues_run(std::string_view type) noexcept {
    return type == "VERTEX" || type == "ATTRIB" || type == "SEQEND";
}

dxf_layouts::SectionEntities EntityWalk::finish() && {
    dxf_layouts::SectionEntities& out = out_;
    std::uint64_t& handseed = *handseed_;
    // Every later holder of a handle takes a seed, in list order. The seed
    // is above every handle of the list by now (or stuck at the largest
    // value, which every holder then gets), so a seed never meets a handle
    // further on and the repeats can be found by sorting.
    // Handles in strictly ascending order, as files mostly give them, have
    // no repeats.
    bool ascending = true;
    for (std::size_t i = 1; i < out.size() && ascending; ++i) {
        ascending = out.entity(i - 1)->handle.value < out.entity(i)->handle.value;
    }
    if (ascending) return std::move(out);
    std::vector<std::pair<std::uint64_t, std::size_t>> by_handle;
    by_handle.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) by_handle.emplace_back(out.entity(i)->handle.value, i);
    std::sort(by_handle.begin(), by_handle.end());
    std::vector<std::size_t> repeats;
    for (std::size_t k = 1; k < by_handle.size(); ++k) {
        if (by_handle[k].first == by_handle[k - 1].first) repeats.push_back(by_handle[k].second);
    }
    std::sort(repeats.begin(), repeats.end());
    for (const std::size_t i : repeats) out.entity(i).make_mut().handle = take_seed(handseed);
    return std::move(out);
}

dxf_layouts::SectionEntities parse_entities(std::span<const SectionView> records, std::uint64_t& handseed,
                                            const dxf_tables::Rx& rx, std::uint64_t& skipped) {
    EntityWalk walk(handseed, rx, skipped);
    walk.feed(records);
    return std::move(walk).finish();
}

dxf_blocks::EntityParser block_parser(std::uint64_t& handseed, const dxf_tables::Rx& rx, Notes* notes) {
    return [&handseed, &rx, notes](std::span<const SectionView> records, std::uint64_t& skipped) {
        EntityWalk walk(handseed, rx, skipped);
        walk.feed(records);
        if (notes != nullptr) *notes = walk.take_notes();
        dxf_layouts::SectionEntities parsed = std::move(walk).finish();
        std::vector<Entity> entities;
        entities.reserve(parsed.size());
        parsed.drain([&entities](SectionEntity& e) { entities.push_back(std::move(e.entity.make_mut())); });
        return entities;
    };
}

std::optional<dxf_entity::ReadEntity> entity_from_groups(std::string_view type_name, std::span<const Tag> tags) {
    return dxf_entity::entity(ascii_upper(type_name), tags);
}

}  // namespace plinwark_io::dxf_stream
