#include "plinwark_engine/cmd/registry.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include <fmt/format.h>

#include "cmd/draw.hpp"
#include "cmd/machines.hpp"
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
// A record is added to the table once its run function exists: every
// command of the table has one. Records of commands whose modules are not
// part of the program yet are written out with their run function (and,
// where they have one, their factory and own predicate) still missing and
// are left out until those are linked in.

using Records = std::vector<CommandSpec>;

void append(Records& out, Records records) {
    for (CommandSpec& spec : records) {
        if (spec.run != nullptr) out.push_back(std::move(spec));
    }
}

Records inline_aliases() {
    return {
        {.name = "aliasedit",
         .title = "Command Aliases",
         .params = "{file?: path to a .pgp alias file | text?: its contents, set?: {alias: command}, remove?: "
                   "[alias], clear?: bool} → {aliases, file, loaded, warnings}",
         .available = &always,
         .run = nullptr},  // file::pgp::run_aliasedit
        {.name = "reinit",
         .title = "Reinitialize",
         .params = "{file? | text?} (default: the alias file loaded last)",
         .available = &always,
         .run = nullptr},  // file::pgp::run_reinit
    };
}

Records inline_mesh_section() {
    return {
        {.name = "mesh.section",
         .title = "Create independent editable 2D section",
         .params = "{sourceKind:mesh|solid,sourceId,plane:XY|XZ|YZ,offsetMm,toleranceMm,tessellationToleranceMm?,"
                   "name?,expectedUid,expectedRevision}; source unchanged, new dirty metric polyline tab with "
                   "general holes",
         .available = nullptr,  // mesh_section::enabled
         .run = nullptr},       // mesh_section::run
        {.name = "mesh.section.commit",
         .title = "Open prepared independent section",
         .params = "{}; opaque native prepared section only",
         .available = nullptr,  // mesh_section::enabled
         .run = nullptr},       // mesh_section::commit
    };
}

Records inline_apply2d() {
    return {
        {.name = "tarko.apply2d",
         .title = "Apply TARKO AI 2D Proposal",
         .params = "{} — native reviewed/staged candidate only; no raw geometry or entity handles",
         .available = &has_doc,
         .run = nullptr,  // the AI proposal service's apply
         .modifies = true},
    };
}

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
         .run = nullptr},  // qselect::run_qselect
        {.name = "qselect.info",
         .title = "Quick Select Properties",
         .params = "{applyTo?: drawing|selection, type?} → object types with counts and the properties available "
                   "for `type`",
         .available = &has_doc,
         .run = nullptr},  // qselect::run_info
    };
}

Records inline_sketch_brush() {
    return {
        {.name = "sketch.brush",
         .title = "Outline brush",
         .params = "{mode:draw|reshape|smooth,tip:round|square,radius,strength:0..1,points:[[x,y],...],handle?,"
                   "expectedUid?,expectedRevision?}; drawing units; one undoable stroke",
         .available = &has_doc,
         .run = nullptr,  // sketch_brush::run
         .modifies = true},
    };
}

Records inline_overkill() {
    return {
        {.name = "overkill",
         .title = "Delete Duplicate Objects",
         .menu = {"Modify", "Delete Duplicate Objects"},
         .aliases = {"-overkill"},
         .params = "{handles? (default: the whole current space), tolerance? (0..1e6, default 1e-6), ignore?: "
                   "[color|layer|linetype|ltscale|lineweight|thickness|transparency|plotStyle], plines?: bool "
                   "(default true), partialOverlap?: bool (default true), endToEnd?: bool (default false), "
                   "associativity?: bool (keep associated objects, default true)} → {deleted, duplicates, "
                   "overlapping, segments}",
         .interactive = nullptr,  // OverkillM
         .available = &has_doc,
         .run = nullptr,  // overkill::run_overkill
         .modifies = true},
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
         .interactive = nullptr,  // IsodraftM
         .available = &always,
         .run = nullptr,  // settings::iso::run_isodraft
         .transparent = true},
        {.shortcut = "F5",
         .name = "isoplane",
         .title = "Isometric Plane",
         .params = "{plane?: \"left\"|\"top\"|\"right\"} (none: the next plane)",
         .interactive = nullptr,  // IsoplaneM
         .available = &always,
         .run = nullptr,  // settings::iso::run_isoplane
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
         .run = nullptr,  // settings::run_osnap
         .transparent = true},
        {.name = "dsettings",
         .title = "Drafting Settings...",
         .menu = {"Tools", "Drafting Settings..."},
         .aliases = {"ds", "se"},
         .params = "{snapunit?: [x,y], gridunit?: [x,y], polarang? (degrees), gridmajor?}",
         .available = &always,
         .run = nullptr,  // settings::run_dsettings
         .modifies = true},
        {.name = "setvar",
         .title = "Set Variable",
         .menu = {"Tools", "Inquiry", "Set Variable"},
         .aliases = {"set"},
         .params = "{name, value}",
         .interactive = nullptr,  // SetvarM, created with no variable name yet
         .available = &has_doc,
         .run = nullptr,  // settings::run_setvar
         .modifies = true,
         .transparent = true},
        {.name = "getvar",
         .title = "Get Variable",
         .params = "{name}",
         .available = &always,
         .run = nullptr},  // settings::run_getvar
        {.name = "sysvars", .title = "List System Variables", .params = "", .available = &always, .run = &run_sysvars},
    };
}

