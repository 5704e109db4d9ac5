#include "plinwark_engine/cmd/registry.hpp"

#include <algorithm>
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
#include "cmd/exchange.hpp"
#include "cmd/inquiry.hpp"
#include "cmd/machines.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/overkill.hpp"
#include "cmd/registry_slots.hpp"
#include "cmd/settings.hpp"
#include "cmd/slots/slots.hpp"
#include "cmd/view/view.hpp"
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

// A command name fixed at compile time, for the run functions below.
template <std::size_t N>
struct Word {
    char text[N];
    constexpr Word(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT(google-explicit-constructor)
};

// The run function of a record whose subsystem is not part of the program
// yet: it refuses with a plain message and changes nothing.
template <Word UPPER>
Ran not_yet(Session&, const json::Value&) {
    return std::unexpected(EngineError::message(fmt::format("{} is not available yet", UPPER.text)));
}

constexpr std::string_view TOGGLE_PARAMS = "{on?: bool}";

// ---------------------------------------------------------------- record lists
//
// A record enters the table with its run function: every command of the
// table has one. Commands whose run functions are not part of the program
// yet have no record; the records written out here whose subsystem is not
// built yet refuse with "{NAME} is not available yet".

using Records = std::vector<CommandSpec>;

// The user alias file: aliasedit edits or loads it, reinit reloads it.
// Missing: the alias file reader and its run functions run_aliasedit and
// run_reinit.
Records inline_aliases() {
    return {
        {.name = "aliasedit",
         .title = "Command Aliases",
         .params = "{file?: path to a .pgp alias file | text?: its contents, set?: {alias: command}, remove?: [alias], "
                   "clear?: bool} → {aliases, file, loaded, warnings}",
         .available = &always,
         .run = &not_yet<"ALIASEDIT">},
        {.name = "reinit",
         .title = "Reinitialize",
         .params = "{file? | text?} (default: the alias file loaded last)",
         .available = &always,
         .run = &not_yet<"REINIT">},
    };
}

// Missing: the mesh-section predicate and its run functions run and commit
// (mesh.section, mesh.section.commit); the reviewed-proposal step of
// tarko.apply2d; the outline brush stroke of sketch.brush. Their places in
// the table are the slots "inline: mesh.section, mesh.section.commit",
// "inline: tarko.apply2d" and "inline: sketch.brush".

// Quick select. Missing: run_qselect and run_info.
Records inline_qselect() {
    return {
        {.name = "qselect",
         .title = "Quick Select...",
         .menu = {"Edit", "Quick Select..."},
         .aliases = {"qs"},
         .params = "{type?: \"Line\"|\"Circle\"|..., property?, operator?: \"=\"|\"!=\"|\">\"|\"<\"|\"*\" "
                   "(wildcard), value?, mode?: new|append|exclude, applyTo?: drawing|selection, layer?, color?} → "
                   "selected handles",
         .available = &has_doc,
         .run = &not_yet<"QSELECT">},
        {.name = "qselect.info",
         .title = "Quick Select Properties",
         .params = "{applyTo?: drawing|selection, type?} → object types with counts and the properties available for "
                   "`type`",
         .available = &has_doc,
         .run = &not_yet<"QSELECT.INFO">},
    };
}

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
        {.name = "isodraft",
         .title = "Isometric Drafting",
         .params = "{on?: bool, plane?: \"left\"|\"top\"|\"right\"|\"orthographic\"} (neither: toggle)",
         .interactive = &settings::iso::make_isodraft,
         .available = &always,
         .run = &settings::iso::run_isodraft,
         .transparent = true},
        {.shortcut = "F5",
         .name = "isoplane",
         .title = "Isometric Plane",
         .params = "{plane?: \"left\"|\"top\"|\"right\"} (none: the next plane)",
         .interactive = &settings::iso::make_isoplane,
         .available = &always,
         .run = &settings::iso::run_isoplane,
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
        {.shortcut = "F3",
         .name = "osnap",
         .title = "Object Snap",
         .aliases = {"os", "ddosnap"},
         .params = "{on?: bool, modes?: [\"end\",\"mid\",...] | osmode?: n}",
         .available = &always,
         .run = &settings::run_osnap,
         .transparent = true},
        {.name = "dsettings",
         .title = "Drafting Settings...",
         .menu = {"Tools", "Drafting Settings..."},
         .aliases = {"ds", "se"},
         .params = "{snapunit?: [x,y], gridunit?: [x,y], polarang? (degrees), gridmajor?}",
         .available = &always,
         .run = &settings::run_dsettings,
         .modifies = true},
        {.name = "setvar",
         .title = "Set Variable",
         .menu = {"Tools", "Inquiry", "Set Variable"},
         .aliases = {"set"},
         .params = "{name, value}",
         .interactive = &settings::make_setvar,
         .available = &has_doc,
         .run = &settings::run_setvar,
         .modifies = true,
         .transparent = true},
        {.name = "getvar",
         .title = "Get Variable",
         .params = "{name}",
         .available = &always,
         .run = &settings::run_getvar},
        {.name = "sysvars", .title = "List System Variables", .params = "", .available = &always, .run = &run_sysvars},
    };
}

