#include "cmd/overkill.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/entity/json.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::overkill {

namespace pd = plinwark_doc;
namespace pe = plinwark_doc::entity;
namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;
using pe::KindId;
using plinwark_geom::Vec2;

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr std::string_view INVALID_OPTION = "Invalid option keyword.";

double norm_angle(double a) {
    if (!std::isfinite(a)) return 0.0;
    a = std::fmod(a, TWO_PI);
    if (a < 0.0) a += TWO_PI;
    return a < TWO_PI ? a : 0.0;
}

// Object members sorted by key, all the way down, so that equal records
// give equal texts whatever order their writer used.
void sort_members(Json& v) {
    if (v.is_array()) {
        for (Json& e : v.as_array()) sort_members(e);
    } else if (v.is_object()) {
        auto& members = v.as_object();
        for (auto& m : members) sort_members(m.second);
        std::ranges::stable_sort(members, {}, &Json::Member::first);
    }
}

const pd::store::EntityStore* current_store(const Session& session, const pd::Drawing& d) {
    const std::optional<std::string> layout = session.space();
    if (!layout) return &d.model;
    for (const auto& l : d.layouts) {
        if (l.name == *layout) return &l.entities;
    }
    return nullptr;
}

struct Cand {
    pe::EntityKind kind;
    Handle handle;
    std::uint32_t cls = 0;
    bool associated = false;
};

// The comparison copy of the common properties: ignored ones at their
// defaults.
pd::Common normalised(pd::Common c, const std::array<bool, 8>& ignore) {
    const pd::Common fresh;
    if (ignore[0]) c.color = fresh.color;
    if (ignore[1]) c.layer = fresh.layer;
    if (ignore[2]) c.linetype = fresh.linetype;
    if (ignore[3]) c.ltscale = fresh.ltscale;
    if (ignore[4]) c.lineweight = fresh.lineweight;
    if (ignore[5]) c.set_thickness(fresh.thickness());
    if (ignore[6]) c.transparency = fresh.transparency;
    if (ignore[7]) c.plotStyle = fresh.plotStyle;
    return c;
}

// The outcome being collected: deleted candidates and replaced records.
struct Work {
    std::vector<Cand> cands;
    std::vector<bool> deleted;
    std::unordered_map<std::size_t, pe::EntityKind> modified;
    OverkillStats stats;
};

void exact_duplicates(Work& w, const OverkillOptions& o, double q) {
    std::unordered_map<std::string, std::size_t> survivor;
    survivor.reserve(w.cands.size());
    for (std::size_t i = 0; i < w.cands.size(); ++i) {
        Cand& c = w.cands[i];
        Json v = json::to_value(c.kind);
        if (o.tolerance > 0.0) quantize(v, q);
        sort_members(v);
        std::string key = fmt::format("{}:", c.cls);
        key += json::print(v);
        auto [it, fresh] = survivor.try_emplace(std::move(key), i);
        if (fresh) continue;
        const std::size_t j = it->second;
        if (!c.associated) {
            w.deleted[i] = true;
            ++w.stats.duplicates;
        } else if (!w.cands[j].associated) {
            w.deleted[j] = true;
            ++w.stats.duplicates;
            it->second = i;
        }
    }
}

struct Seg {
    Vec2 u;
    Vec2 s;
    Vec2 e;
    std::size_t idx = 0;
    double c = 0.0;
    double sz = 0.0;
    double len = 0.0;
    std::uint32_t cls = 0;
    double d = 0.0;
};

struct Interval {
    double lo = 0.0;
    double hi = 0.0;
    std::size_t idx = 0;
};

// What a sweep does with the next interval.
enum class Merge : std::uint8_t { Contained, Extends, Apart };

Merge classify(double hi, double s, double e, double tol, const OverkillOptions& o) {
    if (hi + tol >= e) return Merge::Contained;
    if (hi - tol > s) return o.partialOverlap ? Merge::Extends : Merge::Apart;
    if (hi + tol >= s) return o.endToEnd ? Merge::Extends : Merge::Apart;
    return Merge::Apart;
}

