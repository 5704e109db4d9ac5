#include "plinwark_ui/canvas/view.hpp"

#include <algorithm>
#include <cmath>

namespace plinwark_ui::canvas {

using plinwark_geom::Bounds2;

Xf Xf::of(Rect rect, const plinwark_engine::View& view) {
    Xf xf;
    xf.rect = rect;
    xf.center = view.center;
    const double h = std::max(1.0f, rect.height());
    xf.scale = view.height > 0 && std::isfinite(view.height) ? h / view.height : 1.0;
    return xf;
}

Bounds2 Xf::visible() const {
    const Vec2 a = to_world(rect.min_x, rect.max_y);
    const Vec2 b = to_world(rect.max_x, rect.min_y);
    return Bounds2::from_points({a, b});
}

int zoom_bucket(double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) return 0;
    return static_cast<int>(std::floor(std::log2(1.0 / scale)));
}

RebuildKey key_for(std::uint64_t uid, std::uint64_t revision, const std::optional<std::string>& space, const Xf& xf,
                   std::uint64_t discard) {
    RebuildKey k;
    k.uid = uid;
    k.revision = revision;
    k.space = space;
    k.zoom_bucket = zoom_bucket(xf.scale);
    const Bounds2 v = xf.visible();
    const double w = v.max.x - v.min.x;
    const double h = v.max.y - v.min.y;
    k.window = Bounds2::from_points({Vec2{v.min.x - w, v.min.y - h}, Vec2{v.max.x + w, v.max.y + h}});
    k.discard = discard;
    return k;
}

Staleness compare(const RebuildKey& held, const RebuildKey& wanted, const Bounds2& shown) {
    if (held.uid != wanted.uid || held.revision != wanted.revision || held.space != wanted.space ||
        held.discard != wanted.discard)
        return Staleness::Content;
    if (held.zoom_bucket != wanted.zoom_bucket) return Staleness::View;
    const Bounds2& w = held.window;
    if (shown.is_empty() || w.is_empty()) return Staleness::Fresh;
    if (shown.min.x < w.min.x || shown.min.y < w.min.y || shown.max.x > w.max.x || shown.max.y > w.max.y)
        return Staleness::View;
    return Staleness::Fresh;
}

}  // namespace plinwark_ui::canvas
