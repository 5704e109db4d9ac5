// The command layer of trim and extend: the JSON parameters, one operation
// at one pick, and fences and crossing windows turned into pick lists.

#include "cmd/trimextend.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/snap/select.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::trimextend {

namespace pd = plinwark_doc;
namespace json = plinwark_support::json;
namespace select = plinwark_engine::snap::select;
using Json = json::Value;

namespace {

// A fence holds at most this many points.
constexpr std::size_t MAX_FENCE_POINTS = 10000;

std::string_view command_of(bool extend_mode) { return extend_mode ? "extend" : "trim"; }

// The selection tolerance of a fence or crossing: the width plus the height
// of the box of the finite points (at least 1e-9), over 2000.
double tolerance_of(std::span<const Vec2> points) {
    double minx = std::numeric_limits<double>::infinity();
    double miny = minx;
    double maxx = -minx;
    double maxy = -minx;
    for (const Vec2 p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        minx = std::min(minx, p.x);
        miny = std::min(miny, p.y);
        maxx = std::max(maxx, p.x);
        maxy = std::max(maxy, p.y);
    }
    const double span = minx <= maxx ? (maxx - minx) + (maxy - miny) : 0.0;
    return std::max(span, 1e-9) / 2000.0;
}

// The crossing of segments a-b and c-d with both parameters within
// [-1e-9, 1 + 1e-9]; none for parallel segments. Also the parameter on a-b.
std::optional<std::pair<Vec2, double>> cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const Vec2 u = b - a;
    const Vec2 v = d - c;
    const double den = u.cross(v);
    if (std::abs(den) < std::max(u.len() * v.len(), 1e-300) * 1e-14) return std::nullopt;
    const Vec2 w = c - a;
    const double t = w.cross(v) / den;
    const double s = w.cross(u) / den;
    if (t < -1e-9 || t > 1.0 + 1e-9 || s < -1e-9 || s > 1.0 + 1e-9) return std::nullopt;
    return std::pair{a + u * t, t};
}

const pd::Entity* lookup(const pd::Drawing& d, Handle h) {
    if (const auto* e = d.model.get(h)) return e->get();
    for (const auto& layout : d.layouts) {
        if (const auto* e = layout.entities.get(h)) return e->get();
    }
    return nullptr;
}

Json outcome_reply(Session& session, bool extend_mode, const Outcome& outcome) {
    Json out = Json::object();
    out.set(extend_mode ? "extended" : "trimmed", Json(static_cast<std::uint64_t>(outcome.count)));
    // The operations that failed beside those that worked are reported too,
    // each on the command line and by their number in the reply.
    if (!outcome.failures.empty()) {
        for (const EngineError& e : outcome.failures) session.echo(e.message());
        out.set("failed", Json(static_cast<std::uint64_t>(outcome.failures.size())));
    }
    return out;
}

