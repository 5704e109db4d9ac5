#include "plinwark_engine/assoc.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

#include "plinwark_engine/session.hpp"

namespace plinwark_engine::assoc {

namespace pe = plinwark_doc::entity;
using pe::KindId;
using plinwark_doc::Entity;
using plinwark_doc::store::Chunk;
using plinwark_doc::store::EntityStore;
using plinwark_support::Shared;
using SnapKind = AssocSnap::Kind;

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double HALF_MAX = 8.988465674311579e307;

double mid1(double a, double b) {
    if (std::abs(a) > HALF_MAX || std::abs(b) > HALF_MAX) return a / 2.0 + b / 2.0;
    return (a + b) / 2.0;
}
Vec2 mid(Vec2 a, Vec2 b) { return {mid1(a.x, b.x), mid1(a.y, b.y)}; }
Vec2 xy(const Vec3& v) { return {v.x, v.y}; }
double dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
Vec2 polar(Vec2 c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

std::uint32_t rank_of(SnapKind kind, std::size_t i) {
    if (kind == SnapKind::Mid) return static_cast<std::uint32_t>(100 + i);
    if (kind == SnapKind::Center) return static_cast<std::uint32_t>(50 + i);
    return i == 0 ? 0 : 1;
}

// The store a space selector picks; null for an unknown layout.
const EntityStore* space_of(const Drawing& d, std::optional<std::string_view> layout) {
    if (!layout) return &d.model;
    for (const auto& l : d.layouts)
        if (l.name == *layout) return &l.entities;
    return nullptr;
}

// The intersection of two lines taken as infinite lines.
std::optional<Vec2> line_line(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) {
    const Vec2 da{a1.x - a0.x, a1.y - a0.y};
    const Vec2 db{b1.x - b0.x, b1.y - b0.y};
    const double cross = da.x * db.y - da.y * db.x;
    const double scale = std::max(std::hypot(da.x, da.y) * std::hypot(db.x, db.y), 1e-300);
    if (!(std::abs(cross) >= 1e-14 * scale)) return std::nullopt;
    const double t = ((b0.x - a0.x) * db.y - (b0.y - a0.y) * db.x) / cross;
    return Vec2{a0.x + t * da.x, a0.y + t * da.y};
}

}  // namespace

double normalise(double angle) {
    if (!std::isfinite(angle)) return 0.0;
    double r = std::fmod(angle, TAU);
    if (r < 0.0) r += TAU;
    if (r >= TAU) r = 0.0;
    return r;
}

double tolerance(Vec2 p) { return (std::max(std::abs(p.x), std::abs(p.y)) + 1.0) * 1e-6; }

ArcGeom arc_geom(const pe::Arc& arc) {
    return ArcGeom{xy(arc.center), std::abs(arc.radius), normalise(arc.start), normalise(arc.end)};
}

std::vector<std::pair<AssocSnap, Vec2>> candidates(const EntityKind& kind) {
    std::vector<std::pair<AssocSnap, Vec2>> out;
    switch (kind.id()) {
        case KindId::Line: {
            const auto* l = kind.get_if<KindId::Line>();
            out.emplace_back(AssocSnap::plain(SnapKind::Start), xy(l->a));
            out.emplace_back(AssocSnap::plain(SnapKind::End), xy(l->b));
            out.emplace_back(AssocSnap::plain(SnapKind::Mid), mid(xy(l->a), xy(l->b)));
            break;
        }
        case KindId::Point:
            out.emplace_back(AssocSnap::plain(SnapKind::Start), xy(kind.get_if<KindId::Point>()->p));
            break;
        case KindId::Circle:
            out.emplace_back(AssocSnap::plain(SnapKind::Center), xy(kind.get_if<KindId::Circle>()->center));
            break;
        case KindId::Arc: {
            const ArcGeom g = arc_geom(*kind.get_if<KindId::Arc>());
            const double w = normalise(g.end - g.start);
            out.emplace_back(AssocSnap::plain(SnapKind::Start), polar(g.center, g.radius, g.start));
            out.emplace_back(AssocSnap::plain(SnapKind::End), polar(g.center, g.radius, g.end));
            out.emplace_back(AssocSnap::plain(SnapKind::Center), g.center);
            out.emplace_back(AssocSnap::plain(SnapKind::Mid),
                             polar(g.center, g.radius, w <= 1e-9 ? g.start + std::numbers::pi : g.start + w / 2.0));
            break;
        }
        case KindId::LwPolyline: {
            const auto& v = kind.get_if<KindId::LwPolyline>()->vertices;
            const std::size_t n = std::min(v.size(), MAX_VERTEX_CANDIDATES);
            for (std::size_t i = 0; i < n; ++i) out.emplace_back(AssocSnap::vertex(i), v[i].p);
            break;
        }
        default:
            break;
    }
    return out;
}

std::optional<Vec2> snap_point(const Drawing& d, const DimAssoc& a) {
    const Shared<Entity>* found = d.entity(a.handle);
    if (found == nullptr) return std::nullopt;
    const EntityKind& kind = (*found)->kind;
    const SnapKind s = a.snap.kind;
    switch (kind.id()) {
        case KindId::Line: {
            const auto* l = kind.get_if<KindId::Line>();
            if (s == SnapKind::Start) return xy(l->a);
            if (s == SnapKind::End) return xy(l->b);
            if (s == SnapKind::Mid) return mid(xy(l->a), xy(l->b));
            if (s == SnapKind::Intersection) {
                const Shared<Entity>* other = d.entity(Handle(a.snap.other));
                if (other == nullptr) return std::nullopt;
                const auto* o = (*other)->kind.get_if<KindId::Line>();
                if (o == nullptr) return std::nullopt;
                return line_line(xy(l->a), xy(l->b), xy(o->a), xy(o->b));
            }
            return std::nullopt;
        }
        case KindId::Point:
            if (s == SnapKind::Start || s == SnapKind::Center) return xy(kind.get_if<KindId::Point>()->p);
            return std::nullopt;
        case KindId::Circle: {
            const auto* c = kind.get_if<KindId::Circle>();
            if (s == SnapKind::Center) return xy(c->center);
            if (s == SnapKind::OnCircle) return polar(xy(c->center), c->radius, a.snap.angle);
            return std::nullopt;
        }
        case KindId::Arc: {
            const auto* arc = kind.get_if<KindId::Arc>();
            const ArcGeom g = arc_geom(*arc);
            switch (s) {
                case SnapKind::Start:
                    return polar(g.center, g.radius, g.start);
                case SnapKind::End:
                    return polar(g.center, g.radius, g.end);
                case SnapKind::Mid: {
                    const double w = normalise(g.end - g.start);
                    return polar(g.center, g.radius, w <= 1e-9 ? g.start + std::numbers::pi : g.start + w / 2.0);
                }
                case SnapKind::Center:
                    return g.center;
                case SnapKind::OnCircle:
                    return polar(g.center, arc->radius, a.snap.angle);
                default:
                    return std::nullopt;
            }
        }
        case KindId::LwPolyline: {
            const auto& v = kind.get_if<KindId::LwPolyline>()->vertices;
            if (v.empty()) return std::nullopt;
            if (s == SnapKind::Start) return v.front().p;
            if (s == SnapKind::End) return v.back().p;
            if (s == SnapKind::Vertex && a.snap.index < v.size()) return v[a.snap.index].p;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<std::pair<Handle, AssocSnap>> find_snap(const Drawing& d, std::optional<std::string_view> layout,
                                                      Vec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    const EntityStore* store = space_of(d, layout);
    if (store == nullptr) return std::nullopt;
    const double tol = tolerance(p);
    std::optional<std::pair<Handle, AssocSnap>> best;
    std::uint32_t best_rank = 0;
    for (const auto& e : *store) {
        const auto cands = candidates(e->kind);
        for (std::size_t i = 0; i < cands.size(); ++i) {
            if (!(dist(cands[i].second, p) <= tol)) continue;
            const std::uint32_t r = rank_of(cands[i].first.kind, i);
            if (!best || r < best_rank) {
                best = std::pair{e->handle, cands[i].first};
                best_rank = r;
            }
        }
    }
    return best;
}

SnapIndex::SnapIndex(const Drawing& d, std::optional<std::string_view> layout) {
    const EntityStore* store = space_of(d, layout);
    if (store == nullptr) return;
    std::uint64_t seq = 0;
    for (const auto& e : *store) {
        const auto cands = candidates(e->kind);
        for (std::size_t i = 0; i < cands.size(); ++i) {
            const Vec2 q = cands[i].second;
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
            entries_.push_back(Entry{q.x, q.y, rank_of(cands[i].first.kind, i), seq++, e->handle, cands[i].first});
        }
    }
    std::ranges::stable_sort(entries_, [](const Entry& a, const Entry& b) { return std::strong_order(a.x, b.x) < 0; });
}

std::optional<std::pair<Handle, AssocSnap>> SnapIndex::find(Vec2 p) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || entries_.empty()) return std::nullopt;
    const double t = tolerance(p);
    auto lo = std::ranges::lower_bound(entries_, p.x - t, {}, &Entry::x);
    const Entry* best = nullptr;
    for (auto it = lo; it != entries_.end() && it->x <= p.x + t; ++it) {
        if (!(dist({it->x, it->y}, p) <= t)) continue;
        if (best == nullptr || std::pair{it->rank, it->seq} < std::pair{best->rank, best->seq}) best = &*it;
    }
    if (best == nullptr) return std::nullopt;
    return std::pair{best->handle, best->snap};
}

std::vector<DimAssoc> reassociate(const Drawing& d, std::optional<std::string_view> layout, const Dimension& dim) {
    using K = pe::DimKind::Kind;
    std::vector<DimAssoc> out;
    auto bind = [&](std::string_view name, const Vec3& point) {
        if (auto hit = find_snap(d, layout, xy(point)))
            out.push_back(DimAssoc{std::string(name), hit->first, hit->second});
    };
    // The first circle or arc centred on c with radius r.
    auto round_at = [&](Vec2 c, double r) -> std::optional<Handle> {
        const EntityStore* store = space_of(d, layout);
        if (store == nullptr) return std::nullopt;
        for (const auto& e : *store) {
            Vec2 center;
            double radius = 0.0;
            if (const auto* circle = e->kind.get_if<KindId::Circle>()) {
                center = xy(circle->center);
                radius = circle->radius;
            } else if (const auto* arc = e->kind.get_if<KindId::Arc>()) {
                center = xy(arc->center);
                radius = arc->radius;
            } else {
                continue;
            }
            if (dist(center, c) <= tolerance(center) && std::abs(radius - r) <= (std::abs(r) + 1.0) * 1e-6)
                return e->handle;
        }
        return std::nullopt;
    };
    auto angle_of = [](Vec2 c, const Vec3& p) { return normalise(std::atan2(p.y - c.y, p.x - c.x)); };
    switch (dim.kind.kind) {
        case K::Linear:
        case K::Aligned:
            bind("p13", dim.p13);
            bind("p14", dim.p14);
            break;
        case K::Angular:
            bind("p13", dim.p13);
            bind("p14", dim.p14);
            bind("defpt", dim.defpt);
            bind("p15", dim.p15);
            break;
        case K::Angular3P:
        case K::ArcLength:
            bind("p13", dim.p13);
            bind("p14", dim.p14);
            bind("p15", dim.p15);
            break;
        case K::Ordinate:
            bind("p13", dim.p13);
            break;
        case K::Diameter: {
            const Vec2 c = mid(xy(dim.defpt), xy(dim.p15));
            const double r = dist(xy(dim.defpt), xy(dim.p15)) / 2.0;
            if (auto h = round_at(c, r)) {
                out.push_back(DimAssoc{"defpt", *h, AssocSnap::on_circle(angle_of(c, dim.defpt))});
                out.push_back(DimAssoc{"p15", *h, AssocSnap::on_circle(angle_of(c, dim.p15))});
            }
            break;
        }
        case K::Radius: {
            const Vec2 c = xy(dim.defpt);
            const double r = dist(c, xy(dim.p15));
            if (auto h = round_at(c, r)) {
                out.push_back(DimAssoc{"defpt", *h, AssocSnap::plain(SnapKind::Center)});
                out.push_back(DimAssoc{"p15", *h, AssocSnap::on_circle(angle_of(c, dim.p15))});
            }
            break;
        }
    }
    return out;
}

Vec3* def_point_mut(Dimension& dim, std::string_view name) {
    if (name == "defpt") return &dim.defpt;
    if (name == "p13") return &dim.p13;
    if (name == "p14") return &dim.p14;
    if (name == "p15") return &dim.p15;
    if (name == "p16") return &dim.p16;
    return nullptr;
}

namespace {

bool recognised(std::string_view name) {
    return name == "defpt" || name == "text" || name == "p13" || name == "p14" || name == "p15" || name == "p16";
}

Vec2 named_point(const Dimension& dim, std::string_view name) {
    if (name == "text") return xy(dim.textMid);
    return xy(*def_point_mut(const_cast<Dimension&>(dim), name));
}

}  // namespace

Dimension recompute(const Dimension& dim, const Dimension* previous, const Drawing& before, const Drawing& now) {
    using K = pe::DimKind::Kind;
    Dimension out = dim;
    const Dimension& base = previous != nullptr ? *previous : dim;
    std::vector<DimAssoc> kept;
    std::vector<Vec2> targets;
    for (const DimAssoc& a : dim.assoc) {
        if (!recognised(a.point)) continue;
        if (auto was = snap_point(before, a); was && !(dist(named_point(base, a.point), *was) <= tolerance(*was)))
            continue;
        auto target = snap_point(now, a);
        if (!target) continue;
        kept.push_back(a);
        targets.push_back(*target);
    }
    out.assoc = kept;
    std::vector<Vec2> moves;
    std::vector<std::string_view> moved;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Vec2 from = named_point(dim, kept[i].point);
        moves.push_back({targets[i].x - from.x, targets[i].y - from.y});
        moved.push_back(kept[i].point);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (Vec3* p = def_point_mut(out, kept[i].point)) {
            p->x = targets[i].x;
            p->y = targets[i].y;
        }
    }
    if (!moves.empty()) {
        const Vec2 d0 = moves.front();
        const double len = std::hypot(d0.x, d0.y);
        const bool common =
            len > 0.0 && std::ranges::all_of(moves, [&](Vec2 d) { return dist(d, d0) <= (len + 1.0) * 1e-9; });
        if (common) {
            auto is_moved = [&](std::string_view n) { return std::ranges::find(moved, n) != moved.end(); };
            auto shift = [&](Vec3& p) {
                p.x += d0.x;
                p.y += d0.y;
            };
            const K kind = out.kind.kind;
            if (!is_moved("defpt") && kind != K::Ordinate) shift(out.defpt);
            const bool linear = kind == K::Linear || kind == K::Aligned;
            if (!is_moved("p13") && !linear) shift(out.p13);
            if (!is_moved("p14") && !linear) shift(out.p14);
            if (!is_moved("p15")) shift(out.p15);
            if (!is_moved("p16")) shift(out.p16);
            shift(out.textMid);
        }
    }
    if (!(out == dim)) out.block.reset();
    return out;
}

// ---------------------------------------------------------------- update

namespace {

// One bound dimension of a chunk and every handle its associations name.
struct Bound {
    Handle dim;
    std::vector<Handle> refs;
};

// The bound dimensions of each chunk seen, remembered by the chunk's
// identity so that a drawing sharing most chunks with the last one asked
// about costs only its new chunks. Each entry holds its chunk, so the
// address it is keyed by cannot be reused while the entry lives.
class BoundMemo {
public:
    const std::vector<Bound>& lookup(const Shared<Chunk>& chunk) {
        if (auto it = entries_.find(chunk.get()); it != entries_.end()) return it->second.bound;
        Entry entry{chunk, {}};
        for (const auto& e : chunk->entities) {
            const auto* dim = e->kind.get_if<KindId::Dimension>();
            if (dim == nullptr || dim->assoc.empty()) continue;
            Bound b{e->handle, {}};
            for (const DimAssoc& a : dim->assoc) {
                b.refs.push_back(a.handle);
                if (a.snap.kind == SnapKind::Intersection) b.refs.push_back(Handle(a.snap.other));
            }
            entry.bound.push_back(std::move(b));
        }
        return entries_.emplace(chunk.get(), std::move(entry)).first->second.bound;
    }
    // Forgets the chunks no longer in use once the memo holds many more
    // chunks than the drawings asked about.
    void trim(std::size_t live) {
        if (entries_.size() <= 2 * live + 64) return;
        std::erase_if(entries_, [](const auto& kv) { return kv.second.chunk.use_count() <= 1; });
    }

private:
    struct Entry {
        Shared<Chunk> chunk;
        std::vector<Bound> bound;
    };
    std::unordered_map<const Chunk*, Entry> entries_;
};

BoundMemo& memo() {
    static BoundMemo m;
    return m;
}
std::mutex& memo_mutex() {
    static std::mutex m;
    return m;
}

// Adds the handles of every chunk that differs between the two stores,
// position by position.
void changed_handles(const EntityStore* before, const EntityStore* now, std::unordered_set<Handle>& out) {
    static const std::vector<Shared<Chunk>> NONE;
    const auto& a = before != nullptr ? before->chunks() : NONE;
    const auto& b = now != nullptr ? now->chunks() : NONE;
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (k < a.size() && k < b.size() && ptr_eq(a[k], b[k])) continue;
        if (k < a.size())
            for (const auto& e : a[k]->entities) out.insert(e->handle);
        if (k < b.size())
            for (const auto& e : b[k]->entities) out.insert(e->handle);
    }
}

bool entity_changed(const Drawing& before, const Drawing& now, Handle h) {
    const Shared<Entity>* was = before.entity(h);
    if (was == nullptr) return false;
    const Shared<Entity>* is = now.entity(h);
    if (is == nullptr) return true;
    if (ptr_eq(*was, *is)) return false;
    return !((*was)->kind == (*is)->kind);
}

}  // namespace

