#include "plinwark_render/linetype.hpp"

#include <cmath>

namespace plinwark_render::linetype {

namespace {

double effective_scale(double scale) { return std::isfinite(scale) && scale > 0.0 ? scale : 1.0; }

double period(const plinwark_doc::tables::Linetype& lt, double s) {
    double sum = 0.0;
    for (const auto& e : lt.pattern) sum += std::abs(e.length);
    return s * sum;
}

}  // namespace

std::vector<std::vector<Vec2>> apply(const std::vector<Vec2>& points, const plinwark_doc::tables::Linetype& lt,
                                     double scale, double min_period) {
    const std::vector<std::vector<Vec2>> solid{points};
    const double s = effective_scale(scale);
    const double h = period(lt, s);
    if (min_period > h) return solid;
    if (points.size() < 2) return solid;
    if (h <= 1e-12) return solid;
    double total = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) total += (points[i] - points[i - 1]).len();
    if (total / h > MAX_PERIODS) return solid;

    const std::size_t m = lt.pattern.size();
    std::vector<double> d(m);
    for (std::size_t i = 0; i < m; ++i) d[i] = lt.pattern[i].length * s;

    std::vector<std::vector<Vec2>> pieces;
    std::vector<Vec2> cur;
    const Vec2 p0 = points.front();
    std::size_t t = 0;
    if (d[0] == 0.0) {
        pieces.push_back({p0});
        t = m == 1 ? 0 : 1;
    }
    double w = std::abs(d[t]);
    bool pen = d[t] > 0.0;
    if (pen) cur.push_back(p0);
    std::size_t boundaries = 0;
    Vec2 prev = p0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 q = points[i];
        const double b = (q - prev).len();
        if (b <= 1e-15) {
            prev = q;
            continue;
        }
        if (b <= w) {
            w -= b;
            if (pen) cur.push_back(q);
        } else {
            const Vec2 D = (q - prev) / b;
            double sum = 0.0;
            do {
                if (++boundaries > MAX_BOUNDARIES) return solid;
                sum += w;
                const Vec2 E = prev + D * sum;
                if (pen) {
                    cur.push_back(E);
                    pieces.push_back(std::move(cur));
                    cur.clear();
                }
                t = (t + 1) % m;
                double F = d[t];
                if (F == 0.0) {
                    pieces.push_back({E});
                    t = (t + 1) % m;
                    F = d[t];
                }
                pen = F > 0.0;
                if (pen) cur = {E};
                w = std::abs(F);
            } while (b - sum > w);
            w -= (b - sum);
            if (pen) cur.push_back(q);
        }
        prev = q;
    }
    if (cur.size() >= 2) pieces.push_back(std::move(cur));
    return pieces;
}

std::optional<std::vector<std::pair<double, double>>> ranges(const plinwark_doc::tables::Linetype& lt, double length,
                                                             double scale, double min_period) {
    const double s = effective_scale(scale);
    const double h = period(lt, s);
    if (!(std::isfinite(length) && length > 0.0)) return std::nullopt;
    if (h <= 1e-12) return std::nullopt;
    if (length / h > MAX_PERIODS) return std::nullopt;
    if (min_period > h) return std::nullopt;
    std::vector<std::pair<double, double>> out;
    double pos = 0.0;
    std::size_t i = 0;
    const std::size_t m = lt.pattern.size();
    while (pos < length && out.size() <= MAX_BOUNDARIES) {
        const double v = lt.pattern[i].length * s;
        if (v >= 0.0) {
            double end = pos + v;
            end = std::isnan(end) ? length : std::min(end, length);
            out.emplace_back(pos, end);
        }
        pos += std::abs(v);
        i = (i + 1) % m;
    }
    return out;
}

}  // namespace plinwark_render::linetype
