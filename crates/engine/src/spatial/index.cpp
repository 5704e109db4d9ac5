#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_set>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "plinwark_doc/anno_draw.hpp"
#include "plinwark_doc/extents.hpp"
#include "plinwark_engine/spatial.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::spatial {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;

// One tree item: the rectangle, the owning record's serial and the local
// index inside its chunk.
struct Item {
    BBox box;
    std::uint32_t serial = 0;
    std::uint32_t local = 0;
};

struct ItemBox {
    using result_type = const BBox&;
    const BBox& operator()(const Item& i) const { return i.box; }
};

struct ItemEq {
    bool operator()(const Item& a, const Item& b) const {
        return a.serial == b.serial && a.local == b.local && bg::equals(a.box, b.box);
    }
};

using Tree = bgi::rtree<Item, bgi::rstar<16>, ItemBox, ItemEq>;

std::atomic<std::uint32_t> NEXT_SERIAL{1};

bool valid(const Bounds2& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }

BBox to_box(const Bounds2& b) { return BBox(BPoint(b.min.x, b.min.y), BPoint(b.max.x, b.max.y)); }

bool meets(const Bounds2& a, const Bounds2& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

std::uint32_t to_u32(std::size_t n) { return n >= NO_POSITION ? NO_POSITION : static_cast<std::uint32_t>(n); }

std::uint32_t add_sat(std::uint32_t a, std::size_t b) {
    const std::uint64_t s = static_cast<std::uint64_t>(a) + b;
    return s >= NO_POSITION ? NO_POSITION : static_cast<std::uint32_t>(s);
}

void push_items(std::vector<Item>& out, const ChunkIx& c) {
    for (std::size_t i = 0; i < c.rects.size(); ++i) {
        if (valid(c.rects[i])) out.push_back({to_box(c.rects[i]), c.serial, to_u32(i)});
    }
}

std::vector<std::string> hidden_layers(const Drawing& d) {
    std::vector<std::string> out;
    for (const auto& l : d.layers) {
        if (!l.on || l.frozen) out.push_back(l.name);
    }
    return out;
}

// The cache: least recently used first.
struct Cache {
    std::mutex lock;
    std::list<IndexRef> entries;
};

Cache& cache() {
    static Cache c;
    return c;
}

bool same_chunks(const EntityStore& a, const EntityStore& b) {
    if (a.len() != b.len() || a.chunks().size() != b.chunks().size()) return false;
    for (std::size_t i = 0; i < a.chunks().size(); ++i) {
        if (a.chunks()[i].get() != b.chunks()[i].get()) return false;
    }
    return true;
}

// The base tree is rebuilt once this many records were built after it.
constexpr std::size_t MAX_DELTA = 32;

}  // namespace

struct ChunkTree {
    Tree tree;
};

struct BaseTree {
    Tree tree;
    std::unordered_set<std::uint32_t> serials;
};

SpatialIndex::SpatialIndex() = default;
SpatialIndex::~SpatialIndex() = default;

AnnoKey anno_key(const Drawing& drawing) {
    AnnoKey key;
    const auto scale = plinwark_doc::current_anno_scale(drawing);
    if (std::isfinite(scale.paperUnits) && std::isfinite(scale.drawingUnits) && scale.paperUnits > 0 &&
        scale.drawingUnits > 0) {
        const double r = scale.drawingUnits / scale.paperUnits;
        if (std::isfinite(r) && r > 0) key.ratio = r;
    }
    if (const auto* v = drawing.header.get("ANNOALLVISIBLE")) {
        if (auto i = v->as_i64(); i && *i == 0) key.all_visible = false;
    }
    return key;
}

double dimscale(const Drawing& drawing) {
    const auto* v = drawing.header.get("DIMSCALE");
    if (v == nullptr) return 1.0;
    double out = 1.0;
    if (const auto* i = v->if_int()) {
        out = static_cast<double>(*i);
    } else if (const auto* r = v->if_real()) {
        out = *r;
    } else if (const auto* s = v->if_str()) {
        const std::string t(plinwark_support::unicode::trim(*s));
        char* end = nullptr;
        const double parsed = t.empty() ? 0.0 : std::strtod(t.c_str(), &end);
        out = (t.empty() || end != t.c_str() + t.size()) ? 1.0 : parsed;
    }
    return std::isfinite(out) ? out : 1.0;
}

