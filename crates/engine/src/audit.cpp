#include "plinwark_engine/audit.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "plinwark_engine/finite.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::audit {

namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;
namespace pe = plinwark_doc::entity;
namespace tables = plinwark_doc::tables;

using pe::KindId;
using plinwark_doc::store::EntityStore;

// ---------------------------------------------------------------- issues and reports

Issue issue(std::string_view kind, std::string_view location, Handle handle, std::string message,
            std::string_view fix) {
    return Issue{std::string(kind), std::string(location), handle.hex(), std::move(message), std::string(fix)};
}

json::Value to_json(const Issue& issue) {
    json::Value out = json::Value::object();
    out.set("fix", issue.fix);
    if (issue.handle) out.set("handle", *issue.handle);
    out.set("kind", issue.kind);
    out.set("location", issue.location);
    out.set("message", issue.message);
    return out;
}

std::string Loc::label(const std::vector<tables::Layout>& layouts) const {
    switch (kind) {
        case Kind::Model:
            return "Model";
        case Kind::Layout:
            return layout < layouts.size() ? fmt::format("layout {}", layouts[layout].name) : "layout ?";
        case Kind::Block:
            return fmt::format("block {}", block);
    }
    return "Model";
}

namespace {

// The next handle from the seed, which then grows by one and stays at the
// largest value once there.
Handle take_handle(Drawing& d) {
    const Handle h(d.handseed);
    if (d.handseed != std::numeric_limits<std::uint64_t>::max()) ++d.handseed;
    return h;
}

const EntityStore* store_of(const Drawing& d, const Loc& loc) {
    switch (loc.kind) {
        case Loc::Kind::Model:
            return &d.model;
        case Loc::Kind::Layout:
            return loc.layout < d.layouts.size() ? &d.layouts[loc.layout].entities : nullptr;
        case Loc::Kind::Block:
            if (auto it = d.blocks.find(loc.block); it != d.blocks.end()) return &it->second->entities;
            return nullptr;
    }
    return nullptr;
}

EntityStore* store_mut(Drawing& d, const Loc& loc) {
    switch (loc.kind) {
        case Loc::Kind::Model:
            return &d.model;
        case Loc::Kind::Layout:
            return loc.layout < d.layouts.size() ? &d.layouts[loc.layout].entities : nullptr;
        case Loc::Kind::Block:
            if (auto it = d.blocks.find(loc.block); it != d.blocks.end()) return &it->second.make_mut().entities;
            return nullptr;
    }
    return nullptr;
}

// Model space, each layout's paper space, each block in name order.
std::vector<Loc> locations(const Drawing& d) {
    std::vector<Loc> out;
    out.reserve(1 + d.layouts.size() + d.blocks.size());
    out.push_back(Loc::model());
    for (std::size_t i = 0; i < d.layouts.size(); ++i) out.push_back(Loc::paper(i));
    for (const auto& [name, block] : d.blocks) out.push_back(Loc::in_block(name));
    return out;
}

template <class F>
void each_entity(const Drawing& d, F&& f) {
    for (const auto& e : d.model) f(*e);
    for (const auto& l : d.layouts)
        for (const auto& e : l.entities) f(*e);
    for (const auto& [name, block] : d.blocks)
        for (const auto& e : block->entities) f(*e);
}

template <class T>
bool has_named(const std::vector<T>& records, std::string_view name) {
    return std::ranges::any_of(records, [&](const T& r) { return unicode::eq_ignore_ascii_case(r.name, name); });
}

std::string plural(std::uint64_t n) { return n == 1 ? "" : "s"; }

}  // namespace

void apply(Drawing& d, const Loc& loc, const std::vector<Action>& actions) {
    if (actions.empty()) return;
    std::vector<Handle> fresh;
    for (const Action& a : actions)
        if (a.kind == Action::Kind::Rehandle) fresh.push_back(take_handle(d));
    EntityStore* store = store_mut(d, loc);
    if (store == nullptr) return;
    std::size_t next = 0;
    for (const Action& a : actions) {
        switch (a.kind) {
            case Action::Kind::Remove:
                (void)store->remove(a.handle);
                break;
            case Action::Kind::Replace:
                if (a.entity) (void)store->replace(*a.entity);
                break;
            case Action::Kind::Rehandle: {
                const Handle h = fresh[next++];
                if (auto taken = store->remove(a.handle)) {
                    Entity copy = **taken;
                    copy.handle = h;
                    store->push(std::move(copy));
                }
                break;
            }
        }
    }
}

