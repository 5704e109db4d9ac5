// Capture at the end of a DXF read: what the model did not take of the
// file is kept with the drawing.

#include <algorithm>
#include <limits>

#include "dxf_raw/raw.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_raw {

namespace {

namespace unicode = plinwark_support::unicode;
using plinwark_doc::Drawing;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::KindId;

// Extension-dictionary entries whose objects the model rebuilds or drops.
bool excluded_xdict_entry(std::string_view name) {
    const std::string k = key(name);
    return k == "ACDBCONTEXTDATAMANAGER" || k == "ACAD_DIMASSOC" || k == "ACAD_SORTENTS";
}

// Root-dictionary entries whose objects the writer writes from the model.
bool excluded_root_entry(std::string_view name) {
    const std::string k = key(name);
    return k.starts_with("PLINWARK") || k == "ACAD_GROUP" || k == "ACAD_LAYOUT" || k == "ACAD_SCALELIST" ||
           k == "ACAD_MLINESTYLE" || k == "ACAD_TABLESTYLE" || k == "ACAD_IMAGE_DICT" || k == "ACAD_IMAGE_VARS" ||
           k == "ACAD_MLEADERSTYLE" || k == "ACAD_PLOTSTYLENAME";
}

template <class F>
void each_store(const Drawing& d, F&& f) {
    f(d.model);
    for (const auto& l : d.layouts) f(l.entities);
    for (const auto& [name, b] : d.blocks) f(b->entities);
}

// The handles of the drawing's entities, each with whether its entity is of
// the unknown kind (the first entity holding a handle decides). Handle texts
// in normal form are looked up: only the upper-case hexadecimal form of a
// value can name an entity. A drawing holds hundreds of thousands of
// entities, so the handles are kept as numbers, sorted on the first lookup.
class EntityKinds {
public:
    void reserve(std::size_t n) { entries_.reserve(n); }
    void add(std::uint64_t handle, bool unknown) { entries_.push_back(Entry{handle, unknown}); }

    // Whether an entity holds the handle of this text, and if so whether it
    // is of the unknown kind.
    [[nodiscard]] std::optional<bool> find(std::string_view text) const {
        const auto value = canonical(text);
        if (!value) return std::nullopt;
        settle();
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), *value,
                                         [](const Entry& e, std::uint64_t v) { return e.handle < v; });
        if (it == entries_.end() || it->handle != *value) return std::nullopt;
        return it->unknown;
    }
    [[nodiscard]] bool contains(std::string_view text) const { return find(text).has_value(); }

private:
    struct Entry {
        std::uint64_t handle = 0;
        bool unknown = false;
    };

    // The value of text in the form hex() gives: upper-case hexadecimal
    // digits without leading zeros ("0" for zero), at most sixteen.
    static std::optional<std::uint64_t> canonical(std::string_view text) {
        if (text.empty() || text.size() > 16 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
        std::uint64_t v = 0;
        for (const char c : text) {
            unsigned d = 0;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
            v = (v << 4) | d;
        }
        return v;
    }

    // Sorts by handle once, keeping the first entry of each handle.
    void settle() const {
        if (sorted_) return;
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.handle < b.handle; });
        const auto last = std::unique(entries_.begin(), entries_.end(),
                                      [](const Entry& a, const Entry& b) { return a.handle == b.handle; });
        entries_.erase(last, entries_.end());
        entries_.shrink_to_fit();
        sorted_ = true;
    }

    mutable std::vector<Entry> entries_;
    mutable bool sorted_ = false;
};

// The working indexes of one capture.
struct Capture {
    EntityKinds entity_kinds;
    Identities ids;
    std::unordered_map<std::string, std::string> xdict_of;
    std::vector<Record> objects;
    std::vector<Head> object_heads;
    std::unordered_map<std::string, std::size_t> object_index;
    std::optional<std::string> root_handle;
    std::vector<std::pair<std::string, std::string>> root_entries;
    std::unordered_set<std::string> kept_handles;

    // Whether the object at j is the extension dictionary of an entity or
    // of an identified record.
    bool is_owner_xdict(std::size_t j) const {
        if (j >= objects.size()) return false;
        const Head& h = object_heads[j];
        if (!h.handle || !h.owner) return false;
        if (object_index.contains(*h.owner)) return false;
        const auto it = xdict_of.find(*h.owner);
        if (it == xdict_of.end() || it->second != *h.handle) return false;
        return entity_kinds.contains(*h.owner) || ids.contains(*h.owner);
    }