void line_group(Work& w, std::span<Seg> members, double q, const OverkillOptions& o) {
    std::size_t r = 0;
    for (std::size_t k = 1; k < members.size(); ++k) {
        if (members[k].len >= members[r].len) r = k;
    }
    const Seg R = members[r];
    const Vec2 n{-R.u.y, R.u.x};
    auto dot = [](Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; };
    std::vector<Interval> iv;
    for (const Seg& m : members) {
        if (std::abs(dot(m.s - R.s, n)) > q || std::abs(dot(m.e - R.s, n)) > q || std::abs(m.sz - R.sz) > q) continue;
        const double t0 = dot(m.s - R.s, R.u);
        const double t1 = dot(m.e - R.s, R.u);
        iv.push_back({std::min(t0, t1), std::max(t0, t1), m.idx});
    }
    if (iv.size() < 2) return;
    std::ranges::sort(iv,
                      [](const Interval& a, const Interval& b) { return a.lo != b.lo ? a.lo < b.lo : a.idx < b.idx; });
    auto close = [&](std::size_t surv, double lo, double hi, bool extended) {
        if (!extended) return;
        const auto* old = w.cands[surv].kind.get_if<KindId::Line>();
        const Vec2 a{old->a.x, old->a.y};
        const Vec2 b{old->b.x, old->b.y};
        Vec2 p = R.s + R.u * lo;
        Vec2 p2 = R.s + R.u * hi;
        if (dot(b - a, R.u) < 0.0) std::swap(p, p2);
        w.modified[surv] = pe::EntityKind{pe::Line{{p.x, p.y, old->a.z}, {p2.x, p2.y, old->b.z}}};
    };
    std::size_t surv = iv[0].idx;
    double lo = iv[0].lo;
    double hi = iv[0].hi;
    bool extended = false;
    for (std::size_t k = 1; k < iv.size(); ++k) {
        const Merge m = classify(hi, iv[k].lo, iv[k].hi, q, o);
        if (m == Merge::Apart) {
            close(surv, lo, hi, extended);
            surv = iv[k].idx;
            lo = iv[k].lo;
            hi = iv[k].hi;
            extended = false;
            continue;
        }
        w.deleted[iv[k].idx] = true;
        ++w.stats.overlapping;
        if (iv[k].hi > hi) extended = true;
        hi = std::max(hi, iv[k].hi);
    }
    close(surv, lo, hi, extended);
}

void collinear_lines(Work& w, double q, const OverkillOptions& o) {
    constexpr double THETA0 = -1.234567;
    std::vector<Seg> segs;
    for (std::size_t i = 0; i < w.cands.size(); ++i) {
        const Cand& c = w.cands[i];
        if (w.deleted[i] || c.associated) continue;
        const auto* l = c.kind.get_if<KindId::Line>();
        if (l == nullptr) continue;
        if (!std::isfinite(l->a.x) || !std::isfinite(l->a.y) || !std::isfinite(l->a.z) || !std::isfinite(l->b.x) ||
            !std::isfinite(l->b.y) || !std::isfinite(l->b.z))
            continue;
        if (std::abs(l->a.z - l->b.z) > q) continue;
        const double len = std::hypot(l->b.x - l->a.x, l->b.y - l->a.y);
        if (std::isnan(len) || !(len > q)) continue;
        Seg s;
        s.u = Vec2{(l->b.x - l->a.x) / len, (l->b.y - l->a.y) / len};
        const double a = std::atan2(s.u.y, s.u.x);
        s.c = a;
        if (a < THETA0) {
            s.c = a + std::numbers::pi;
            s.u = Vec2{-s.u.x, -s.u.y};
        } else if (a >= THETA0 + std::numbers::pi) {
            s.c = a - std::numbers::pi;
            s.u = Vec2{-s.u.x, -s.u.y};
        }
        s.s = {l->a.x, l->a.y};
        s.e = {l->b.x, l->b.y};
        s.idx = i;
        s.sz = l->a.z;
        s.len = len;
        s.cls = c.cls;
        segs.push_back(s);
    }
    if (segs.size() < 2) return;
    double lmin = segs[0].len;
    for (const Seg& s : segs) lmin = std::min(lmin, s.len);
    std::ranges::stable_sort(segs, [](const Seg& a, const Seg& b) {
        if (a.cls != b.cls) return a.cls < b.cls;
        return std::strong_order(a.c, b.c) < 0;
    });
    const double alpha = std::min(0.01, std::max(1e-12, 2.0 * q / lmin));
    std::size_t begin = 0;
    while (begin < segs.size()) {
        std::size_t end = begin + 1;
        while (end < segs.size() && segs[end].cls == segs[end - 1].cls && segs[end].c - segs[end - 1].c <= alpha) ++end;
        if (end - begin >= 2) {
            std::span<Seg> group(segs.data() + begin, end - begin);
            const Vec2 f = group[0].s;
            for (Seg& s : group) s.d = (s.s.y - f.y) * s.u.x - (s.s.x - f.x) * s.u.y;
            std::ranges::stable_sort(group, [](const Seg& a, const Seg& b) { return std::strong_order(a.d, b.d) < 0; });
            std::size_t lb = 0;
            while (lb < group.size()) {
                std::size_t le = lb + 1;
                while (le < group.size() && group[le].d - group[le - 1].d <= 2.0 * q) ++le;
                if (le - lb >= 2) line_group(w, group.subspan(lb, le - lb), q, o);
                lb = le;
            }
        }
        begin = end;
    }
}

