#include "plinwark_doc/drawing.hpp"

#include <unordered_set>

#include <fmt/format.h>

#include "plinwark_doc/extents.hpp"
#include "plinwark_support/json/writer.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc {

namespace {

using plinwark_support::make_shared_value;
using plinwark_support::unicode::eq_ignore_ascii_case;

template <class T>
auto find_named(std::vector<T>& list, std::string_view name) -> T* {
    for (T& item : list)
        if (eq_ignore_ascii_case(item.name, name)) return &item;
    return nullptr;
}

template <class T>
auto find_named(const std::vector<T>& list, std::string_view name) -> const T* {
    for (const T& item : list)
        if (eq_ignore_ascii_case(item.name, name)) return &item;
    return nullptr;
}

// Visits every entity store of the drawing: model space, the paper spaces
// in layout order, then the block definitions in name order.
template <class F>
void for_each_store(const Drawing& d, F&& f) {
    f(d.model);
    for (const tables::Layout& l : d.layouts) f(l.entities);
    for (const auto& [name, block] : d.blocks) f(block->entities);
}

}  // namespace

std::string Space::debug() const {
    if (kind == Kind::Model) return "Model";
    std::string out = "Paper(";
    plinwark_support::json::append_escaped(out, layout);
    out += ')';
    return out;
}

std::string DocError::message() const {
    switch (kind_) {
        case Kind::NoSuchLayer:
            return fmt::format("no such layer `{}`", text_);
        case Kind::NoSuchBlock:
            return fmt::format("no such block `{}`", text_);
        case Kind::NoSuchEntity:
            return fmt::format("no such entity Handle({})", handle_.value);
        case Kind::Message:
            return text_;
    }
    return text_;
}

Drawing Drawing::bare() {
    Drawing d;
    d.foreign = make_shared_value<foreign::Foreign>();

    d.layers.push_back(tables::Layer{});
    tables::Layer defpoints = tables::Layer::make("Defpoints");
    defpoints.plot = false;
    d.layers.push_back(std::move(defpoints));

    d.linetypes.push_back(tables::Linetype{"ByBlock", "", {}});
    d.linetypes.push_back(tables::Linetype{"ByLayer", "", {}});
    d.linetypes.push_back(tables::Linetype{"Continuous", "Solid line", {}});

    d.text_styles.push_back(tables::TextStyle{});
    d.dim_styles.push_back(tables::DimStyle{});
    d.mleader_styles.push_back(tables::MLeaderStyle{});
    d.table_styles.push_back(tables::TableStyle{});
    d.mline_styles.push_back(entity::MLineStyle{});

    d.layouts.push_back(tables::Layout::make("Layout1", 1));
    d.layouts.push_back(tables::Layout::make("Layout2", 2));

    d.scales = anno::imperial_scales();
    d.handseed = FIRST_HANDLE;
    return d;
}

Drawing Drawing::new_metric() {
    Drawing d = bare();
    d.header = header::Header::metric();
    d.scales = anno::metric_scales();
    d.dim_styles.push_back(tables::DimStyle::iso25());
    d.header.set_str("DIMSTYLE", "ISO-25");
    return d;
}

Drawing Drawing::new_imperial() {
    Drawing d = bare();
    d.header = header::Header::imperial();
    return d;
}

const tables::TextStyle* Drawing::text_style(std::string_view name) const { return find_named(text_styles, name); }

const tables::Linetype* Drawing::linetype(std::string_view name) const { return find_named(linetypes, name); }

const tables::DimStyle* Drawing::dim_style(std::string_view name) const { return find_named(dim_styles, name); }

tables::Layer* Drawing::layer_mut(std::string_view name) { return find_named(layers, name); }

const tables::Layout* Drawing::layout(std::string_view name) const { return find_named(layouts, name); }

const Shared<tables::Block>* Drawing::block(std::string_view name) const {
    if (auto it = blocks.find(std::string(name)); it != blocks.end()) return &it->second;
    for (const auto& [key, b] : blocks)
        if (eq_ignore_ascii_case(key, name)) return &b;
    return nullptr;
}

const store::EntityStore* Drawing::space(const Space& s) const {
    if (s.kind == Space::Kind::Model) return &model;
    for (const tables::Layout& l : layouts)
        if (l.name == s.layout) return &l.entities;
    return nullptr;
}

