#include "plinwark_render/viewport.hpp"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "names.hpp"
#include "plinwark_doc/extents.hpp"
#include "plinwark_doc/layer_stack.hpp"
#include "plinwark_render/entity.hpp"
#include "plinwark_render/paper.hpp"
#include "plinwark_render/pen.hpp"
#include "plinwark_render/plotstyle.hpp"
#include "plinwark_render/space.hpp"

namespace plinwark_render {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_doc::entity::KindId;
using plinwark_doc::entity::Viewport;

bool finite(double v) { return std::isfinite(v); }
bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool frozen_layer(const Drawing& d, const Entity& e) {
    const auto* layer = find_layer(d, detail::sv(e.common.layer));
    return layer != nullptr && layer->frozen;
}

// The box of an item's finite vertices; empty for an out-of-range run.
Bounds2 item_box(const DisplayList& l, const DrawItem& item) {
    const auto& buf = uses_tri_points(item.kind) ? l.tri_points : l.points;
    const std::uint64_t end = std::uint64_t{item.start} + item.count;
    if (end > buf.size()) return {};
    return Bounds2::from_points(std::span<const Vec2>(buf.data() + item.start, item.count));
}

bool near_corner(Vec2 c, Vec2 t) { return (c - t).len() <= (c.len() + 1.0) * 1e-9; }

// Gives the content items added since the last pass their layer ids and
// links the carried plot texts to their final items.
void plot_pass(DisplayList& l) {
    for (std::size_t i = l.layer_ids.size(); i < l.items.size(); ++i) {
        DrawItem& item = l.items[i];
        l.layer_ids.push_back(static_cast<std::uint32_t>(item.owner & 0xffffffffu));
        const std::uint64_t t = item.owner >> 32;
        if (t != 0 && t - 1 < l.texts.size()) {
            PlotText& text = l.texts[static_cast<std::size_t>(t - 1)];
            const Bounds2 box = item_box(l, item);
            const bool linked = text.item == TEXT_RELINKING && item.kind == DrawKind::Fill &&
                                item.count == text.vertex_count && !box.is_empty() &&
                                near_corner(box.min, text.bounds_min) && near_corner(box.max, text.bounds_max);
            if (linked) {
                text.item = i < TEXT_CLIPPED ? static_cast<std::uint32_t>(i) : TEXT_RELINKING;
            } else {
                text.item = TEXT_CLIPPED;
            }
        }
        item.owner = 0;
    }
}

}  // namespace

std::optional<clip::PolyClip> viewport_clip(const Drawing& d, plinwark_doc::Handle handle, const Viewport& vp) {
    if (!vp.clip || *vp.clip == handle) return std::nullopt;
    const plinwark_support::Shared<Entity>* found = d.model.get(*vp.clip);
    for (std::size_t i = 0; found == nullptr && i < d.layouts.size(); ++i) found = d.layouts[i].entities.get(*vp.clip);
    if (found == nullptr) return std::nullopt;
    auto poly = clip::boundary_polygon((*found)->kind);
    if (!poly) return std::nullopt;
    return clip::PolyClip::make(std::move(*poly));
}

