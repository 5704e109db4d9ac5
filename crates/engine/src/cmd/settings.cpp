#include "cmd/settings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "cmd/params.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/settings.hpp"
#include "plinwark_support/unicode.hpp"
#include "sysvars.hpp"

namespace plinwark_engine::cmd::settings {

namespace {

namespace json = plinwark_support::json;
namespace unicode = plinwark_support::unicode;

// The names of the listing are padded to this width.
constexpr std::size_t LISTING_NAME_WIDTH = 12;

// Bit 14 of OSMODE switches object snap off while the modes stay stored.
constexpr std::uint32_t OSNAP_OFF = 16384;
constexpr std::uint32_t OSMODE_RANGE = 32768;

struct SnapMode {
    std::string_view code;
    std::uint32_t bit;
    std::string_view display;
};

// In the order their display names are answered.
constexpr std::array<SnapMode, 14> SNAP_MODES{{
    {"end", 1, "Endpoint"},
    {"mid", 2, "Midpoint"},
    {"cen", 4, "Center"},
    {"gce", 1024, "Geometric Center"},
    {"nod", 8, "Node"},
    {"qua", 16, "Quadrant"},
    {"int", 32, "Intersection"},
    {"ext", 4096, "Extension"},
    {"ins", 64, "Insertion"},
    {"per", 128, "Perpendicular"},
    {"tan", 256, "Tangent"},
    {"nea", 512, "Nearest"},
    {"app", 2048, "Apparent Intersection"},
    {"par", 8192, "Parallel"},
}};

constexpr std::uint32_t MIN_GRID_MAJOR = 1;
constexpr std::uint32_t MAX_GRID_MAJOR = 100;
constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;

std::uint32_t modes_of(const Json& modes) {
    std::uint32_t out = 0;
    for (const Json& item : modes.as_array()) {
        if (!item.is_string() || item.as_string().size() < 3) continue;
        const std::string code = unicode::ascii_lower(std::string_view(item.as_string()).substr(0, 3));
        for (const SnapMode& m : SNAP_MODES)
            if (m.code == code) out |= m.bit;
    }
    return out;
}

// A spacing pair written to its header variable when both components pass.
std::expected<void, EngineError> set_spacing(Session& session, const Json& params, std::string_view key,
                                             std::string_view variable, bool zero_allowed) {
    const Json* given = params.find(key);
    if (given == nullptr) return {};
    const auto p = point_value(*given);
    if (!p) return {};
    const auto passes = [&](double v) { return zero_allowed ? v >= 0.0 : v > 0.0; };
    if (!passes(p->x) || !passes(p->y)) return {};
    const auto component = [](double v) { return std::isfinite(v) ? Json(v) : Json(); };
    Json pair = Json::array();
    pair.push(component(p->x));
    pair.push(component(p->y));
    return sysvars::set(session, variable, pair);
}

const std::string* name_param(const Json& params) {
    const Json* name = params.is_object() ? params.find("name") : nullptr;
    return name != nullptr && name->is_string() ? &name->as_string() : nullptr;
}

}  // namespace

std::string show_value(const Json& value) {
    if (value.is_string()) return value.as_string();
    if (value.is_array()) {
        std::string out;
        bool first = true;
        for (const Json& item : value.as_array()) {
            if (!first) out.push_back(',');
            first = false;
            out += show_value(item);
        }
        return out;
    }
    return json::to_text(value);
}

std::expected<Json, EngineError> run_getvar(Session& session, const Json& params) {
    const std::string* name = name_param(params);
    if (name == nullptr) return std::unexpected(bad("getvar", "`name` is required"));
    auto value = sysvars::get(session, *name);
    if (!value) return std::unexpected(bad("getvar", fmt::format("unknown variable `{}`", *name)));
    Json out = Json::object();
    out.set("name", unicode::ascii_upper(*name));
    out.set("value", std::move(*value));
    return out;
}

std::expected<Json, EngineError> run_setvar(Session& session, const Json& params) {
    const std::string* name = name_param(params);
    if (name == nullptr) return std::unexpected(bad("setvar", "`name` is required"));
    const Json* value = params.find("value");
    if (value == nullptr) return std::unexpected(bad("setvar", "`value` is required"));
    if (auto set = sysvars::set(session, *name, *value); !set) return std::unexpected(std::move(set).error());
    session.touch();
    Json out = Json::object();
    out.set("name", unicode::ascii_upper(*name));
    out.set("value", sysvars::get(session, *name).value_or(Json()));
    return out;
}

std::expected<Json, EngineError> run_osnap(Session& session, const Json& params) {
    std::uint32_t& osmode = session.settings_mut().osmode;
    if (params.is_object() && !params.as_object().empty()) {
        const Json* given_mode = params.find("osmode");
        const Json* modes = params.find("modes");
        if (given_mode != nullptr && given_mode->type() == Json::Type::UInt) {
            osmode = static_cast<std::uint32_t>(given_mode->as_uint() % OSMODE_RANGE);
        }
        if (modes != nullptr && modes->is_array()) osmode = modes_of(*modes);
        if (given_mode == nullptr && modes == nullptr) {
            const Json* on = params.find("on");
            if (on != nullptr && on->is_bool()) {
                osmode = on->as_bool() ? osmode & ~OSNAP_OFF : osmode | OSNAP_OFF;
            } else {
                osmode ^= OSNAP_OFF;
            }
        }
    } else {
        osmode ^= OSNAP_OFF;
    }
    session.touch();

    const bool on = (osmode & OSNAP_OFF) == 0;
    Json names = Json::array();
    for (const SnapMode& m : SNAP_MODES)
        if ((osmode & m.bit) != 0) names.push(m.display);
    Json out = Json::object();
    out.set("on", on);
    out.set("osmode", static_cast<std::uint64_t>(osmode));
    out.set("modes", std::move(names));
    out.set("message", fmt::format("<Osnap {}>", on ? "on" : "off"));
    return out;
}

std::expected<Json, EngineError> run_dsettings(Session& session, const Json& params) {
    if (params.is_object()) {
        if (auto set = set_spacing(session, params, "snapunit", "SNAPUNIT", false); !set)
            return std::unexpected(std::move(set).error());
        if (auto set = set_spacing(session, params, "gridunit", "GRIDUNIT", true); !set)
            return std::unexpected(std::move(set).error());
        if (const Json* angle = params.find("polarang"); angle != nullptr && angle->is_number()) {
            const double degrees = angle->as_double();
            if (degrees > 0.0) session.settings_mut().polarang = degrees * RADIANS_PER_DEGREE;
        }
        if (const Json* major = params.find("gridmajor"); major != nullptr && major->type() == Json::Type::UInt) {
            session.settings_mut().gridmajor =
                static_cast<std::uint32_t>(std::clamp<std::uint64_t>(major->as_uint(), MIN_GRID_MAJOR, MAX_GRID_MAJOR));
        }
    }
    session.touch();
    return session.drafting_settings().to_json();
}

Prompt SetvarM::prompt(Session& session) const {
    const Accept accept{.number = true, .text = true, .enter = true};
    if (!variable_) return Prompt::make("Enter variable name", accept).kw({"?"});
    Prompt p = Prompt::make(fmt::format("Enter new value for {}", *variable_), accept);
    if (auto value = sysvars::get(session, *variable_)) p.default_text = show_value(*value);
    return p;
}

std::expected<Step, EngineError> SetvarM::input(Session& session, Input in) {
    if (in.is<Input::Enter>()) return Step::Done;
    if (in.is<Input::Cancel>()) return Step::Cancel;
    if (!variable_) {
        if (const auto* word = in.get<Input::Keyword>(); word != nullptr && word->text == "?") {
            const Json listing = sysvars::list(session);
            for (const auto& [name, value] : listing.as_object()) {
                session.echo(fmt::format("{:<{}} {}", name, LISTING_NAME_WIDTH, show_value(value)));
            }
            return Step::Done;
        }
        const auto* text = in.get<Input::Text>();
        if (text == nullptr) return Step::Continue;
        std::string name = unicode::ascii_upper(unicode::trim(text->text));
        if (name == "?") return input(session, Input::keyword("?"));
        auto value = sysvars::get(session, name);
        if (!value) {
            session.echo(fmt::format("Unknown variable {}. Type SETVAR ? to list variables.", name));
            return Step::Done;
        }
        if (sysvars::is_read_only(name)) {
            session.echo(fmt::format("{} = {} (read only)", name, show_value(*value)));
            return Step::Done;
        }
        variable_ = std::move(name);
        return Step::Continue;
    }
    const auto* text = in.get<Input::Text>();
    if (text == nullptr) return Step::Continue;
    if (auto set = sysvars::set(session, *variable_, Json(text->text)); !set) {
        session.echo(set.error().message());
        return Step::Continue;
    }
    if (session.active_doc() != nullptr) session.touch();
    return Step::Done;
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_setvar(const Session&) {
    return std::make_unique<SetvarM>();
}

}  // namespace plinwark_engine::cmd::settings
