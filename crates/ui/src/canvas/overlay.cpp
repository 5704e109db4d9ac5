#include "overlay.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace plinwark_ui::canvas::overlay {

namespace render = plinwark_render;
namespace tr = plinwark_engine::snap::tracking;

namespace {

// Dash pattern of tracking paths and crossing windows, in points.
constexpr float DASH = 4.0f;
constexpr float GAP = 3.0f;

// A dashed line between two screen points; `phase` carries the pattern
// over consecutive pieces of one path.
void dashed(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 col, float& phase) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(len) || len <= 0) return;
    const float period = DASH + GAP;
    float t = 0;
    while (t < len) {
        const float in_period = std::fmod(phase + t, period);
        const float run = in_period < DASH ? DASH - in_period : period - in_period;
        const float end = std::min(len, t + run);
        if (in_period < DASH)
            dl->AddLine({a.x + dx * t / len, a.y + dy * t / len}, {a.x + dx * end / len, a.y + dy * end / len}, col);
        t = end;
    }
    phase = std::fmod(phase + len, period);
}

// A point clipped far outside the canvas along a direction, so that rays and
// lines cross the whole of it.
double far_distance(const Xf& xf) { return 4.0 * (xf.rect.width() + xf.rect.height()) / xf.scale; }

// Whether the angle lies inside the counter-clockwise span (a, b).
bool in_span(double angle, double a, double b) {
    constexpr double turn = 2 * std::numbers::pi;
    const auto norm = [&](double v) {
        v = std::fmod(v, turn);
        return v < 0 ? v + turn : v;
    };
    const double x = norm(angle - a);
    return x > 0 && x < norm(b - a);
}

// A closed curve sampled at `n` points as p(t), t in [0, 2pi), skipping the
// excluded span, drawn dashed.
template <class At>
void dashed_curve(ImDrawList* dl, const Xf& xf, ImU32 col, const std::optional<std::pair<double, double>>& excluded,
                  At at) {
    constexpr int n = 96;
    float phase = 0;
    std::optional<ImVec2> prev;
    for (int i = 0; i <= n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        if (excluded && in_span(t, excluded->first, excluded->second)) {
            prev.reset();
            continue;
        }
        const ImVec2 p = to_im(xf.to_screen(at(t)));
        if (prev) dashed(dl, *prev, p, col, phase);
        prev = p;
    }
}

void paint_path(ImDrawList* dl, const tr::TrackPath& path, const Xf& xf, ImU32 col) {
    const double far = far_distance(xf);
    float phase = 0;
    std::visit(
        [&](const auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, tr::PathShape::Ray>) {
                dashed(dl, to_im(xf.to_screen(g.origin)), to_im(xf.to_screen(g.origin + g.dir * far)), col, phase);
            } else if constexpr (std::is_same_v<G, tr::PathShape::Line>) {
                dashed(dl, to_im(xf.to_screen(g.origin - g.dir * far)), to_im(xf.to_screen(g.origin + g.dir * far)),
                       col, phase);
            } else if constexpr (std::is_same_v<G, tr::PathShape::Circle>) {
                dashed_curve(dl, xf, col, g.excluded, [&](double t) {
                    return Vec2{g.center.x + g.radius * std::cos(t), g.center.y + g.radius * std::sin(t)};
                });
            } else {
                const Vec2 minor{-g.major.y * g.ratio, g.major.x * g.ratio};
                dashed_curve(dl, xf, col, g.excluded,
                             [&](double t) { return g.center + g.major * std::cos(t) + minor * std::sin(t); });
            }
        },
        path.shape.geometry);
}

}  // namespace