std::size_t update(Shared<Drawing>& drawing, const Drawing& before) {
    const Drawing& now = *drawing;
    std::unordered_set<Handle> changed;
    changed_handles(&before.model, &now.model, changed);
    for (std::size_t i = 0; i < std::max(before.layouts.size(), now.layouts.size()); ++i) {
        const EntityStore* a = i < before.layouts.size() ? &before.layouts[i].entities : nullptr;
        const EntityStore* b = i < now.layouts.size() ? &now.layouts[i].entities : nullptr;
        if (a != nullptr && b != nullptr && before.layouts[i].name != now.layouts[i].name) {
            changed_handles(a, nullptr, changed);
            changed_handles(nullptr, b, changed);
        } else {
            changed_handles(a, b, changed);
        }
    }
    if (changed.empty()) return 0;

    std::vector<std::pair<Handle, Dimension>> queue;
    std::size_t live = 0;
    {
        std::scoped_lock lock(memo_mutex());
        auto visit = [&](const EntityStore& store) {
            live += store.chunks().size();
            for (const auto& chunk : store.chunks()) {
                for (const Bound& b : memo().lookup(chunk)) {
                    if (std::ranges::none_of(b.refs, [&](Handle h) { return changed.contains(h); })) continue;
                    const Entity& e = **store.get(b.dim);
                    const Dimension& dim = *e.kind.get_if<KindId::Dimension>();
                    bool trigger = false;
                    for (const DimAssoc& a : dim.assoc) {
                        trigger = entity_changed(before, now, a.handle) ||
                                  (a.snap.kind == SnapKind::Intersection &&
                                   entity_changed(before, now, Handle(a.snap.other)));
                        if (trigger) break;
                    }
                    if (!trigger) continue;
                    const Dimension* previous = nullptr;
                    if (const Shared<Entity>* old = before.entity(b.dim))
                        previous = (*old)->kind.get_if<KindId::Dimension>();
                    Dimension next = recompute(dim, previous, before, now);
                    if (!(next == dim)) queue.emplace_back(b.dim, std::move(next));
                }
            }
        };
        visit(now.model);
        for (const auto& l : now.layouts) visit(l.entities);
        memo().trim(live);
    }
    if (queue.empty()) return 0;
    Drawing& d = drawing.make_mut();
    for (auto& [h, dim] : queue) {
        auto put = [&](Entity& e) { e.kind = EntityKind{std::move(dim)}; };
        if (!d.model.modify(h, put)) {
            for (auto& l : d.layouts)
                if (l.entities.modify(h, put)) break;
        }
    }
    return queue.size();
}

void after_command(Session& session, const Shared<Drawing>* before, bool only_same, std::uint64_t uid) {
    if (before == nullptr) return;
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return;
    if (only_same && doc->uid != uid) return;
    if (ptr_eq(doc->drawing, *before)) return;
    auto state = session.state_mut();
    if (!state) return;
    (void)update((*state)->drawing, **before);
    // The associative hatch update answers no lines yet, so nothing is
    // echoed here.
}

}  // namespace plinwark_engine::assoc
