// The merge at the end of a DXF write: preserved classes, objects, extras
// and `Unknown` entities go back into the writer's tag list.

#include <algorithm>
#include <iterator>
#include <limits>

#include "dxf_raw/raw.hpp"
#include "dxf_write/tag_list.hpp"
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

std::vector<Rec> written_records(const TagList& tags) {
    std::vector<Rec> out;
    std::string section;
    std::size_t k = 0;
    while (k < tags.size() && tags.code(k) != 0) ++k;
    while (k < tags.size()) {
        std::size_t end = k + 1;
        while (end < tags.size() && tags.code(end) != 0) ++end;
        std::string kind = tags.str(k);
        if (kind == "SECTION") {
            section.clear();
            for (std::size_t j = k + 1; j < end; ++j) {
                if (tags.code(j) == 2) {
                    section = tags.str(j);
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

std::optional<std::size_t> seed_index(const TagList& tags) {
    for (std::size_t k = 1; k < tags.size(); ++k) {
        if (tags.code(k) != 5 || tags.code(k - 1) != 9) continue;
        if (tags.is_text(k - 1) && tags.text(k - 1) == "$HANDSEED") return k;
    }
    return std::nullopt;
}

std::uint64_t max_handle(const TagList& tags) {
    // The $HANDSEED value is a group 5 too, but names no record: counted, a
    // seed above every handle would be raised past itself on every write.
    const auto at_seed = seed_index(tags);
    std::uint64_t best = 0;
    for (std::size_t k = 0; k < tags.size(); ++k) {
        const std::int32_t code = tags.code(k);
        if ((code != 5 && code != 105) || k == at_seed) continue;
        const auto h = tags.is_text(k) ? Handle::parse_hex(tags.text(k)) : Handle::parse_hex(tags.str(k));
        if (h) best = std::max(best, h->value);
    }
    return best;
}

std::uint64_t next_free(const TagList& tags) {
    const auto k = seed_index(tags);
    const auto h = k ? Handle::parse_hex(tags.str(*k)) : std::nullopt;
    return std::max(h ? h->value : 0, inc(max_handle(tags)));
}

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
    TagList list;
    list.reserve(out.size());
    for (const Tag& t : out) list.push_back(t);
    register_appids_and_seed(list);
    out = list.to_tags();
}

void register_appids_and_seed(TagList& out) {
    // The records up to the APPID table's end (the tables come first in a
    // file, so the walk stops early).
    std::vector<Rec> recs;
    {
        std::string section;
        std::size_t k = 0;
        while (k < out.size() && out.code(k) != 0) ++k;
        bool in_appid = false;
        while (k < out.size()) {
            std::size_t end = k + 1;
            while (end < out.size() && out.code(end) != 0) ++end;
            std::string kind = out.str(k);
            if (kind == "SECTION") {
                section.clear();
                for (std::size_t j = k + 1; j < end; ++j) {
                    if (out.code(j) == 2) {
                        section = out.str(j);
                        break;
                    }
                }
            }
            const bool endsec = kind == "ENDSEC";
            const bool endtab = kind == "ENDTAB";
            if (section == "TABLES" && kind == "TABLE") {
                std::vector<Tag> body;
                for (std::size_t j = k + 1; j < end; ++j) body.push_back(out.at(j));
                in_appid = record_name(body) == "APPID";
            }
            recs.push_back(Rec{section, std::move(kind), k, end});
            if (endsec) section.clear();
            if (in_appid && endtab) break;
            k = end;
        }
    }
    const auto body = [&out](const Rec& r) {
        std::vector<Tag> tags;
        for (std::size_t k = r.start + 1; k < r.end; ++k) tags.push_back(out.at(k));
        return tags;
    };
    std::optional<std::size_t> table;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].section == "TABLES" && recs[i].kind == "TABLE" && record_name(body(recs[i])) == "APPID") {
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
        const std::string owner = head(body(tr)).handle.value_or("0");
        std::unordered_set<std::string> existing;
        for (std::size_t i = *table + 1; i < recs.size() && recs[i].kind == "APPID"; ++i)
            existing.insert(record_name(body(recs[i])));
        std::map<std::string, std::string> used;
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (out.code(k) != 1001) continue;
            const std::string text = out.str(k);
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
                if (out.code(k) != 70) continue;
                const std::int64_t old = out.as_i64(k);
                const std::int64_t v = old > std::numeric_limits<std::int64_t>::max() - count
                                           ? std::numeric_limits<std::int64_t>::max()
                                           : old + count;
                out.set(k, Tag{70, Value{Value::Int{v}}});
                break;
            }
            out.insert(recs[*endtab].start, added);
        }
    }
    const std::uint64_t h = inc(max_handle(out));
    if (const auto k = seed_index(out)) {
        const auto v = Handle::parse_hex(out.str(*k));
        if (!v || v->value < h) out.set(*k, text_tag(5, hex(h)));
    }
}

}  // namespace detail

