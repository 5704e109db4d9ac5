#include "plinwark_engine/view.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_engine/doc_state.hpp"

namespace plinwark_engine {

namespace pd = plinwark_doc;
using plinwark_geom::Vec2;

namespace {

constexpr double MIN_EXTENT = 1e-12;

// The stored view of the current space (the paper view), or the default.
View paper_view(const DocState& doc) {
    for (const auto& [space, view] : doc.views) {
        if (space == doc.space) return view;
    }
    return DEFAULT_VIEW;
}

}  // namespace

bool View::is_valid() const { return center.is_finite() && std::isfinite(height) && height > MIN_EXTENT; }

std::optional<ActiveViewport> DocState::active_viewport() const {
    if (!active_vp) return std::nullopt;
    const pd::store::EntityStore* store = drawing->space(space);
    if (store == nullptr) return std::nullopt;
    const auto* entity = store->get(*active_vp);
    if (entity == nullptr) return std::nullopt;
    const auto* vp = (*entity)->kind.get_if<pd::entity::KindId::Viewport>();
    if (vp == nullptr || !(vp->height > MIN_EXTENT) || !(vp->viewHeight > MIN_EXTENT)) return std::nullopt;
    return ActiveViewport{*active_vp, *vp};
}

std::optional<ActiveViewport> DocState::zoom_viewport() const {
    auto vp = active_viewport();
    if (!vp || vp->viewport.locked || !(vp->viewport.width > MIN_EXTENT)) return std::nullopt;
    return vp;
}

View DocState::view() const {
    const View p = paper_view(*this);
    const auto vp = active_viewport();
    if (!vp) return p;
    const auto& v = vp->viewport;
    const double e = v.viewHeight / v.height;
    return View{{e * (p.center.x - v.center.x) + v.viewCenter.x, e * (p.center.y - v.center.y) + v.viewCenter.y},
                p.height * e};
}

void DocState::put_paper_view(const View& w) {
    for (auto& [s, v] : views) {
        if (s == space) {
            v = w;
            return;
        }
    }
    views.emplace_back(space, w);
}

bool DocState::store_view(const View& w) {
    const auto vp = active_viewport();
    if (!vp) {
        put_paper_view(w);
        return true;
    }
    const auto& v = vp->viewport;
    const Vec2 vc{v.center.x, v.center.y};
    if (v.locked) {
        // Panning or zooming over a locked viewport moves the paper.
        const double f = v.viewHeight / v.height;
        const Vec2 c =
            f == 0.0 ? vc : Vec2{vc.x + (w.center.x - v.viewCenter.x) / f, vc.y + (w.center.y - v.viewCenter.y) / f};
        const double h = w.height / f;
        if (!(std::isfinite(h) && h > MIN_EXTENT && c.is_finite())) return false;
        put_paper_view(View{c, h});
        return true;
    }
    const View p = paper_view(*this);
    const double ph = std::max(p.height, MIN_EXTENT);
    const double c = w.height / ph;
    const Vec2 mc{w.center.x - c * (p.center.x - vc.x), w.center.y - c * (p.center.y - vc.y)};
    const double mh = c * v.height;
    if (!(mc.is_finite() && std::isfinite(mh) && mh > MIN_EXTENT)) return false;
    pd::store::EntityStore* store = drawing.make_mut().space_mut(space);
    if (store == nullptr) return false;
    return store->modify(vp->handle, [&](pd::entity::Entity& e) {
        if (auto* rec = e.kind.get_if<pd::entity::KindId::Viewport>()) {
            rec->viewCenter = mc;
            rec->viewHeight = mh;
        }
    });
}

bool DocState::set_view(const View& w) {
    if (!w.is_valid()) return false;
    const View old = view();
    if (!store_view(w)) return false;
    if (w.center.x != old.center.x || w.center.y != old.center.y || w.height != old.height) {
        if (view_history.size() >= VIEW_HISTORY_LIMIT) {
            view_history.erase(
                view_history.begin(),
                view_history.begin() + static_cast<std::ptrdiff_t>(view_history.size() + 1 - VIEW_HISTORY_LIMIT));
        }
        view_history.push_back(old);
    }
    return true;
}

void DocState::set_view_quiet(const View& w) {
    if (w.is_valid()) (void)store_view(w);
}

View DocState::zoom_frame() const {
    if (auto vp = zoom_viewport()) return View{vp->viewport.viewCenter, vp->viewport.viewHeight};
    return view();
}

bool DocState::set_zoom_frame(const View& f) {
    const auto vp = zoom_viewport();
    if (!vp) return set_view(f);
    const auto& v = vp->viewport;
    const View p = paper_view(*this);
    const double e = f.height / v.height;
    return set_view(
        View{{f.center.x + e * (p.center.x - v.center.x), f.center.y + e * (p.center.y - v.center.y)}, p.height * e});
}

double DocState::zoom_aspect(double fallback) const {
    if (auto vp = zoom_viewport()) return vp->viewport.width / vp->viewport.height;
    return fallback;
}

std::optional<std::string> DocState::edit_space() const {
    if (active_viewport()) return std::nullopt;
    if (space.kind == pd::Space::Kind::Paper) return space.layout;
    return std::nullopt;
}

void DocState::follow_layout(const std::vector<pd::tables::Layout>& previous_layouts) {
    if (space.kind == pd::Space::Kind::Model) return;
    const std::string current = space.layout;
    for (const auto& l : drawing->layouts) {
        if (l.name == current) return;
    }
    const pd::tables::Layout* before = nullptr;
    for (const auto& l : previous_layouts) {
        if (l.name == current) {
            before = &l;
            break;
        }
    }
    if (before != nullptr) {
        for (const auto& l : drawing->layouts) {
            if (l.tabOrder != before->tabOrder) continue;
            const bool existed = std::any_of(previous_layouts.begin(), previous_layouts.end(),
                                             [&](const pd::tables::Layout& p) { return p.name == l.name; });
            if (existed) continue;
            // The layout was renamed: its views follow it.
            const pd::Space old_space = pd::Space::paper(current);
            for (auto& [s, v] : views) {
                if (s == old_space) s = pd::Space::paper(l.name);
            }
            space = pd::Space::paper(l.name);
            return;
        }
    }
    space = pd::Space::model();
    active_vp.reset();
}

}  // namespace plinwark_engine
