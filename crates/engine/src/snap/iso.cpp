#include "snap/iso.hpp"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::snap::iso {

std::optional<IsoPlane> parse_plane(std::string_view text) {
    const std::string w = plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(text));
    if (w.empty()) return std::nullopt;
    constexpr std::pair<std::string_view, IsoPlane> planes[] = {
        {"left", IsoPlane::Left}, {"top", IsoPlane::Top}, {"right", IsoPlane::Right}};
    for (const auto& [name, plane] : planes) {
        if (name.starts_with(w)) return plane;
    }
    return std::nullopt;
}

std::string_view plane_name(IsoPlane plane) {
    switch (plane) {
        case IsoPlane::Left:
            return "left";
        case IsoPlane::Top:
            return "top";
        case IsoPlane::Right:
            return "right";
    }
    return "left";
}

Vec2 constrain(const Settings& settings, Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    if (!settings.isodraft) {
        if (std::abs(d.x) >= std::abs(d.y)) return {to.x, from.y};
        return {from.x, to.y};
    }
    double a1 = AXIS_150;
    double a2 = AXIS_90;
    if (settings.isoplane == IsoPlane::Top) a2 = AXIS_30;
    if (settings.isoplane == IsoPlane::Right) {
        a1 = AXIS_90;
        a2 = AXIS_30;
    }
    const Vec2 e1{std::cos(a1), std::sin(a1)};
    const Vec2 e2{std::cos(a2), std::sin(a2)};
    const double p1 = d.dot(e1);
    const double p2 = d.dot(e2);
    const bool first = std::abs(p1) > std::abs(p2) || std::isnan(p2);
    const Vec2 out = first ? from + e1 * p1 : from + e2 * p2;
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) return to;
    return out;
}

GridFrame grid_frame(const plinwark_doc::Drawing& drawing) {
    GridFrame f;
    if (const auto* b = drawing.header.get("SNAPBASE")) {
        if (const auto* pt = b->if_point(); pt != nullptr && std::isfinite(pt->x) && std::isfinite(pt->y))
            f.base = {pt->x, pt->y};
    }
    double deg = 0.0;
    if (const auto* a = drawing.header.get("SNAPANG")) {
        if (const auto* i = a->if_int()) {
            deg = static_cast<double>(*i);
        } else if (const auto* r = a->if_real()) {
            deg = *r;
        } else if (const auto* t = a->if_str()) {
            const std::string text(plinwark_support::unicode::trim(*t));
            char* end = nullptr;
            const double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
            deg = (text.empty() || end != text.c_str() + text.size()) ? 0.0 : v;
        }
    }
    f.angle = std::isfinite(deg) ? deg * 0.017453292519943295 : 0.0;
    return f;
}

namespace {
constexpr double COS30 = 0.8660254037844386;
}  // namespace

std::vector<GridLine> grid_lines(const plinwark_geom::Bounds2& view, std::uint32_t major, double spacing, Vec2 base,
                                 double angle) {
    std::vector<GridLine> out;
    if (!std::isfinite(spacing) || !(spacing > 1e-12) || !view.min.is_finite() || !view.max.is_finite()) return out;
    if (!std::isfinite(angle)) angle = 0.0;
    if (major == 0) major = 1;
    const double d = spacing * COS30;
    const Vec2 corners[4] = {view.min, {view.max.x, view.min.y}, view.max, {view.min.x, view.max.y}};
    for (double phi : {AXIS_30, AXIS_90, AXIS_150}) {
        const Vec2 u{std::cos(phi + angle), std::sin(phi + angle)};
        const Vec2 n{-std::sin(phi + angle), std::cos(phi + angle)};
        const double nb = n.dot(base);
        double lo = INFINITY;
        double hi = -INFINITY;
        for (Vec2 c : corners) {
            const double k = (n.dot(c) - nb) / d;
            lo = std::min(lo, k);
            hi = std::max(hi, k);
        }
        const double kmin = std::floor(lo);
        const double kmax = std::ceil(hi);
        if (!std::isfinite(kmin) || !std::isfinite(kmax) || kmax - kmin > 2000) return {};
        for (double k = kmin; k <= kmax; k += 1) {
            const Vec2 p = n * (k * d + nb);
            double t0 = -INFINITY;
            double t1 = INFINITY;
            bool keep = true;
            const double pc[2] = {p.x, p.y};
            const double uc[2] = {u.x, u.y};
            const double mins[2] = {view.min.x, view.min.y};
            const double maxs[2] = {view.max.x, view.max.y};
            for (int axis = 0; axis < 2 && keep; ++axis) {
                if (std::abs(uc[axis]) < 1e-15) {
                    keep = pc[axis] >= mins[axis] && pc[axis] <= maxs[axis];
                    continue;
                }
                double a = (mins[axis] - pc[axis]) / uc[axis];
                double b = (maxs[axis] - pc[axis]) / uc[axis];
                if (a > b) std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
            }
            if (!keep || !(t1 - t0 > 0)) continue;
            const auto idx = static_cast<std::int64_t>(k);
            const std::int64_t m = static_cast<std::int64_t>(major);
            const bool is_major = ((idx % m) + m) % m == 0;
            out.push_back({p + u * t0, p + u * t1, is_major});
        }
    }
    return out;
}

Vec2 lattice_snap(Vec2 p, double s, Vec2 b, double theta) {
    if (!std::isfinite(s) || !(s > 1e-12)) return p;
    if (!std::isfinite(theta)) theta = 0.0;
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    const Vec2 d = p - b;
    const double x = d.x * c + d.y * sn;
    const double y = -d.x * sn + d.y * c;
    const double o = x / (s * COS30);
    const double r = (y - 0.5 * s * o) / s;
    if (!std::isfinite(o) || !std::isfinite(r)) return p;
    const double fi = std::floor(o);
    const double fj = std::floor(r);
    Vec2 best;
    double best_d = INFINITY;
    for (const auto& [i, j] : {std::pair{fi, fj}, {fi + 1, fj}, {fi, fj + 1}, {fi + 1, fj + 1}}) {
        const Vec2 q{i * s * COS30, i * s * 0.5 + j * s};
        const double dd = (q - Vec2{x, y}).len();
        if (dd < best_d) {
            best = q;
            best_d = dd;
        }
    }
    const Vec2 out = b + Vec2{best.x * c - best.y * sn, best.x * sn + best.y * c};
    return out.is_finite() ? out : p;
}

std::pair<Vec2, Settings> grid_snap(const plinwark_doc::Drawing& drawing, const Settings& settings, Vec2 p) {
    if (!(settings.snapmode && settings.isodraft && !settings.polarsnap)) return {p, settings};
    const GridFrame f = grid_frame(drawing);
    Settings out = settings;
    out.snapmode = false;
    return {lattice_snap(p, settings.snapunit.y, f.base, f.angle), out};
}

}  // namespace plinwark_engine::snap::iso