std::expected<Json, EngineError> run(Session& session, const Json& params, bool extend_mode) {
    const std::string_view command = command_of(extend_mode);
    EdgeChoice edges;
    bool quick = false;
    if (params.is_object()) {
        if (const Json* list = params.find("edges"); list != nullptr && list->is_array()) {
            std::vector<Handle> handles;
            for (const Json& v : list->as_array()) {
                if (!v.is_string()) continue;
                if (auto h = Handle::parse_hex(v.as_string())) handles.push_back(*h);
            }
            edges.handles = std::move(handles);
        }
        if (const Json* mode = params.find("edgeMode"); mode != nullptr && !mode->is_null()) {
            if (mode->is_bool()) {
                edges.extend = mode->as_bool();
            } else if (mode->is_string()) {
                const std::string word =
                    plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(mode->as_string()));
                if (word == "extend") {
                    edges.extend = true;
                } else if (word != "none" && word != "noextend") {
                    return std::unexpected(bad(command, "`edgeMode` must be \"extend\" or \"none\""));
                }
            } else {
                return std::unexpected(bad(command, "`edgeMode` must be \"extend\" or \"none\""));
            }
        }
        if (const Json* mode = params.find("mode"); mode != nullptr && !mode->is_null()) {
            const std::string word =
                mode->is_string()
                    ? plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(mode->as_string()))
                    : std::string();
            if (word == "quick") {
                quick = true;
            } else if (word != "standard") {
                return std::unexpected(bad(command, "`mode` must be \"quick\" or \"standard\""));
            }
        }
        if (const Json* f = params.find("fence"); f != nullptr && !f->is_null()) {
            std::vector<Vec2> points;
            bool ok = f->is_array() && f->as_array().size() >= 2 && f->as_array().size() <= MAX_FENCE_POINTS;
            for (std::size_t i = 0; ok && i < f->as_array().size(); ++i) {
                auto p = point_value(f->as_array()[i]);
                if (!p) ok = false;
                if (p) points.push_back(*p);
            }
            if (!ok) return std::unexpected(bad(command, "`fence` needs two or more points [[x,y], ...]"));
            auto outcome = fence(session, points, extend_mode, edges, quick);
            if (!outcome) return std::unexpected(outcome.error());
            return outcome_reply(session, extend_mode, *outcome);
        }
        if (const Json* c = params.find("crossing"); c != nullptr && !c->is_null()) {
            std::optional<Vec2> a;
            std::optional<Vec2> b;
            if (c->is_array() && c->as_array().size() == 2) {
                a = point_value(c->as_array()[0]);
                b = point_value(c->as_array()[1]);
            }
            if (!a || !b) return std::unexpected(bad(command, "`crossing` needs two corners [[x,y], [x,y]]"));
            auto outcome = crossing(session, extend_mode, edges, quick, *a, *b);
            if (!outcome) return std::unexpected(outcome.error());
            return outcome_reply(session, extend_mode, *outcome);
        }
    }
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    if (targets->empty()) return std::unexpected(bad(command, "`handle` is required"));
    const std::optional<Vec2> pick = point_param(params, "pick");
    if (!pick) return std::unexpected(bad(command, "`pick` ([x, y]) is required"));
    auto done = apply(session, targets->front(), extend_mode, edges, quick, *pick);
    if (!done) return std::unexpected(done.error());
    if (extend_mode) return Json();
    return modify::reply_handles("handles", *done);
}

}  // namespace

std::expected<std::vector<Handle>, EngineError> apply(Session& session, Handle handle, bool extend_mode,
                                                      const EdgeChoice& edges, bool quick, Vec2 pick) {
    if (extend_mode) {
        auto done = extend(session, handle, edges, pick);
        if (!done) return std::unexpected(done.error());
        return std::vector<Handle>{handle};
    }
    auto pieces = trim(session, handle, edges, pick);
    if (pieces || !quick || pieces.error().message().find("intersect") == std::string::npos) return pieces;
    // Quick mode erases an object that nothing cuts.
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    (*writable)->remove_entity(handle);
    return std::vector<Handle>{};
}

std::expected<Outcome, EngineError> fence(Session& session, std::span<const Vec2> points, bool extend_mode,
                                          const EdgeChoice& edges, bool quick) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const pd::Space space = modify::edit_space(session);
    const double tol = tolerance_of(points);
    const std::vector<Vec2> path(points.begin(), points.end());
    std::vector<PickEntry> picks;
    for (const Handle h : select::select_fence(*d, space, path)) {
        const pd::Entity* e = lookup(*d, h);
        if (e == nullptr) continue;
        const auto outline = select::hit_polylines(*d, *e, tol);
        PickEntry entry{h, {}};
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            std::vector<std::pair<double, Vec2>> found;
            for (const auto& poly : outline) {
                for (std::size_t k = 0; k + 1 < poly.size(); ++k) {
                    auto hit = cross(path[i], path[i + 1], poly[k], poly[k + 1]);
                    if (!hit) continue;
                    const bool near_earlier =
                        std::ranges::any_of(entry.points, [&](Vec2 q) { return (q - hit->first).len() <= tol; });
                    if (!near_earlier) found.emplace_back((hit->first - path[i]).len(), hit->first);
                }
            }
            std::ranges::stable_sort(found, {}, &std::pair<double, Vec2>::first);
            std::optional<Vec2> last;
            for (const auto& [_, p] : found) {
                if (last && (p - *last).len() <= tol) continue;
                entry.points.push_back(p);
                last = p;
            }
        }
        picks.push_back(std::move(entry));
    }
    return run_picks(session, picks, extend_mode, edges, quick, tol);
}

