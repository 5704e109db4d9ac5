// The merge at the end of a DXF write: preserved classes, objects, extras
// and `Unknown` entities go back into the writer's tag list.

#include <algorithm>
#include <iterator>
#include <limits>

#include "dxf_raw/raw.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_raw {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::KindId;
using plinwark_dxf::Value;

constexpr std::uint64_t MAX_U64 = std::numeric_limits<std::uint64_t>::max();

std::uint64_t inc(std::uint64_t v) { return v == MAX_U64 ? v : v + 1; }

std::span<const Tag> body_of(std::span<const Tag> tags, const Rec& r) {
    return tags.subspan(r.start + 1, r.end - r.start - 1);
}

// Writes one kept object, its handles re-pointed.
void emit_object(const Map& map, const ForeignObject& o, std::vector<Tag>& out) {
    out.push_back(text_tag(0, o.kind));
    const bool dict = is_dictionary(o.kind);
    const auto& t = o.tags;
    std::size_t i = 0;
    while (i < t.size()) {
        const RawTag& r = t[i];
        if (r.code == 102) {
            const std::string_view s = plinwark_support::unicode::trim(r.value);
            if (!s.empty() && s.front() == '{') {
                std::size_t j = i + 1;
                while (j < t.size() && t[j].code != 102) ++j;
                const bool handles_only = std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                                      t.begin() + static_cast<std::ptrdiff_t>(j),
                                                      [](const RawTag& x) { return is_handle_code(x.code); });
                if (handles_only) {
                    std::string_view name = s;
                    while (!name.empty() && name.front() == '{') name.remove_prefix(1);
                    std::vector<std::string> handles;
                    for (std::size_t k = i + 1; k < j; ++k) handles.push_back(t[k].value);
                    const std::int32_t code = j > i + 1 ? t[j - 1].code : 330;
                    map.handle_group(out, name, code, handles);
                    i = j;
                    if (j < t.size() && plinwark_support::unicode::trim(t[j].value) == "}") ++i;
                    continue;
                }
            }
            out.push_back(tag(r));
            ++i;
            continue;
        }
        if (r.code == 5) {
            auto m = map.get(r.value);
            out.push_back(text_tag(5, m ? std::move(*m) : std::string("0")));
            ++i;
            continue;
        }
        if (dict && r.code == 3 && i + 1 < t.size() && (t[i + 1].code == 350 || t[i + 1].code == 360)) {
            auto m = map.get(t[i + 1].value);
            if (m && *m != "0") {
                out.push_back(tag(r));
                out.push_back(text_tag(t[i + 1].code, std::move(*m)));
            }
            i += 2;
            continue;
        }
        out.push_back(map.group(r));
        ++i;
    }
}

}  // namespace

std::vector<Rec> written_records(std::span<const Tag> tags) {
    std::vector<Rec> out;
    std::string section;
    std::size_t k = 0;
    while (k < tags.size() && tags[k].code != 0) ++k;
    while (k < tags.size()) {
        std::size_t end = k + 1;
        while (end < tags.size() && tags[end].code != 0) ++end;
        std::string kind = tags[k].str();
        if (kind == "SECTION") {
            section.clear();
            for (std::size_t j = k + 1; j < end; ++j) {
                if (tags[j].code == 2) {
                    section = tags[j].str();
                    break;
                }
            }
        }
        const bool endsec = kind == "ENDSEC";
        out.push_back(Rec{section, std::move(kind), k, end});
        if (endsec) section.clear();
        k = end;
    }
    return out;
}

std::optional<std::size_t> seed_index(std::span<const Tag> tags) {
    for (std::size_t k = 1; k < tags.size(); ++k) {
        if (tags[k].code != 5 || tags[k - 1].code != 9) continue;
        const auto* s = tags[k - 1].value.get_if<Value::Str>();
        if (s != nullptr && s->text == "$HANDSEED") return k;
    }
    return std::nullopt;
}

std::uint64_t max_handle(std::span<const Tag> tags) {
    // The $HANDSEED value is a group 5 too, but names no record: counted, a
    // seed above every handle would be raised past itself on every write.
    const auto at_seed = seed_index(tags);
    std::uint64_t best = 0;
    for (std::size_t k = 0; k < tags.size(); ++k) {
        const Tag& t = tags[k];
        if ((t.code != 5 && t.code != 105) || k == at_seed) continue;
        if (const auto h = Handle::parse_hex(t.str())) best = std::max(best, h->value);
    }
    return best;
}

