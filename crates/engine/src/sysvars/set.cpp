// Writing system variables: the rules of the session variables, the
// drafting variables and the header variables.
//
// Every rule is checked before anything is stored, so a refused value
// changes nothing; in particular the drawing is only made unique (which
// marks the document as changed) once the value has been accepted.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "cmd/params.hpp"
#include "plinwark_doc/anno_draw.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/library.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"
#include "sysvars.hpp"
#include "sysvars/convert.hpp"

namespace plinwark_engine::sysvars {

namespace {

using plinwark_doc::header::HVal;
using Result = std::expected<void, EngineError>;
using Type = Value::Type;

constexpr std::string_view SETVAR = "setvar";
constexpr std::string_view MSG_DRAWING_UNITS =
    "Drawing units cannot be reinterpreted while solids or meshes exist; change the 3D display units instead";
constexpr std::string_view MSG_ISOLATION =
    "OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet";
// Longest block name INSNAME takes, in characters.
constexpr std::size_t MAX_BLOCK_NAME_CHARS = 255;
// Reals with a smaller magnitude and no fraction may go into an integer
// header variable.
constexpr double WHOLE_LIMIT = 1e15;
// POLARDIST stays below this.
constexpr double POLARDIST_LIMIT = 1e12;
// SAVETIME is at most ten hours.
constexpr double SAVETIME_MAX = 600.0;
// Object snap modes live in the lowest 15 bits; 32768 (snaps off) and
// higher bits are dropped.
constexpr std::uint64_t OSMODE_MASK = 0x7FFF;

Result fail(EngineError e) { return std::unexpected(std::move(e)); }

Result bad(std::string_view name) {
    return fail(EngineError::invalid_params(std::string(SETVAR), fmt::format("invalid value for {}", name)));
}

Result bad_rule(std::string_view name, std::string_view rule) {
    return fail(EngineError::invalid_params(std::string(SETVAR), fmt::format("invalid value for {} ({})", name, rule)));
}

Result read_only(std::string_view name) {
    return fail(EngineError::invalid_params(std::string(SETVAR), fmt::format("{} is read-only", name)));
}

// Writes one header variable of the active drawing, copying the drawing
// first when it is shared.
Result write_header(Session& s, std::string_view name, HVal value) {
    auto d = s.doc_mut();
    if (!d) return fail(d.error());
    (*d)->header.set(name, std::move(value));
    return {};
}

// ---- session variables

struct FlagRule {
    std::string_view name;
    bool Settings::*field;
};

constexpr std::array<FlagRule, 14> FLAGS{{
    {"ORTHOMODE", &Settings::orthomode},
    {"GRIDMODE", &Settings::gridmode},
    {"SNAPMODE", &Settings::snapmode},
    {"OSNAPHATCH", &Settings::osnaphatch},
    {"DYNMODE", &Settings::dynmode},
    {"DYNPROMPT", &Settings::dynprompt},
    {"LWDISPLAY", &Settings::lwdisplay},
    {"HIGHLIGHT", &Settings::highlight},
    {"PICKFIRST", &Settings::pickfirst},
    {"PICKADD", &Settings::pickadd},
    {"ACADLSPASDOC", &Settings::acadlspasdoc},
    {"SELECTIONAREA", &Settings::selectionarea},
    {"DYNPIFORMAT", &Settings::dynpiCartesian},
    {"DYNPICOORDS", &Settings::dynpiAbsolute},
}};

struct IntRule {
    std::string_view name;
    std::int64_t min;
    std::int64_t max;
    void (*apply)(Settings&, std::int64_t);
};

template <class T>
T narrow(std::int64_t v) {
    return static_cast<T>(v);
}

constexpr std::int64_t ANY_MIN = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t ANY_MAX = std::numeric_limits<std::int64_t>::max();

constexpr std::array<IntRule, 22> INTS{{
    {"QPMODE", ANY_MIN, ANY_MAX, [](Settings& s, std::int64_t v) { s.qpmode = v > 0; }},
    {"ANNOAUTOSCALE", -4, 4, [](Settings& s, std::int64_t v) { s.annoautoscale = v > 0; }},
    {"SNAPTYPE", 0, 1, [](Settings& s, std::int64_t v) { s.polarsnap = v == 1; }},
    {"SNAPSTYL", 0, 1, [](Settings& s, std::int64_t v) { s.isodraft = v == 1; }},
    {"SNAPISOPAIR", 0, 2, [](Settings& s, std::int64_t v) { s.isoplane = narrow<IsoPlane>(v); }},
    {"GRIPS", 0, 2, [](Settings& s, std::int64_t v) { s.grips = narrow<std::uint8_t>(v); }},
    {"PLOTTRANSPARENCYOVERRIDE", 0, 2,
     [](Settings& s, std::int64_t v) { s.plotTransparencyOverride = narrow<std::uint8_t>(v); }},
    {"DYNDIVIS", 0, 2, [](Settings& s, std::int64_t v) { s.dyndivis = narrow<std::uint8_t>(v); }},
    {"PREVIEWEFFECT", 0, 2, [](Settings& s, std::int64_t v) { s.previeweffect = narrow<std::uint8_t>(v); }},
    {"SELECTIONEFFECT", 0, 1, [](Settings& s, std::int64_t v) { s.selectioneffect = narrow<std::uint8_t>(v); }},
    {"SELECTIONPREVIEW", 0, 3, [](Settings& s, std::int64_t v) { s.selectionpreview = narrow<std::uint8_t>(v); }},
    {"PICKSTYLE", 0, 3, [](Settings& s, std::int64_t v) { s.pickstyle = narrow<std::uint8_t>(v); }},
    {"POLARMODE", 0, 15, [](Settings& s, std::int64_t v) { s.polarFlags = narrow<std::uint32_t>(v); }},
    {"DYNDIGRIP", 0, 31, [](Settings& s, std::int64_t v) { s.dyndigrip = narrow<std::uint32_t>(v); }},
    {"PREVIEWFILTER", 0, 63, [](Settings& s, std::int64_t v) { s.previewfilter = narrow<std::uint8_t>(v); }},
    // Only polar tracking (8) and object snap tracking (16) are kept; the
    // marker, magnet and tooltip bits always read as on.
    {"AUTOSNAP", 0, 63,
     [](Settings& s, std::int64_t v) {
         s.polarmode = (v & 8) != 0;
         s.otrack = (v & 16) != 0;
     }},
    {"SELECTIONAREAOPACITY", 0, 100,
     [](Settings& s, std::int64_t v) { s.selectionareaopacity = narrow<std::uint8_t>(v); }},
    {"ZOOMFACTOR", 3, 100, [](Settings& s, std::int64_t v) { s.zoomfactor = narrow<std::uint32_t>(v); }},
    {"SELECTSIMILARMODE", 0, 255, [](Settings& s, std::int64_t v) { s.selectsimilarmode = narrow<std::uint32_t>(v); }},
    {"WINDOWAREACOLOR", 1, 255, [](Settings& s, std::int64_t v) { s.windowareacolor = narrow<std::uint8_t>(v); }},
    {"CROSSINGAREACOLOR", 1, 255, [](Settings& s, std::int64_t v) { s.crossingareacolor = narrow<std::uint8_t>(v); }},
    {"GRIPOBJLIMIT", 0, 32767, [](Settings& s, std::int64_t v) { s.gripobjlimit = narrow<std::uint32_t>(v); }},
}};

// Reals pulled into a range without refusal.
struct ClampRule {
    std::string_view name;
    double min;
    double max;
    void (*apply)(Settings&, double);
};

constexpr std::array<ClampRule, 6> CLAMPS{{
    {"PICKBOX", 0.0, 50.0, [](Settings& s, double v) { s.pickbox = v; }},
    {"APERTURE", 1.0, 50.0, [](Settings& s, double v) { s.aperture = v; }},
    {"CURSORSIZE", 1.0, 100.0, [](Settings& s, double v) { s.cursorsize = v; }},
    {"GRIPSIZE", 1.0, 255.0, [](Settings& s, double v) { s.gripsize = v; }},
    {"GRIDMAJOR", 1.0, 100.0, [](Settings& s, double v) { s.gridmajor = static_cast<std::uint32_t>(std::trunc(v)); }},
    {"MAXARRAY", 100.0, 10'000'000.0,
     [](Settings& s, double v) { s.maxarray = static_cast<std::uint64_t>(std::trunc(v)); }},
}};

// SNAPUNIT and GRIDUNIT: a point with z 0 in the drawing header.
Result set_spacing(Session& s, std::string_view name, const Value& v, bool zero_allowed) {
    auto p = as_pt(v);
    auto ok = [&](double c) { return std::isfinite(c) && (zero_allowed ? c >= 0.0 : c > 0.0); };
    if (!p || !ok(p->x) || !ok(p->y)) return bad(name);
    return write_header(s, name, HVal::point({p->x, p->y, 0.0}));
}

// An angle typed as text in the drawing's angular units (no base angle or
// direction applied), or any other value as degrees; radians in [0, 2pi).
std::optional<double> angle_value(const Session& s, const Value& v) {
    double radians = 0.0;
    if (v.is_string()) {
        auto parsed = units::parse_units(v.as_string(), s.angle_settings().units);
        if (!parsed) return std::nullopt;
        radians = parsed->radians;
    } else {
        auto degrees = as_f64(v);
        if (!degrees) return std::nullopt;
        radians = detail::to_radians(*degrees);
    }
    if (!std::isfinite(radians)) return std::nullopt;
    return detail::normalize_angle(radians);
}

// The variables with rules of their own. None when the name is not
// one of them.
std::optional<Result> set_special(Session& s, std::string_view n, const Value& v) {
    if (auto it = std::ranges::find(FLAGS, n, &FlagRule::name); it != FLAGS.end()) {
        auto on = as_bool(v);
        if (!on) return bad(n);
        s.settings_mut().*(it->field) = *on;
        return Result{};
    }
    if (auto it = std::ranges::find(INTS, n, &IntRule::name); it != INTS.end()) {
        auto i = as_i(v);
        if (!i || *i < it->min || *i > it->max) return bad(n);
        it->apply(s.settings_mut(), *i);
        return Result{};
    }
    if (auto it = std::ranges::find(CLAMPS, n, &ClampRule::name); it != CLAMPS.end()) {
        auto f = as_f64(v);
        if (!f) return bad(n);
        it->apply(s.settings_mut(), std::clamp(*f, it->min, it->max));
        return Result{};
    }

    if (n == "OBJECTISOLATIONMODE") {
        // Isolation is never saved with the drawing: 0 is all there is.
        auto i = as_i(v);
        if (i == 0) return Result{};
        if (i == 1) return fail(EngineError::message(std::string(MSG_ISOLATION)));
        return bad(n);
    }
    if (n == "CONSTRAINTINFER") {
        auto on = as_bool(v);
        if (!on) return bad(n);
        auto d = s.doc_mut();
        if (!d) return fail(d.error());
        (*d)->parametric.settings.infer = *on;
        return Result{};
    }
    if (n == "TRANSPARENCYDISPLAY") {
        auto i = table::int_value(v);
        if (!i || (*i != 0 && *i != 1)) return bad_rule(n, "0 or 1");
        s.settings_mut().transparencyDisplay = *i == 1;
        return Result{};
    }
    if (n == "OSMODE") {
        // Only non-negative integers: no flags, reals or negative numbers.
        std::optional<std::uint64_t> raw;
        if (v.type() == Type::UInt)
            raw = v.as_uint();
        else if (v.is_string())
            raw = detail::decimal_u64(plinwark_support::unicode::trim(v.as_string()));
        if (!raw) return bad(n);
        s.settings_mut().osmode = static_cast<std::uint32_t>(*raw & OSMODE_MASK);
        return Result{};
    }
    if (n == "POLARANG") {
        auto f = as_f64(v);
        if (!f || !(*f > 0.0)) return bad(n);
        s.settings_mut().polarang = detail::to_radians(*f);
        return Result{};
    }
    if (n == "POLARDIST") {
        auto f = as_f64(v);
        if (!f || *f < 0.0 || *f >= POLARDIST_LIMIT) return bad(n);
        s.settings_mut().polardist = *f;
        return Result{};
    }
    if (n == "SAVETIME") {
        auto f = as_f64(v);
        if (!f || *f < 0.0 || *f > SAVETIME_MAX) return bad(n);
        s.environment().preferences().set_savetime(static_cast<std::uint32_t>(std::round(*f)));
        return Result{};
    }
    if (n == "POLARADDANG") {
        std::string text;
        if (v.is_string())
            text = v.as_string();
        else if (v.is_number())
            text = plinwark_support::json::print(v);
        else
            return bad(n);
        auto angles = parse_angle_list(text);
        if (!angles) return bad(n);
        s.settings_mut().polaraddang = std::move(*angles);
        return Result{};
    }
    if (n == "SNAPUNIT") return set_spacing(s, n, v, false);
    if (n == "GRIDUNIT") return set_spacing(s, n, v, true);
    if (n == "ANGBASE") {
        auto radians = angle_value(s, v);
        if (!radians) return bad(n);
        return write_header(s, "ANGBASE", HVal::real(*radians));
    }
    if (n == "CANNOSCALE") {
        if (!v.is_string()) return bad(n);
        return set_current_anno_scale(s, v.as_string());
    }
    if (n == "CANNOSCALEVALUE") return read_only(n);

    using Setter = void (*)(Environment&, std::string_view);
    constexpr std::array<std::pair<std::string_view, Setter>, 4> TEXT_STORES{{
        {"FONTALT", [](Environment& e, std::string_view t) { e.set_font_alt(t); }},
        {"FONTFALLBACK", [](Environment& e, std::string_view t) { e.set_fallback_fonts(t); }},
        {"QNEWTEMPLATE", [](Environment& e, std::string_view t) { e.preferences().set_qnew_template(t); }},
        {"SAVEFILEPATH", [](Environment& e, std::string_view t) { e.preferences().set_savefilepath(t); }},
    }};
    for (const auto& [name, setter] : TEXT_STORES) {
        if (n != name) continue;
        if (!v.is_string()) return bad(n);
        setter(s.environment(), v.as_string());
        return Result{};
    }
    return std::nullopt;
}

// ---- drafting variables

std::size_t char_count(std::string_view text) {
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Result set_drafting(Session& s, const table::DraftVar& var, const Value& v) {
    using table::Kind;
    auto refuse = [&] { return bad_rule(var.name, table::rule_text(var)); };
    HVal out;
    switch (var.kind) {
        case Kind::Choice: {
            auto i = table::int_value(v);
            if (!i || std::ranges::find(var.choices, *i) == var.choices.end()) return refuse();
            out = HVal::integer(*i);
            break;
        }
        case Kind::IntRange: {
            auto i = table::int_value(v);
            if (!i || *i < var.min || *i > var.max) return refuse();
            out = HVal::integer(*i);
            break;
        }
        case Kind::Distance:
        case Kind::Real: {
            auto f = as_f64(v);
            if (!f) return refuse();
            if (var.kind == Kind::Distance && (var.positive ? !(*f > 0.0) : !(*f >= 0.0))) return refuse();
            out = HVal::real(*f);
            break;
        }
        case Kind::Angle: {
            auto radians = angle_value(s, v);
            if (!radians) return refuse();
            out = HVal::real(*radians);
            break;
        }
        case Kind::HatchName: {
            if (!v.is_string()) return refuse();
            std::string name = detail::ascii_upper(plinwark_support::unicode::trim(v.as_string()));
            if (!plinwark_doc::library::pattern(name)) return refuse();
            out = HVal::str(std::move(name));
            break;
        }
        case Kind::BlockName: {
            if (!v.is_string()) return refuse();
            std::string_view name = plinwark_support::unicode::trim(v.as_string());
            if (char_count(name) > MAX_BLOCK_NAME_CHARS) return refuse();
            out = HVal::str(name == "." ? std::string() : std::string(name));
            break;
        }
        case Kind::ReadOnlyText:
            return read_only(var.name);
    }
    return write_header(s, var.name, std::move(out));
}

// ---- header variables

// A JSON value as a header value; none for null, a non-finite real, or an
// array or object that is not a point.
std::optional<HVal> to_hval(const Value& v) {
    switch (v.type()) {
        case Type::Null:
            return std::nullopt;
        case Type::Bool:
            return HVal::integer(v.as_bool() ? 1 : 0);
        case Type::Int:
            return HVal::integer(v.as_int());
        case Type::UInt:
            if (auto i = as_i(v)) return HVal::integer(*i);
            return HVal::real(static_cast<double>(v.as_uint()));
        case Type::Float:
            if (!std::isfinite(v.as_float())) return std::nullopt;
            return HVal::real(v.as_float());
        case Type::String: {
            std::string_view t = plinwark_support::unicode::trim(v.as_string());
            if (auto i = detail::decimal_i64(t)) return HVal::integer(*i);
            if (auto f = units::parse_number(t); f && std::isfinite(*f)) return HVal::real(*f);
            return HVal::str(v.as_string());
        }
        case Type::Array:
        case Type::Object:
            break;
    }
    auto p = cmd::point_value(v);
    if (!p) return std::nullopt;
    return HVal::point({p->x, p->y, 0.0});
}

Result set_header(Session& s, std::string_view n, const Value& v) {
    if (auto idle = s.require_capture_delivery_idle(); !idle) return fail(idle.error());
    const plinwark_doc::Drawing* drawing = s.drawing();
    if (drawing == nullptr) return fail(EngineError::no_document());
    auto converted = to_hval(v);
    if (!converted) return bad(n);

    const HVal* existing = drawing->header.get(n);
    if (existing == nullptr) return write_header(s, n, std::move(*converted));

    // A variable keeps the type it has.
    switch (existing->kind()) {
        case HVal::Kind::Int: {
            if (converted->if_int() != nullptr) return write_header(s, n, std::move(*converted));
            const double* r = converted->if_real();
            if (r == nullptr || std::trunc(*r) != *r || std::fabs(*r) >= WHOLE_LIMIT) return bad(n);
            return write_header(s, n, HVal::integer(static_cast<std::int64_t>(*r)));
        }
        case HVal::Kind::Real: {
            // A text such as "inf" reads as a number but is not stored.
            auto f = converted->as_f64();
            if (!f || !std::isfinite(*f)) return bad(n);
            return write_header(s, n, HVal::real(*f));
        }
        case HVal::Kind::Str:
            if (v.is_string()) return write_header(s, n, HVal::str(v.as_string()));
            if (v.is_number()) return write_header(s, n, HVal::str(plinwark_support::json::print(v)));
            return bad(n);
        case HVal::Kind::Point: {
            auto p = as_pt(v);
            if (!p) return bad(n);
            return write_header(s, n, HVal::point({p->x, p->y, 0.0}));
        }
    }
    return bad(n);
}

// Drawing units may not change under solids or meshes: their sizes would
// be reinterpreted.
Result check_insunits(const Session& s, const Value& v) {
    const plinwark_doc::Drawing* d = s.drawing();
    if (d == nullptr) return fail(EngineError::no_document());
    if (d->solids.bodies.empty() && d->meshes.bodies.empty()) return {};
    auto i = as_i(v);
    if (!i || *i != d->header.i64("INSUNITS", 0))
        return fail(EngineError::invalid_params(std::string(SETVAR), std::string(MSG_DRAWING_UNITS)));
    return {};
}

}  // namespace

std::expected<void, EngineError> set(Session& session, std::string_view name, const Value& value) {
    std::string n = detail::normalize(name);
    if (is_read_only(n)) return read_only(n);
    if (n == "INSUNITS") {
        if (auto ok = check_insunits(session, value); !ok) return ok;
        return set_header(session, n, value);
    }
    if (auto done = set_special(session, n, value)) return *done;
    if (const auto* var = table::drafting(n)) return set_drafting(session, *var, value);
    return set_header(session, n, value);
}

std::expected<void, EngineError> set_current_anno_scale(Session& session, std::string_view name) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return fail(EngineError::no_document());
    const auto* scale = plinwark_doc::anno_scale(*d, name);
    if (scale == nullptr)
        return fail(
            EngineError::invalid_params(std::string(SETVAR), fmt::format("`{}` is not in the scale list", name)));
    if (auto idle = session.require_capture_delivery_idle(); !idle) return fail(idle.error());
    std::string stored = scale->name;
    return write_header(session, "CANNOSCALE", HVal::str(std::move(stored)));
}

}  // namespace plinwark_engine::sysvars