std::expected<Outcome, EngineError> crossing(Session& session, bool extend_mode, const EdgeChoice& edges, bool quick,
                                             Vec2 first, Vec2 second) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const Vec2 lo{std::min(first.x, second.x), std::min(first.y, second.y)};
    const Vec2 hi{std::max(first.x, second.x), std::max(first.y, second.y)};
    const Vec2 corners[] = {first, second};
    const double tol = tolerance_of(corners);
    const pd::Space space = modify::edit_space(session);
    const Vec2 window[] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    auto inside = [&](Vec2 p) {
        return p.x >= lo.x - tol && p.x <= hi.x + tol && p.y >= lo.y - tol && p.y <= hi.y + tol;
    };
    std::vector<PickEntry> picks;
    for (const Handle h : select::select_window(*d, space, plinwark_geom::Bounds2{lo, hi}, true)) {
        const pd::Entity* e = lookup(*d, h);
        if (e == nullptr) continue;
        std::optional<Vec2> best;
        double best_d = std::numeric_limits<double>::infinity();
        auto consider = [&](Vec2 p) {
            if (!inside(p)) return;
            const double dist = (p - first).len();
            if (dist < best_d) {
                best_d = dist;
                best = p;
            }
        };
        for (const auto& poly : select::hit_polylines(*d, *e, tol)) {
            for (std::size_t k = 0; k + 1 < poly.size(); ++k) {
                const Vec2 w = poly[k];
                const Vec2 x = poly[k + 1];
                consider(w);
                consider(x);
                const Vec2 dv = x - w;
                const double l2 = dv.len_sq();
                consider(l2 <= 1e-18 ? w : w + dv * std::clamp((first - w).dot(dv) / l2, 0.0, 1.0));
                for (std::size_t j = 0; j < 4; ++j) {
                    if (auto hit = cross(window[j], window[(j + 1) % 4], w, x)) consider(hit->first);
                }
            }
        }
        if (best) picks.push_back(PickEntry{h, {*best}});
    }
    return run_picks(session, picks, extend_mode, edges, quick, tol);
}

std::expected<Outcome, EngineError> run_picks(Session& session, const std::vector<PickEntry>& picks, bool extend_mode,
                                              const EdgeChoice& edges, bool quick, double tol) {
    Outcome outcome;
    for (const PickEntry& entry : picks) {
        std::vector<Handle> live{entry.handle};
        for (const Vec2 point : entry.points) {
            const pd::Drawing* d = session.drawing();
            if (d == nullptr) return std::unexpected(EngineError::no_document());
            std::optional<std::size_t> chosen;
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t i = 0; i < live.size(); ++i) {
                const pd::Entity* e = lookup(*d, live[i]);
                if (e == nullptr) continue;
                const double dist = select::entity_distance(*d, *e, point, tol);
                if (dist <= 3.0 * tol && dist < best) {
                    best = dist;
                    chosen = i;
                }
            }
            if (!chosen) continue;
            const Handle piece = live[*chosen];
            auto done = apply(session, piece, extend_mode, edges, quick, point);
            if (done) {
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(*chosen));
                live.insert(live.end(), done->begin(), done->end());
                ++outcome.count;
            } else {
                outcome.failures.push_back(done.error());
            }
            if (extend_mode) break;
        }
    }
    if (outcome.count == 0) {
        if (!outcome.failures.empty()) return std::unexpected(outcome.failures.back());
        return std::unexpected(EngineError::message("No objects found."));
    }
    return outcome;
}

std::expected<Json, EngineError> run_trim(Session& session, const Json& params) { return run(session, params, false); }

std::expected<Json, EngineError> run_extend(Session& session, const Json& params) { return run(session, params, true); }

}  // namespace plinwark_engine::cmd::trimextend