std::uint64_t seed(std::span<const Tag> tags) {
    const auto k = seed_index(tags);
    if (!k) return 0;
    const auto h = Handle::parse_hex(tags[*k].str());
    return h ? h->value : 0;
}

std::uint64_t next_free(std::span<const Tag> tags) { return std::max(seed(tags), inc(max_handle(tags))); }

bool has_preserved(const Drawing& drawing) {
    const Foreign& f = *drawing.foreign;
    if (!f.classes.empty() || !f.objects.empty() || !f.dictionary.empty() || !f.data_store.empty() ||
        !f.entities.empty() || !f.records.empty() || !f.targets.empty()) {
        return true;
    }
    bool any = false;
    each_entity(drawing,
                [&any](const Entity& e) { any = any || e.kind.id() == KindId::Unknown || !e.common.xdata().empty(); });
    return any;
}

namespace detail {

void register_appids_and_seed(std::vector<Tag>& out) {
    const auto recs = written_records(out);
    std::optional<std::size_t> table;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].section == "TABLES" && recs[i].kind == "TABLE" && record_name(body_of(out, recs[i])) == "APPID") {
            table = i;
            break;
        }
    }
    std::optional<std::size_t> endtab;
    if (table) {
        for (std::size_t i = *table; i < recs.size(); ++i) {
            if (recs[i].kind == "ENDTAB") {
                endtab = i;
                break;
            }
        }
    }
    if (table && endtab) {
        const Rec& tr = recs[*table];
        const std::string owner = head(body_of(out, tr)).handle.value_or("0");
        std::unordered_set<std::string> existing;
        for (std::size_t i = *table + 1; i < recs.size() && recs[i].kind == "APPID"; ++i)
            existing.insert(record_name(body_of(out, recs[i])));
        std::map<std::string, std::string> used;
        for (const Tag& t : out) {
            if (t.code != 1001) continue;
            const std::string text = t.str();
            used.insert_or_assign(key(text), std::string(plinwark_support::unicode::trim(text)));
        }
        std::vector<Tag> added;
        std::uint64_t next = next_free(out);
        std::int64_t count = 0;
        for (const auto& [k, written] : used) {
            if (existing.contains(k)) continue;
            added.push_back(text_tag(0, "APPID"));
            added.push_back(text_tag(5, hex(next)));
            added.push_back(text_tag(330, owner));
            added.push_back(text_tag(100, "AcDbSymbolTableRecord"));
            added.push_back(text_tag(100, "AcDbRegAppTableRecord"));
            added.push_back(text_tag(2, written));
            added.push_back(Tag{70, Value{Value::Int{0}}});
            next = inc(next);
            ++count;
        }
        if (count > 0) {
            for (std::size_t k = tr.start + 1; k < tr.end; ++k) {
                if (out[k].code != 70) continue;
                const std::int64_t old = out[k].value.as_i64();
                const std::int64_t v = old > std::numeric_limits<std::int64_t>::max() - count
                                           ? std::numeric_limits<std::int64_t>::max()
                                           : old + count;
                out[k] = Tag{70, Value{Value::Int{v}}};
                break;
            }
            const std::size_t at = recs[*endtab].start;
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
        }
    }
    const std::uint64_t h = inc(max_handle(out));
    if (const auto k = seed_index(out)) {
        const auto v = Handle::parse_hex(out[*k].str());
        if (!v || v->value < h) out[*k] = text_tag(5, hex(h));
    }
}

}  // namespace detail