void contents(Builder& b, const Drawing& d, const Viewport& vp, const Bounds2& rect, const Clip& clip) {
    if (b.over_budget() || b.list.entity_count > MAX_NESTED_ENTITIES - 1 || !vp.on) return;
    const Vec2 center{vp.center.x, vp.center.y};
    if (!(finite(vp.width) && vp.width > 0 && finite(vp.height) && vp.height > 0 && finite(vp.viewHeight) &&
          vp.viewHeight > 0 && finite(center) && finite(vp.viewCenter)))
        return;
    const double s = vp.height / vp.viewHeight;
    if (!finite(s) || !(s > 0)) return;

    // The part of model space the rectangle can show, widened a little.
    const bool valid_rect = rect.min.x <= rect.max.x && rect.min.y <= rect.max.y;
    const Vec2 size = valid_rect ? rect.max - rect.min : Vec2{};
    const Vec2 h = size / (2.0 * s);
    const Vec2 m = vp.viewCenter + (rect.center() - center) / s;
    Bounds2 window{{std::min(m.x - h.x, m.x + h.x), std::min(m.y - h.y, m.y + h.y)},
                   {std::max(m.x - h.x, m.x + h.x), std::max(m.y - h.y, m.y + h.y)}};
    if (window.min.x <= window.max.x && window.min.y <= window.max.y) {
        const double widen = 0.1 * std::max(h.x, h.y);
        window.min -= Vec2{widen, widen};
        window.max += Vec2{widen, widen};
    }
    const bool window_ok = !window.is_empty();
    const double lt_factor = d.header.i64("PSLTSCALE", 1) != 0 ? 1.0 / s : 1.0;

    plinwark_doc::extents::BoundsCache cache(d);
    std::vector<plinwark_support::Shared<Entity>> stacked;
    std::vector<const Entity*> ents;
    if (plinwark_doc::layer_stack::active(d)) {
        stacked = plinwark_doc::layer_stack::entities(d, d.model);
        for (const auto& e : stacked) ents.push_back(e.get());
    } else {
        for (const auto& e : d.model) ents.push_back(e.get());
    }
    const auto wanted = [&](const Entity& e) {
        const KindId k = e.kind.id();
        if (k == KindId::Viewport) return false;
        if (k == KindId::Ray || k == KindId::XLine) return true;
        const Bounds2 eb = cache.entity_at(e, 0);
        if (eb.is_empty()) return true;
        if (!window_ok) return false;
        return !(eb.max.x < window.min.x || eb.min.x > window.max.x || eb.max.y < window.min.y ||
                 eb.min.y > window.max.y);
    };
    const Mat3 view{s, 0.0, 0.0, s, center.x - s * vp.viewCenter.x, center.y - s * vp.viewCenter.y};
    const auto start = [&](Builder& cb) {
        Ctx c = cb.top(d, 0);
        c.xform = view;
        c.lt_factor = lt_factor;
        c.frozen_layers = vp.frozenLayers;
        c.layer_colors = vp.layerColors;
        return c;
    };

    Builder cb(*b.options, *b.budget, b.plot);
    cb.styler = b.styler;
    if (b.styler != nullptr || b.plot || ents.size() < PARALLEL_MIN) {
        const Ctx c = start(cb);
        for (const Entity* e : ents)
            if (wanted(*e)) entity(cb, c, *e);
    } else {
        std::vector<const Entity*> kept;
        kept.reserve(ents.size());
        for (const Entity* e : ents)
            if (wanted(*e)) kept.push_back(e);
        std::atomic<std::uint64_t> counter{0};
        const std::size_t chunks = (kept.size() + PARALLEL_CHUNK - 1) / PARALLEL_CHUNK;
        std::vector<DisplayList> lists(chunks);
        tbb::parallel_for(std::size_t{0}, chunks, [&](std::size_t k) {
            Builder wb(*b.options, *b.budget, false, &counter);
            const Ctx c = start(wb);
            const std::size_t end = std::min(kept.size(), (k + 1) * PARALLEL_CHUNK);
            for (std::size_t i = k * PARALLEL_CHUNK; i < end; ++i) entity(wb, c, *kept[i]);
            wb.release_allowance();
            lists[k] = std::move(wb.list);
        });
        std::size_t items = 0;
        std::size_t points = 0;
        std::size_t tris = 0;
        for (const auto& l : lists) {
            items += l.items.size();
            points += l.points.size();
            tris += l.tri_points.size();
        }
        cb.list.items.reserve(items);
        cb.list.points.reserve(points);
        cb.list.tri_points.reserve(tris);
        for (auto& l : lists) append(cb.list, std::move(l));
    }
    cb.release_allowance();
    DisplayList content = std::move(cb.list);

    // Plot texts travel with their items; the layout's plot pass relinks them.
    std::vector<PlotText> texts = std::move(content.texts);
    content.texts.clear();
    for (PlotText& t : texts) {
        if (t.item >= content.items.size() || b.list.texts.size() >= TEXT_CLIPPED) continue;
        content.items[t.item].owner |= static_cast<std::uint64_t>(b.list.texts.size() + 1) << 32;
        t.item = TEXT_RELINKING;
        b.list.texts.push_back(std::move(t));
    }
    pen::apply(content, paper::paper_unit_mm(d));
    const std::uint64_t sum = b.list.entity_count + content.entity_count;
    b.list.entity_count = sum < b.list.entity_count ? UINT64_MAX : sum;
    append_clipped(b.list, content, clip);
}

DisplayList viewport_content(const Drawing& d, const SpaceSel& space, plinwark_doc::Handle handle, const Bounds2& rect,
                             const Options& options) {
    const plinwark_doc::store::EntityStore* store = nullptr;
    if (!space) {
        store = &d.model;
    } else {
        for (const auto& l : d.layouts)
            if (std::string_view(l.name) == *space) {
                store = &l.entities;
                break;
            }
    }
    if (store == nullptr) return {};
    const auto* found = store->get(handle);
    if (found == nullptr) return {};
    const Entity& e = **found;
    const auto* vp = e.kind.get_if<KindId::Viewport>();
    if (vp == nullptr || vp->id == 1 || !e.common.visible || d.is_hidden_object(e.handle) || frozen_layer(d, e))
        return {};
    if (!(rect.min.x <= rect.max.x && rect.min.y <= rect.max.y) || !finite(rect.min) || !finite(rect.max)) return {};
    const Options o = with_point_view(d, space, options);
    std::optional<plotstyle::Styler> styler;
    if (auto table = style_table(d, space, o.plot_styles, false)) styler = plotstyle::Styler::make(d, std::move(table));
    PointBudget budget;
    Builder b(o, budget, false);
    if (styler) b.styler = &*styler;
    contents(b, d, *vp, rect, Clip{rect});
    b.release_allowance();
    return std::move(b.list);
}

void layout_viewport(Builder& b, const Drawing& d, const Entity& e, std::size_t& counter) {
    if (counter >= MAX_LAYOUT_VIEWPORTS) return;
    const auto* vp = e.kind.get_if<KindId::Viewport>();
    if (vp != nullptr && vp->id != 1 && e.common.visible && !d.is_hidden_object(e.handle) && !frozen_layer(d, e)) {
        const auto region = viewport_clip(d, e.handle, *vp);
        if (!region) entity(b, b.top(d, e.handle.value), e);
        const bool skipped = b.options->skip_viewport && *b.options->skip_viewport == e.handle;
        if (!skipped) {
            if (region) {
                contents(b, d, *vp, region->bounds, Clip{&*region});
            } else if (finite(vp->width) && vp->width > 0 && finite(vp->height) && vp->height > 0 &&
                       finite(vp->center.x) && finite(vp->center.y)) {
                const Vec2 c{vp->center.x, vp->center.y};
                const Vec2 half{vp->width / 2, vp->height / 2};
                const Bounds2 rect{c - half, c + half};
                contents(b, d, *vp, rect, Clip{rect});
            }
        }
    }
    ++counter;
    if (b.plot) plot_pass(b.list);
}

}  // namespace plinwark_render