std::string Report::message() const {
    std::vector<std::string> lines;
    const std::size_t shown = std::min(issues.size(), MAX_ISSUE_LINES);
    for (std::size_t i = 0; i < shown; ++i) {
        const Issue& is = issues[i];
        std::string line = is.handle ? fmt::format("{}: object {}: {}", is.location, *is.handle, is.message)
                                     : fmt::format("{}: {}", is.location, is.message);
        if (fixed) line += fmt::format(" ({})", is.fix);
        lines.push_back(std::move(line));
    }
    if (issues.size() > MAX_ISSUE_LINES) lines.push_back(fmt::format("\u2026 and {} more", issues.size() - shown));
    lines.push_back(fmt::format("Audit: {} error{} found, {} fixed.", issues.size(), plural(issues.size()),
                                fixed ? issues.size() : 0));
    if (!issues.empty() && !fixed) lines.emplace_back("Run AUDIT and answer Yes to fix them.");
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

json::Value Report::to_json() const {
    json::Value out = json::Value::object();
    out.set("errors", static_cast<std::uint64_t>(issues.size()));
    out.set("fixed", static_cast<std::uint64_t>(fixed ? issues.size() : 0));
    json::Value list = json::Value::array();
    for (const Issue& is : issues) list.push(audit::to_json(is));
    out.set("issues", std::move(list));
    out.set("message", message());
    return out;
}

std::unordered_set<Handle> all_handles(const Drawing& d) {
    std::unordered_set<Handle> out;
    each_entity(d, [&](const Entity& e) { out.insert(e.handle); });
    return out;
}

// ---------------------------------------------------------------- the repair pass

namespace {

struct Pass {
    Drawing& d;
    std::vector<Issue> issues;

    void add(std::string_view kind, std::string_view location, std::string message, std::string_view fix) {
        issues.push_back(
            Issue{std::string(kind), std::string(location), std::nullopt, std::move(message), std::string(fix)});
    }

    // Step 1: the standard table entries every drawing needs.
    void required_entries() {
        auto missing = [&](std::string_view table, std::string_view name) {
            add("missingTableEntry", "tables", fmt::format("the {} \"{}\" is missing", table, name),
                "recreated with default properties");
        };
        if (!has_named(d.layers, "0")) {
            missing("layer", "0");
            d.layers.insert(d.layers.begin(), tables::Layer{});
        }
        for (std::string_view name : {"ByBlock", "ByLayer"}) {
            if (!has_named(d.linetypes, name)) {
                missing("linetype", name);
                d.linetypes.push_back(tables::Linetype{std::string(name), "", {}});
            }
        }
        if (!has_named(d.linetypes, "Continuous")) {
            missing("linetype", "Continuous");
            d.linetypes.push_back(tables::Linetype{"Continuous", "Solid line", {}});
        }
        // A missing "Standard" style is put back first, with its defaults.
        const auto ensure_standard = [&](auto& styles, std::string_view what) {
            if (has_named(styles, "Standard")) return;
            missing(what, "Standard");
            styles.insert(styles.begin(), typename std::remove_reference_t<decltype(styles)>::value_type{});
        };
        ensure_standard(d.text_styles, "text style");
        ensure_standard(d.dim_styles, "dimension style");
        ensure_standard(d.mleader_styles, "multileader style");
        ensure_standard(d.table_styles, "table style");
    }

    // Step 2: table records naming absent records.
    void table_references() {
        for (tables::Layer& layer : d.layers) {
            if (has_named(d.linetypes, layer.linetype)) continue;
            add("missingLinetype", "tables",
                fmt::format("layer \"{}\" uses linetype \"{}\", which doesn't exist", layer.name, layer.linetype),
                "set to Continuous");
            layer.linetype = "Continuous";
        }
        const auto text_styles_of = [&](auto& styles, std::string_view what) {
            for (auto& style : styles) {
                if (has_named(d.text_styles, style.textStyle)) continue;
                add("missingTextStyle", "tables",
                    fmt::format("{} \"{}\" uses text style \"{}\", which doesn't exist", what, style.name,
                                style.textStyle),
                    "set to Standard");
                style.textStyle = "Standard";
            }
        };
        text_styles_of(d.dim_styles, "dimension style");
        text_styles_of(d.mleader_styles, "multileader style");
    }

    // Step 3: the header variables that name the current records.
    void current_values() {
        struct Var {
            std::string_view variable;
            std::string_view table;
            std::string_view fallback;
            bool (*exists)(const Drawing&, std::string_view);
        };
        static constexpr Var VARS[] = {
            {"CLAYER", "layer", "0", [](const Drawing& d, std::string_view n) { return has_named(d.layers, n); }},
            {"CELTYPE", "linetype", "ByLayer",
             [](const Drawing& d, std::string_view n) { return has_named(d.linetypes, n); }},
            {"TEXTSTYLE", "text style", "Standard",
             [](const Drawing& d, std::string_view n) { return has_named(d.text_styles, n); }},
            {"DIMSTYLE", "dimension style", "Standard",
             [](const Drawing& d, std::string_view n) { return has_named(d.dim_styles, n); }},
            {"CMLEADERSTYLE", "multileader style", "Standard",
             [](const Drawing& d, std::string_view n) { return has_named(d.mleader_styles, n); }},
            {"CTABLESTYLE", "table style", "Standard",
             [](const Drawing& d, std::string_view n) { return has_named(d.table_styles, n); }},
        };
        for (const Var& v : VARS) {
            const auto* value = d.header.get(v.variable);
            if (value == nullptr) continue;
            std::string shown;
            if (const std::string* text = value->if_str()) {
                if (v.exists(d, *text)) continue;
                shown = fmt::format("\"{}\"", *text);
            } else {
                shown = "a value that is not a name";
            }
            add("missingCurrent", "header",
                fmt::format("the current {} ({}) is {}, which doesn't exist", v.table, v.variable, shown),
                fmt::format("set to {}", v.fallback));
            d.header.set_str(v.variable, v.fallback);
        }
    }

    // Step 4: the handle seed must lie above every handle in use.
    void handle_seed() {
        std::optional<std::uint64_t> largest;
        each_entity(d, [&](const Entity& e) { largest = std::max(largest.value_or(0), e.handle.value); });
        if (!largest || *largest < d.handseed) return;
        add("handseed", "header",
            fmt::format("the next handle ({:X}) is not above the largest one in use ({:X})", d.handseed, *largest),
            "moved past it");
        d.handseed = *largest == std::numeric_limits<std::uint64_t>::max() ? *largest : *largest + 1;
    }

    // Step 5: broken numbers, degenerate geometry, missing or repeated
    // handles.
    void entity_validity() {
        std::unordered_set<Handle> seen;
        for (const Loc& loc : locations(d)) {
            const EntityStore* store = store_of(d, loc);
            if (store == nullptr) continue;
            const std::string label = loc.label(d.layouts);
            std::vector<Action> actions;
            for (const auto& shared : *store) {
                const Entity& e = *shared;
                const std::string_view type = e.kind.type_name();
                std::optional<std::string> invalid;
                if (!finite::record_is_finite(e)) {
                    invalid = fmt::format("{} has infinite or undefined numbers", type);
                } else if (const auto* line = e.kind.get_if<KindId::Line>()) {
                    if (line->a == line->b) invalid = fmt::format("{} has zero length", type);
                } else if (const auto* circle = e.kind.get_if<KindId::Circle>()) {
                    if (circle->radius <= 0.0) invalid = fmt::format("{} has no radius", type);
                } else if (const auto* arc = e.kind.get_if<KindId::Arc>()) {
                    if (arc->radius <= 0.0) invalid = fmt::format("{} has no radius", type);
                } else if (const auto* el = e.kind.get_if<KindId::Ellipse>()) {
                    const double len = std::hypot(el->major.x, el->major.y, el->major.z);
                    if (len == 0.0 || el->ratio <= 0.0) invalid = fmt::format("{} has no size", type);
                }
                if (invalid) {
                    issues.push_back(issue("invalidGeometry", label, e.handle, std::move(*invalid), "removed"));
                    actions.push_back(Action::remove(e.handle));
                    continue;
                }
                if (e.handle.value == 0 || seen.contains(e.handle)) {
                    issues.push_back(issue(
                        "duplicateHandle", label, e.handle,
                        fmt::format("{} {}", type,
                                    e.handle.value == 0 ? "has no handle" : "has the same handle as another object"),
                        "given a new handle"));
                    actions.push_back(Action::rehandle(e.handle));
                    continue;
                }
                seen.insert(e.handle);
            }
            apply(d, loc, actions);
        }
    }

    // Step 6: block references to names no block has. One empty block is
    // made per name ignoring ASCII case, spelled as first met, so that the
    // case-blind block lookup finds one definition for every spelling.
    void missing_blocks() {
        struct Missing {
            std::string spelled;
            std::uint64_t count = 0;
        };
        std::map<std::string, Missing> by_lower;
        each_entity(d, [&](const Entity& e) {
            const auto* insert = e.kind.get_if<KindId::Insert>();
            if (insert == nullptr || d.block(insert->block) != nullptr) return;
            Missing& m = by_lower[unicode::ascii_lower(insert->block)];
            if (m.count == 0) m.spelled = insert->block;
            ++m.count;
        });
        std::vector<Missing> ordered;
        for (auto& [lower, m] : by_lower) ordered.push_back(std::move(m));
        std::ranges::sort(ordered, {}, &Missing::spelled);
        for (const Missing& m : ordered) {
            add("missingBlock", "tables",
                fmt::format("{} block reference{} to \"{}\", which has no definition", m.count, plural(m.count),
                            m.spelled),
                "created an empty block definition");
            d.blocks.emplace(m.spelled,
                             plinwark_support::make_shared_value<tables::Block>(tables::Block::make(m.spelled)));
        }
    }

    // Step 7: layers used by entities that no layer record has.
    void missing_layers() {
        std::unordered_set<std::string> known;
        for (const tables::Layer& l : d.layers) known.insert(unicode::ascii_lower(l.name));
        std::vector<std::string> listed;
        each_entity(d, [&](const Entity& e) {
            const std::string_view name = e.common.layer.view();
            if (unicode::trim(name).empty()) return;
            if (known.insert(unicode::ascii_lower(name)).second) listed.emplace_back(name);
        });
        for (const std::string& name : listed) {
            add("missingLayer", "tables", fmt::format("layer \"{}\" is used by objects but doesn't exist", name),
                "created with default properties");
            d.layers.push_back(tables::Layer::make(name));
        }
    }

    // Steps 8 and 9: references from entities to absent records and objects.
    struct Count {
        std::uint64_t count = 0;
        std::string label;
    };
    std::map<std::pair<std::string, std::string>, Count> missing_refs;

    void count(std::string_view table, std::string_view name, const std::string& label) {
        Count& c = missing_refs[{std::string(table), std::string(name)}];
        if (c.count == 0) c.label = label;
        ++c.count;
    }

    template <class T>
    void check_style(std::string& name, const std::vector<T>& records, std::string_view table,
                     const std::string& label) {
        if (has_named(records, name)) return;
        count(table, name, label);
        name = "Standard";
    }

    void references() {
        const std::unordered_set<Handle> handles = all_handles(d);
        for (const Loc& loc : locations(d)) {
            const EntityStore* store = store_of(d, loc);
            if (store == nullptr) continue;
            const std::string label = loc.label(d.layouts);
            std::vector<Action> actions;
            for (const auto& shared : *store) {
                Entity e = *shared;
                examine(e, label, handles);
                if (!(e == *shared)) actions.push_back(Action::replace(std::move(e)));
            }
            apply(d, loc, actions);
        }
        for (const auto& [key, c] : missing_refs) {
            const auto& [table, name] = key;
            const bool layer = table == "layer";
            add("missingReference", c.label,
                fmt::format("{} object{} {} {}, which doesn't exist", c.count, c.count == 1 ? " uses" : "s use", table,
                            layer ? std::string("no name") : fmt::format("\"{}\"", name)),
                layer                 ? "put on layer 0"
                : table == "linetype" ? "set to ByLayer"
                                      : "set to Standard");
        }
    }

    void examine(Entity& e, const std::string& label, const std::unordered_set<Handle>& handles) {
        if (unicode::trim(e.common.layer.view()).empty()) {
            count("layer", "", label);
            e.common.layer = "0";
        }
        const std::string_view lt = e.common.linetype.view();
        if (!unicode::eq_ignore_ascii_case(lt, "ByBlock") && !unicode::eq_ignore_ascii_case(lt, "ByLayer") &&
            !has_named(d.linetypes, lt)) {
            count("linetype", lt, label);
            e.common.linetype = "ByLayer";
        }
        switch (e.kind.id()) {
            case KindId::Text:
                check_style(e.kind.get_if<KindId::Text>()->style, d.text_styles, "text style", label);
                break;
            case KindId::AttDef:
                check_style(e.kind.get_if<KindId::AttDef>()->text.style, d.text_styles, "text style", label);
                break;
            case KindId::MText:
                check_style(e.kind.get_if<KindId::MText>()->style, d.text_styles, "text style", label);
                break;
            case KindId::Insert:
                for (pe::Attrib& a : e.kind.get_if<KindId::Insert>()->attribs)
                    check_style(a.text.style, d.text_styles, "text style", label);
                break;
            case KindId::Dimension: {
                auto* dim = e.kind.get_if<KindId::Dimension>();
                check_style(dim->style, d.dim_styles, "dimension style", label);
                if (dim->block && d.block(*dim->block) == nullptr) {
                    issues.push_back(issue("missingBlock", label, e.handle,
                                           fmt::format("dimension's block \"{}\" doesn't exist", *dim->block),
                                           "the dimension draws itself again"));
                    dim->block.reset();
                }
                const std::size_t before = dim->assoc.size();
                std::erase_if(dim->assoc, [&](const pe::DimAssoc& a) { return !handles.contains(a.handle); });
                if (dim->assoc.size() != before) {
                    issues.push_back(issue("danglingReference", label, e.handle,
                                           "dimension is associated with an object that doesn't exist",
                                           "association removed"));
                }
                break;
            }
            case KindId::Leader:
                check_style(e.kind.get_if<KindId::Leader>()->style, d.dim_styles, "dimension style", label);
                break;
            case KindId::MLeader: {
                auto* ml = e.kind.get_if<KindId::MLeader>();
                if (ml->text) check_style(ml->text->style, d.text_styles, "text style", label);
                check_style(ml->style, d.mleader_styles, "multileader style", label);
                break;
            }
            case KindId::Viewport: {
                auto* vp = e.kind.get_if<KindId::Viewport>();
                const std::size_t before = vp->frozenLayers.size() + vp->layerColors.size();
                std::erase_if(vp->frozenLayers, [&](const std::string& n) { return !has_named(d.layers, n); });
                std::erase_if(vp->layerColors, [&](const auto& entry) { return !has_named(d.layers, entry.first); });
                if (vp->frozenLayers.size() + vp->layerColors.size() != before) {
                    issues.push_back(issue("danglingReference", label, e.handle,
                                           "viewport lists layer settings for layers that don't exist",
                                           "those entries removed"));
                }
                if (vp->clip && (*vp->clip == e.handle || !handles.contains(*vp->clip))) {
                    issues.push_back(issue("danglingReference", label, e.handle,
                                           "viewport's clip boundary doesn't exist",
                                           "the viewport is rectangular again"));
                    vp->clip.reset();
                }
                break;
            }
            case KindId::Table:
                check_style(e.kind.get_if<KindId::Table>()->style, d.table_styles, "table style", label);
                break;
            default:
                break;
        }
    }

    // Step 10: blocks that contain themselves through their references. The
    // depth-first search keeps its own stack, so nesting depth is bounded by
    // memory only.
    void block_cycles() {
        std::vector<std::string> names;
        std::map<std::string, std::size_t> index;
        for (const auto& [name, block] : d.blocks) {
            index.emplace(name, names.size());
            names.push_back(name);
        }
        struct Edge {
            Handle ref;
            std::size_t target;
        };
        // A reference goes to the block of exactly its name, else to the
        // first block in name order whose name matches ignoring ASCII case.
        std::map<std::string, std::size_t> by_lower;
        for (std::size_t i = 0; i < names.size(); ++i) by_lower.emplace(unicode::ascii_lower(names[i]), i);
        std::vector<std::vector<Edge>> edges(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            for (const auto& e : d.blocks.at(names[i])->entities) {
                const auto* insert = e->kind.get_if<KindId::Insert>();
                if (insert == nullptr) continue;
                if (auto exact = index.find(insert->block); exact != index.end()) {
                    edges[i].push_back(Edge{e->handle, exact->second});
                } else if (auto any = by_lower.find(unicode::ascii_lower(insert->block)); any != by_lower.end()) {
                    edges[i].push_back(Edge{e->handle, any->second});
                }
            }
        }
        enum class Mark : std::uint8_t { Unseen, Open, Done };
        std::vector<Mark> marks(names.size(), Mark::Unseen);
        struct Back {
            std::size_t from;
            Handle ref;
            std::size_t target;
        };
        std::vector<Back> back;
        std::vector<std::pair<std::size_t, std::size_t>> stack;
        for (std::size_t start = 0; start < names.size(); ++start) {
            if (marks[start] != Mark::Unseen) continue;
            marks[start] = Mark::Open;
            stack.emplace_back(start, 0);
            while (!stack.empty()) {
                auto& [node, next] = stack.back();
                if (next == edges[node].size()) {
                    marks[node] = Mark::Done;
                    stack.pop_back();
                    continue;
                }
                const Edge edge = edges[node][next++];
                if (marks[edge.target] == Mark::Unseen) {
                    marks[edge.target] = Mark::Open;
                    stack.emplace_back(edge.target, 0);
                } else if (marks[edge.target] == Mark::Open) {
                    back.push_back(Back{node, edge.ref, edge.target});
                }
            }
        }
        for (const Back& b : back) {
            const std::string& from = names[b.from];
            const std::string& target = names[b.target];
            issues.push_back(issue("blockCycle", fmt::format("block {}", from), b.ref,
                                   target != from
                                       ? fmt::format("reference to block \"{}\" makes the block contain itself", target)
                                       : std::string("block contains a reference to itself"),
                                   "reference removed"));
            apply(d, Loc::in_block(from), {Action::remove(b.ref)});
        }
    }

    // Step 11: group members that no longer exist.
    void groups() {
        const std::unordered_set<Handle> handles = all_handles(d);
        for (tables::Group& g : d.groups) {
            const std::size_t before = g.members.size();
            std::erase_if(g.members, [&](Handle h) { return !handles.contains(h); });
            const std::size_t k = before - g.members.size();
            if (k == 0) continue;
            add("danglingReference", "groups",
                fmt::format("group \"{}\" lists {} object{} exist", g.name, k,
                            k == 1 ? " that doesn't" : "s that don't"),
                "removed from the group");
        }
    }

    // Step 12: constraints on objects that no longer exist.
    void constraints() {
        const std::unordered_set<Handle> handles = all_handles(d);
        std::vector<plinwark_doc::constraint::Constraint> kept;
        kept.reserve(d.constraints.size());
        for (auto& c : d.constraints) {
            auto gone = std::ranges::find_if(c.refs, [&](const auto& r) { return !handles.contains(r.handle); });
            if (gone == c.refs.end()) {
                kept.push_back(std::move(c));
                continue;
            }
            issues.push_back(issue("danglingReference", "constraints", gone->handle,
                                   fmt::format("constraint {} refers to an object that doesn't exist", c.id),
                                   "constraint removed"));
        }
        d.constraints = std::move(kept);
    }
};

}  // namespace

std::vector<Issue> repair(Drawing& drawing) {
    Pass pass{drawing, {}, {}};
    pass.required_entries();
    pass.table_references();
    pass.current_values();
    pass.handle_seed();
    pass.entity_validity();
    pass.missing_blocks();
    pass.missing_layers();
    pass.references();
    pass.block_cycles();
    pass.groups();
    pass.constraints();
    return std::move(pass.issues);
}

}  // namespace plinwark_engine::audit
