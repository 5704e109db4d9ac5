// Reading and listing system variables.

#include "sysvars.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plinwark_doc/anno_draw.hpp"
#include "plinwark_doc/dimstyle_json.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/doc_state.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/undoctl.hpp"
#include "plinwark_support/unicode.hpp"
#include "sysvars/convert.hpp"

namespace plinwark_engine::sysvars {

namespace {

using detail::real_json;
using plinwark_doc::Drawing;

Value flag(bool on) { return Value(on ? 1 : 0); }

Value pt2(plinwark_geom::Vec2 p) { return Value(Value::Array{real_json(p.x), real_json(p.y)}); }

Value pt3(plinwark_geom::Vec2 p) { return Value(Value::Array{real_json(p.x), real_json(p.y), Value(0.0)}); }

// Whether the active document has changes not saved: its drawing is not
// the one last saved or loaded; in the block editor, the outer document's
// drawing is not its saved one or the working drawing left its baseline.
bool modified(const DocState& doc) {
    if (doc.block_edit) {
        const BlockEdit& be = *doc.block_edit;
        bool outer_dirty = be.outer != nullptr && !ptr_eq(be.outer->drawing, be.outer->saved);
        return outer_dirty || !ptr_eq(doc.drawing, be.baseline);
    }
    return !ptr_eq(doc.drawing, doc.saved);
}

// The current annotation scale's paper units over its drawing units; 1 when
// the scale is unusable.
double anno_scale_value(const Drawing& d) {
    auto scale = plinwark_doc::current_anno_scale(d);
    double p = scale.paperUnits;
    double q = scale.drawingUnits;
    auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (!positive(p) || !positive(q) || !positive(q / p)) return 1.0;
    return 1.0 / (q / p);
}

// Extents of the current edit space as [x, y, 0.0]; `upper` picks the
// upper-right corner.
std::optional<Value> extents_corner(const Session& s, bool upper) {
    const Drawing* d = s.drawing();
    if (d == nullptr) return std::nullopt;
    auto layout = s.space();
    auto box = d->extents(layout ? plinwark_doc::Space::paper(*layout) : plinwark_doc::Space::model());
    return pt3(upper ? box.max : box.min);
}

using Reader = std::optional<Value> (*)(const Session&);

struct Entry {
    std::string_view name;
    Reader read;
};

const Settings& st(const Session& s) { return s.settings(); }

// Readers of the session variables in listing order, then the computed
// variables.
constexpr std::array<Entry, table::SESSION_VARS.size() + table::COMPUTED_VARS.size()> READERS{{
    {"OSMODE", [](const Session& s) -> std::optional<Value> { return Value(st(s).osmode); }},
    {"OSNAPHATCH", [](const Session& s) -> std::optional<Value> { return flag(st(s).osnaphatch); }},
    {"ANNOAUTOSCALE", [](const Session& s) -> std::optional<Value> { return Value(st(s).annoautoscale ? 4 : -4); }},
    {"ORTHOMODE", [](const Session& s) -> std::optional<Value> { return flag(st(s).orthomode); }},
    {"POLARMODE", [](const Session& s) -> std::optional<Value> { return Value(st(s).polarFlags); }},
    {"POLARANG",
     [](const Session& s) -> std::optional<Value> { return real_json(detail::to_degrees(st(s).polarang)); }},
    {"POLARADDANG",
     [](const Session& s) -> std::optional<Value> { return Value(format_angle_list(st(s).polaraddang)); }},
    {"POLARDIST", [](const Session& s) -> std::optional<Value> { return real_json(st(s).polardist); }},
    {"SNAPTYPE", [](const Session& s) -> std::optional<Value> { return flag(st(s).polarsnap); }},
    {"AUTOSNAP",
     [](const Session& s) -> std::optional<Value> {
         // Markers, magnet and tooltips are always on.
         return Value(37 + (st(s).polarmode ? 8 : 0) + (st(s).otrack ? 16 : 0));
     }},
    {"QNEWTEMPLATE",
     [](const Session& s) -> std::optional<Value> { return Value(s.environment().preferences().qnew_template()); }},
    {"GRIDMODE", [](const Session& s) -> std::optional<Value> { return flag(st(s).gridmode); }},
    {"SNAPMODE", [](const Session& s) -> std::optional<Value> { return flag(st(s).snapmode); }},
    {"SNAPSTYL", [](const Session& s) -> std::optional<Value> { return flag(st(s).isodraft); }},
    {"SNAPISOPAIR",
     [](const Session& s) -> std::optional<Value> { return Value(static_cast<unsigned>(st(s).isoplane)); }},
    {"SNAPUNIT", [](const Session& s) -> std::optional<Value> { return pt2(s.drafting_settings().snapunit); }},
    {"GRIDUNIT", [](const Session& s) -> std::optional<Value> { return pt2(s.drafting_settings().gridunit); }},
    {"UNDOCTL",
     [](const Session& s) -> std::optional<Value> {
         const DocState* doc = s.active_doc();
         if (doc == nullptr) return std::nullopt;
         return Value(undoctl_value(doc->undo_ctl));
     }},
    {"UNDOMARKS",
     [](const Session& s) -> std::optional<Value> {
         const DocState* doc = s.active_doc();
         if (doc == nullptr) return std::nullopt;
         return Value(static_cast<std::uint64_t>(undomarks(*doc)));
     }},
    {"GRIDMAJOR", [](const Session& s) -> std::optional<Value> { return Value(st(s).gridmajor); }},
    {"DYNDIGRIP", [](const Session& s) -> std::optional<Value> { return Value(st(s).dyndigrip); }},
    {"DYNDIVIS", [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).dyndivis}); }},
    {"DYNMODE", [](const Session& s) -> std::optional<Value> { return flag(st(s).dynmode); }},
    {"DYNPIFORMAT", [](const Session& s) -> std::optional<Value> { return flag(st(s).dynpiCartesian); }},
    {"DYNPICOORDS", [](const Session& s) -> std::optional<Value> { return flag(st(s).dynpiAbsolute); }},
    {"DYNPROMPT", [](const Session& s) -> std::optional<Value> { return flag(st(s).dynprompt); }},
    {"LWDISPLAY", [](const Session& s) -> std::optional<Value> { return flag(st(s).lwdisplay); }},
    {"PLOTTRANSPARENCYOVERRIDE",
     [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).plotTransparencyOverride}); }},
    {"SELECTSIMILARMODE", [](const Session& s) -> std::optional<Value> { return Value(st(s).selectsimilarmode); }},
    // Isolation is never saved with the drawing.
    {"OBJECTISOLATIONMODE", [](const Session&) -> std::optional<Value> { return Value(0); }},
    {"QPMODE", [](const Session& s) -> std::optional<Value> { return flag(st(s).qpmode); }},
    {"HIGHLIGHT", [](const Session& s) -> std::optional<Value> { return flag(st(s).highlight); }},
    {"SELECTIONEFFECT",
     [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).selectioneffect}); }},
    {"SELECTIONPREVIEW",
     [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).selectionpreview}); }},
    {"PREVIEWEFFECT", [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).previeweffect}); }},
    {"PREVIEWFILTER", [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).previewfilter}); }},
    {"GRIPS", [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).grips}); }},
    {"GRIPOBJLIMIT", [](const Session& s) -> std::optional<Value> { return Value(st(s).gripobjlimit); }},
    {"SELECTIONAREA", [](const Session& s) -> std::optional<Value> { return flag(st(s).selectionarea); }},
    {"WINDOWAREACOLOR",
     [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).windowareacolor}); }},
    {"CROSSINGAREACOLOR",
     [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).crossingareacolor}); }},
    {"SELECTIONAREAOPACITY",
     [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).selectionareaopacity}); }},
    {"PICKBOX", [](const Session& s) -> std::optional<Value> { return real_json(st(s).pickbox); }},
    {"APERTURE", [](const Session& s) -> std::optional<Value> { return real_json(st(s).aperture); }},
    {"PICKFIRST", [](const Session& s) -> std::optional<Value> { return flag(st(s).pickfirst); }},
    {"ACADLSPASDOC", [](const Session& s) -> std::optional<Value> { return flag(st(s).acadlspasdoc); }},
    {"PICKADD", [](const Session& s) -> std::optional<Value> { return flag(st(s).pickadd); }},
    {"PICKSTYLE", [](const Session& s) -> std::optional<Value> { return Value(unsigned{st(s).pickstyle}); }},
    {"GRIPSIZE", [](const Session& s) -> std::optional<Value> { return real_json(st(s).gripsize); }},
    {"CURSORSIZE", [](const Session& s) -> std::optional<Value> { return real_json(st(s).cursorsize); }},
    {"MAXARRAY", [](const Session& s) -> std::optional<Value> { return Value(st(s).maxarray); }},
    {"ZOOMFACTOR", [](const Session& s) -> std::optional<Value> { return Value(st(s).zoomfactor); }},
    {"LASTPOINT",
     [](const Session& s) -> std::
                              optional<Value> {
                                  return pt3(s.last_point().value_or(plinwark_geom::Vec2{0.0, 0.0}));
                              }},
    {"FONTALT", [](const Session& s) -> std::optional<Value> { return Value(s.environment().font_alt()); }},
    {"FONTFALLBACK", [](const Session& s) -> std::optional<Value> { return Value(s.environment().fallback_fonts()); }},
    {"SAVETIME",
     [](const Session& s) -> std::optional<Value> { return Value(s.environment().preferences().savetime()); }},
    {"SAVEFILEPATH",
     [](const Session& s) -> std::optional<Value> { return Value(s.environment().preferences().savefilepath()); }},
    // ---- computed
    {"CTAB",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const DocState* doc = s.active_doc();
                                  if (doc == nullptr) return Value("");
                                  if (doc->space.kind == plinwark_doc::Space::Kind::Model) return Value("Model");
                                  return Value(doc->space.layout);
                              }},
    {"DBMOD",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const DocState* doc = s.active_doc();
                                  return flag(doc != nullptr && modified(*doc));
                              }},
    {"EXTMIN", [](const Session& s) { return extents_corner(s, false); }},
    {"EXTMAX", [](const Session& s) { return extents_corner(s, true); }},
    {"ANGBASE",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const Drawing* d = s.drawing();
                                  if (d == nullptr) return std::nullopt;
                                  return real_json(detail::to_degrees(d->header.f64("ANGBASE", 0.0)));
                              }},
    {"DWGNAME",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const DocState* doc = s.active_doc();
                                  return Value(doc != nullptr ? doc->name : std::string());
                              }},
    {"VIEWCTR",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const DocState* doc = s.active_doc();
                                  if (doc == nullptr) return std::nullopt;
                                  return pt3(doc->view().center);
                              }},
    {"VIEWSIZE",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const DocState* doc = s.active_doc();
                                  if (doc == nullptr) return std::nullopt;
                                  return real_json(doc->view().height);
                              }},
    {"CMDNAMES",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const Running* r = s.running();
                                  return Value(r != nullptr ? detail::ascii_upper(r->name) : std::string());
                              }},
    {"BLOCKEDITOR",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const DocState* doc = s.active_doc();
                                  return flag(doc != nullptr && doc->block_edit.has_value());
                              }},
    {"CANNOSCALEVALUE",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const Drawing* d = s.drawing();
                                  if (d == nullptr) return std::nullopt;
                                  return real_json(anno_scale_value(*d));
                              }},
    {"CONSTRAINTINFER",
     [](const Session& s) -> std::
                              optional<Value> {
                                  const Drawing* d = s.drawing();
                                  if (d == nullptr) return std::nullopt;
                                  return flag(d->parametric.settings.infer);
                              }},
    {"TRANSPARENCYDISPLAY", [](const Session& s) -> std::optional<Value> { return flag(st(s).transparencyDisplay); }},
}};

