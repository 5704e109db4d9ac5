#include "dxf_layouts.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "plinwark_support/unicode.hpp"
#include "tags_internal.hpp"

namespace plinwark_io::dxf_layouts {

namespace {

using detail::first;
namespace unicode = plinwark_support::unicode;

using plinwark_support::unicode::ascii_upper;

bool in_paper_range(double v) { return v >= 0.0 && v <= MAX_PAPER_MM; }

// The number of the first tag with the code, counted only inside the range
// a paper size or margin may take; 0 when absent or outside it.
double paper_value(std::span<const Tag> tags, std::int32_t code) {
    const Tag* t = first(tags, code);
    if (t == nullptr) return 0.0;
    const double v = t->f64();
    return in_paper_range(v) ? v : 0.0;
}

const char* plot_area(std::int64_t code) {
    switch (code) {
        case 0:
            return "display";
        case 1:
            return "extents";
        case 2:
            return "limits";
        case 4:
            return "window";
        default:
            return "layout";
    }
}

const char* const LAYOUT_MARKER = "AcDbLayout";
constexpr std::string_view MODEL_SPACE = "*MODEL_SPACE";
constexpr std::string_view PAPER_SPACE = "*PAPER_SPACE";

}  // namespace

PageSetup page_setup(std::span<const Tag> tags) {
    PageSetup page;

    const double w = paper_value(tags, 44);
    const double h = paper_value(tags, 45);
    const bool sized = w > 0.0 && h > 0.0;
    if (sized) {
        page.widthMm = std::min(w, h);
        page.heightMm = std::max(w, h);
    }

    const Tag* rotation = first(tags, 73);
    const bool rotated = rotation != nullptr && (rotation->value.as_i64() == 1 || rotation->value.as_i64() == 3);
    if (sized) {
        page.landscape = rotated != (w > h);
    } else if (rotation != nullptr) {
        page.landscape = rotated;
    }

    for (std::int32_t i = 0; i < 4; ++i) {
        const Tag* t = first(tags, 40 + i);
        if (t == nullptr) continue;
        const double v = t->f64();
        if (in_paper_range(v)) page.marginsMm[static_cast<std::size_t>(i)] = v;
    }

    if (const Tag* t = first(tags, 4)) {
        std::string paper = t->str();
        if (!paper.empty()) {
            std::replace(paper.begin(), paper.end(), '_', ' ');
            page.paper = std::move(paper);
        }
    }

    if (const Tag* t = first(tags, 2)) {
        const std::string text = t->str();
        const std::string_view device = unicode::trim(text);
        if (device.empty() || unicode::eq_ignore_ascii_case(device, "none_device")) {
            page.device = "None";
        } else {
            page.device = std::string(device);
        }
    }

    if (const Tag* t = first(tags, 70)) {
        const std::int64_t flags = t->value.as_i64();
        page.showPlotStyles = (flags & 2) != 0;
        page.center = (flags & 4) != 0;
        page.lineweights = (flags & 128) != 0;
        const Tag* fit = first(tags, 75);
        page.scaleToFit = (flags & 16) != 0 && fit != nullptr && fit->value.as_i64() == 0;
    }

    const Tag* numerator = first(tags, 142);
    const Tag* denominator = first(tags, 143);
    bool scaled = false;
    if (numerator != nullptr && denominator != nullptr) {
        const double n = numerator->f64();
        const double d = denominator->f64();
        if (n > 0.0 && d > 0.0) {
            const double q = n / d;
            if (q > 0.0 && std::isfinite(q)) {
                page.scale = q;
                scaled = true;
            }
        }
    }
    if (!scaled) {
        if (const Tag* t = first(tags, 147); t != nullptr && t->f64() > 0.0) page.scale = t->f64();
    }

    const Tag* area = first(tags, 74);
    page.plotArea = plot_area(area != nullptr ? area->value.as_i64() : 3);

    if (const Tag* t = first(tags, 7)) page.plotStyleTable = t->str();

    return page;
}

LayoutRead read_layout(std::span<const Tag> tags) {
    LayoutRead out;
    const auto marker =
        std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 100 && t.str() == LAYOUT_MARKER; });
    std::span<const Tag> named = tags;
    if (marker != tags.end()) {
        const auto at = static_cast<std::size_t>(marker - tags.begin());
        named = tags.subspan(at);
        out.page = page_setup(tags.first(at));
    }
    if (const Tag* t = first(named, 1)) out.name = t->str();
    if (const Tag* t = first(named, 71)) out.tab_order = static_cast<std::uint32_t>(t->value.as_i64());
    for (auto it = tags.rbegin(); it != tags.rend(); ++it) {
        if (it->code == 330) {
            out.owner = ascii_upper(it->str());
            break;
        }
    }
    return out;
}

