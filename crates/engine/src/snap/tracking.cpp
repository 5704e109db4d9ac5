#include "plinwark_engine/snap/tracking.hpp"

#include <algorithm>
#include <cmath>

namespace plinwark_engine::snap::tracking {

bool same(const Acquired& a, const Acquired& b) {
    if (a.temporary != b.temporary) return false;
    const double tol = (std::max(a.point.len(), b.point.len()) + 1.0) * 1e-9;
    return (a.point - b.point).len() <= tol;
}

void Tracker::toggle(const Acquired& candidate) {
    const auto held = std::find_if(points.begin(), points.end(), [&](const Acquired& p) { return same(p, candidate); });
    if (held != points.end()) {
        points.erase(held);
        return;
    }
    points.push_back(candidate);
    if (points.size() > MAX_ACQUIRED) points.erase(points.begin());
}

void Tracker::acquire_temporary(Vec2 p) {
    if (!p.is_finite()) return;
    const Acquired a{p, true};
    if (std::any_of(points.begin(), points.end(), [&](const Acquired& q) { return same(q, a); })) return;
    points.push_back(a);
    if (points.size() > MAX_ACQUIRED) points.erase(points.begin());
}

bool Tracker::hover(const std::optional<Acquired>& candidate, bool shift_acquire, bool shift, double time) {
    if (!candidate) {
        pending.reset();
        last_toggled.reset();
        return false;
    }
    if (last_toggled && same(*last_toggled, *candidate)) return false;
    last_toggled.reset();
    if (shift_acquire) {
        pending.reset();
        if (!shift) return false;
        toggle(*candidate);
        last_toggled = candidate;
        return false;
    }
    if (!pending || !std::isfinite(time) || !same(*pending, *candidate) || !std::isfinite(pending_since)) {
        pending = candidate;
        pending_since = time;
        return true;
    }
    if (time - pending_since >= DWELL_SECONDS) {
        pending.reset();
        toggle(*candidate);
        last_toggled = candidate;
        return false;
    }
    return true;
}

}  // namespace plinwark_engine::snap::tracking