// The first entries follow the listing order of the session variables.
constexpr bool readers_in_listing_order() {
    for (std::size_t i = 0; i < table::SESSION_VARS.size(); ++i)
        if (READERS[i].name != table::SESSION_VARS[i]) return false;
    for (std::size_t i = 0; i < table::COMPUTED_VARS.size(); ++i)
        if (READERS[table::SESSION_VARS.size() + i].name != table::COMPUTED_VARS[i]) return false;
    return true;
}
static_assert(readers_in_listing_order());

const Entry* reader(std::string_view name) {
    auto it = std::ranges::find(READERS, name, &Entry::name);
    return it == READERS.end() ? nullptr : &*it;
}

// A drafting variable read from the header by its kind's rules.
Value drafting_value(const table::DraftVar& var, const plinwark_doc::header::Header& header) {
    using table::Kind;
    const auto* stored = header.get(var.name);
    switch (var.kind) {
        case Kind::Choice:
        case Kind::IntRange: {
            std::optional<std::int64_t> i = stored != nullptr ? stored->as_i64() : std::nullopt;
            return Value(i.value_or(var.fallback.integer));
        }
        case Kind::Distance:
        case Kind::Real:
        case Kind::Angle: {
            bool metric = header.i64("MEASUREMENT", 0) == 1;
            double v = header.f64(var.name, var.fallback.number(metric));
            return real_json(var.kind == Kind::Angle ? detail::to_degrees(v) : v);
        }
        case Kind::HatchName:
        case Kind::BlockName:
        case Kind::ReadOnlyText:
            break;
    }
    if (stored != nullptr && stored->if_str() != nullptr) return Value(*stored->if_str());
    return Value(var.fallback.text);
}