MergeReport finish(std::vector<Tag>& tags, const Drawing& drawing) {
    MergeReport report;
    const Foreign& f = *drawing.foreign;

    // 1. Unknown handles, table handles, and own extended data.
    std::unordered_set<std::string> unknown_handles;
    std::unordered_set<std::string> table_handles;
    OwnXdata own;
    each_entity(drawing, [&](const Entity& e) {
        if (e.kind.id() == KindId::Unknown)
            unknown_handles.insert(hex(e.handle.value));
        else if (e.kind.id() == KindId::Table)
            table_handles.insert(hex(e.handle.value));
        if (!e.common.xdata().empty()) own.try_emplace(e.handle.value, &e.common.xdata());
    });

    // 2. Nothing preserved: the list stays as written.
    if (!has_preserved(drawing)) return report;

    // 3. Written records and identities.
    const auto recs = written_records(tags);
    std::vector<Record> lists[3];
    const std::string_view names[3] = {"TABLES", "BLOCKS", "OBJECTS"};
    for (const Rec& r : recs) {
        if (r.kind == "SECTION" || r.kind == "ENDSEC") continue;
        for (int s = 0; s < 3; ++s) {
            if (r.section == names[s]) lists[s].push_back(Record{r.kind, r.start, body_of(tags, r)});
        }
    }
    Map map;
    map.foreign = &f;
    for (auto& [h, id] : identities(lists[0], lists[1], lists[2])) map.by_identity.try_emplace(id, h);

    // 4. Written handles and entity positions.
    std::unordered_set<std::string> written;
    std::unordered_map<std::string, std::size_t> positions;
    std::optional<std::size_t> entities_end;
    std::vector<Head> heads;
    heads.reserve(recs.size());
    for (const Rec& r : recs) {
        heads.push_back(head(body_of(tags, r)));
        const auto& h = heads.back().handle;
        if (h) written.insert(*h);
        if (h && (r.section == "BLOCKS" || r.section == "ENTITIES") && r.kind != "BLOCK" && r.kind != "ENDBLK")
            positions.try_emplace(*h, r.start);
        if (!entities_end && r.kind == "ENDSEC" && r.section == "ENTITIES") entities_end = r.start;
    }

    // 5. Unknown entities.
    const auto insertions =
        detail::plan_unknown(drawing, recs, tags, map.by_identity, positions, entities_end, report.unplaced_entities);
    for (const auto& [at, list] : insertions) {
        for (const auto& [section, t] : list) {
            if (auto h = head(std::span<const Tag>(t).subspan(1)).handle) written.insert(std::move(*h));
        }
    }

    // 6. The written root dictionary.
    std::optional<std::size_t> root_start;
    std::unordered_set<std::string> root_names;
    if (!lists[2].empty() && is_dictionary(lists[2].front().type)) {
        root_start = lists[2].front().pos;
        for (const auto& [name, h] : entries(lists[2].front().tags)) root_names.insert(key(name));
    }

    // 7. Extension dictionaries the written records still need.
    std::unordered_set<std::string> needed;
    {
        std::string block;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            const Rec& r = recs[i];
            const auto body = body_of(tags, r);
            if (r.kind == "BLOCK") block = record_name(body);
            const ExtraRef ex = extra_for(f, own, RecHead{r.section, r.kind}, body, block);
            if (ex.get() != nullptr && ex.get()->xdict && !heads[i].xdict) needed.insert(hex(ex.get()->xdict->value));
        }
        for (const auto& [at, list] : insertions) {
            for (const auto& [section, t] : list) {
                const auto h = head(std::span<const Tag>(t).subspan(1)).handle;
                const auto v = h ? valid_handle(*h) : std::nullopt;
                if (!v) continue;
                const ExtraRef ex = entity_extra(f.entities, own, *v);
                if (ex.get() != nullptr && ex.get()->xdict) needed.insert(hex(ex.get()->xdict->value));
            }
        }
    }

    // 8. Which preserved objects are kept, and their new handles.
    {
        std::unordered_map<std::string, const ForeignObject*> by_handle;
        for (const auto& o : f.objects) by_handle.insert_or_assign(hex(o.handle.value), &o);
        std::unordered_map<std::string, std::string> root_names_src;
        for (const auto& [name, h] : f.dictionary) root_names_src.insert_or_assign(hex(h.value), name);
        std::unordered_set<std::string> source_roots;
        for (const auto& [h, id] : f.targets) {
            if (id.first == "NOD" && id.second.empty()) source_roots.insert(hex(h));
        }
        std::unordered_map<std::string, std::string> owners;
        for (const auto& [h, o] : by_handle) {
            std::vector<Tag> typed;
            for (const auto& r : o->tags) {
                if (r.code >= 1000) break;
                typed.push_back(tag(r));
            }
            if (auto owner = head(typed).owner) owners.emplace(h, std::move(*owner));
        }
        std::unordered_map<std::string, bool> decided;
        const auto decide = [&](const std::string& start) {
            std::vector<std::string> chain;
            std::string k = start;
            bool result = false;
            for (;;) {
                if (const auto it = decided.find(k); it != decided.end()) {
                    result = it->second;
                    break;
                }
                if (std::find(chain.begin(), chain.end(), k) != chain.end()) break;
                if (chain.size() >= MAX_OWNER_CHAIN) break;
                chain.push_back(k);
                const auto ow = owners.find(k);
                if (ow == owners.end()) break;
                const std::string& owner = ow->second;
                if (by_handle.contains(owner)) {
                    k = owner;
                    continue;
                }
                if (source_roots.contains(owner)) {
                    const auto n = root_names_src.find(k);
                    result = n != root_names_src.end() && root_start && !root_names.contains(key(n->second));
                    break;
                }
                if (needed.contains(k)) {
                    result = true;
                    break;
                }
                // Below a table, the objects (its content and geometry records)
                // are carried all the same: they hold what the drawing does
                // not, and come back on the next read.
                result = (unknown_handles.contains(owner) && written.contains(owner)) || table_handles.contains(owner);
                break;
            }
            for (auto& c : chain) decided.insert_or_assign(std::move(c), result);
            return result;
        };
        std::uint64_t next = next_free(tags);
        for (const auto& o : f.objects) {
            const std::string h = hex(o.handle.value);
            map.objects.insert(h);
            if (!decide(h)) {
                ++report.objects_dropped;
                continue;
            }
            if (map.remap.try_emplace(h, hex(next)).second) next = inc(next);
        }
    }

    // 9. Live entities.
    each_entity(drawing, [&](const Entity& e) {
        std::string h = hex(e.handle.value);
        if (written.contains(h)) map.live.insert(std::move(h));
    });

    // 10. Written class names.
    std::unordered_set<std::string> class_names;
    for (const Rec& r : recs) {
        if (r.kind != "CLASS") continue;
        for (const Tag& t : body_of(tags, r)) {
            if (t.code >= 1000) break;
            if (t.code == 1) {
                class_names.insert(key(t.str()));
                break;
            }
        }
    }

    // 11. The output.
    std::vector<Tag> out;
    {
        std::size_t size = tags.size();
        for (const auto& o : f.objects) size += o.tags.size() + 1;
        out.reserve(size);
    }
    if (!recs.empty()) {
        for (std::size_t k = 0; k < recs.front().start; ++k) out.push_back(tags[k]);
    } else {
        out = tags;
    }
    std::string block;
    for (const Rec& r : recs) {
        const auto body = body_of(tags, r);
        if (r.kind == "BLOCK") block = record_name(body);
        if (r.kind == "ENDSEC" && r.section == "CLASSES") {
            for (const auto& c : f.classes) {
                const auto name = std::find_if(c.begin(), c.end(), [](const RawTag& t) { return t.code == 1; });
                if (name == c.end()) {
                    ++report.unnamed_classes;
                    continue;
                }
                if (class_names.contains(key(name->value))) continue;
                out.push_back(text_tag(0, "CLASS"));
                for (const auto& t : c) out.push_back(tag(t));
            }
        }
        if (r.kind == "ENDSEC" && r.section == "OBJECTS") {
            for (const auto& o : f.objects) {
                if (map.remap.contains(hex(o.handle.value))) emit_object(map, o, out);
            }
        }
        if (const auto it = insertions.find(r.start); it != insertions.end()) {
            for (const auto& [section, t] : it->second) {
                out.push_back(t.front());
                const auto rest = std::span<const Tag>(t).subspan(1);
                const auto h = head(rest).handle;
                const auto v = h ? valid_handle(*h) : std::nullopt;
                const ExtraRef ex = v ? entity_extra(f.entities, own, *v) : ExtraRef{};
                record(map, RecHead{section, t.front().str()}, rest, ex.get(), true, false, out);
            }
        }
        out.push_back(std::move(tags[r.start]));
        const ExtraRef ex = extra_for(f, own, RecHead{r.section, r.kind}, body, block);
        const bool root = root_start && *root_start == r.start;
        if (ex.get() == nullptr && !root) {
            // The written list is not looked at again past this record:
            // its tags are moved, not copied.
            const auto from = tags.begin() + static_cast<std::ptrdiff_t>(r.start + 1);
            out.insert(out.end(), std::make_move_iterator(from),
                       std::make_move_iterator(from + static_cast<std::ptrdiff_t>(body.size())));
        } else {
            record(map, RecHead{r.section, r.kind}, body, ex.get(), false, root, out);
        }
    }

    // 12. Application ids and the handle seed.
    detail::register_appids_and_seed(out);

    // Preserved tags whose code a binary file cannot hold are left out of
    // every form, so that ASCII and binary saves agree.
    const auto wide = std::remove_if(out.begin(), out.end(), [](const Tag& t) { return !fits_16(t.code); });
    report.wide_codes = static_cast<std::uint64_t>(out.end() - wide);
    out.erase(wide, out.end());

    // 13.
    tags = std::move(out);
    return report;
}

}  // namespace plinwark_io::dxf_raw