void arcs_and_circles(Work& w, double q, const OverkillOptions& o) {
    const double qc = std::max(o.tolerance, 1e-9);
    using Key = std::tuple<std::uint32_t, long long, long long, long long, long long>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = std::hash<std::uint32_t>{}(std::get<0>(k));
            auto mix = [&](long long v) {
                h ^= std::hash<long long>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            };
            mix(std::get<1>(k));
            mix(std::get<2>(k));
            mix(std::get<3>(k));
            mix(std::get<4>(k));
            return h;
        }
    };
    std::unordered_map<Key, std::size_t, KeyHash> group_of;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < w.cands.size(); ++i) {
        const Cand& c = w.cands[i];
        if (w.deleted[i] || c.associated) continue;
        plinwark_geom::Vec3 center;
        double radius = 0.0;
        if (const auto* ci = c.kind.get_if<KindId::Circle>()) {
            center = ci->center;
            radius = ci->radius;
        } else if (const auto* a = c.kind.get_if<KindId::Arc>()) {
            center = a->center;
            radius = a->radius;
        } else {
            continue;
        }
        if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z) ||
            !std::isfinite(radius) || !(radius > q))
            continue;
        const double vals[] = {center.x / qc, center.y / qc, radius / qc, center.z / qc};
        if (std::ranges::any_of(vals, [](double v) { return std::abs(v) > 1e15; })) continue;
        const Key key{c.cls, std::llround(vals[0]), std::llround(vals[1]), std::llround(vals[2]),
                      std::llround(vals[3])};
        auto [it, fresh] = group_of.try_emplace(key, groups.size());
        if (fresh) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    for (const auto& g : groups) {
        if (g.size() < 2) continue;
        const auto circle =
            std::ranges::find_if(g, [&](std::size_t i) { return w.cands[i].kind.id() == KindId::Circle; });
        if (circle != g.end()) {
            for (const std::size_t i : g) {
                if (i == *circle) continue;
                w.deleted[i] = true;
                if (w.cands[i].kind.id() == KindId::Circle) {
                    ++w.stats.duplicates;
                } else {
                    ++w.stats.overlapping;
                }
            }
            continue;
        }
        struct Span {
            double start = 0.0;
            double end = 0.0;
            std::size_t idx = 0;
            bool extended = false;
        };
        std::vector<Span> iv;
        for (const std::size_t i : g) {
            const auto* a = w.cands[i].kind.get_if<KindId::Arc>();
            const double s = norm_angle(a->start);
            double sweep = a->end - a->start;
            sweep = std::isfinite(sweep) ? norm_angle(sweep) : 0.0;
            if (sweep <= 1e-9) sweep = TWO_PI;
            iv.push_back({s, s + sweep, i, false});
        }
        const double r = w.cands[g.back()].kind.get_if<KindId::Arc>()->radius;
        if (iv.size() < 2 || !(r > 0.0)) continue;
        const double beta = std::min(q / r, 1.0);
        std::ranges::sort(
            iv, [](const Span& a, const Span& b) { return a.start != b.start ? a.start < b.start : a.idx < b.idx; });
        std::vector<Span> spans{iv[0]};
        for (std::size_t k = 1; k < iv.size(); ++k) {
            Span& S = spans.back();
            const Merge m = classify(S.end, iv[k].start, iv[k].end, beta, o);
            if (m == Merge::Apart) {
                spans.push_back(iv[k]);
                continue;
            }
            w.deleted[iv[k].idx] = true;
            ++w.stats.overlapping;
            if (m == Merge::Extends) {
                S.end = iv[k].end;
                S.extended = true;
            }
        }
        if (spans.size() >= 2) {
            const Span F = spans.front();
            Span& S = spans.back();
            const double b = S.end - TWO_PI;
            const Merge m = classify(b, F.start, F.end, beta, o);
            if (m != Merge::Apart) {
                w.deleted[F.idx] = true;
                ++w.stats.overlapping;
                if (m == Merge::Extends) {
                    S.end = F.end + TWO_PI;
                    S.extended = true;
                }
                spans.erase(spans.begin());
            }
        }
        for (const Span& S : spans) {
            if (!S.extended) continue;
            const auto* a = w.cands[S.idx].kind.get_if<KindId::Arc>();
            if (S.end - S.start >= TWO_PI - beta) {
                w.modified[S.idx] = pe::EntityKind{pe::Circle{a->center, a->radius}};
            } else {
                w.modified[S.idx] =
                    pe::EntityKind{pe::Arc{a->center, a->radius, norm_angle(S.start), norm_angle(S.end)}};
            }
        }
    }
}