// A dimension variable read from the current dimension style.
std::optional<Value> dim_value(std::string_view key, const Drawing& d) {
    std::string style_name = d.header.str("DIMSTYLE", "Standard");
    const auto* style = d.dim_style(style_name);
    if (style == nullptr) return std::nullopt;
    Value record = plinwark_support::json::to_value(*style);
    const Value* member = record.find(key);
    if (member == nullptr) return std::nullopt;
    return *member;
}

}  // namespace

namespace detail {

std::string normalize(std::string_view name) { return ascii_upper(plinwark_support::unicode::trim(name)); }

}  // namespace detail

std::optional<Value> get(const Session& session, std::string_view name) {
    std::string n = detail::normalize(name);
    if (const Entry* e = reader(n)) return e->read(session);
    const Drawing* d = session.drawing();
    if (d == nullptr) return std::nullopt;
    if (const auto* var = table::drafting(n)) return drafting_value(*var, d->header);
    // The header's own lookup drops leading "$" characters.
    if (const auto* stored = d->header.get(n)) return detail::hval_json(*stored);
    if (auto key = table::dim_key(n)) return dim_value(*key, *d);
    return std::nullopt;
}

Value list(const Session& session) {
    Value out = Value::object();
    for (std::string_view name : table::SESSION_VARS)
        if (auto v = get(session, name)) out.set(std::string(name), std::move(*v));

    if (const Drawing* d = session.drawing()) {
        for (const auto& [name, value] : d->header.vars) {
            if (name == "ANGBASE" || name == "SNAPUNIT" || name == "GRIDUNIT") {
                out.set(name, get(session, name).value_or(Value(nullptr)));
                continue;
            }
            // The program's own bookkeeping variables are not for the user.
            if (name.size() > 8 && name.starts_with("PLINWARK_")) continue;
            out.set(name, detail::hval_json(value));
        }
    }

    auto add_missing = [&](std::string_view name) {
        if (out.find(name) != nullptr) return;
        if (auto v = get(session, name)) out.set(std::string(name), std::move(*v));
    };
    add_missing("TRANSPARENCYDISPLAY");
    for (const auto& var : table::DRAFTING_VARS) add_missing(var.name);
    for (const auto& [name, key] : table::DIM_VARS) add_missing(name);
    return out;
}

bool is_read_only(std::string_view name) {
    std::string n = detail::normalize(name);
    if (std::ranges::find(table::READ_ONLY_VARS, n) != table::READ_ONLY_VARS.end()) return true;
    const auto* var = table::drafting(n);
    return var != nullptr && var->kind == table::Kind::ReadOnlyText;
}

}  // namespace plinwark_engine::sysvars