store::EntityStore* Drawing::space_mut(const Space& s) {
    if (s.kind == Space::Kind::Model) return &model;
    for (tables::Layout& l : layouts)
        if (l.name == s.layout) return &l.entities;
    return nullptr;
}

std::optional<Space> Drawing::space_of(Handle h) const {
    if (model.get(h) != nullptr) return Space::model();
    for (const tables::Layout& l : layouts)
        if (l.entities.get(h) != nullptr) return Space::paper(l.name);
    return std::nullopt;
}

const Shared<Entity>* Drawing::entity(Handle h) const {
    if (const Shared<Entity>* e = model.get(h)) return e;
    for (const tables::Layout& l : layouts)
        if (const Shared<Entity>* e = l.entities.get(h)) return e;
    return nullptr;
}

bool Drawing::handle_in_use(Handle h) const {
    bool found = false;
    for_each_store(*this, [&](const store::EntityStore& s) { found = found || s.get(h) != nullptr; });
    return found;
}

std::expected<Handle, DocError> Drawing::add(const Space& s, Common common, EntityKind kind) {
    // Take the seed, skipping any handle a store already holds (a seed read
    // from a file may lag behind its handles); the seed saturates at the
    // largest handle instead of wrapping to 0.
    Handle handle{handseed};
    bool free = !handle_in_use(handle);
    while (!free && handseed != UINT64_MAX) {
        ++handseed;
        handle = Handle{handseed};
        free = !handle_in_use(handle);
    }
    if (handseed != UINT64_MAX) ++handseed;
    ensure_layer(common.layer);
    store::EntityStore* target = space_mut(s);
    if (target == nullptr) return std::unexpected(DocError::message(fmt::format("no such space {}", s.debug())));
    if (!free) return std::unexpected(DocError::message("the drawing has no free entity handle left"));
    target->push(Entity{handle, std::move(common), std::move(kind)});
    return handle;
}

std::optional<Shared<Entity>> Drawing::remove_entity(Handle h) {
    const std::optional<Space> where = space_of(h);
    if (!where) return std::nullopt;
    return space_mut(*where)->remove(h);
}

bool Drawing::ensure_layer(std::string_view name) {
    if (find_named(layers, name) != nullptr) return false;
    layers.push_back(tables::Layer::make(std::string(name)));
    return true;
}

bool Drawing::is_visible(const Entity& e) const {
    if (!e.common.visible) return false;
    if (const tables::Layer* l = find_named(layers, e.common.layer)) {
        if (!l->on || l->frozen) return false;
    }
    return !hidden_objects.contains(e.handle);
}

plinwark_geom::Bounds2 Drawing::extents(const Space& s) const {
    // The cache of block boxes lives for this one pass.
    extents::BoundsCache cache(*this);
    plinwark_geom::Bounds2 out;
    const store::EntityStore* entities = space(s);
    if (entities == nullptr) return out;
    for (const Shared<Entity>& e : *entities) {
        if (!is_visible(*e)) continue;
        const plinwark_geom::Bounds2 b = cache.entity_at(*e, 0);
        if (!b.is_empty()) out = out.united(b);
    }
    return out;
}

std::optional<std::string> Drawing::anonymous_block_name(std::string_view prefix) const {
    for (std::uint64_t n = 1; n <= 1'000'001; ++n) {
        std::string name = fmt::format("{}{}", prefix, n);
        if (block(name) == nullptr) return name;
    }
    return std::nullopt;
}

std::optional<std::string> settle_read_drawing(Drawing& d) {
    std::unordered_set<std::uint64_t> seen;
    std::uint64_t largest = 0;
    bool repeated = false;
    for_each_store(d, [&](const store::EntityStore& s) {
        for (const Shared<Entity>& e : s) {
            const std::uint64_t h = e->handle.value;
            if (!seen.insert(h).second) repeated = true;
            largest = std::max(largest, h);
        }
    });
    if (repeated) return std::string("duplicate or zero entity handle in native project");
    if (!seen.empty() && d.handseed <= largest) d.handseed = largest == UINT64_MAX ? UINT64_MAX : largest + 1;
    return std::nullopt;
}

}  // namespace plinwark_doc
