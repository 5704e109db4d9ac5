#include "plinwark_solid/pattern_candidate.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plinwark_solid::pattern_candidate {

namespace {

constexpr std::string_view BOUNDED = "Pattern requires a finite bounded region, angle, spacing, width and depth";

bool within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

double area(const std::vector<Point>& p) {
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) a += p[i].cross(p[(i + 1) % p.size()]);
    return std::fabs(a) / 2.0;
}

}  // namespace

PatternSpec PatternSpec::from_cut(const MillingCut& cut) {
    return PatternSpec{cut.region_mm[0],
                       cut.region_mm[1],
                       cut.direction == MillingDirection::X ? 0.0 : 90.0,
                       cut.spacing_mm,
                       cut.width_mm,
                       cut.depth_mm,
                       cut.style == MillingStyle::Crosshatch};
}

SolidResult<std::vector<Point>> clip(const std::vector<Point>& poly, Point n, double f, Keep keep) {
    std::vector<Point> out;
    if (poly.empty()) return out;
    auto dist = [&](Point p) { return keep == Keep::AtLeast ? n.dot(p) - f : f - n.dot(p); };
    Point a = poly.back();
    for (Point b : poly) {
        const double da = dist(a);
        const double db = dist(b);
        if ((da >= 0.0) != (db >= 0.0)) {
            const double diff = da - db;
            if (diff == 0.0 || !std::isfinite(diff)) return reject("Pattern clip intersection is ambiguous");
            out.push_back(a + (b - a) * (da / diff));
        }
        if (db >= 0.0) out.push_back(b);
        a = b;
    }
    std::vector<Point> dedup;
    for (Point p : out)
        if (dedup.empty() || !(dedup.back() == p)) dedup.push_back(p);
    if (dedup.size() > 1 && dedup.back() == dedup.front()) dedup.pop_back();
    if (dedup.size() > 8 || std::any_of(dedup.begin(), dedup.end(), [](Point p) { return !p.is_finite(); })) {
        return reject("Pattern clipping exceeded its bounded polygon contract");
    }
    return dedup;
}

SolidResult<PatternPlan> plan_pattern(const PatternSpec& s) {
    for (double v : {s.region_min.x, s.region_min.y, s.region_max.x, s.region_max.y})
        if (!is_coordinate(v)) return reject(BOUNDED);
    if (!within(s.region_max.x - s.region_min.x, 0.1, 1000.0) ||
        !within(s.region_max.y - s.region_min.y, 0.1, 1000.0) ||
        !(std::isfinite(s.angle) && s.angle >= 0.0 && s.angle < 180.0) || !within(s.spacing, 0.25, 1000.0) ||
        !(std::isfinite(s.width) && s.width >= 0.1 && s.width <= 0.8 * s.spacing) || !within(s.depth, 0.05, 30.0)) {
        return reject(BOUNDED);
    }
    const Point c = (s.region_min + s.region_max) * 0.5;
    const double h = s.width / 2.0;
    const std::vector<Point> region{
        s.region_min, {s.region_max.x, s.region_min.y}, s.region_max, {s.region_min.x, s.region_max.y}};
    PatternPlan plan;
    std::vector<double> families{s.angle};
    if (s.crosshatch) families.push_back(s.angle + 90.0);
    for (double degrees : families) {
        const double theta = degrees * std::numbers::pi / 180.0;
        Point n{-std::sin(theta), std::cos(theta)};
        if (theta == 0.0)
            n = {0, 1};
        else if (theta == std::numbers::pi / 2.0)
            n = {-1, 0};
        else if (theta == std::numbers::pi)
            n = {0, -1};
        double lo = INFINITY, hi = -INFINITY;
        for (Point corner : region) {
            const double d = (corner - c).dot(n);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        const double k0 = std::ceil((lo - h) / s.spacing);
        const double k1 = std::floor((hi + h) / s.spacing);
        const double F = k1 - k0 + 1.0;
        if (!(std::isfinite(F) && F >= 0.0) || F > 32.0 || static_cast<double>(plan.grooves.size()) + F > 32.0) {
            return reject("Pattern exceeds the fixed 32-groove limit; increase spacing or reduce the area");
        }
        for (double k = k0; k <= k1; k += 1.0) {
            const double sc = k * s.spacing + c.dot(n);
            std::vector<Point> foot;
            if (n.x == 0.0 && (n.y == 1.0 || n.y == -1.0)) {
                const double y0 = std::max(sc / n.y - h, s.region_min.y);
                const double y1 = std::min(sc / n.y + h, s.region_max.y);
                if (!(y0 < y1)) continue;
                foot = {{s.region_min.x, y0}, {s.region_max.x, y0}, {s.region_max.x, y1}, {s.region_min.x, y1}};
            } else if (n.x == -1.0 && n.y == 0.0) {
                const double x0 = std::max(sc / n.x - h, s.region_min.x);
                const double x1 = std::min(sc / n.x + h, s.region_max.x);
                if (!(x0 < x1)) continue;
                foot = {{x0, s.region_min.y}, {x1, s.region_min.y}, {x1, s.region_max.y}, {x0, s.region_max.y}};
            } else {
                auto lower = clip(region, n, sc - h, Keep::AtLeast);
                if (!lower) return std::unexpected(lower.error());
                auto upper = clip(*lower, n, sc + h, Keep::AtMost);
                if (!upper) return std::unexpected(upper.error());
                if (upper->empty()) continue;
                foot = std::move(*upper);
            }
            const double a = area(foot);
            if (a == 0.0) continue;
            if (foot.size() < 3 || a < 0.01) return reject("Pattern creates a cut below the minimum bounded face area");
            plan.grooves.push_back(std::move(foot));
        }
    }
    if (plan.grooves.empty()) return reject("Pattern does not intersect the selected area");
    return plan;
}

}  // namespace plinwark_solid::pattern_candidate
