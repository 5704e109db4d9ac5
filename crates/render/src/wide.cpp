#include "plinwark_render/wide.hpp"

#include <algorithm>
#include <cmath>

#include "plinwark_render/linetype.hpp"

namespace plinwark_render::wide {

namespace {

Vec2 unit_or_zero(Vec2 v) {
    const double l = v.len();
    return l > 1e-9 ? v / l : Vec2{0.0, 0.0};
}

}  // namespace

void quad(std::vector<Vec2>& out, const WideSample& u, const WideSample& v) {
    const Vec2 nu{-u.dir.y, u.dir.x};
    const Vec2 nv{-v.dir.y, v.dir.x};
    const Vec2 Lu = u.point + nu * u.half_width;
    const Vec2 Ru = u.point - nu * u.half_width;
    const Vec2 Lv = v.point + nv * v.half_width;
    const Vec2 Rv = v.point - nv * v.half_width;
    out.insert(out.end(), {Lu, Ru, Rv, Lu, Rv, Lv});
}

std::vector<std::vector<WideSample>> segment_runs(const plinwark_doc::entity::LwPolyline& pl, double tol) {
    std::vector<std::vector<WideSample>> runs;
    const auto& vs = pl.vertices;
    const std::size_t n = vs.size();
    if (n < 2) return runs;
    const std::size_t pairs = pl.closed ? n : n - 1;
    std::vector<Vec2> pts;
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto& v0 = vs[i];
        plinwark_geom::Polyline one;
        one.vertices = {v0, vs[(i + 1) % n]};
        const auto segs = one.segments();
        if (segs.empty()) continue;
        double sw = v0.start_width;
        double ew = v0.end_width;
        if (pl.const_width > 0.0) sw = ew = pl.const_width;
        pts.clear();
        segs.front().tessellate(pts, tol);
        const std::size_t m = pts.size();
        if (m < 2) continue;
        std::vector<WideSample> run;
        double dist = 0.0;
        for (std::size_t j = 0; j < m; ++j) {
            if (j > 0) dist += (pts[j] - pts[j - 1]).len();
            const Vec2 dir = j + 1 < m ? unit_or_zero(pts[j + 1] - pts[j]) : unit_or_zero(pts[j] - pts[j - 1]);
            const double hw = 0.5 * (sw + (ew - sw) * static_cast<double>(j) / static_cast<double>(m - 1));
            run.push_back({pts[j], dir, hw, dist});
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

std::optional<WideSample> at(const std::vector<WideSample>& run, double x) {
    if (run.empty()) return std::nullopt;
    const auto it =
        std::upper_bound(run.begin(), run.end(), x, [](double v, const WideSample& s) { return v < s.dist; });
    std::size_t i = it == run.begin() ? 0 : static_cast<std::size_t>(it - run.begin()) - 1;
    const WideSample& s = run[i];
    if (i + 1 >= run.size() || run[i + 1].dist - s.dist <= 1e-15) return s;
    const WideSample& n = run[i + 1];
    const double t = std::clamp((x - s.dist) / (n.dist - s.dist), 0.0, 1.0);
    WideSample out;
    out.point = s.point + (n.point - s.point) * t;
    out.dir = unit_or_zero(n.point - s.point);
    out.half_width = s.half_width + t * (n.half_width - s.half_width);
    out.dist = x;
    return out;
}

DashedBand dashed(const plinwark_doc::entity::LwPolyline& pl, const plinwark_doc::tables::Linetype& lt, double tol,
                  double scale, double min_period) {
    DashedBand out;
    std::vector<std::vector<WideSample>> runs = segment_runs(pl, tol);
    if (pl.plinegen && runs.size() >= 2) {
        std::vector<WideSample> joined = std::move(runs.front());
        for (std::size_t r = 1; r < runs.size(); ++r) {
            const double shift = joined.back().dist;
            for (WideSample s : runs[r]) {
                s.dist += shift;
                joined.push_back(s);
            }
        }
        runs.clear();
        runs.push_back(std::move(joined));
    }
    for (const auto& run : runs) {
        const double total = run.back().dist;
        auto rs = linetype::ranges(lt, total, scale, min_period);
        const std::vector<std::pair<double, double>> intervals =
            rs ? std::move(*rs) : std::vector<std::pair<double, double>>{{0.0, total}};
        for (const auto& [a, b] : intervals) {
            if (b - a <= 1e-12) {
                const WideSample S = *at(run, a);
                if (S.half_width > 0.0) {
                    const Vec2 nrm{-S.dir.y, S.dir.x};
                    out.marks.push_back({S.point + nrm * S.half_width, S.point - nrm * S.half_width});
                } else {
                    out.marks.push_back({S.point});
                }
                continue;
            }
            std::vector<WideSample> seq;
            seq.push_back(*at(run, a));
            for (const WideSample& s : run) {
                if (s.dist > a && s.dist < b) seq.push_back(s);
            }
            seq.push_back(*at(run, b));
            for (std::size_t k = 0; k + 1 < seq.size(); ++k) quad(out.tris, seq[k], seq[k + 1]);
            if (out.tris.size() > 6'000'000) return out;
        }
    }
    return out;
}

}  // namespace plinwark_render::wide
