#include "plinwark_engine/cmd/registry.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include <fmt/format.h>

#include "cmd/audit/audit.hpp"
#include "cmd/draw.hpp"
#include "cmd/draw/circle.hpp"
#include "cmd/draw/ellipse.hpp"
#include "cmd/draw/mtext.hpp"
#include "cmd/draw/pline.hpp"
#include "cmd/draw/shapes.hpp"
#include "cmd/draw/spline.hpp"
#include "cmd/draw/text.hpp"
#include "cmd/draworder.hpp"
#include "cmd/edit/edit.hpp"
#include "cmd/inquiry.hpp"
#include "cmd/machines.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/overkill.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/settings.hpp"
#include "plinwark_support/unicode.hpp"
#include "sysvars.hpp"

namespace plinwark_engine::cmd {

namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;

using Ran = std::expected<json::Value, EngineError>;

// ---------------------------------------------------------------- predicates

std::optional<std::string> always(const Session&) { return std::nullopt; }

std::optional<std::string> has_doc(const Session& session) {
    if (session.active_doc() == nullptr) return std::string("no drawing open");
    return std::nullopt;
}

CommandSpec drawing_command(std::string_view name, std::string_view title, std::vector<std::string_view> menu,
                            std::vector<std::string_view> aliases, std::string_view params,
                            CommandSpec::Factory factory, CommandSpec::Run run) {
    return {.name = name,
            .title = title,
            .menu = std::move(menu),
            .aliases = std::move(aliases),
            .params = params,
            .interactive = factory,
            .available = &has_doc,
            .run = run,
            .modifies = true};
}

std::optional<std::string> has_selection(const Session& session) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return std::string("no drawing open");
    if (doc->selection.empty()) return std::string("nothing selected");
    return std::nullopt;
}

