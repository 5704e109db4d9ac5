#pragma once
// Audit and repair of a drawing: the findings (Issue), the places entities
// live in (Loc), the entity repairs applied to one place at a time (Action),
// the report with its text and JSON forms, and the repair pass itself.
//
// `repair` always repairs the drawing it is given; whether the repaired
// drawing replaces the document's is the caller's choice (the audit command
// works on a copy).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::audit {

using plinwark_doc::Drawing;
using plinwark_doc::Entity;
using plinwark_doc::Handle;

// One finding.
struct Issue {
    // The issue kind ("duplicateHandle", "missingLayer", ...).
    std::string kind;
    // A location label, or one of "tables", "header", "groups", "constraints".
    std::string location;
    // The object concerned, upper-case hexadecimal.
    std::optional<std::string> handle;
    // What is wrong, without a final full stop.
    std::string message;
    // What the repair does.
    std::string fix;

    friend bool operator==(const Issue&, const Issue&) = default;
};

// An issue about the entity with this handle.
[[nodiscard]] Issue issue(std::string_view kind, std::string_view location, Handle handle, std::string message,
                          std::string_view fix);

// The JSON object of an issue: fix, handle (when present), kind, location,
// message.
[[nodiscard]] plinwark_support::json::Value to_json(const Issue& issue);

// A store of entities: model space, a layout's paper space (by index) or a
// block definition (by exact name).
struct Loc {
    enum class Kind : std::uint8_t { Model, Layout, Block };
    Kind kind = Kind::Model;
    std::size_t layout = 0;
    std::string block;

    static Loc model() { return {}; }
    static Loc paper(std::size_t index) { return {Kind::Layout, index, {}}; }
    static Loc in_block(std::string name) { return {Kind::Block, 0, std::move(name)}; }

    // "Model", "layout {name}" ("layout ?" for a stale index), "block {name}".
    [[nodiscard]] std::string label(const std::vector<plinwark_doc::tables::Layout>& layouts) const;

    friend bool operator==(const Loc&, const Loc&) = default;
};

// One entity repair in a location.
struct Action {
    enum class Kind : std::uint8_t { Remove, Replace, Rehandle };
    Kind kind = Kind::Remove;
    // The entity removed or given a new handle; for Replace, the record's.
    Handle handle;
    // The complete replacement record (Replace only).
    std::optional<Entity> entity;

    static Action remove(Handle h) { return {Kind::Remove, h, std::nullopt}; }
    static Action rehandle(Handle h) { return {Kind::Rehandle, h, std::nullopt}; }
    static Action replace(Entity e) {
        const Handle h = e.handle;
        return {Kind::Replace, h, std::move(e)};
    }
};

// Carries the actions out in the location, in order. Each Rehandle takes its
// fresh handle from the seed first, also when the location does not exist.
void apply(Drawing& drawing, const Loc& loc, const std::vector<Action>& actions);

// What an audit found, and whether its repairs were kept.
struct Report {
    std::vector<Issue> issues;
    bool fixed = false;

    // The first 100 issue lines, "… and {n} more", the summary line and, for
    // issues not fixed, "Run AUDIT and answer Yes to fix them.", joined by
    // line feeds.
    [[nodiscard]] std::string message() const;
    // {errors, fixed, issues, message}; `fixed` is the number of issues
    // repaired (the issue count when fixed, else 0).
    [[nodiscard]] plinwark_support::json::Value to_json() const;
};

// Issue lines shown before the rest is summed up.
inline constexpr std::size_t MAX_ISSUE_LINES = 100;

// The handles of every entity of model space, the paper spaces and the
// block definitions.
[[nodiscard]] std::unordered_set<Handle> all_handles(const Drawing& drawing);

// Examines the whole drawing, repairs every fault found in place, and
// returns the findings in the order found.
[[nodiscard]] std::vector<Issue> repair(Drawing& drawing);

}  // namespace plinwark_engine::audit