bool SpatialIndex::same_context(const Drawing& drawing) const {
    if (drawing.blocks.size() != blocks_.size()) return false;
    for (auto a = drawing.blocks.begin(), b = blocks_.begin(); a != drawing.blocks.end(); ++a, ++b) {
        if (a->first != b->first || a->second.get() != b->second.get()) return false;
    }
    if (std::bit_cast<std::uint64_t>(dimscale(drawing)) != std::bit_cast<std::uint64_t>(dimscale_)) return false;
    if (drawing.dim_styles != dim_styles_) return false;
    const AnnoKey k = anno_key(drawing);
    if (std::bit_cast<std::uint64_t>(k.ratio) != std::bit_cast<std::uint64_t>(anno_.ratio) ||
        k.all_visible != anno_.all_visible)
        return false;
    std::size_t n = 0;
    for (const auto& l : drawing.layers) {
        if (l.on && !l.frozen) continue;
        if (n >= hidden_layers_.size() || hidden_layers_[n] != l.name) return false;
        ++n;
    }
    return n == hidden_layers_.size();
}

std::optional<std::vector<std::uint32_t>> SpatialIndex::query(const Bounds2& r, bool include_unbounded) const {
    const bool ordered = r.min.x <= r.max.x && r.min.y <= r.max.y;
    if (!ordered) {
        return include_unbounded ? unbounded_ : std::vector<std::uint32_t>{};
    }
    if (!std::isfinite(r.min.x) || !std::isfinite(r.min.y) || !std::isfinite(r.max.x) || !std::isfinite(r.max.y)) {
        return std::nullopt;
    }
    const double margin = ((r.max.x - r.min.x) + (r.max.y - r.min.y)) * 1e-9 +
                          (std::abs(r.min.x) + std::abs(r.min.y) + std::abs(r.max.x) + std::abs(r.max.y)) * 1e-12 +
                          1e-300;
    const Bounds2 q{{r.min.x - margin, r.min.y - margin}, {r.max.x + margin, r.max.y + margin}};
    const BBox qb = to_box(q);
    std::vector<std::uint32_t> out;
    auto collect = [&](const Item& it) {
        const auto b = bases_.find(it.serial);
        if (b != bases_.end()) out.push_back(add_sat(b->second, it.local));
    };
    if (base_) {
        for (auto it = base_->tree.qbegin(bgi::intersects(qb)); it != base_->tree.qend(); ++it) collect(*it);
    }
    for (const ChunkIx* c : delta_) {
        if (!c->tree || !meets(c->box, q)) continue;
        for (auto it = c->tree->tree.qbegin(bgi::intersects(qb)); it != c->tree->tree.qend(); ++it) collect(*it);
    }
    if (include_unbounded) out.insert(out.end(), unbounded_.begin(), unbounded_.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::optional<std::pair<const ChunkIx*, std::uint32_t>> SpatialIndex::locate(std::uint32_t position) const {
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), position,
                               [](std::uint32_t p, const auto& c) { return p < c.first; });
    if (it == chunks_.begin()) return std::nullopt;
    --it;
    const std::uint32_t local = position - it->first;
    if (local >= it->second->entities.size()) return std::nullopt;
    return std::pair{it->second.get(), local};
}

std::size_t SpatialIndex::own_bytes() const {
    std::size_t n = sizeof(*this) + chunks_.capacity() * sizeof(chunks_[0]) + unbounded_.capacity() * 4 +
                    delta_.capacity() * sizeof(void*) + bases_.size() * 32 + hidden_layers_.size() * 32 +
                    blocks_.size() * 64;
    return n;
}

std::size_t SpatialIndex::base_bytes() const {
    if (!base_) return 0;
    // Items are held in leaves of up to 16 entries with one box per node
    // above them; nodes are about two thirds full after loading.
    const std::size_t items = base_->tree.size();
    return items * sizeof(Item) * 3 / 2 + base_->serials.size() * 32;
}

