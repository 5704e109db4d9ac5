#include "dxf_blocks.hpp"

#include <array>
#include <limits>
#include <utility>

#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_blocks {

namespace {

using detail::first;
using detail::real_or;
namespace unicode = plinwark_support::unicode;

using plinwark_support::unicode::ascii_upper;

std::string text_or_empty(std::span<const Tag> tags, std::int32_t code) {
    const Tag* t = first(tags, code);
    return t != nullptr ? t->str() : std::string();
}

void add_saturating(std::uint64_t& total, std::uint64_t more) {
    total = more > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                     : total + more;
}

constexpr std::array<std::string_view, 20> ARROWHEADS{
    "_ClosedFilled", "_ClosedBlank", "_Closed",      "_Dot",        "_DotSmall", "_DotBlank", "_Oblique",
    "_ArchTick",     "_Open",        "_Open90",      "_Open30",     "_Origin",   "_Origin2",  "_Small",
    "_BoxFilled",    "_BoxBlank",    "_DatumFilled", "_DatumBlank", "_Integral", "_None"};

// Arrowhead names are all shorter than this many bytes.
constexpr std::size_t ARROWHEAD_NAME_LIMIT = 16;

}  // namespace

BlockRead read_block(std::span<const Tag> tags) {
    BlockRead out;
    out.name = text_or_empty(tags, 2);
    out.base = {real_or(tags, 10, 0.0), real_or(tags, 20, 0.0), real_or(tags, 30, 0.0)};
    out.description = text_or_empty(tags, 4);
    if (const Tag* t = first(tags, 70)) out.xref_flags = t->value.as_i64() & (XREF_BIT | OVERLAY_BIT);
    return out;
}

std::uint64_t read_blocks(std::span<const Tag> tags, const EntityParser& parse, BlockRx& rx,
                          std::vector<BlockRead>& out) {
    const std::vector<SectionView> recs = plinwark_dxf::record_views(tags);

    for (const SectionView& rec : recs) {
        if (rec.name != "BLOCK") continue;
        const Tag* flags = first(rec.tags, 70);
        if (flags == nullptr || (flags->value.as_i64() & XREF_BIT) == 0) continue;
        rx.xref_paths.insert_or_assign(ascii_upper(text_or_empty(rec.tags, 2)), text_or_empty(rec.tags, 1));
    }

    std::uint64_t skipped = 0;
    std::size_t i = 0;
    while (i < recs.size()) {
        const SectionView& rec = recs[i];
        if (rec.name == "ENDBLK") {
            ++i;
            continue;
        }
        if (rec.name != "BLOCK") {
            add_saturating(skipped, 1);
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < recs.size() && recs[end].name != "ENDBLK") ++end;
        BlockRead block = read_block(rec.tags);
        const std::span<const SectionView> body(recs.data() + i + 1, end - i - 1);
        if (parse) {
            std::uint64_t passed = 0;
            block.entities = parse(body, passed);
            add_saturating(skipped, passed);
        }
        out.push_back(std::move(block));
        i = end + 1;
    }
    return skipped;
}

bool is_arrowhead_name(std::string_view name) {
    if (name.size() >= ARROWHEAD_NAME_LIMIT) return false;
    for (std::string_view a : ARROWHEADS) {
        if (unicode::eq_ignore_ascii_case(name, a)) return true;
    }
    return false;
}

std::optional<ArrayParams> sync_array(ArrayParams params, const plinwark_doc::store::EntityStore& entities) {
    if (!params.sync_names(entities)) return std::nullopt;
    return params;
}

void create_blocks(std::vector<BlockRead> read, plinwark_doc::Drawing& drawing, const dxf_tables::Rx& tables,
                   BlockRx& rx, const dxf_layouts::LayoutMap& map, const ArraySync& sync) {
    for (BlockRead& r : read) {
        const std::string upper = ascii_upper(r.name);
        // Space blocks are no definitions; their contents go to their space.
        if (dxf_layouts::place_space_block(r.name, std::move(r.entities), drawing, map)) continue;
        if (rx.superseded_blocks.contains(upper)) continue;
        if (is_arrowhead_name(r.name) && !rx.inserted_blocks.contains(upper)) continue;

        auto block = plinwark_doc::tables::Block::make(r.name);
        block.base = r.base;
        block.description = std::move(r.description);
        if (const auto it = tables.block_settings.find(upper); it != tables.block_settings.end()) {
            block.units = it->second.units;
            block.explodable = it->second.explodable;
        }
        if ((r.xref_flags & XREF_BIT) != 0) {
            block.xrefPath = std::string();
            block.xrefOverlay = (r.xref_flags & OVERLAY_BIT) != 0;
        } else {
            for (Entity& e : r.entities) block.entities.push(std::move(e));
        }
        if (const auto it = tables.block_arrays.find(upper); it != tables.block_arrays.end() && sync) {
            block.array = sync(it->second, block.entities);
        }
        if (const auto it = rx.xref_paths.find(upper); it != rx.xref_paths.end()) {
            block.xrefPath = std::move(it->second);
            rx.xref_paths.erase(it);
        }
        drawing.blocks.insert_or_assign(r.name,
                                        plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(block)));
    }
}

}  // namespace plinwark_io::dxf_blocks