Records inline_options() {
    return {
        {.name = "options",
         .title = "Options...",
         .menu = {"Tools", "Options..."},
         .aliases = {"op", "preferences"},
         .params = "{reset?: bool, OSMODE?, PICKBOX?, APERTURE?, GRIPSIZE?, CURSORSIZE?, PICKFIRST?, PICKADD?, …: "
                   "any profile variable}",
         .available = &always,
         .run = nullptr},  // options::run_options
    };
}

Records inline_tolerance() {
    return {
        {.name = "tolerance",
         .title = "Tolerance...",
         .menu = {"Dimension", "Tolerance..."},
         .aliases = {"tol"},
         .params = "{at: [x,y], symbol?: position|concentricity|symmetry|parallelism|perpendicularity|angularity|"
                   "cylindricity|flatness|circularity|straightness|surfaceprofile|lineprofile|circularrunout|"
                   "totalrunout, tol1?: \"%%c0.1(M)\" | {value, diameter?, material?: M|L|S}, tol2?, datums?: "
                   "[\"A(M)\", \"B\", {letter, material?}] (up to 3), line2?: {symbol?, tol1?, tol2?, datums?}, "
                   "height? (projected zone), projected?, datumId?, rotation? (degrees), style? (dimension style; "
                   "default DIMSTYLE), text? (the frame string as in DXF, instead of the fields)}",
         .interactive = nullptr,  // ToleranceM
         .available = &has_doc,
         .run = nullptr,  // tolerance::run_tolerance
         .modifies = true},
    };
}

Records inline_lisp() {
    return {
        {.name = "appload",
         .title = "Load Application...",
         .menu = {"Tools", "Load Application..."},
         .aliases = {"ap"},
         .params = "{path: .lsp file} | {name, data: base64 | text} → {value?, error?}",
         .interactive = nullptr,  // ApploadM
         .available = &has_doc,
         .run = nullptr},  // lisp::run_appload
        {.name = "lisp",
         .title = "Evaluate LISP",
         .params = "{code: LISP source, inputs?: [answers to get… calls: numbers, strings, [x,y] points]} → {value "
                   "(printed as prin1), output: lines printed, error?}",
         .available = &has_doc,
         .run = nullptr},  // lisp::run_lisp
    };
}

