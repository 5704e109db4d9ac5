#pragma once
// What snapping the cursor hands the session: the input it produced, the
// point the cursor effectively stands on, and the object snap that produced
// it, if any. The cursor pipeline that fills it is not part of this build;
// the canvas builds the record itself.

#include <cstdint>
#include <optional>

#include "plinwark_engine/prompt.hpp"
#include "plinwark_engine/snap/osnap.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::snap {

// The object snap behind a point: its kind bits, the snapped point and,
// for a snap made in model space through a paper-space viewport, the model
// point, the viewport and its scale.
struct SnapSource {
    std::uint32_t kind = 0;
    plinwark_geom::Vec2 point;
    std::optional<ViaViewport> via;

    friend bool operator==(const SnapSource&, const SnapSource&) = default;
};

struct Snapped {
    std::optional<SnapSource> source;
    Input input;
    plinwark_geom::Vec2 point;
};

}  // namespace plinwark_engine::snap
