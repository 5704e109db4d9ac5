#include "plinwark_render/space.hpp"

#include <tbb/parallel_for.h>

#include "plinwark_doc/layer_stack.hpp"
#include "plinwark_render/builder.hpp"
#include "plinwark_render/entity.hpp"

namespace plinwark_render {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_support::Shared;

void draw_sequential(Builder& b, const Drawing& d, const std::vector<Shared<Entity>>& ents) {
    for (const auto& e : ents) entity(b, Ctx::top(d, e->handle.value), *e);
}

DisplayList draw_parallel(const Drawing& d, const std::vector<Shared<Entity>>& ents, const Options& o,
                          PointBudget& budget) {
    std::atomic<std::uint64_t> counter{0};
    const std::size_t chunks = (ents.size() + PARALLEL_CHUNK - 1) / PARALLEL_CHUNK;
    std::vector<DisplayList> lists(chunks);
    tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t c) {
        Builder b(o, budget, false, &counter);
        const std::size_t end = std::min(ents.size(), (c + 1) * PARALLEL_CHUNK);
        for (std::size_t i = c * PARALLEL_CHUNK; i < end; ++i) entity(b, Ctx::top(d, ents[i]->handle.value), *ents[i]);
        lists[c] = std::move(b.list);
    });
    DisplayList out;
    std::size_t items = 0, points = 0, tris = 0;
    for (const auto& l : lists) {
        items += l.items.size();
        points += l.points.size();
        tris += l.tri_points.size();
    }
    out.items.reserve(items);
    out.points.reserve(points);
    out.tri_points.reserve(tris);
    for (auto& l : lists) append(out, std::move(l));
    return out;
}

DisplayList build(const Drawing& d, const SpaceSel& space, const Options& options, bool plot, bool allow_parallel) {
    const Options o = with_point_view(d, space, options);
    // Plot styles are applied by the plot styler, which is not part of the
    // renderer yet; the table is looked up so that styled builds stay
    // sequential.
    const bool styled = style_table(d, space, o.plot_styles, plot) != nullptr;
    PointBudget budget;
    Builder b(o, budget, plot);
    const plinwark_doc::store::EntityStore* store = nullptr;
    if (!space) {
        store = &d.model;
    } else {
        for (const auto& layout : d.layouts) {
            if (std::string_view(layout.name) == *space) {
                store = &layout.entities;
                break;
            }
        }
        if (store == nullptr) return std::move(b.list);
    }
    const std::vector<Shared<Entity>> ents = plinwark_doc::layer_stack::entities(d, *store);
    if (allow_parallel && !plot && !space && !styled && store->len() >= PARALLEL_MIN) {
        return draw_parallel(d, ents, o, budget);
    }
    draw_sequential(b, d, ents);
    return std::move(b.list);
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
    for (const Entity* e : entities) entity(b, Ctx::top(d, e->handle.value), *e);
    return std::move(b.list);
}

}  // namespace plinwark_render