// The basic drawing module. Every record needs an open drawing, modifies
// it, has a machine and no shortcut.
CommandSpec drawing(std::string_view name, std::string_view title, std::vector<std::string_view> menu,
                    std::vector<std::string_view> aliases, std::string_view params, CommandSpec::Factory factory,
                    CommandSpec::Run run) {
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

Records draw_module() {
    return {
        drawing("line", "Line", {"Draw", "Line"}, {"l"}, "{points: [[x,y],...], closed?: bool}", &draw::make_line,
                &draw::run_line),
        drawing("pline", "Polyline", {"Draw", "Polyline"}, {"pl"},
                "{vertices: [[x,y] | {p:[x,y], bulge, startWidth, endWidth}], closed?, width?}", nullptr,
                nullptr),  // run_pline, PlineM
        drawing("sketch.pen", "Polyline", {}, {},
                "{points:[[x,y],...],closed?:bool}; simple Pen uses private point staging and Enter/double-click to "
                "finish",
                nullptr, nullptr),  // run_pline, PlineM in its pen mode
        drawing("circle", "Circle", {"Draw", "Circle", "Center, Radius"}, {"c"},
                "{center, radius} | {center, diameter} | {p1, p2} | {p1, p2, p3}", nullptr,
                nullptr),  // run_circle, CircleM
        drawing("arc", "Arc", {"Draw", "Arc", "3 Points"}, {"a"},
                "{p1, p2, p3} | {center, radius, start, end (degrees)} | {start, center, end}", nullptr,
                nullptr),  // run_arc, SeqM of three points
        drawing("rectang", "Rectangle", {"Draw", "Rectangle"}, {"rec", "rectangle"},
                "{p1, p2 | dimensions: [l, w] (p2 picks the quadrant) | area + length|breadth, rotation? (deg), "
                "fillet?, chamfer?: [d1, d2], width?, elevation?, thickness?}",
                nullptr, nullptr),  // draw2::run_rectang2, RectM2
        drawing("polygon", "Polygon", {"Draw", "Polygon"}, {"pol"},
                "{sides, center, radius, inscribed?: bool, angle?: deg to a vertex (inscribed) or edge midpoint "
                "(default: bottom edge horizontal)} | {sides, edge: [[x,y],[x,y]]}",
                nullptr, nullptr),  // run_polygon, PolygonM
        drawing("ellipse", "Ellipse", {"Draw", "Ellipse", "Center"}, {"el"},
                "{center, major: [dx,dy], ratio, start?, end? (degrees)} | {isocircle: {center, radius | diameter, "
                "plane?}}",
                nullptr, nullptr),  // run_ellipse, EllipseM
        drawing("point", "Point", {"Draw", "Point", "Single Point"}, {"po"}, "{at: [x,y]} | {points: [...]}", nullptr,
                nullptr),  // run_point, PointM
        drawing("point.multiple", "Multiple Point", {"Draw", "Point", "Multiple Point"}, {}, "{points: [...]}", nullptr,
                nullptr),  // run_point, PointM in its multiple-point mode
        drawing("xline", "Construction Line", {"Draw", "Construction Line"}, {"xl"},
                "{base, through} | {base, angle (degrees)} | {base, hor|ver: true} | {vertex, start, end} (bisect) "
                "| {handle, distance, side} | {handle, through} (offset)",
                nullptr, nullptr),  // draw2::run_xline2, XlineM2
        drawing("ray", "Ray", {"Draw", "Ray"}, {}, "{base, through}", &draw::make_ray, &draw::run_ray),
        drawing("spline", "Spline", {"Draw", "Spline", "Fit Points"}, {"spl"},
                "{fit: [[x,y],...], closed?, knots?: chord|sqrt|uniform, startTangent?, endTangent? ([dx,dy]), "
                "tolerance?} | {control: [...], degree?} | {object: handle|true, handles?} (polyline to spline)",
                nullptr, nullptr),  // run_spline, SplineM
        drawing("donut", "Donut", {"Draw", "Donut"}, {"do", "doughnut"}, "{center, inside, outside}", nullptr,
                nullptr),  // run_donut, DonutM
        drawing("text", "Single Line Text", {"Draw", "Text", "Single Line Text"}, {"dt", "dtext"},
                "{at, text, height?, rotation? (degrees), justify?: L|C|R|M|TL|TC|TR|ML|MC|MR|BL|BC|BR}", nullptr,
                nullptr),  // run_text, TextM
        drawing("mtext", "Multiline Text", {"Draw", "Text", "Multiline Text..."}, {"t", "mt"},
                "{at, text, height?, width?, attach?: 1..9 | justify?: TL..BR, rotation?, style?, lineSpacing?, "
                "lineSpacingExact?, list?: bullet|number|lower|upper, indent?, firstIndent?, rightIndent?, tabs?: "
                "[..], align?: left|center|right|justify|distributed, columns?: {type: static|dynamic, count?, "
                "gutter?, height, heights?, reversed?}} (indents and tabs in text heights; width = one column)",
                nullptr, nullptr),  // run_mtext, MTextM
    };
}

// ---------------------------------------------------------------- module order

// One place in the table: a command module's record list or a group of
// records written out above. A module that is not part of the program yet
// has no list and contributes nothing; its records go in its place once it
// exists.
struct Slot {
    std::string_view source;
    Records (*records)();
};

constexpr std::array<Slot, 45> MODULE_ORDER{{
    {"file", nullptr},
    {"inline: aliasedit, reinit", &inline_aliases},
    {"audit", nullptr},
    {"tarko", nullptr},
    {"solid", nullptr},
    {"mesh", nullptr},
    {"inline: mesh.section, mesh.section.commit", &inline_mesh_section},
    {"inline: tarko.apply2d", &inline_apply2d},
    {"edit", nullptr},
    {"inline: qselect, qselect.info", &inline_qselect},
    {"selecttools", nullptr},
    {"view", nullptr},
    {"draw", &draw_module},
    {"draw2", nullptr},
    {"sketch_outline", nullptr},
    {"inline: sketch.brush", &inline_sketch_brush},
    {"material_workspace", nullptr},
    {"part_materials", nullptr},
    {"sketch_shapes", nullptr},
    {"photo_reference", nullptr},
    {"annotate", nullptr},
    {"mleader_edit", nullptr},
    {"annoscale", nullptr},
    {"hatch", nullptr},
    {"inline: overkill", &inline_overkill},
    {"blocks", nullptr},
    {"modify", nullptr},
    {"draworder", nullptr},
    {"array", nullptr},
    {"modify2", nullptr},
    {"groups", nullptr},
    {"gripcmds", nullptr},
    {"file::compare", nullptr},
    {"layer", nullptr},
    {"layout", nullptr},
    {"exchange", nullptr},
    {"props", nullptr},
    {"inquiry", nullptr},
    {"inline: drafting toggles and settings", &inline_settings},
    {"inline: options", &inline_options},
    {"utility", nullptr},
    {"table", nullptr},
    {"inline: tolerance", &inline_tolerance},
    {"constraints", nullptr},
    {"inline: appload, lisp", &inline_lisp},
}};

Records build() {
    Records out;
    for (const Slot& slot : MODULE_ORDER) {
        if (slot.records != nullptr) append(out, slot.records());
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
