#include "plinwark_render/space.hpp"

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>

#include "plinwark_doc/layer_stack.hpp"
#include "plinwark_render/builder.hpp"
#include "plinwark_render/entity.hpp"
#include "plinwark_render/paper.hpp"
#include "plinwark_render/pen.hpp"
#include "plinwark_render/plotstyle.hpp"
#include "plinwark_render/viewport.hpp"
#include "prefault.hpp"

namespace plinwark_render {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_support::Shared;

// Draws the entities in order. The viewports of a layout are not drawn as
// entities: the viewport handling draws their frames, their clipped content
// and, in plot builds, relinks their layer ids and plot texts.
void draw_sequential(Builder& b, const Drawing& d, const std::vector<const Entity*>& ents, bool layout) {
    std::size_t viewports = 0;
    for (const Entity* e : ents) {
        if (layout && e->kind.id() == plinwark_doc::entity::KindId::Viewport) {
            layout_viewport(b, d, *e, viewports);
            continue;
        }
        entity(b, b.top(d, e->handle.value), *e);
    }
}

// Joins the chunk lists in order, as appending them one after the other
// would: the buffers are sized once, then each chunk is copied to its place
// (its vertex ranges moved by the vertices before it) in parallel.
DisplayList join(std::vector<DisplayList>& lists) {
    const std::size_t n = lists.size();
    std::vector<std::size_t> item_at(n + 1, 0);
    std::vector<std::size_t> point_at(n + 1, 0);
    std::vector<std::size_t> tri_at(n + 1, 0);
    for (std::size_t c = 0; c < n; ++c) {
        item_at[c + 1] = item_at[c] + lists[c].items.size();
        point_at[c + 1] = point_at[c] + lists[c].points.size();
        tri_at[c + 1] = tri_at[c] + lists[c].tri_points.size();
    }
    DisplayList out;
    out.items.reserve(item_at[n]);
    out.points.reserve(point_at[n]);
    out.tri_points.reserve(tri_at[n]);
    tbb::parallel_invoke([&] { detail::prefault(out.items); }, [&] { detail::prefault(out.points); },
                         [&] { detail::prefault(out.tri_points); });
    out.items.resize(item_at[n]);
    out.points.resize(point_at[n]);
    out.tri_points.resize(tri_at[n]);
    tbb::parallel_for(std::size_t{0}, n, [&](std::size_t c) {
        DisplayList& l = lists[c];
        const auto base_points = static_cast<std::uint32_t>(point_at[c]);
        const auto base_tris = static_cast<std::uint32_t>(tri_at[c]);
        DrawItem* to = out.items.data() + item_at[c];
        for (DrawItem item : l.items) {
            item.start += uses_tri_points(item.kind) ? base_tris : base_points;
            *to++ = item;
        }
        std::copy(l.points.begin(), l.points.end(), out.points.begin() + static_cast<std::ptrdiff_t>(point_at[c]));
        std::copy(l.tri_points.begin(), l.tri_points.end(),
                  out.tri_points.begin() + static_cast<std::ptrdiff_t>(tri_at[c]));
        l.items = {};
        l.points = {};
        l.tri_points = {};
    });
    for (std::size_t c = 0; c < n; ++c) {
        DisplayList& l = lists[c];
        const auto base_items = static_cast<std::uint32_t>(item_at[c]);
        if (!l.pen_styles.empty()) {
            if (out.pen_styles.size() < item_at[c]) out.pen_styles.resize(item_at[c]);
            out.pen_styles.insert(out.pen_styles.end(), l.pen_styles.begin(), l.pen_styles.end());
        }
        out.layer_ids.insert(out.layer_ids.end(), l.layer_ids.begin(), l.layer_ids.end());
        for (PlotText& t : l.texts) {
            if (t.item != TEXT_RELINKING && t.item != TEXT_CLIPPED) t.item += base_items;
            out.texts.push_back(std::move(t));
        }
        if (!l.bounds.is_empty()) out.bounds = out.bounds.is_empty() ? l.bounds : out.bounds.united(l.bounds);
        const std::uint64_t sum = out.entity_count + l.entity_count;
        out.entity_count = sum < out.entity_count ? UINT64_MAX : sum;
        out.truncated = out.truncated || l.truncated;
    }
    return out;
}

DisplayList draw_parallel(const Drawing& d, const std::vector<const Entity*>& ents, const Options& o,
                          PointBudget& budget) {
    std::atomic<std::uint64_t> counter{0};
    const std::size_t chunks = (ents.size() + PARALLEL_CHUNK - 1) / PARALLEL_CHUNK;
    std::vector<DisplayList> lists(chunks);
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t c) {
        Builder b(o, budget, false, &counter);
        b.list.items.reserve(PARALLEL_CHUNK);
        b.list.points.reserve(2 * PARALLEL_CHUNK);
        const std::size_t end = std::min(ents.size(), (c + 1) * PARALLEL_CHUNK);
        for (std::size_t i = c * PARALLEL_CHUNK; i < end; ++i) entity(b, b.top(d, ents[i]->handle.value), *ents[i]);
        b.release_allowance();
        lists[c] = std::move(b.list);
    });
    return join(lists);
}