void polyline_segments(Work& w, double q) {
    for (std::size_t i = 0; i < w.cands.size(); ++i) {
        const Cand& c = w.cands[i];
        if (w.deleted[i] || c.associated) continue;
        const auto* p = c.kind.get_if<KindId::LwPolyline>();
        if (p == nullptr) continue;
        std::vector<plinwark_geom::PolyVertex> v = p->vertices;
        const std::size_t keep = p->closed ? 3 : 2;
        std::size_t k = 0;
        while (v.size() > keep && k + 1 < v.size()) {
            if (std::hypot(v[k + 1].p.x - v[k].p.x, v[k + 1].p.y - v[k].p.y) <= q) {
                v[k].bulge = v[k + 1].bulge;
                v[k].end_width = v[k + 1].end_width;
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(k + 1));
            } else {
                ++k;
            }
        }
        if (p->closed && v.size() > keep && k + 1 >= v.size() &&
            std::hypot(v.back().p.x - v.front().p.x, v.back().p.y - v.front().p.y) <= q)
            v.pop_back();
        k = 0;
        while (v.size() > keep && k + 2 < v.size()) {
            const auto& a = v[k];
            const auto& b = v[k + 1];
            const auto& cc = v[k + 2];
            const Vec2 d = cc.p - a.p;
            const double dl = d.len();
            const bool plain = a.bulge == 0.0 && a.start_width == 0.0 && a.end_width == 0.0 && b.bulge == 0.0 &&
                               b.start_width == 0.0 && b.end_width == 0.0;
            const Vec2 ab = b.p - a.p;
            const Vec2 bc = cc.p - b.p;
            if (plain && dl > q && std::abs(d.x * ab.y - d.y * ab.x) / dl <= q && ab.x * d.x + ab.y * d.y > 0.0 &&
                bc.x * d.x + bc.y * d.y > 0.0) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(k + 1));
            } else {
                ++k;
            }
        }
        const std::size_t removed = p->vertices.size() - v.size();
        if (removed == 0) continue;
        pe::LwPolyline out = *p;
        out.vertices = std::move(v);
        w.modified[i] = pe::EntityKind{std::move(out)};
        w.stats.segments += removed;
    }
}

