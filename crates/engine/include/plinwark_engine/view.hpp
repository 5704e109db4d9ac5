#pragma once
// A view of a space on the canvas: its centre and the height shown from the
// bottom to the top of the canvas, in drawing units.

#include <cstddef>

#include "plinwark_geom/vec.hpp"

namespace plinwark_engine {

struct View {
    plinwark_geom::Vec2 center;
    double height = 0.0;

    // Valid when the centre is finite and the height finite and above 1e-12.
    [[nodiscard]] bool is_valid() const;

    friend bool operator==(const View&, const View&) = default;
};

// The view of a space that has none stored: centre (6, 4.5), height 10.
inline constexpr View DEFAULT_VIEW{{6.0, 4.5}, 10.0};

// Previous views kept by DocState::set_view.
inline constexpr std::size_t VIEW_HISTORY_LIMIT = 50;

}  // namespace plinwark_engine