MergeReport finish(std::vector<Tag>& tags, const Drawing& drawing) {
    if (!has_preserved(drawing)) return {};
    TagList list;
    list.reserve(tags.size());
    for (const Tag& t : tags) list.push_back(t);
    const MergeReport report = finish(list, drawing);
    tags = list.to_tags();
    return report;
}

namespace {

// The handle of an entity record held in the compact list: the first group
// 5 or 105 outside the 102 groups, as a number; none when there is none or
// it is not hexadecimal. Records begin with their handle, so the scan stops
// at once.
std::optional<std::uint64_t> handle_at(const TagList& tags, std::size_t from, std::size_t to) {
    bool in_group = false;
    for (std::size_t k = from; k < to; ++k) {
        const std::int32_t code = tags.code(k);
        if (code >= 1000) break;
        if (code == 102) {
            const std::string text = tags.str(k);
            const std::string_view s = plinwark_support::unicode::trim(text);
            in_group = !s.empty() && s.front() == '{';
            continue;
        }
        if (in_group || (code != 5 && code != 105)) continue;
        const auto h = tags.is_text(k) ? Handle::parse_hex(tags.text(k)) : Handle::parse_hex(tags.str(k));
        if (!h) return std::nullopt;
        return h->value;
    }
    return std::nullopt;
}

// Appends new tags to the list of added ones, leaving out those whose code
// a binary file cannot hold (so that ASCII and binary saves agree), counted.
void put(TagList& to, std::vector<Tag>& from, std::uint64_t& wide) {
    for (const Tag& t : from) {
        if (fits_16(t.code)) {
            to.push_back(t);
        } else {
            ++wide;
        }
    }
    from.clear();
}

}  // namespace