// A list with a sheet has its plot pens applied at the sheet's scale.
DisplayList finish(DisplayList list) {
    if (list.sheet) pen::apply(list, list.sheet->unit_mm);
    return list;
}

DisplayList build(const Drawing& d, const SpaceSel& space, const Options& options, bool plot, bool allow_parallel) {
    const Options o = with_point_view(d, space, options);
    // A styled build draws sequentially through one styler.
    auto table = style_table(d, space, o.plot_styles, plot);
    const bool styled = table != nullptr;
    std::optional<plotstyle::Styler> styler;
    if (styled) styler = plotstyle::Styler::make(d, std::move(table));
    PointBudget budget;
    Builder b(o, budget, plot);
    if (styler) b.styler = &*styler;
    const plinwark_doc::store::EntityStore* store = nullptr;
    if (!space) {
        store = &d.model;
    } else {
        b.list.sheet = paper::sheet(d, *space);
        for (const auto& layout : d.layouts) {
            if (std::string_view(layout.name) == *space) {
                store = &layout.entities;
                break;
            }
        }
        if (store == nullptr) return finish(std::move(b.list));
    }
    // The entities in drawing order; without the layer stack that is the
    // store's own order, walked without taking shares.
    std::vector<Shared<Entity>> stacked;
    std::vector<const Entity*> ents;
    ents.reserve(static_cast<std::size_t>(store->len()));
    if (plinwark_doc::layer_stack::active(d)) {
        stacked = plinwark_doc::layer_stack::entities(d, *store);
        for (const auto& e : stacked) ents.push_back(e.get());
    } else {
        for (const auto& e : *store) ents.push_back(e.get());
    }
    if (allow_parallel && !plot && !space && !styled && store->len() >= PARALLEL_MIN) {
        return draw_parallel(d, ents, o, budget);
    }
    // Most entities give one item of a few points: room for that at once
    // spares the buffers their regrowth.
    b.list.items.reserve(ents.size());
    b.list.points.reserve(2 * ents.size());
    draw_sequential(b, d, ents, space.has_value());
    return finish(std::move(b.list));
}

}  // namespace

DisplayList build_space(const Drawing& d, const SpaceSel& space, const Options& options, bool plot) {
    return build(d, space, options, plot, true);
}

DisplayList build_space_sequential(const Drawing& d, const SpaceSel& space, const Options& options, bool plot) {
    return build(d, space, options, plot, false);
}

DisplayList build_entities(const Drawing& d, std::span<const Entity* const> entities, const Options& options) {
    bool any_point = false;
    for (const Entity* e : entities) any_point = any_point || e->kind.id() == plinwark_doc::entity::KindId::Point;
    const Options o = any_point ? with_point_view(d, std::nullopt, options) : options;
    PointBudget budget;
    Builder b(o, budget);
    for (const Entity* e : entities) entity(b, b.top(d, e->handle.value), *e);
    return std::move(b.list);
}

}  // namespace plinwark_render
