#include "heavy.hpp"

#include <limits>

#include "plinwark_doc/mesh.hpp"
#include "plinwark_engine/doc_state.hpp"

namespace plinwark_engine::heavy {

namespace pd = plinwark_doc;
namespace pf = plinwark_doc::foreign;

namespace {

constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > MAX - b ? MAX : a + b; }
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) { return (b != 0 && a > MAX / b) ? MAX : a * b; }

// Bytes of one tag list: 32 per slot plus each text's capacity.
std::uint64_t tags_bytes(const std::vector<pd::entity::RawTag>& tags) {
    std::uint64_t n = sat_mul(32, tags.capacity());
    for (const auto& t : tags) n = sat_add(n, t.value.capacity());
    return n;
}

std::uint64_t extra_bytes(const pf::ForeignExtra& e) {
    std::uint64_t n = sat_mul(8, e.reactors.capacity());
    n = sat_add(n, tags_bytes(e.xdata));
    n = sat_add(n, tags_bytes(e.props));
    if (e.color_book) n = sat_add(n, sat_add(e.color_book->first.capacity(), e.color_book->second.capacity()));
    return n;
}

}  // namespace

std::uint64_t foreign_bytes(const pf::Foreign& f) {
    std::uint64_t n = sat_mul(24, f.classes.capacity());
    for (const auto& c : f.classes) n = sat_add(n, tags_bytes(c));

    n = sat_add(n, sat_mul(56, f.objects.capacity()));
    for (const auto& o : f.objects) n = sat_add(n, sat_add(o.kind.capacity(), tags_bytes(o.tags)));

    n = sat_add(n, sat_mul(32, f.dictionary.capacity()));
    for (const auto& [entry, handle] : f.dictionary) n = sat_add(n, entry.capacity());

    // The data-store section is held as one tag list: a slot per tag and
    // each tag's text as its buffer.
    n = sat_add(n, tags_bytes(f.data_store));

    if (!f.entities.empty()) n = sat_add(n, 2432);
    for (const auto& [handle, extra] : f.entities) n = sat_add(n, sat_add(464, extra_bytes(extra)));

    if (!f.records.empty()) n = sat_add(n, 3072);
    for (const auto& [key, extra] : f.records) {
        n = sat_add(n, sat_add(584, sat_add(key.first.capacity(), key.second.capacity())));
        n = sat_add(n, extra_bytes(extra));
    }

    if (!f.targets.empty()) n = sat_add(n, 1024);
    for (const auto& [handle, key] : f.targets) {
        n = sat_add(n, sat_add(200, sat_add(key.first.capacity(), key.second.capacity())));
    }
    return n;
}

bool Meter::insert(Kind kind, const void* id, Added& added) {
    if (!seen_[static_cast<int>(kind)].insert(id).second) return false;
    added.inserted.emplace_back(kind, id);
    return true;
}

void Meter::count(std::uint64_t bytes) { total_ = sat_add(total_, bytes); }

Meter::Added Meter::add(const pd::Drawing& d) {
    Added added;
    added.total_before = total_;

    // Preserved foreign data, counted only when its estimate is not zero.
    const pf::Foreign& f = *d.foreign;
    if (!seen_[static_cast<int>(Kind::Foreign)].contains(&f)) {
        const std::uint64_t bytes = foreign_bytes(f);
        if (bytes != 0) {
            insert(Kind::Foreign, &f, added);
            count(sat_add(bytes, FOREIGN_BLOCK_BYTES));
            added.grew = true;
        }
    }

    for (const auto& body : d.solids.bodies) {
        if (!insert(Kind::Solid, body.get(), added)) continue;
        const std::uint64_t bytes = cache_ != nullptr ? cache_->body_memory(body) : 0;
        count(bytes);
        if (bytes != 0) added.grew = true;
    }

    for (const auto& body : d.meshes.bodies) {
        const std::uint64_t record = sat_add(MESH_RECORD_BYTES, body->name.capacity());
        const pd::mesh::MeshGeometry& g = *body->geometry;
        const std::uint64_t geometry =
            sat_add(MESH_GEOMETRY_BYTES, sat_add(sat_mul(32, g.vertices.capacity()), sat_mul(32, g.faces.capacity())));
        if (insert(Kind::MeshRecord, body.get(), added)) {
            count(record);
            added.grew = true;
        }
        if (insert(Kind::MeshGeometry, &g, added)) {
            count(geometry);
            added.grew = true;
        }
        if (body->original && insert(Kind::MeshOriginal, body->original->get(), added)) {
            std::uint64_t bytes = MAX;
            if (auto storage = pd::mesh::storage_size(*body)) {
                const std::uint64_t own = sat_add(record, geometry);
                bytes = *storage > own ? *storage - own : 0;
            }
            count(bytes);
            if (bytes != 0) added.grew = true;
        }
    }
    return added;
}

void Meter::revert(const Added& added) {
    for (const auto& [kind, id] : added.inserted) seen_[static_cast<int>(kind)].erase(id);
    total_ = added.total_before;
}

std::size_t Meter::keep(const std::vector<Snapshot>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == MAX_STEPS) return MAX_STEPS;
        const Added added = add(*list[list.size() - 1 - i].drawing);
        if (added.grew && i > 0 && total_ > BUDGET) {
            revert(added);
            return i;
        }
    }
    return list.size();
}

void trim(DocState& doc) {
    solid::UndoMemoryCache cache = std::move(doc.undo_ctl.memory);
    cache.drop_released();

    std::vector<DocState*> chain;
    for (DocState* d = &doc; d != nullptr; d = d->block_edit ? d->block_edit->outer.get() : nullptr) {
        chain.push_back(d);
    }

    // The live drawings of the whole chain count first and are never trimmed.
    Meter meter(&cache);
    for (DocState* d : chain) {
        meter.add(*d->drawing);
        meter.add(*d->saved);
        if (d->block_edit) meter.add(*d->block_edit->baseline);
    }

    // Inner history before outer history.
    std::vector<std::pair<std::size_t, std::size_t>> keep;
    for (DocState* d : chain) {
        const std::size_t u = meter.keep(d->undo);
        const std::size_t r = meter.keep(d->redo);
        keep.emplace_back(u, r);
    }

    for (std::size_t k = 0; k < chain.size(); ++k) {
        DocState& d = *chain[k];
        const auto [keep_undo, keep_redo] = keep[k];
        if (d.undo.size() > keep_undo) {
            const std::size_t dropped = d.undo.size() - keep_undo;
            d.undo.erase(d.undo.begin(), d.undo.begin() + static_cast<std::ptrdiff_t>(dropped));
            for (auto& m : d.undo_ctl.marks) m = m > dropped ? m - dropped : 0;
            if (d.undo_ctl.group) *d.undo_ctl.group = *d.undo_ctl.group > dropped ? *d.undo_ctl.group - dropped : 0;
        }
        if (d.redo.size() > keep_redo) {
            d.redo.erase(d.redo.begin(), d.redo.end() - static_cast<std::ptrdiff_t>(keep_redo));
        }
        d.prune_mesh_element_frontiers();
    }

    doc.undo_ctl.memory = std::move(cache);
}

}  // namespace plinwark_engine::heavy
