#pragma once
// The canvas's view transform and the key that tells whether the display
// list it holds still fits what is shown.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "plinwark_engine/view.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_ui::canvas {

using plinwark_geom::Vec2;

// A screen rectangle in points; y grows downward.
struct Rect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    [[nodiscard]] float width() const { return max_x - min_x; }
    [[nodiscard]] float height() const { return max_y - min_y; }
    [[nodiscard]] bool contains(float x, float y) const { return x >= min_x && x < max_x && y >= min_y && y < max_y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The view transform: the canvas rectangle, the drawing point at its
// centre and the scale in points per drawing unit.
struct Xf {
    Rect rect;
    Vec2 center;
    double scale = 1.0;

    // The transform showing `view` in `rect` (scale = rect height / view
    // height).
    [[nodiscard]] static Xf of(Rect rect, const plinwark_engine::View& view);

    [[nodiscard]] Vec2 to_world(double sx, double sy) const {
        const double rcx = (static_cast<double>(rect.min_x) + rect.max_x) / 2;
        const double rcy = (static_cast<double>(rect.min_y) + rect.max_y) / 2;
        return {center.x + (sx - rcx) / scale, center.y - (sy - rcy) / scale};
    }
    [[nodiscard]] Vec2 to_screen(Vec2 p) const {
        const double rcx = (static_cast<double>(rect.min_x) + rect.max_x) / 2;
        const double rcy = (static_cast<double>(rect.min_y) + rect.max_y) / 2;
        return {rcx + (p.x - center.x) * scale, rcy - (p.y - center.y) * scale};
    }
    // The drawing area shown.
    [[nodiscard]] plinwark_geom::Bounds2 visible() const;
};

// What a display list was built for. Two lists with equal keys show the
// same thing.
struct RebuildKey {
    std::uint64_t uid = 0;
    std::uint64_t revision = 0;
    std::optional<std::string> space;
    // k of the detail step 2^k drawing units per point.
    int zoom_bucket = 0;
    // The area built: the view grown by one view size on each side.
    plinwark_geom::Bounds2 window;
    std::uint64_t discard = 0;

    friend bool operator==(const RebuildKey&, const RebuildKey&) = default;
};

// floor(log2(drawing units per point)).
[[nodiscard]] int zoom_bucket(double scale);

// The key for what `xf` shows of a document.
[[nodiscard]] RebuildKey key_for(std::uint64_t uid, std::uint64_t revision, const std::optional<std::string>& space,
                                 const Xf& xf, std::uint64_t discard);

// How a held list compares with what is wanted.
enum class Staleness : unsigned char {
    Fresh,    // it fits
    Content,  // another document, space, revision or a discard: rebuild now
    View,     // the zoom bucket changed or the view left the built area:
              // rebuild once the view has been still for a moment
};
[[nodiscard]] Staleness compare(const RebuildKey& held, const RebuildKey& wanted, const plinwark_geom::Bounds2& shown);

}  // namespace plinwark_ui::canvas
