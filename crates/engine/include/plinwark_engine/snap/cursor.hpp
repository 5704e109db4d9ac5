#pragma once
// What snapping the cursor hands the session: the input it produced, the
// point the cursor effectively stands on, and the object snap that produced
// it, if any. The cursor pipeline that fills it is not part of this build;
// the canvas builds the record itself.

#include <cstdint>
#include <optional>

#include "plinwark_engine/prompt.hpp"
#include "plinwark_geom/vec.hpp"

namespace plinwark_engine::snap {

// The object snap behind a point: its kind bits and the snapped point.
struct SnapSource {
    std::uint32_t kind = 0;
    plinwark_geom::Vec2 point;

    friend bool operator==(const SnapSource&, const SnapSource&) = default;
};

struct Snapped {
    std::optional<SnapSource> source;
    Input input;
    plinwark_geom::Vec2 point;
};

}  // namespace plinwark_engine::snap