std::shared_ptr<const SpatialIndex> build_index(const Drawing& drawing, const EntityStore& store,
                                                const std::shared_ptr<const SpatialIndex>& pred) {
    auto out = std::make_shared<SpatialIndex>();
    plinwark_doc::extents::BoundsCache bounds(drawing);
    std::unordered_map<const Chunk*, const Shared<ChunkIx>*> reusable;
    if (pred) {
        for (const auto& [base, c] : pred->chunks_) reusable.emplace(c->chunk, &c);
    }
    std::size_t reused = 0;
    std::vector<std::size_t> fresh;
    std::uint32_t base = 0;
    out->chunks_.reserve(store.chunks().size());
    for (const auto& chunk : store.chunks()) {
        const auto found = reusable.find(chunk.get());
        if (found != reusable.end() && (*found->second)->entities.size() == chunk->entities.size()) {
            out->chunks_.emplace_back(base, *found->second);
            ++reused;
        } else {
            Shared<ChunkIx> rec;
            ChunkIx& ix = rec.make_mut();
            ix.chunk = chunk.get();
            ix.entities = chunk->entities;
            ix.rects.reserve(chunk->entities.size());
            for (std::size_t i = 0; i < chunk->entities.size(); ++i) {
                const Entity& e = *chunk->entities[i];
                const auto kind = e.kind.id();
                if (kind == plinwark_doc::entity::KindId::Ray || kind == plinwark_doc::entity::KindId::XLine) {
                    ix.unbounded.push_back(to_u32(i));
                }
                const Bounds2 b = bounds.entity_at(e, 0);
                ix.rects.push_back(b);
                if (valid(b)) {
                    ix.box.min.x = std::min(ix.box.min.x, b.min.x);
                    ix.box.min.y = std::min(ix.box.min.y, b.min.y);
                    ix.box.max.x = std::max(ix.box.max.x, b.max.x);
                    ix.box.max.y = std::max(ix.box.max.y, b.max.y);
                }
            }
            ix.serial = NEXT_SERIAL.fetch_add(1, std::memory_order_relaxed);
            fresh.push_back(out->chunks_.size());
            out->chunks_.emplace_back(base, std::move(rec));
        }
        base = add_sat(base, chunk->entities.size());
    }

    // Take over the predecessor's base tree when at least half the chunks
    // are reused and few records lie outside that base; records outside it
    // (the predecessor's own and the fresh ones) then carry trees.
    const std::size_t n = std::max<std::size_t>(out->chunks_.size(), 1);
    std::size_t outside = 0;
    if (pred) {
        for (const auto& [b, c] : out->chunks_) {
            if (!pred->base_->serials.contains(c->serial)) ++outside;
        }
    }
    const bool update = pred && pred->base_ && 2 * reused >= n && outside <= MAX_DELTA;
    if (update) {
        out->base_ = pred->base_;
        for (std::size_t k : fresh) {
            ChunkIx& rec = out->chunks_[k].second.make_mut();
            auto t = std::make_shared<ChunkTree>();
            std::vector<Item> items;
            items.reserve(rec.rects.size());
            push_items(items, rec);
            t->tree = Tree(items.begin(), items.end());
            rec.tree = std::move(t);
        }
        for (const auto& [b, c] : out->chunks_) {
            if (!out->base_->serials.contains(c->serial)) out->delta_.push_back(c.get());
        }
    } else {
        auto t = std::make_shared<BaseTree>();
        std::vector<Item> items;
        items.reserve(static_cast<std::size_t>(store.len()));
        for (const auto& [b, c] : out->chunks_) {
            push_items(items, *c);
            t->serials.insert(c->serial);
        }
        t->tree = Tree(items.begin(), items.end());
        out->base_ = std::move(t);
        out->bulk_loaded_ = true;
    }

    out->bases_.reserve(out->chunks_.size());
    for (const auto& [b, c] : out->chunks_) {
        out->bases_.emplace(c->serial, b);
        for (std::uint32_t local : c->unbounded) out->unbounded_.push_back(add_sat(b, local));
    }
    out->store_ = store;
    out->blocks_ = drawing.blocks;
    out->dim_styles_ = drawing.dim_styles;
    out->hidden_layers_ = hidden_layers(drawing);
    out->dimscale_ = dimscale(drawing);
    out->anno_ = anno_key(drawing);
    return out;
}

IndexRef index_store(const Drawing& drawing, const EntityStore& store) {
    Cache& c = cache();
    IndexRef pred;
    {
        std::lock_guard guard(c.lock);
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (same_chunks((*it)->store(), store) && (*it)->same_context(drawing)) {
                IndexRef hit = *it;
                c.entries.erase(it);
                c.entries.push_back(hit);
                return hit;
            }
        }
    }
    {
        std::lock_guard guard(c.lock);
        if (!c.entries.empty()) pred = c.entries.back();
    }
    if (pred && !pred->same_context(drawing)) pred.reset();
    IndexRef built = build_index(drawing, store, pred);
    std::lock_guard guard(c.lock);
    while (c.entries.size() >= CACHE_CAPACITY) c.entries.pop_front();
    c.entries.push_back(built);
    return built;
}

std::optional<IndexRef> index_for(const Drawing& drawing, const EntityStore& store) {
    if (store.len() < MIN_INDEXED) return std::nullopt;
    return index_store(drawing, store);
}

std::optional<IndexRef> index(const Drawing& drawing, const Space& space) {
    const EntityStore* store = drawing.space(space);
    if (store == nullptr) return std::nullopt;
    return index_for(drawing, *store);
}

std::size_t cache_size() {
    std::lock_guard guard(cache().lock);
    return cache().entries.size();
}

void clear_cache() {
    std::lock_guard guard(cache().lock);
    cache().entries.clear();
}

}  // namespace plinwark_engine::spatial
