// Where the `Unknown` entities go in a written tag list, and their tags.

#include <algorithm>
#include <array>

#include "dxf_raw/raw.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_raw::detail {

namespace {

namespace unicode = plinwark_support::unicode;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::KindId;
using plinwark_dxf::Value;

struct Context {
    std::optional<std::size_t> position;
    std::optional<std::string> owner;
    const plinwark_doc::store::EntityStore* entities = nullptr;
    bool paper = false;
    std::string_view section;
};

// Record types that would break the file's structure, and the types of
// the first releases (a 3D line, the markers of a repeated run) that no
// file of release 2000 or later may hold.
constexpr std::array<std::string_view, 14> NEVER = {"EOF",     "TABLE",  "BLOCK",  "CLASS",  "ENDSEC",
                                                    "ENDTAB",  "ENDBLK", "SEQEND", "VERTEX", "ATTRIB",
                                                    "SECTION", "3DLINE", "REPEAT", "ENDREP"};

// The tags of an `Unknown` entity in its place; empty when it cannot be
// written.
std::vector<Tag> unknown_tags(const Entity& e, const Context& c) {
    const auto& u = *e.kind.get_if<KindId::Unknown>();
    const std::string t = u.dxf_type;
    const std::string upper = key(t);
    if (upper.empty() || unicode::trim(t).size() != t.size() ||
        std::find(NEVER.begin(), NEVER.end(), upper) != NEVER.end()) {
        return {};
    }
    std::vector<Tag> out{Tag{0, Value{Value::Str{t}}}, Tag{5, Value{Value::Str{hex(e.handle.value)}}},
                         Tag{330, Value{Value::Str{*c.owner}}}};
    const std::string& layer = e.common.layer;
    bool skip = false;
    bool seen330 = false;
    bool wrote67 = false;
    bool wrote8 = false;
    for (const RawTag& r : u.tags) {
        if (r.code >= 1000) break;
        if (r.code == 102) {
            const std::string_view s = unicode::trim(r.value);
            skip = !s.empty() && s.front() == '{';
            continue;
        }
        // Group 66 says that subordinate records follow; those of an
        // unknown record are never kept, and a reader would take the next
        // entity for one of them.
        if (skip || r.code == 5 || r.code == 67 || r.code == 66) continue;
        if (r.code == 330 && !seen330) {
            seen330 = true;
            continue;
        }
        if (r.code == 8) {
            out.push_back(Tag{8, Value{Value::Str{layer}}});
            wrote8 = true;
            continue;
        }
        out.push_back(tag(r));
        if (r.code == 100 && unicode::trim(r.value) == "AcDbEntity" && c.paper && !wrote67) {
            out.push_back(Tag{67, Value{Value::Int{1}}});
            wrote67 = true;
        }
    }
    std::vector<Tag> after;
    if (c.paper && !wrote67) after.push_back(Tag{67, Value{Value::Int{1}}});
    if (!wrote8) after.push_back(Tag{8, Value{Value::Str{layer}}});
    out.insert(out.begin() + 3, after.begin(), after.end());
    return out;
}

}  // namespace

Insertions plan_unknown(const plinwark_doc::Drawing& drawing, std::span<const Rec> recs,
                        std::span<const std::string> names,
                        const std::unordered_map<Identity, std::string, IdentityHash>& by_identity,
                        const std::unordered_map<std::uint64_t, std::size_t>& positions,
                        std::optional<std::size_t> entities_end, std::uint64_t& unplaced) {
    const auto owner_of = [&by_identity](std::string_view name) -> std::optional<std::string> {
        const auto it = by_identity.find(Identity{"BLOCK_RECORD", key(name)});
        if (it == by_identity.end()) return std::nullopt;
        return it->second;
    };
    const auto block_end = [&](std::string_view name) -> std::optional<std::size_t> {
        const std::string k = key(name);
        std::size_t i = 0;
        for (; i < recs.size(); ++i) {
            const Rec& r = recs[i];
            if (r.section != "BLOCKS" || r.kind != "BLOCK") continue;
            if (names[i] == k) break;
        }
        for (; i < recs.size(); ++i) {
            if (recs[i].kind == "ENDBLK") return recs[i].start;
        }
        return std::nullopt;
    };

    std::vector<const plinwark_doc::tables::Layout*> layouts;
    for (const auto& l : drawing.layouts) layouts.push_back(&l);
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const auto* a, const auto* b) { return a->tabOrder < b->tabOrder; });

    std::vector<Context> contexts;
    {
        Context model{std::nullopt, owner_of("*Model_Space"), &drawing.model, false, "ENTITIES"};
        if (!layouts.empty()) {
            for (const auto& e : layouts.front()->entities) {
                const auto it = positions.find(e->handle.value);
                if (it != positions.end()) {
                    model.position = it->second;
                    break;
                }
            }
        }
        if (!model.position) model.position = entities_end;
        contexts.push_back(model);
    }
    if (!layouts.empty()) {
        contexts.push_back(
            Context{entities_end, owner_of("*Paper_Space"), &layouts.front()->entities, true, "ENTITIES"});
    }
    for (std::size_t i = 1; i < layouts.size(); ++i) {
        const std::string name = "*Paper_Space" + std::to_string(i - 1);
        contexts.push_back(Context{block_end(name), owner_of(name), &layouts[i]->entities, true, "BLOCKS"});
    }
    for (const auto& [k, b] : drawing.blocks) {
        contexts.push_back(Context{block_end(b->name), owner_of(b->name), &b->entities, false, "BLOCKS"});
    }

    Insertions out;
    for (const Context& c : contexts) {
        if (!c.position || !c.owner) {
            for (const auto& e : *c.entities) {
                if (e->kind.id() == KindId::Unknown) ++unplaced;
            }
            continue;
        }
        Planned pending;
        for (const auto& e : *c.entities) {
            if (e->kind.id() == KindId::Unknown) {
                auto t = unknown_tags(*e, c);
                if (t.empty()) {
                    ++unplaced;
                } else {
                    pending.emplace_back(std::string(c.section), std::move(t));
                }
                continue;
            }
            if (pending.empty()) continue;
            const auto it = positions.find(e->handle.value);
            if (it == positions.end()) continue;
            auto& list = out[it->second];
            std::move(pending.begin(), pending.end(), std::back_inserter(list));
            pending.clear();
        }
        if (!pending.empty()) {
            auto& list = out[*c.position];
            std::move(pending.begin(), pending.end(), std::back_inserter(list));
        }
    }
    return out;
}

}  // namespace plinwark_io::dxf_raw::detail