    bool root_entry_kept(const std::string& handle) const {
        for (const auto& [name, h] : root_entries) {
            if (h == handle) return !excluded_root_entry(name);
        }
        return false;
    }

    std::vector<std::int8_t> memo;  // -1 undecided, 0 no, 1 yes

    bool decide(std::size_t i0) {
        std::vector<std::size_t> chain;
        std::size_t c = i0;
        bool result = false;
        for (;;) {
            if (memo[c] >= 0) {
                result = memo[c] == 1;
                break;
            }
            if (std::find(chain.begin(), chain.end(), c) != chain.end()) break;
            if (chain.size() >= MAX_OWNER_CHAIN) break;
            chain.push_back(c);
            const Head& h = object_heads[c];
            if (!h.handle || !h.owner) break;
            const auto idx = object_index.find(*h.handle);
            if (idx == object_index.end() || idx->second != c) break;
            if (root_handle && *h.owner == *root_handle) {
                result = root_entry_kept(*h.handle);
                break;
            }
            const auto owner = object_index.find(*h.owner);
            if (owner != object_index.end()) {
                const std::size_t j = owner->second;
                if (is_owner_xdict(j)) {
                    bool excluded = false;
                    for (const auto& [name, eh] : entries(objects[j].tags)) {
                        if (eh == *h.handle && excluded_xdict_entry(name)) excluded = true;
                    }
                    if (excluded) break;
                }
                c = j;
                continue;
            }
            if (is_owner_xdict(c)) {
                for (const auto& [name, eh] : entries(objects[c].tags)) {
                    if (!excluded_xdict_entry(name)) result = true;
                }
                break;
            }
            result = entity_kinds.find(*h.owner).value_or(false);
            break;
        }
        for (const std::size_t p : chain) memo[p] = result ? 1 : 0;
        return result;
    }
};

bool has_content(const ForeignExtra& e) { return e.xdict || !e.reactors.empty() || e.color_book || !e.props.empty(); }

// Appends a record's tags as stored tags, dropping the excluded entries of
// an extension dictionary.
std::vector<RawTag> object_tags(std::span<const Tag> tags, bool owner_xdict) {
    std::vector<RawTag> out;
    out.reserve(tags.size());
    for (std::size_t k = 0; k < tags.size(); ++k) {
        if (owner_xdict && tags[k].code == 3 && excluded_xdict_entry(tags[k].str()) && k + 1 < tags.size() &&
            (tags[k + 1].code == 350 || tags[k + 1].code == 360)) {
            ++k;
            continue;
        }
        out.push_back(raw(tags[k]));
    }
    return out;
}

}  // namespace

void put_xdata(std::unordered_map<std::uint64_t, std::vector<RawTag>>& pending,
               plinwark_doc::store::EntityStore& store) {
    if (pending.empty()) return;
    std::vector<plinwark_doc::entity::Handle> found;
    for (const auto& e : store) {
        if (pending.contains(e->handle.value)) found.push_back(e->handle);
    }
    for (const auto h : found) {
        auto it = pending.find(h.value);
        if (it == pending.end()) continue;
        std::vector<RawTag> tags = std::move(it->second);
        pending.erase(it);
        store.modify(h, [&tags](Entity& e) { e.common.set_xdata(std::move(tags)); });
    }
}