CommandInfo CommandSpec::info(const Session& session) const {
    CommandInfo out;
    out.id = std::string(name);
    out.label = std::string(title);
    out.menu.assign(menu.begin(), menu.end());
    if (shortcut) out.shortcut = std::string(*shortcut);
    out.aliases.assign(aliases.begin(), aliases.end());
    out.params = std::string(params);
    out.interactive = interactive != nullptr;
    out.disabled_reason = unavailable(session);
    out.enabled = !out.disabled_reason.has_value();
    return out;
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_refedit(const Session&) {
    return machines::select_run("refedit", "REFEDIT", "Select reference");
}

namespace {

// ---------------------------------------------------------------- inline run functions

// One drafting flag of the session's settings: the parameter `on` sets it
// when it is a boolean, anything else flips it. The active drawing's
// revision goes up by one so that views showing the flag redraw.
Ran toggle(Session& session, const json::Value& params, bool Settings::*flag, std::string_view label) {
    bool& value = session.settings_mut().*flag;
    const json::Value* on = params.is_object() ? params.find("on") : nullptr;
    value = on != nullptr && on->is_bool() ? on->as_bool() : !value;
    session.touch();
    json::Value out = json::Value::object();
    out.set("on", value);
    out.set("message", fmt::format("<{} {}>", label, value ? "on" : "off"));
    return out;
}

struct ToggleFlag {
    bool Settings::*flag;
    std::string_view label;
};

// In the order of the toggle records.
constexpr std::array<ToggleFlag, 10> TOGGLES{{
    {&Settings::orthomode, "Ortho"},
    {&Settings::gridmode, "Grid"},
    {&Settings::snapmode, "Snap"},
    {&Settings::polarmode, "Polar"},
    {&Settings::otrack, "Object Snap Tracking"},
    {&Settings::dynmode, "Dynamic Input"},
    {&Settings::lwdisplay, "Lineweight"},
    {&Settings::transparencyDisplay, "Transparency"},
    {&Settings::qpmode, "Quick Properties"},
    {&Settings::selectionCycling, "Selection Cycling"},
}};

template <std::size_t I>
Ran run_toggle(Session& session, const json::Value& params) {
    return toggle(session, params, TOGGLES[I].flag, TOGGLES[I].label);
}

Ran run_sysvars(Session& session, const json::Value&) { return sysvars::list(session); }

constexpr std::string_view TOGGLE_PARAMS = "{on?: bool}";

// ---------------------------------------------------------------- record lists
//
// A record enters the table with its run function: every command of the
// table has one. Commands whose run functions are not part of the program
// yet have no record.

using Records = std::vector<CommandSpec>;

Records inline_settings() {
    return {
        {.shortcut = "F8",
         .name = "ortho",
         .title = "Ortho Mode",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<0>,
         .transparent = true},
        {.shortcut = "F7",
         .name = "grid",
         .title = "Grid Display",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<1>,
         .transparent = true},
        {.shortcut = "F9",
         .name = "snap",
         .title = "Snap Mode",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<2>,
         .transparent = true},
        {.shortcut = "F10",
         .name = "polar",
         .title = "Polar Tracking",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<3>,
         .transparent = true},
        {.shortcut = "F11",
         .name = "otrack",
         .title = "Object Snap Tracking",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<4>,
         .transparent = true},
        {.shortcut = "F12",
         .name = "dynmode",
         .title = "Dynamic Input",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<5>,
         .transparent = true},
        {.name = "lwdisplay",
         .title = "Show/Hide Lineweight",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<6>,
         .transparent = true},
        {.name = "transparencydisplay",
         .title = "Show/Hide Transparency",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<7>},
        {.name = "qpmode",
         .title = "Quick Properties",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<8>,
         .transparent = true},
        {.name = "selectioncycling",
         .title = "Selection Cycling",
         .params = TOGGLE_PARAMS,
         .available = &always,
         .run = &run_toggle<9>},
        {.name = "sysvars", .title = "List System Variables", .params = "", .available = &always, .run = &run_sysvars},
    };
}

// The basic drawing module: every record needs an open drawing, modifies
// it, has a machine and no shortcut.
CommandSpec drawing(std::string_view name, std::string_view title, std::vector<std::string_view> menu,
                    std::vector<std::string_view> aliases, std::string_view params, CommandSpec::Factory factory,
                    CommandSpec::Run run) {
    return drawing_command(name, title, std::move(menu), std::move(aliases), params, factory, run);
}

Records draw_module() {
    return {
        drawing("line", "Line", {"Draw", "Line"}, {"l"}, "{points: [[x,y],...], closed?: bool}", &draw::make_line,
                &draw::run_line),
        drawing("pline", "Polyline", {"Draw", "Polyline"}, {"pl"},
                "{vertices: [[x,y] | {p:[x,y], bulge, startWidth, endWidth}], closed?, width?}", &draw::make_pline,
                &draw::run_pline),
        drawing("sketch.pen", "Polyline", {}, {},
                "{points:[[x,y],...],closed?:bool}; simple Pen uses private point staging and Enter/double-click to "
                "finish",
                &draw::make_pen, &draw::run_pline),
        drawing("circle", "Circle", {"Draw", "Circle", "Center, Radius"}, {"c"},
                "{center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3}", &draw::make_circle,
                &draw::run_circle),
        drawing("arc", "Arc", {"Draw", "Arc", "3 Points"}, {"a"},
                "{p1, p2, p3} | {center, radius, start, end (degrees)} | {start, center, end}", &draw::make_arc,
                &draw::run_arc),
        drawing("rectang", "Rectangle", {"Draw", "Rectangle"}, {"rec", "rectangle"},
                "{p1, p2 | dimensions: [l, w] (p2 picks the quadrant) | area + length|breadth, rotation? (deg), "
                "fillet?, chamfer?: [d1, d2], width?, elevation?, thickness?}",
                &draw2::make_rectang, &draw2::run_rectang2),
        drawing("polygon", "Polygon", {"Draw", "Polygon"}, {"pol"},
                "{sides, center, radius, inscribed?: bool, angle?: deg to a vertex (inscribed) or edge midpoint "
                "(default: bottom edge horizontal)} | {sides, edge: [[x,y],[x,y]]}",
                &draw::make_polygon, &draw::run_polygon),
        drawing("ellipse", "Ellipse", {"Draw", "Ellipse", "Center"}, {"el"},
                "{center, major: [dx,dy], ratio, start?, end? (degrees)} | {isocircle: {center, radius | diameter, "
                "plane?}}",
                &draw::make_ellipse, &draw::run_ellipse),
        drawing("point", "Point", {"Draw", "Point", "Single Point"}, {"po"}, "{at: [x,y]} | {points: [...]}",
                &draw::make_point, &draw::run_point),
        drawing("point.multiple", "Multiple Point", {"Draw", "Point", "Multiple Point"}, {}, "{points: [...]}",
                &draw::make_point_multiple, &draw::run_point),
        drawing("xline", "Construction Line", {"Draw", "Construction Line"}, {"xl"},
                "{base, through} | {base, angle (degrees)} | {base, hor|ver: true} | {vertex, start, end} (bisect) | "
                "{handle, distance, side} | {handle, through} (offset)",
                &draw2::make_xline, &draw2::run_xline2),
        drawing("ray", "Ray", {"Draw", "Ray"}, {}, "{base, through}", &draw::make_ray, &draw::run_ray),
        drawing("spline", "Spline", {"Draw", "Spline", "Fit Points"}, {"spl"},
                "{fit: [[x,y],...], closed?, knots?: chord|sqrt|uniform, startTangent?, endTangent? ([dx,dy]), "
                "tolerance?} | {control: [...], degree?} | {object: handle|true, handles?} (polyline to spline)",
                &draw::make_spline, &draw::run_spline),
        drawing("donut", "Donut", {"Draw", "Donut"}, {"do", "doughnut"}, "{center, inside, outside}", &draw::make_donut,
                &draw::run_donut),
        drawing("text", "Single Line Text", {"Draw", "Text", "Single Line Text"}, {"dt", "dtext"},
                "{at, text, height?, rotation? (degrees), justify?: L|C|R|M|TL|TC|TR|ML|MC|MR|BL|BC|BR}",
                &draw::make_text_machine, &draw::run_text),
        drawing("mtext", "Multiline Text", {"Draw", "Text", "Multiline Text..."}, {"t", "mt"},
                "{at, text, height?, width?, attach?: 1..9 | justify?: TL..BR, rotation?, style?, lineSpacing?, "
                "lineSpacingExact?, list?: bullet|number|lower|upper, indent?, firstIndent?, rightIndent?, tabs?: "
                "[..], align?: left|center|right|justify|distributed, columns?: {type: static|dynamic, count?, "
                "gutter?, height, heights?, reversed?}} (indents and tabs in text heights; width = one column)",
                &draw::make_mtext, &draw::run_mtext),
    };
}

// ---------------------------------------------------------------- module order

// One place in the table: a command module or a group of records written
// out in the registry. A place whose records are not part of the program
// yet has no record list and contributes nothing; its records go in its
// place once they exist.
struct Slot {
    std::string_view source;
    Records (*records)() = nullptr;
};

constexpr std::array<Slot, 45> MODULE_ORDER{{
    {"file"},
    {"inline: aliasedit, reinit"},
    {"audit", &audit::specs},
    {"tarko"},
    {"solid"},
    {"mesh"},
    {"inline: mesh.section, mesh.section.commit"},
    {"inline: tarko.apply2d"},
    {"edit", &edit::specs},
    {"inline: qselect, qselect.info"},
    {"selecttools"},
    {"view"},
    {"draw", &draw_module},
    {"draw2", &draw2::specs},
    {"sketch_outline"},
    {"inline: sketch.brush"},
    {"material_workspace"},
    {"part_materials"},
    {"sketch_shapes"},
    {"photo_reference"},
    {"annotate"},
    {"mleader_edit"},
    {"annoscale"},
    {"hatch"},
    {"inline: overkill", &overkill::specs},
    {"blocks"},
    {"modify", &modify::specs},
    {"draworder", &draworder::specs},
    {"array"},
    {"modify2"},
    {"groups"},
    {"gripcmds"},
    {"file::compare"},
    {"layer"},
    {"layout"},
    {"exchange"},
    {"props"},
    {"inquiry", &inquiry::specs},
    {"inline: drafting toggles and settings", &inline_settings},
    {"inline: options"},
    {"utility"},
    {"table"},
    {"inline: tolerance"},
    {"constraints"},
    {"inline: appload, lisp"},
}};

Records build() {
    Records out;
    for (const Slot& slot : MODULE_ORDER) {
        if (slot.records == nullptr) continue;
        Records records = slot.records();
        out.insert(out.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    }
    return out;
}

// The program's table, built once by the first caller; concurrent first
// callers wait for it.
const Records& program_table() {
    static const Records table = build();
    return table;
}

}  // namespace

std::span<const CommandSpec> command_specs() { return program_table(); }

// The program's table lives as long as the process: the registry's handle
// only refers to it.
Registry::Registry() : table_(std::shared_ptr<const Records>(), &program_table()) {}

void Registry::set_table(Table table) {
    table_ = table != nullptr ? std::move(table) : Table(std::shared_ptr<const Records>(), &program_table());
}

void Registry::set_command_specs(std::vector<CommandSpec> specs) {
    table_ = std::make_shared<const Records>(std::move(specs));
}

const CommandSpec* Registry::find_command(std::string_view word) const {
    const std::string lower = unicode::ascii_lower(word);
    for (const CommandSpec& spec : *table_) {
        if (spec.name == lower) return &spec;
    }
    return nullptr;
}

std::string Registry::resolve_alias(std::string_view word) const {
    std::string lower = unicode::ascii_lower(word);
    if (find_command(lower) != nullptr) return lower;
    if (auto user = user_aliases_.user_alias(lower)) return std::move(*user);
    for (const CommandSpec& spec : *table_) {
        for (std::string_view alias : spec.aliases) {
            if (alias.size() == lower.size() && unicode::eq_ignore_ascii_case(alias, lower)) {
                return std::string(spec.name);
            }
        }
    }
    return lower;
}

}  // namespace plinwark_engine::cmd