void paint_list(ImDrawList* dl, const render::DisplayList& list, const Xf& xf, std::optional<ImU32> color,
                float thickness) {
    std::vector<ImVec2> pts;
    for (const render::DrawItem& it : list.items) {
        const auto& buf = render::uses_tri_points(it.kind) ? list.tri_points : list.points;
        if (std::uint64_t{it.start} + it.count > buf.size()) continue;
        const ImU32 own = it.contrast ? MODEL_FG : IM_COL32(it.r, it.g, it.b, render::item_alpha(it.transparency));
        const ImU32 col = color.value_or(own);
        const Vec2* v = buf.data() + it.start;
        switch (it.kind) {
            case render::DrawKind::Polyline:
                pts.clear();
                for (std::uint32_t i = 0; i < it.count; ++i) pts.push_back(to_im(xf.to_screen(v[i])));
                dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), col, 0, thickness);
                break;
            case render::DrawKind::Fill:
            case render::DrawKind::Mask:
                for (std::uint32_t i = 0; i + 3 <= it.count; i += 3)
                    dl->AddTriangleFilled(to_im(xf.to_screen(v[i])), to_im(xf.to_screen(v[i + 1])),
                                          to_im(xf.to_screen(v[i + 2])),
                                          it.kind == render::DrawKind::Mask && !color ? MODEL_BG : col);
                break;
            case render::DrawKind::Dot:
                if (it.count >= 1) dl->AddCircleFilled(to_im(xf.to_screen(v[0])), 1.5f, col);
                break;
            case render::DrawKind::XLine:
            case render::DrawKind::Ray:
                if (it.count >= 2) {
                    const double far = far_distance(xf);
                    const Vec2 d{v[1].x * far, v[1].y * far};
                    const Vec2 from = it.kind == render::DrawKind::Ray ? v[0] : Vec2{v[0].x - d.x, v[0].y - d.y};
                    dl->AddLine(to_im(xf.to_screen(from)), to_im(xf.to_screen({v[0].x + d.x, v[0].y + d.y})), col,
                                thickness);
                }
                break;
        }
    }
}

void paint_snap(ImDrawList* dl, const plinwark_engine::snap::CursorSnap& snapped, const Xf& xf) {
    if (snapped.track) {
        for (const tr::TrackPath& path : snapped.track->paths) paint_path(dl, path, xf, MODEL_FG);
        std::string label = snapped.track->label.value_or(std::string{});
        if (label.empty() && !snapped.track->paths.empty()) label = snapped.track->paths.front().label;
        if (!label.empty()) {
            const ImVec2 p = to_im(xf.to_screen(snapped.track->point));
            dl->AddText({p.x + 12, p.y + 12}, MODEL_FG, label.c_str());
        }
    }
    if (snapped.snap) {
        const ImVec2 p = to_im(xf.to_screen(snapped.snap->point));
        const float h = SNAP_MARKER_SIZE / 2;
        dl->AddQuad({p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}, SNAP_MARKER, 2.0f);
        if (!snapped.snap->name.empty())
            dl->AddText({p.x + h + 4, p.y + h + 2}, SNAP_MARKER, snapped.snap->name.c_str());
    }
}

void paint_window(ImDrawList* dl, Vec2 corner, Vec2 cursor, const Xf& xf, bool fill, ImU32 window_fill,
                  ImU32 crossing_fill, int opacity) {
    const ImVec2 a = to_im(xf.to_screen(corner));
    const ImVec2 b = to_im(xf.to_screen(cursor));
    const bool crossing = b.x < a.x;
    const ImVec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    const ImVec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    if (fill) {
        const ImU32 base = crossing ? crossing_fill : window_fill;
        const int alpha = std::clamp(opacity, 0, 100) * 255 / 100;
        dl->AddRectFilled(lo, hi, (base & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT));
    }
    if (!crossing) {
        dl->AddRect(lo, hi, WINDOW_SELECT);
        return;
    }
    float phase = 0;
    dashed(dl, lo, {hi.x, lo.y}, CROSSING_SELECT, phase);
    dashed(dl, {hi.x, lo.y}, hi, CROSSING_SELECT, phase);
    dashed(dl, hi, {lo.x, hi.y}, CROSSING_SELECT, phase);
    dashed(dl, {lo.x, hi.y}, lo, CROSSING_SELECT, phase);
}

void paint_grip(ImDrawList* dl, Vec2 at, const Xf& xf, float half, ImU32 color) {
    const ImVec2 p = to_im(xf.to_screen(at));
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    dl->AddRectFilled({p.x - half, p.y - half}, {p.x + half, p.y + half}, color);
}

}  // namespace plinwark_ui::canvas::overlay