// Missing: run_options and the options profile.
Records inline_options() {
    return {
        {.name = "options",
         .title = "Options...",
         .menu = {"Tools", "Options..."},
         .aliases = {"op", "preferences"},
         .params = "{reset?: bool, OSMODE?, PICKBOX?, APERTURE?, GRIPSIZE?, CURSORSIZE?, PICKFIRST?, PICKADD?, …: any "
                   "profile variable}",
         .available = &always,
         .run = &not_yet<"OPTIONS">},
    };
}

// Missing: ToleranceM and the geometric tolerance frame operation.
Records inline_tolerance() {
    return {
        {.name = "tolerance",
         .title = "Tolerance...",
         .menu = {"Dimension", "Tolerance..."},
         .aliases = {"tol"},
         .params =
             "{at: [x,y], symbol?: position|concentricity|symmetry|parallelism|perpendicularity|angularity|"
             "cylindricity|flatness|circularity|straightness|surfaceprofile|lineprofile|circularrunout|"
             "totalrunout, tol1?: \"%%c0.1(M)\" | {value, diameter?, material?: M|L|S}, tol2?, datums?: "
             "[\"A(M)\", \"B\", {letter, material?}] (up to 3), line2?: {symbol?, tol1?, tol2?, datums?}, height? "
             "(projected zone), projected?, datumId?, rotation? (degrees), style? (dimension style; default "
             "DIMSTYLE), text? (the frame string as in DXF, instead of the fields)}",
         .available = &has_doc,
         .run = &not_yet<"TOLERANCE">,
         .modifies = true},
    };
}

// Missing: the Lisp interpreter, ApploadM, run_appload and run_lisp.
Records inline_lisp() {
    return {
        {.name = "appload",
         .title = "Load Application...",
         .menu = {"Tools", "Load Application..."},
         .aliases = {"ap"},
         .params = "{path: .lsp file} | {name, data: base64 | text} → {value?, error?}",
         .available = &has_doc,
         .run = &not_yet<"APPLOAD">},
        {.name = "lisp",
         .title = "Evaluate LISP",
         .params = "{code: LISP source, inputs?: [answers to get… calls: numbers, strings, [x,y] points]} → {value "
                   "(printed as prin1), output: lines printed, error?}",
         .available = &has_doc,
         .run = &not_yet<"LISP">},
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

// The places of the table in table order. A module not part of the program
// yet answers an empty list; its source file under cmd/slots names its
// records and their targets. The places without a list are the file
// commands (new, open, close, closeall, qsave, saveas, document.switch,
// document.bytes, and script with ScriptM), drawing comparison (compare with
// CompareM, compare.next and compare.previous stepping by +1 and -1,
// compareclose), and the records written out here whose predicates and
// operations are missing (named above).
constexpr std::array<ModuleSlot, 45> MODULE_ORDER{{
    {"file"},
    {"inline: aliasedit, reinit", &inline_aliases},
    {"audit", &audit::specs},
    {"tarko", &tarko::specs},
    {"solid", &plinwark_engine::solid::specs},
    {"mesh", &plinwark_engine::mesh::specs},
    {"inline: mesh.section, mesh.section.commit"},
    {"inline: tarko.apply2d"},
    {"edit", &edit::specs},
    {"inline: qselect, qselect.info", &inline_qselect},
    {"selecttools", &selecttools::specs},
    {"view", &view::specs},
    {"draw", &draw_module},
    {"draw2", &draw2::specs},
    {"sketch_outline", &sketch_outline::specs},
    {"inline: sketch.brush"},
    {"material_workspace", &material_workspace::specs},
    {"part_materials", &part_materials::specs},
    {"sketch_shapes", &sketch_shapes::specs},
    {"photo_reference", &photo_reference::specs},
    {"annotate", &annotate::specs},
    {"mleader_edit", &mleader_edit::specs},
    {"annoscale", &annoscale::specs},
    {"hatch", &hatch::specs},
    {"inline: overkill", &overkill::specs},
    {"blocks", &blocks::specs},
    {"modify", &modify::specs},
    {"draworder", &draworder::specs},
    {"array", &array::specs},
    {"modify2", &modify2::specs},
    {"groups", &groups::specs},
    {"gripcmds", &gripcmds::specs},
    {"file::compare"},
    {"layer", &layer::specs},
    {"layout", &layout::specs},
    {"exchange", &exchange::specs},
    {"props", &props::specs},
    {"inquiry", &inquiry::specs},
    {"inline: drafting toggles and settings", &inline_settings},
    {"inline: options", &inline_options},
    {"utility", &utility::specs},
    {"table", &table::specs},
    {"inline: tolerance", &inline_tolerance},
    {"constraints", &constraints::specs},
    {"inline: appload, lisp", &inline_lisp},
}};

Records build() {
    Records out;
    for (const ModuleSlot& slot : MODULE_ORDER) {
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

std::span<const ModuleSlot> module_slots() { return MODULE_ORDER; }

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