void read(const Sources& src, Drawing& drawing) {
    Capture cap;
    const auto classes = split(src.classes);
    const auto tables = split(src.tables);
    const auto blocks = split(src.blocks);
    cap.objects = split(src.objects);

    // 2. Entity handles, and whether each is of the unknown kind.
    std::vector<std::pair<std::string, const Entity*>> unknowns;
    std::size_t entity_count = 0;
    each_store(drawing, [&entity_count](const auto& store) { entity_count += store.len(); });
    cap.entity_kinds.reserve(entity_count);
    // Whether an entity has extended data, which step 12 looks through.
    bool entity_xdata = false;
    each_entity(drawing, [&](const Entity& e) {
        entity_xdata = entity_xdata || !e.common.xdata().empty();
        const bool unknown = e.kind.id() == KindId::Unknown;
        cap.entity_kinds.add(e.handle.value, unknown);
        if (unknown) unknowns.emplace_back(hex(e.handle.value), &e);
    });

    // 3. Identities.
    cap.ids = identities(tables, blocks, cap.objects);

    // 4. Extension dictionaries of table records, blocks and entities.
    const auto note_xdict = [&cap](std::string_view type, std::span<const Tag> tags) {
        if (type == "ENDBLK") return;
        Head h = head(tags);
        if (h.handle && h.xdict) cap.xdict_of.try_emplace(std::move(*h.handle), std::move(*h.xdict));
    };
    for (const auto& r : tables) note_xdict(r.type, r.tags);
    for (const auto& r : blocks) note_xdict(r.type, r.tags);
    if (src.entities) src.entities(note_xdict);

    // 5. The objects by handle.
    cap.object_heads.reserve(cap.objects.size());
    for (std::size_t i = 0; i < cap.objects.size(); ++i) {
        cap.object_heads.push_back(head(cap.objects[i].tags));
        const auto& h = cap.object_heads.back().handle;
        if (h && valid_handle(*h) && !cap.entity_kinds.contains(*h)) cap.object_index.try_emplace(*h, i);
    }

    // 6. The root dictionary.
    if (!cap.objects.empty() &&
        (cap.objects.front().type == "DICTIONARY" || cap.objects.front().type == "ACDBDICTIONARYWDFLT")) {
        cap.root_handle = cap.object_heads.front().handle;
        cap.root_entries = entries(cap.objects.front().tags);
    }

    // 7. The objects kept.
    Foreign f;
    cap.memo.assign(cap.objects.size(), -1);
    for (std::size_t i = 0; i < cap.objects.size(); ++i) {
        if (!cap.decide(i) || f.objects.size() >= MAX_KEPT) continue;
        const Head& h = cap.object_heads[i];
        const auto v = h.handle ? valid_handle(*h.handle) : std::nullopt;
        if (!v) continue;
        auto tags = object_tags(cap.objects[i].tags, cap.is_owner_xdict(i));
        if (cap.root_handle && h.owner && *h.owner == *cap.root_handle) {
            const std::string hv = hex(*v);
            for (const auto& [name, eh] : cap.root_entries) {
                if (eh == hv) {
                    f.dictionary.emplace_back(name, plinwark_doc::entity::Handle{*v});
                    break;
                }
            }
        }
        cap.kept_handles.insert(hex(*v));
        f.objects.push_back(ForeignObject{plinwark_doc::entity::Handle{*v}, cap.objects[i].type, std::move(tags)});
    }

    // 8. Entity extras; their extended data goes into the entities.
    std::unordered_map<std::uint64_t, std::vector<RawTag>> captured;
    const auto entity_record = [&](std::string_view type, std::span<const Tag> tags) {
        if (type == "BLOCK" || type == "ENDBLK") return;
        const Head h = head(tags);
        if (!h.handle) return;
        const auto kind = cap.entity_kinds.find(*h.handle);
        if (!kind) return;
        ForeignExtra e = extra(type, tags, true, *kind, cap.kept_handles);
        const auto v = valid_handle(*h.handle);
        if (!v) return;
        if (!e.xdata.empty()) captured.try_emplace(*v, std::move(e.xdata));
        e.xdata.clear();
        if (has_content(e)) f.entities.try_emplace(*v, std::move(e));
    };
    for (const auto& r : blocks) entity_record(r.type, r.tags);
    if (src.entities) src.entities(entity_record);

    // 9. Extended data into the entities.
    entity_xdata = entity_xdata || !captured.empty();
    if (!captured.empty()) {
        put_xdata(captured, drawing.model);
        for (auto& l : drawing.layouts) put_xdata(captured, l.entities);
        for (auto& [name, b] : drawing.blocks) {
            if (captured.empty()) break;
            bool any = false;
            for (const auto& e : b->entities) any = any || captured.contains(e->handle.value);
            if (any) put_xdata(captured, b.make_mut().entities);
        }
    }

    // 10. Extras of table records and blocks.
    const auto named_record = [&](const Record& r, bool block) {
        const Head h = head(r.tags);
        if (!h.handle) return;
        const auto id = cap.ids.find(*h.handle);
        if (id == cap.ids.end()) return;
        ForeignExtra e = extra(r.type, r.tags, block, false, cap.kept_handles);
        if (has_content(e) || !e.xdata.empty()) f.records.try_emplace(id->second, std::move(e));
    };
    for (const auto& r : tables) named_record(r, false);
    for (const auto& r : blocks) {
        if (r.type == "BLOCK") named_record(r, true);
    }

    // 11. Classes some kept object or unknown entity uses.
    std::unordered_set<std::string> used;
    for (const auto& o : f.objects) used.insert(key(o.kind));
    for (const auto& [h, e] : unknowns) used.insert(key(e->kind.get_if<KindId::Unknown>()->dxf_type));
    for (const auto& r : classes) {
        if (r.type != "CLASS" || f.classes.size() >= MAX_KEPT) continue;
        std::optional<std::string> name;
        for (const Tag& t : r.tags) {
            if (t.code >= 1000) break;
            if (t.code == 1) {
                name = key(t.str());
                break;
            }
        }
        if (!name || !used.contains(*name)) continue;
        std::vector<RawTag> tags;
        tags.reserve(r.tags.size());
        for (const Tag& t : r.tags) tags.push_back(raw(t));
        f.classes.push_back(std::move(tags));
    }

    // 12. Handles that name identified records.
    const auto target = [&](const RawTag& t) {
        if (!is_handle_code(t.code)) return;
        const std::string n = norm(t.value);
        const auto v = valid_handle(n);
        if (!v) return;
        const auto id = cap.ids.find(n);
        if (id == cap.ids.end() || cap.kept_handles.contains(n)) return;
        f.targets.insert_or_assign(*v, id->second);
    };
    for (const auto& o : f.objects) {
        for (const auto& t : o.tags) target(t);
    }
    const auto extra_targets = [&](const ForeignExtra& e) {
        for (const auto& t : e.xdata) target(t);
        for (const auto& t : e.props) target(t);
    };
    for (const auto& [h, e] : f.entities) extra_targets(e);
    for (const auto& [id, e] : f.records) extra_targets(e);
    // (A pass over every entity of a large drawing costs, so it is made only
    // when some entity has extended data.)
    if (entity_xdata) {
        each_entity(drawing, [&](const Entity& e) {
            for (const auto& t : e.common.xdata()) target(t);
        });
    }
    for (const auto& [h, e] : unknowns) {
        for (const auto& t : e->kind.get_if<KindId::Unknown>()->tags) target(t);
    }

    // 13. The data-store section.
    const std::size_t n = std::min(src.data_store.size(), MAX_DATA_STORE_TAGS);
    f.data_store.reserve(n);
    for (std::size_t k = 0; k < n; ++k) f.data_store.push_back(raw(src.data_store[k]));

    // 14. The handle seed above every kept object.
    for (const auto& o : f.objects) {
        if (o.handle.value >= drawing.handseed) {
            drawing.handseed =
                drawing.handseed == std::numeric_limits<std::uint64_t>::max() ? drawing.handseed : o.handle.value + 1;
        }
    }

    // 15. Store.
    if (!f.objects.empty() || !f.dictionary.empty() || !f.entities.empty() || !f.records.empty() ||
        !f.targets.empty() || !f.classes.empty() || !f.data_store.empty()) {
        drawing.foreign = plinwark_support::make_shared_value<Foreign>(std::move(f));
    }
}

void read(std::span<const plinwark_dxf::Section> sections, Drawing& drawing) {
    Sources src;
    const plinwark_dxf::Section* entities = nullptr;
    bool store_found = false;
    // The first section of each name.
    bool c = false, t = false, b = false, o = false;
    for (const auto& s : sections) {
        const auto take = [&s](std::string_view name, std::span<const Tag>& out, bool& found) {
            if (found || s.name != name) return;
            out = s.tags;
            found = true;
        };
        take("CLASSES", src.classes, c);
        take("TABLES", src.tables, t);
        take("BLOCKS", src.blocks, b);
        take("OBJECTS", src.objects, o);
        if (entities == nullptr && s.name == "ENTITIES") entities = &s;
        if (!store_found && unicode::eq_ignore_ascii_case(s.name, "ACDSDATA")) {
            src.data_store = s.tags;
            store_found = true;
        }
    }
    if (entities != nullptr) {
        src.entities = [entities](const std::function<void(std::string_view, std::span<const Tag>)>& f) {
            for (const auto& r : split(entities->tags)) f(r.type, r.tags);
        };
    }
    read(src, drawing);
}

}  // namespace plinwark_io::dxf_raw
