// The view computations of the session: zoom to extents, zoom about a point,
// the drawing limits and the size of a canvas pixel.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "plinwark_engine/session.hpp"

namespace plinwark_engine {

namespace {

using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;

// The middle of [a, b], computed so that it neither overflows for far-apart
// ends of opposite sign nor loses precision for close ones.
double middle(double a, double b) {
    if ((a < 0.0) != (b < 0.0)) return a * 0.5 + b * 0.5;
    return a + (b - a) * 0.5;
}

// The larger of two heights; a NaN first operand yields the second.
double larger(double a, double b) { return std::isnan(a) ? b : std::max(a, b); }

// The limit rectangle along one axis from the LIMMIN and LIMMAX coordinates.
std::pair<double, double> limit_span(double lo, double hi) {
    if (std::isnan(lo)) return {hi, hi};
    return {std::min(lo, hi), std::max(lo, hi)};
}

}  // namespace

std::expected<Bounds2, EngineError> Session::zoom_limits() const {
    const DocState* doc = active_doc();
    if (doc == nullptr) return std::unexpected(EngineError::no_document());
    const plinwark_doc::Drawing& d = *doc->drawing;
    // A layout's limits come from the header too until the renderer
    // describes the paper sheet of a layout.
    Vec2 lo{0.0, 0.0};
    Vec2 hi{12.0, 9.0};
    if (const auto* v = d.header.get("LIMMIN"); v != nullptr && v->if_point() != nullptr)
        lo = {v->if_point()->x, v->if_point()->y};
    if (const auto* v = d.header.get("LIMMAX"); v != nullptr && v->if_point() != nullptr)
        hi = {v->if_point()->x, v->if_point()->y};
    auto [x0, x1] = limit_span(lo.x, hi.x);
    auto [y0, y1] = limit_span(lo.y, hi.y);
    return Bounds2{{x0, y0}, {x1, y1}};
}

std::expected<void, EngineError> Session::zoom_extents() {
    std::optional<std::string> layout = space();
    auto state = state_mut();
    if (!state) return std::unexpected(state.error());
    DocState& doc = **state;

    Bounds2 r = doc.drawing->extents(layout ? plinwark_doc::Space::paper(*layout) : plinwark_doc::Space::model());
    if (r.is_empty()) {
        auto limits = zoom_limits();
        if (!limits) return std::unexpected(limits.error());
        r = *limits;
    }

    double aspect = doc.zoom_aspect(canvas_width_ / std::max(canvas_height_, 1.0));
    double w = 0.0;
    double h = 0.0;
    Vec2 centre{0.0, 0.0};
    if (!r.is_empty()) {
        w = r.max.x - r.min.x;
        h = r.max.y - r.min.y;
        centre = {middle(r.min.x, r.max.x), middle(r.min.y, r.max.y)};
    }
    double height = larger(h, w / std::max(aspect, 1e-6));
    // Also lifts a NaN height, so that no unusable view is ever applied.
    if (!(height >= 1e-6)) height = 1e-6;
    doc.set_zoom_frame(View{centre, height * 1.05});
    return {};
}

std::expected<void, EngineError> Session::zoom_about(Vec2 point, double factor) {
    if (!(std::isfinite(factor) && factor > 0.0)) return {};
    auto state = state_mut();
    if (!state) return std::unexpected(state.error());
    DocState& doc = **state;

    View current = doc.view();
    double height = std::clamp(current.height / factor, 1e-9, 1e12);
    double s = height / current.height;
    Vec2 centre{point.x + s * (current.center.x - point.x), point.y + s * (current.center.y - point.y)};
    if (centre.is_finite() && std::isfinite(height) && height > 1e-12) doc.store_view(View{centre, height});
    return {};
}

double Session::pixel_size() const {
    const DocState* doc = active_doc();
    double height = doc != nullptr ? doc->view().height : 10.0;
    return height / std::max(canvas_height_, 1.0);
}

std::optional<View> Session::opening_view(const plinwark_doc::Drawing& drawing) const {
    Bounds2 e = drawing.extents(plinwark_doc::Space::model());
    if (e.is_empty()) return std::nullopt;
    Vec2 centre{middle(e.min.x, e.max.x), middle(e.min.y, e.max.y)};
    double w = e.max.x - e.min.x;
    double h = e.max.y - e.min.y;
    double height = std::max(larger(h, w * canvas_height_ / std::max(canvas_width_, 1.0)) * 1.1, 1e-6);
    // Extents far beyond the number range give no usable view: the document
    // then opens without one.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(height)) return std::nullopt;
    return View{centre, height};
}

}  // namespace plinwark_engine