MergeReport finish(TagList& tags, const Drawing& drawing) {
    MergeReport report;
    const Foreign& f = *drawing.foreign;

    // 1. Unknown handles, table handles, and own extended data.
    std::unordered_set<std::uint64_t> unknown_handles;
    std::unordered_set<std::uint64_t> table_handles;
    OwnXdata own;
    each_entity(drawing, [&](const Entity& e) {
        if (e.kind.id() == KindId::Unknown)
            unknown_handles.insert(e.handle.value);
        else if (e.kind.id() == KindId::Table)
            table_handles.insert(e.handle.value);
        if (!e.common.xdata().empty()) own.try_emplace(e.handle.value, &e.common.xdata());
    });

    // 2. Nothing preserved: the list stays as written.
    if (!has_preserved(drawing)) return report;

    // 3. Written records. The records the merge reads in full (table
    // records, block frames, classes and objects: few beside the entities)
    // are taken out as tags; entities are read in place.
    const auto recs = written_records(tags);
    std::vector<Tag> taken;
    std::vector<std::pair<std::size_t, std::size_t>> taken_at(recs.size(), {0, 0});
    std::vector<bool> is_taken(recs.size(), false);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const Rec& r = recs[i];
        const bool frame = r.section == "BLOCKS" && (r.kind == "BLOCK" || r.kind == "ENDBLK");
        if (!(r.section == "TABLES" || r.section == "OBJECTS" || r.section == "CLASSES" || frame)) continue;
        is_taken[i] = true;
        taken_at[i] = {taken.size(), r.end - r.start - 1};
        for (std::size_t k = r.start + 1; k < r.end; ++k) taken.push_back(tags.at(k));
    }
    const auto taken_body = [&](std::size_t i) {
        return std::span<const Tag>(taken).subspan(taken_at[i].first, taken_at[i].second);
    };
    const auto body_of = [&](std::size_t i) {
        std::vector<Tag> out;
        if (is_taken[i]) {
            const auto b = taken_body(i);
            out.assign(b.begin(), b.end());
        } else {
            for (std::size_t k = recs[i].start + 1; k < recs[i].end; ++k) out.push_back(tags.at(k));
        }
        return out;
    };
    // Record names (table records, blocks), by record.
    std::vector<std::string> names(recs.size());
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (is_taken[i]) names[i] = record_name(taken_body(i));
    }
    std::vector<Record> lists[3];
    const std::string_view sections[3] = {"TABLES", "BLOCKS", "OBJECTS"};
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const Rec& r = recs[i];
        if (!is_taken[i] || r.kind == "SECTION" || r.kind == "ENDSEC") continue;
        for (int s = 0; s < 3; ++s) {
            if (r.section == sections[s]) lists[s].push_back(Record{r.kind, r.start, taken_body(i)});
        }
    }
    Map map;
    map.foreign = &f;
    for (auto& [h, id] : identities(lists[0], lists[1], lists[2])) map.by_identity.try_emplace(id, h);

    // 4. Written handles (as numbers: only entities are looked up in them)
    // and entity positions.
    std::unordered_set<std::uint64_t> written;
    written.reserve(recs.size());
    std::unordered_map<std::uint64_t, std::size_t> positions;
    positions.reserve(recs.size());
    std::optional<std::size_t> entities_end;
    std::vector<std::optional<std::uint64_t>> handles(recs.size());
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const Rec& r = recs[i];
        if (is_taken[i]) {
            const auto h = head(taken_body(i)).handle;
            if (const auto v = h ? Handle::parse_hex(*h) : std::nullopt) handles[i] = v->value;
        } else {
            handles[i] = handle_at(tags, r.start + 1, r.end);
        }
        const auto& h = handles[i];
        if (h) written.insert(*h);
        if (h && (r.section == "BLOCKS" || r.section == "ENTITIES") && r.kind != "BLOCK" && r.kind != "ENDBLK")
            positions.try_emplace(*h, r.start);
        if (!entities_end && r.kind == "ENDSEC" && r.section == "ENTITIES") entities_end = r.start;
    }

    // 5. Unknown entities.
    const auto insertions =
        detail::plan_unknown(drawing, recs, names, map.by_identity, positions, entities_end, report.unplaced_entities);
    for (const auto& [at, list] : insertions) {
        for (const auto& [section, t] : list) {
            const auto h = head(std::span<const Tag>(t).subspan(1)).handle;
            if (const auto v = h ? Handle::parse_hex(*h) : std::nullopt) written.insert(v->value);
        }
    }

    // 6. The written root dictionary.
    std::optional<std::size_t> root_start;
    std::unordered_set<std::string> root_names;
    if (!lists[2].empty() && is_dictionary(lists[2].front().type)) {
        root_start = lists[2].front().pos;
        for (const auto& [name, h] : entries(lists[2].front().tags)) root_names.insert(key(name));
    }

    // 7. The extras of the written records (most have none), and the
    // extension dictionaries the written records still need.
    std::unordered_map<std::size_t, ExtraRef> extras;
    std::unordered_set<std::string> needed;
    {
        const bool entity_extras = !f.entities.empty() || !own.empty();
        std::string block;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            const Rec& r = recs[i];
            if (r.kind == "BLOCK") block = names[i];
            if (!is_taken[i] && !entity_extras) continue;
            Head h;
            if (is_taken[i]) {
                h = head(taken_body(i));
            } else if (handles[i]) {
                h.handle = hex(*handles[i]);
            }
            ExtraRef ex = extra_for(f, own, RecHead{r.section, r.kind}, h, names[i], block);
            if (ex.get() == nullptr) continue;
            if (ex.get()->xdict) {
                const std::vector<Tag> body = body_of(i);
                if (!head(body).xdict) needed.insert(hex(ex.get()->xdict->value));
            }
            extras.emplace(i, std::move(ex));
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
        by_handle.reserve(f.objects.size());
        for (const auto& o : f.objects) by_handle.insert_or_assign(hex(o.handle.value), &o);
        std::unordered_map<std::string, std::string> root_names_src;
        for (const auto& [name, h] : f.dictionary) root_names_src.insert_or_assign(hex(h.value), name);
        std::unordered_set<std::string> source_roots;
        for (const auto& [h, id] : f.targets) {
            if (id.first == "NOD" && id.second.empty()) source_roots.insert(hex(h));
        }
        std::unordered_map<std::string, std::string> owners;
        owners.reserve(by_handle.size());
        for (const auto& [h, o] : by_handle) {
            const auto& t = o->tags;
            // The head groups are text groups: read as stored.
            auto owner =
                head_of(
                    t.size(), [&t](std::size_t k) { return t[k].code; }, [&t](std::size_t k) { return t[k].value; })
                    .owner;
            if (owner) owners.emplace(h, std::move(*owner));
        }
        const auto owner_written = [&written](const std::string& owner) {
            const auto v = Handle::parse_hex(owner);
            return v && written.contains(v->value);
        };
        const auto owner_in = [](const std::unordered_set<std::uint64_t>& set, const std::string& owner) {
            const auto v = Handle::parse_hex(owner);
            return v && hex(v->value) == owner && set.contains(v->value);
        };
        std::unordered_map<std::string, bool> decided;
        decided.reserve(by_handle.size());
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
                result = (owner_in(unknown_handles, owner) && owner_written(owner)) || owner_in(table_handles, owner);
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
    map.live.reserve(written.size());
    each_entity(drawing, [&](const Entity& e) {
        if (written.contains(e.handle.value)) map.live.insert(e.handle.value);
    });

    // 10. Written class names.
    std::unordered_set<std::string> class_names;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].kind != "CLASS") continue;
        for (const Tag& t : taken_body(i)) {
            if (t.code >= 1000) break;
            if (t.code == 1) {
                class_names.insert(key(t.str()));
                break;
            }
        }
    }

    // 11. The changes: kept classes and objects, unknown entities in their
    // places, and the records with extras rewritten; the rest of the list
    // stays as written.
    std::vector<TagList::Edit> edits;
    TagList added;
    std::vector<Tag> made;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const Rec& r = recs[i];
        TagList::Edit before{r.start, r.start, added.size(), 0};
        if (r.kind == "ENDSEC" && r.section == "CLASSES") {
            for (const auto& c : f.classes) {
                const auto name = std::find_if(c.begin(), c.end(), [](const RawTag& t) { return t.code == 1; });
                if (name == c.end()) {
                    ++report.unnamed_classes;
                    continue;
                }
                if (class_names.contains(key(name->value))) continue;
                made.push_back(text_tag(0, "CLASS"));
                for (const auto& t : c) made.push_back(tag(t));
                put(added, made, report.wide_codes);
            }
        }
        if (r.kind == "ENDSEC" && r.section == "OBJECTS") {
            for (const auto& o : f.objects) {
                if (!map.remap.contains(hex(o.handle.value))) continue;
                emit_object(map, o, made);
                put(added, made, report.wide_codes);
            }
        }
        if (const auto it = insertions.find(r.start); it != insertions.end()) {
            for (const auto& [section, t] : it->second) {
                made.push_back(t.front());
                const auto rest = std::span<const Tag>(t).subspan(1);
                const auto h = head(rest).handle;
                const auto v = h ? valid_handle(*h) : std::nullopt;
                const ExtraRef ex = v ? entity_extra(f.entities, own, *v) : ExtraRef{};
                record(map, RecHead{section, t.front().str()}, rest, ex.get(), true, false, made);
                put(added, made, report.wide_codes);
            }
        }
        before.added_to = added.size();
        if (before.added_to > before.added_from) edits.push_back(before);
        const auto ex = extras.find(i);
        const bool root = root_start && *root_start == r.start;
        if (ex == extras.end() && !root) continue;
        const std::vector<Tag> body = body_of(i);
        record(map, RecHead{r.section, r.kind}, body, ex == extras.end() ? nullptr : ex->second.get(), false, root,
               made);
        TagList::Edit rewrite{r.start + 1, r.end, added.size(), 0};
        put(added, made, report.wide_codes);
        rewrite.added_to = added.size();
        edits.push_back(rewrite);
    }
    tags.apply(edits, added);

    // 12. Application ids and the handle seed.
    detail::register_appids_and_seed(tags);
    return report;
}

}  // namespace plinwark_io::dxf_raw