void collect(std::span<const Tag> tags, std::vector<LayoutRead>& out) {
    for (const plinwark_dxf::SectionView& rec : plinwark_dxf::record_views(tags)) {
        if (rec.name == "LAYOUT") out.push_back(read_layout(rec.tags));
    }
}

const std::string& LayoutMap::layout_for(std::string_view block) const {
    const auto it = by_block.find(block);
    return it != by_block.end() ? it->second : default_name;
}

LayoutMap create_layouts(std::vector<LayoutRead> read, plinwark_doc::Drawing& drawing,
                         const dxf_tables::HandleNames& block_names) {
    std::stable_sort(read.begin(), read.end(),
                     [](const LayoutRead& a, const LayoutRead& b) { return a.tab_order < b.tab_order; });
    LayoutMap map;
    bool created = false;
    for (LayoutRead& l : read) {
        if (unicode::eq_ignore_ascii_case(l.name, "Model")) continue;
        auto layout = plinwark_doc::tables::Layout::make(l.name, l.tab_order);
        layout.page = std::move(l.page);
        drawing.layouts.push_back(std::move(layout));
        created = true;
        if (const auto it = block_names.find(l.owner); it != block_names.end()) {
            map.by_block.insert_or_assign(ascii_upper(it->second), l.name);
        }
    }
    if (!created) {
        drawing.layouts.push_back(plinwark_doc::tables::Layout::make("Layout1", 1));
        map.by_block.insert_or_assign("*PAPER_SPACE", "Layout1");
    }
    map.default_name = drawing.layouts.front().name;
    return map;
}

plinwark_doc::tables::Layout* find_layout(plinwark_doc::Drawing& drawing, std::string_view name) {
    for (auto& layout : drawing.layouts) {
        if (layout.name == name) return &layout;
    }
    return nullptr;
}

bool place_space_block(std::string_view name, std::vector<plinwark_doc::entity::Entity>&& entities,
                       plinwark_doc::Drawing& drawing, const LayoutMap& map) {
    std::string upper = ascii_upper(name);
    // Release 12 names its space blocks "$MODEL_SPACE" and "$PAPER_SPACE":
    // taken as the space blocks, they do not come back as ordinary blocks.
    if (upper == "$MODEL_SPACE" || upper == "$PAPER_SPACE") upper.front() = '*';
    if (upper == MODEL_SPACE) {
        for (auto& e : entities) {
            drawing.ensure_layer(e.common.layer);
            drawing.model.push(std::move(e));
        }
        return true;
    }
    if (!upper.starts_with(PAPER_SPACE)) return false;
    if (auto* layout = find_layout(drawing, map.layout_for(upper))) {
        for (auto& e : entities) layout->entities.push(std::move(e));
    }
    return true;
}

std::uint32_t SectionEntities::owner_number(std::string_view owner) {
    std::uint32_t number = NO_OWNER;
    if (last_owner_ != NO_OWNER && owners_[last_owner_ - 1] == owner) {
        number = last_owner_;
    } else if (const auto it = owner_numbers_.find(owner); it != owner_numbers_.end()) {
        number = it->second;
    } else {
        owners_.emplace_back(owner);
        number = static_cast<std::uint32_t>(owners_.size());
        owner_numbers_.emplace(owners_.back(), number);
    }
    last_owner_ = number;
    return number;
}

