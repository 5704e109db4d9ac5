#include "plinwark_doc/stretch_preview.hpp"

#include "plinwark_doc/entity/transform.hpp"

namespace plinwark_doc {

std::vector<entity::EntityKind> stretch_preview(const Drawing& d, std::span<const Handle> selected,
                                                const std::set<Handle>& whole, const plinwark_geom::Bounds2& window,
                                                plinwark_geom::Vec2 base, plinwark_geom::Vec2 current,
                                                const StretchRoutine& stretch) {
    const plinwark_geom::Vec2 delta = current - base;
    const plinwark_geom::Mat3 move{1.0, 0.0, 0.0, 1.0, delta.x, delta.y};
    std::vector<entity::EntityKind> out;
    const std::size_t n = std::min(selected.size(), STRETCH_PREVIEW_MAX);
    for (std::size_t i = 0; i < n; ++i) {
        const Shared<Entity>* e = d.entity(selected[i]);
        if (e == nullptr) continue;
        entity::EntityKind copy = (*e)->kind;
        if (whole.contains(selected[i]))
            entity::transform(copy, move);
        else if (stretch)
            stretch(copy, window, delta);
        out.push_back(std::move(copy));
    }
    return out;
}

}  // namespace plinwark_doc
