#include "plinwark_render/fill.hpp"

#include <algorithm>
#include <cmath>

namespace plinwark_render::fill {

namespace {

struct Edge {
    double x0, y0, x1, y1;
};

struct Crossing {
    double mid, lo, hi;
};

bool total_less(double a, double b) {
    // IEEE total order for the values we meet (finite): plain less, with -0 before +0.
    if (a == b) return std::signbit(a) && !std::signbit(b);
    return a < b;
}

}  // namespace

std::vector<Vec2> triangulate_evenodd(const std::vector<std::vector<Vec2>>& loops) {
    std::vector<Edge> edges;
    for (const auto& loop : loops) {
        if (loop.size() < 3) continue;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Vec2 a = loop[i];
            const Vec2 b = loop[(i + 1) % loop.size()];
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
            if (std::abs(b.y - a.y) <= 1e-15) continue;
            if (a.y < b.y) {
                edges.push_back({a.x, a.y, b.x, b.y});
            } else {
                edges.push_back({b.x, b.y, a.x, a.y});
            }
            if (edges.size() > MAX_FILL_EDGES) return {};
        }
    }
    std::vector<Vec2> out;
    if (edges.empty()) return out;

    std::vector<double> heights;
    heights.reserve(edges.size() * 2);
    for (const Edge& e : edges) {
        heights.push_back(e.y0);
        heights.push_back(e.y1);
    }
    std::sort(heights.begin(), heights.end(), total_less);
    std::vector<double> kept;
    for (double h : heights) {
        if (kept.empty() || std::abs(h - kept.back()) >= 1e-12) kept.push_back(h);
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return total_less(a.y0, b.y0); });

    std::vector<const Edge*> active;
    std::vector<Crossing> xs;
    std::size_t cursor = 0;
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
        const double ylo = kept[k];
        const double yhi = kept[k + 1];
        const double ymid = (ylo + yhi) * 0.5;
        while (cursor < edges.size() && edges[cursor].y0 <= ymid) active.push_back(&edges[cursor++]);
        std::erase_if(active, [ymid](const Edge* e) { return e->y1 <= ymid; });
        xs.clear();
        for (const Edge* e : active) {
            auto x_at = [e](double y) { return e->x0 + (y - e->y0) / (e->y1 - e->y0) * (e->x1 - e->x0); };
            xs.push_back({x_at(ymid), x_at(ylo), x_at(yhi)});
        }
        std::stable_sort(xs.begin(), xs.end(),
                         [](const Crossing& a, const Crossing& b) { return total_less(a.mid, b.mid); });
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const Crossing& a = xs[i];
            const Crossing& b = xs[i + 1];
            out.push_back({a.lo, ylo});
            out.push_back({b.lo, ylo});
            out.push_back({b.hi, yhi});
            out.push_back({a.lo, ylo});
            out.push_back({b.hi, yhi});
            out.push_back({a.hi, yhi});
        }
        if (out.size() > MAX_FILL_VERTICES) break;
    }
    return out;
}

namespace {

Vec2 unit_or_zero(Vec2 v) {
    const double l = v.len();
    return l > 1e-9 ? v / l : Vec2{0.0, 0.0};
}

}  // namespace

std::vector<Vec2> wide_polyline(const plinwark_doc::entity::LwPolyline& pl, double tol) {
    std::vector<Vec2> out;
    const auto& vs = pl.vertices;
    if (vs.size() < 2) return out;
    // Segments with the widths of the vertex each starts at.
    std::vector<Vec2> pts;
    const std::size_t n = vs.size();
    const std::size_t pairs = pl.closed ? n : n - 1;
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto& v0 = vs[i];
        const auto& v1 = vs[(i + 1) % n];
        plinwark_geom::Polyline one;
        one.vertices = {v0, v1};
        one.vertices[1].bulge = 0.0;
        const auto segs = one.segments();
        if (segs.empty()) continue;
        double sw = v0.start_width;
        double ew = v0.end_width;
        if (pl.const_width > 0.0) sw = ew = pl.const_width;
        pts.clear();
        segs.front().tessellate(pts, tol);
        const std::size_t m = pts.size();
        if (m < 2) continue;
        auto corners = [&](std::size_t j, Vec2& L, Vec2& R) {
            const Vec2 dir = j + 1 < m ? unit_or_zero(pts[j + 1] - pts[j]) : unit_or_zero(pts[j] - pts[j - 1]);
            const Vec2 nrm{-dir.y, dir.x};
            const double hw = 0.5 * (sw + (ew - sw) * static_cast<double>(j) / static_cast<double>(m - 1));
            L = pts[j] + nrm * hw;
            R = pts[j] - nrm * hw;
        };
        Vec2 Lu, Ru;
        corners(0, Lu, Ru);
        for (std::size_t j = 0; j + 1 < m; ++j) {
            Vec2 Lv, Rv;
            corners(j + 1, Lv, Rv);
            out.insert(out.end(), {Lu, Ru, Rv, Lu, Rv, Lv});
            Lu = Lv;
            Ru = Rv;
        }
    }
    return out;
}

}  // namespace plinwark_render::fill