void SectionEntities::push_waiting(Waiting&& w) {
    if (blocks_.empty() || blocks_.back().size() == BLOCK) blocks_.emplace_back().reserve(BLOCK);
    ++size_;
    blocks_.back().push_back(std::move(w));
}

void SectionEntities::push(plinwark_support::Shared<plinwark_doc::entity::Entity> entity,
                           std::optional<std::string_view> owner, bool paper_space) {
    const std::uint32_t number = owner ? owner_number(*owner) : NO_OWNER;
    push_waiting(Waiting{std::move(entity), number, paper_space});
}

void SectionEntities::append(SectionEntities&& other) {
    if (empty()) {
        *this = std::move(other);
        return;
    }
    // The other list's owner numbers become this list's: each text is
    // looked up once, not once per entity.
    std::vector<std::uint32_t> numbers;
    numbers.reserve(other.owners_.size());
    for (const std::string& owner : other.owners_) numbers.push_back(owner_number(owner));
    for (std::vector<Waiting>& block : other.blocks_) {
        for (Waiting& w : block) {
            if (w.owner != NO_OWNER) w.owner = numbers[w.owner - 1];
            push_waiting(std::move(w));
        }
        std::vector<Waiting>().swap(block);
    }
    other = SectionEntities{};
}

void place_entities(SectionEntities entities, plinwark_doc::Drawing& drawing, const LayoutMap& map,
                    const dxf_tables::HandleNames& block_names) {
    // Runs of entities share their owner, so the owner's block is looked up
    // once per run.
    std::optional<std::string> last_owner;
    std::optional<std::string> last_block;
    // The layers made sure of already, and the last one: a layer once there
    // stays, and runs of entities share their layer.
    std::unordered_set<plinwark_doc::entity::Name> layers_present;
    std::optional<plinwark_doc::entity::Name> last_layer;
    entities.drain([&](SectionEntity& s) {
        const plinwark_doc::entity::Name layer = s.entity->common.layer;
        if (!last_layer || !(*last_layer == layer)) {
            if (layers_present.insert(layer).second) drawing.ensure_layer(layer);
            last_layer = layer;
        }
        std::optional<std::string> block;
        if (s.owner) {
            if (last_owner != s.owner) {
                last_owner = s.owner;
                last_block.reset();
                if (const auto it = block_names.find(dxf_tables::handle_key(*s.owner)); it != block_names.end()) {
                    last_block = ascii_upper(it->second);
                }
            }
            block = last_block;
        }
        const bool paper = s.paper_space || (block && block->starts_with(PAPER_SPACE));
        if (!paper) {
            drawing.model.push_shared(std::move(s.entity));
            return;
        }
        const std::string& name = block ? map.layout_for(*block) : map.default_name;
        if (auto* layout = find_layout(drawing, name)) layout->entities.push_shared(std::move(s.entity));
    });
}

void apply_draw_orders(std::span<const dxf_objects::SortTable> tables, plinwark_doc::Drawing& drawing,
                       const LayoutMap& map, const dxf_tables::HandleNames& block_names) {
    for (const dxf_objects::SortTable& table : tables) {
        const auto named = block_names.find(table.owner);
        if (named == block_names.end()) continue;
        const std::string& name = named->second;
        const std::string upper = ascii_upper(name);
        plinwark_doc::store::EntityStore* store = nullptr;
        if (upper == MODEL_SPACE) {
            store = &drawing.model;
        } else if (upper.starts_with(PAPER_SPACE)) {
            if (auto* layout = find_layout(drawing, map.layout_for(upper))) store = &layout->entities;
        } else if (const auto block = drawing.blocks.find(name); block != drawing.blocks.end()) {
            store = &block->second.make_mut().entities;
        }
        if (store == nullptr) continue;
        store->sort_by_key([&table](const plinwark_doc::entity::Entity& e) {
            const auto it = table.order.find(e.handle);
            return (it != table.order.end() ? it->second : e.handle).value;
        });
    }
}

}  // namespace plinwark_io::dxf_layouts