std::string plain_decimal(double v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace

void quantize(Json& value, double step) {
    if (value.is_number()) {
        const double q = std::round(value.as_double() / step);
        value = std::isfinite(q) ? Json(q) : Json();
    } else if (value.is_array()) {
        for (Json& e : value.as_array()) quantize(e, step);
    } else if (value.is_object()) {
        for (auto& m : value.as_object()) quantize(m.second, step);
    }
}

std::string report_message(const OverkillStats& s) {
    std::string out = fmt::format("{} duplicate(s) deleted\n{} overlapping object(s) or segment(s) deleted",
                                  s.duplicates, s.overlapping + s.segments);
    if (s.segments != 0) out += fmt::format(" ({} polyline segment(s))", s.segments);
    return out;
}

std::expected<OverkillStats, EngineError> overkill(Session& session, const std::optional<std::vector<Handle>>& targets,
                                                   const OverkillOptions& options) {
    const pd::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    const double q = std::max(options.tolerance, 1e-12);
    Work w;
    if (const pd::store::EntityStore* store = current_store(session, *d)) {
        std::unordered_set<std::uint64_t> associated;
        if (options.associativity) {
            auto scan = [&](const pd::store::EntityStore& s) {
                for (const auto& e : s) {
                    if (const auto* dim = e->kind.get_if<KindId::Dimension>()) {
                        for (const auto& a : dim->assoc) associated.insert(a.handle.value);
                    }
                }
            };
            scan(d->model);
            for (const auto& l : d->layouts) scan(l.entities);
        }
        std::unordered_set<std::uint64_t> wanted;
        if (targets) {
            for (const Handle h : *targets) wanted.insert(h.value);
        }
        std::unordered_map<std::string, std::uint32_t> classes;
        w.cands.reserve(store->len());
        for (const auto& e : *store) {
            if (targets && !wanted.contains(e->handle.value)) continue;
            if (modify::layer_locked(*d, *e)) continue;
            const std::string text = json::to_text(normalised(e->common, options.ignore));
            const auto [it, fresh] = classes.try_emplace(text, static_cast<std::uint32_t>(classes.size()));
            w.cands.push_back(Cand{e->kind, e->handle, it->second, associated.contains(e->handle.value)});
        }
    }
    w.deleted.assign(w.cands.size(), false);
    exact_duplicates(w, options, q);
    collinear_lines(w, q, options);
    arcs_and_circles(w, q, options);
    if (options.plines) polyline_segments(w, q);

    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    const bool changes = !w.modified.empty() || std::ranges::find(w.deleted, true) != w.deleted.end();
    if (!changes) return w.stats;
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& drawing = **writable;
    for (std::size_t i = 0; i < w.cands.size(); ++i) {
        if (w.deleted[i]) {
            drawing.remove_entity(w.cands[i].handle);
        } else if (auto it = w.modified.find(i); it != w.modified.end()) {
            if (auto done = modify::replace_kind(drawing, w.cands[i].handle, std::move(it->second)); !done)
                return std::unexpected(EngineError(done.error()));
        }
    }
    return w.stats;
}

std::expected<Json, EngineError> run_overkill(Session& session, const Json& params) {
    const Json empty = Json::object();
    const Json& p = params.is_object() ? params : empty;
    auto member = [&](std::string_view key) -> const Json* {
        const Json* v = p.find(key);
        return v == nullptr || v->is_null() ? nullptr : v;
    };
    OverkillOptions o;
    if (const Json* t = member("tolerance")) {
        if (!t->is_number()) return std::unexpected(bad("overkill", "`tolerance` must be a number"));
        const double v = t->as_double();
        if (!std::isfinite(v) || v < 0.0 || v > MAX_TOLERANCE)
            return std::unexpected(bad("overkill", fmt::format("tolerance must be a number from 0 to {}", 1000000)));
        o.tolerance = v;
    }
    if (const Json* ig = member("ignore")) {
        if (!ig->is_array()) {
            return std::unexpected(
                bad("overkill", "`ignore` must be a list of property names, got " + json::print(*ig)));
        }
        for (const Json& e : ig->as_array()) {
            bool known = false;
            if (e.is_string()) {
                const std::string w = unicode::ascii_lower(e.as_string());
                for (std::size_t k = 0; k < PROPERTIES.size(); ++k) {
                    if (w == unicode::ascii_lower(PROPERTIES[k])) {
                        o.ignore[k] = true;
                        known = true;
                    }
                }
            }
            if (!known) return std::unexpected(bad("overkill", "`ignore`: unknown property " + json::print(e)));
        }
    }
    for (auto [key, flag] : {std::pair<std::string_view, bool*>{"plines", &o.plines},
                             {"partialOverlap", &o.partialOverlap},
                             {"endToEnd", &o.endToEnd},
                             {"associativity", &o.associativity}}) {
        if (const Json* b = member(key)) {
            if (!b->is_bool()) return std::unexpected(bad("overkill", fmt::format("`{}` must be true or false", key)));
            *flag = b->as_bool();
        }
    }
    std::optional<std::vector<Handle>> targets;
    if (member("handles") != nullptr) {
        auto t = cmd::targets(session, p);
        if (!t) return std::unexpected(t.error());
        targets = std::move(*t);
    }
    auto stats = overkill(session, targets, o);
    if (!stats) return std::unexpected(stats.error());
    Json out = Json::object();
    out.set("deleted", Json(stats->duplicates + stats->overlapping));
    out.set("duplicates", Json(stats->duplicates));
    out.set("overlapping", Json(stats->overlapping));
    out.set("segments", Json(stats->segments));
    out.set("message", Json(report_message(*stats)));
    return out;
}

// ---- OverkillM

namespace {

constexpr std::array<std::string_view, 8> PROPERTY_KEYWORDS{"Color",   "LAyer",     "LType",        "LTScale",
                                                            "LWeight", "THickness", "TRansparency", "PLotstyle"};

std::optional<std::string> answer(const Input& input) {
    if (const auto* k = input.get<Input::Keyword>()) return unicode::ascii_lower(unicode::trim(k->text));
    if (const auto* t = input.get<Input::Text>()) return unicode::ascii_lower(unicode::trim(t->text));
    return std::nullopt;
}

}  // namespace

std::expected<Step, EngineError> OverkillM::begin(Session& session) {
    phase_ = machines::SelectPhase::begin(session);
    if (phase_.finished) {
        chosen_ = phase_.handles;
        state_ = 1;
    }
    return Step::Continue;
}

Prompt OverkillM::prompt(Session& /*session*/) const {
    constexpr Accept WORDS{.text = true, .enter = true};
    auto yes_no = [&](std::string message, bool value) {
        return Prompt::make(std::move(message), WORDS).kw({"Yes", "No"}).with_default(value ? "Yes" : "No");
    };
    switch (state_) {
        case 1:
            return Prompt::make("Enter an option to change", WORDS)
                .kw({"Done", "Ignore", "tOlerance", "Plines", "parTial overlap", "Endtoend", "Associativity"})
                .with_default("Done");
        case 2: {
            std::string list;
            for (std::size_t k = 0; k < PROPERTY_KEYWORDS.size(); ++k) {
                if (!options_.ignore[k]) continue;
                if (!list.empty()) list += ", ";
                list += PROPERTY_KEYWORDS[k];
            }
            if (list.empty()) list = "None";
            return Prompt::make(fmt::format("Property to ignore or compare again (ignored: {})", list), WORDS)
                .kw({"Done", "All", "Color", "LAyer", "LType", "LTScale", "LWeight", "THickness", "TRansparency",
                     "PLotstyle"})
                .with_default("Done");
        }
        case 3:
            return Prompt::make("Specify tolerance", Accept{.number = true, .enter = true})
                .with_default(plain_decimal(options_.tolerance));
        case 4:
            return yes_no("Optimize segments within polylines", options_.plines);
        case 5:
            return yes_no("Combine collinear objects that partially overlap", options_.partialOverlap);
        case 6:
            return yes_no("Combine collinear objects that meet end to end", options_.endToEnd);
        case 7:
            return yes_no("Keep associative objects", options_.associativity);
        default:
            return phase_.prompt();
    }
}

std::expected<Step, EngineError> OverkillM::run(Session& session) {
    auto stats = overkill(session, chosen_, options_);
    if (!stats) return std::unexpected(stats.error());
    const std::string report = report_message(*stats);
    const auto cut = report.find('\n');
    session.echo(report.substr(0, cut));
    session.echo(report.substr(cut + 1));
    session.set_selection({});
    return Step::Done;
}

std::expected<Step, EngineError> OverkillM::input(Session& session, Input input) {
    const bool enter = input.is<Input::Enter>();
    const std::optional<std::string> word = answer(input);
    switch (state_) {
        case 0: {
            machines::SelectOutcome outcome = phase_.feed(session, input);
            if (outcome.kind == machines::SelectOutcome::Kind::Pending) return Step::Continue;
            if (outcome.kind == machines::SelectOutcome::Kind::Empty) return Step::Done;
            chosen_ = std::move(outcome.handles);
            state_ = 1;
            return Step::Continue;
        }
        case 1: {
            if (enter || word == "done") return run(session);
            if (!word) return Step::Continue;
            constexpr std::array<std::string_view, 6> OPTIONS{"ignore",          "tolerance", "plines",
                                                              "partial overlap", "endtoend",  "associativity"};
            const auto it = std::ranges::find(OPTIONS, *word);
            if (it == OPTIONS.end()) {
                session.echo(INVALID_OPTION);
            } else {
                state_ = 2 + static_cast<int>(it - OPTIONS.begin());
            }
            return Step::Continue;
        }
        case 2: {
            if (enter || word == "done") {
                state_ = 1;
                return Step::Continue;
            }
            if (!word) return Step::Continue;
            if (*word == "all") {
                options_.ignore.fill(true);
            } else if (*word == "none") {
                options_.ignore.fill(false);
            } else {
                bool known = false;
                for (std::size_t k = 0; k < PROPERTIES.size(); ++k) {
                    if (*word == unicode::ascii_lower(PROPERTY_KEYWORDS[k]) ||
                        *word == unicode::ascii_lower(PROPERTIES[k])) {
                        options_.ignore[k] = !options_.ignore[k];
                        known = true;
                        break;
                    }
                }
                if (!known) session.echo(INVALID_OPTION);
            }
            return Step::Continue;
        }
        case 3: {
            if (enter) {
                state_ = 1;
                return Step::Continue;
            }
            const auto* t = input.get<Input::Text>();
            if (t == nullptr) return Step::Continue;
            const std::optional<double> v = units::parse_distance(unicode::trim(t->text));
            if (!v) {
                session.echo("Requires a number.");
            } else if (!std::isfinite(*v) || *v < 0.0 || *v > MAX_TOLERANCE) {
                session.echo(fmt::format("tolerance must be a number from 0 to {}", 1000000));
            } else {
                options_.tolerance = *v;
                state_ = 1;
            }
            return Step::Continue;
        }
        default: {
            bool* flag = state_ == 4   ? &options_.plines
                         : state_ == 5 ? &options_.partialOverlap
                         : state_ == 6 ? &options_.endToEnd
                                       : &options_.associativity;
            if (enter) {
                state_ = 1;
            } else if (word == "yes" || word == "y" || word == "no" || word == "n") {
                *flag = word->front() == 'y';
                state_ = 1;
            } else {
                session.echo(INVALID_OPTION);
            }
            return Step::Continue;
        }
    }
}

namespace {

std::expected<std::unique_ptr<Interactive>, EngineError> make_overkill(const Session&) {
    return std::make_unique<OverkillM>();
}

}  // namespace

CommandSpec spec() {
    return CommandSpec{
        .name = "overkill",
        .title = "Delete Duplicate Objects",
        .menu = {"Modify", "Delete Duplicate Objects"},
        .aliases = {"-overkill"},
        .params =
            "{handles? (default: the whole current space), tolerance? (0..1e6, default 1e-6), ignore?: "
            "[color|layer|linetype|ltscale|lineweight|thickness|transparency|plotStyle], plines?: bool (default "
            "true), partialOverlap?: bool (default true), endToEnd?: bool (default false), associativity?: bool "
            "(keep associated objects, default true)} → {deleted, duplicates, overlapping, segments}",
        .interactive = &make_overkill,
        .available = &has_doc,
        .run = &run_overkill,
        .modifies = true,
    };
}

std::vector<CommandSpec> specs() { return {spec()}; }

}  // namespace plinwark_engine::cmd::overkill
