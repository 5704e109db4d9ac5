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

namespace iso {

namespace {

std::string_view plane_name(IsoPlane plane) {
    switch (plane) {
        case IsoPlane::Top:
            return "Top";
        case IsoPlane::Right:
            return "Right";
        default:
            return "Left";
    }
}

IsoPlane next_plane(IsoPlane plane) {
    switch (plane) {
        case IsoPlane::Left:
            return IsoPlane::Top;
        case IsoPlane::Top:
            return IsoPlane::Right;
        default:
            return IsoPlane::Left;
    }
}

bool is_prefix_of(std::string_view word, std::string_view whole) {
    return !word.empty() && word.size() <= whole.size() && whole.starts_with(word);
}

// The `plane` parameter: absent, orthographic, or one of the planes.
struct PlaneParam {
    bool given = false;
    bool orthographic = false;
    IsoPlane plane = IsoPlane::Left;
};

std::expected<PlaneParam, EngineError> plane_param(std::string_view command, const Json& params) {
    const Json* plane = params.is_object() ? params.find("plane") : nullptr;
    if (plane == nullptr || !plane->is_string()) return PlaneParam{};
    const std::string word = unicode::ascii_lower(unicode::trim(plane->as_string()));
    if (is_prefix_of(word, "orthographic")) return PlaneParam{.given = true, .orthographic = true};
    if (is_prefix_of(word, "left")) return PlaneParam{.given = true, .plane = IsoPlane::Left};
    if (is_prefix_of(word, "top")) return PlaneParam{.given = true, .plane = IsoPlane::Top};
    if (is_prefix_of(word, "right")) return PlaneParam{.given = true, .plane = IsoPlane::Right};
    return std::unexpected(bad(command, "`plane` is left, top, right or orthographic"));
}

Json report(const Settings& settings) {
    Json out = Json::object();
    out.set("on", settings.isodraft);
    out.set("plane", plane_name(settings.isoplane));
    out.set("snapstyl", settings.isodraft ? 1 : 0);
    out.set("snapisopair", static_cast<int>(settings.isoplane));
    out.set("message", settings.isodraft ? fmt::format("<Isodraft {}>", plane_name(settings.isoplane))
                                         : std::string("<Isodraft off>"));
    return out;
}

// Asks one question whose answer runs `run` with that answer as `plane`;
// Enter runs it without parameters. The result's message is echoed.
class PlaneQuestionM : public Interactive {
public:
    using Run = std::expected<Json, EngineError> (*)(Session&, const Json&);
    PlaneQuestionM(std::string_view name, std::string_view question, Run run, bool orthographic)
        : name_(name), question_(question), run_(run), orthographic_(orthographic) {}

    [[nodiscard]] std::string_view name() const override { return name_; }

    [[nodiscard]] Prompt prompt(Session& session) const override {
        const Settings& s = session.settings();
        Prompt p = Prompt::make(std::string(question_), Accept{.text = true, .enter = true});
        if (orthographic_) {
            p.kw({"Orthographic", "Left", "Top", "Right"});
            p.default_text = s.isodraft ? std::string("Orthographic") : std::string(plane_name(s.isoplane));
        } else {
            p.kw({"Left", "Top", "Right"});
            p.default_text = std::string(plane_name(next_plane(s.isoplane)));
        }
        return p;
    }

    std::expected<Step, EngineError> input(Session& session, Input in) override {
        if (in.is<Input::Cancel>()) return Step::Cancel;
        Json params;
        if (const auto* word = in.get<Input::Keyword>()) {
            params = Json::object();
            params.set("plane", word->text);
        } else if (const auto* text = in.get<Input::Text>()) {
            params = Json::object();
            params.set("plane", text->text);
        } else if (!in.is<Input::Enter>()) {
            return Step::Continue;
        }
        auto result = run_(session, params);
        if (!result) return std::unexpected(std::move(result).error());
        if (const Json* message = result->find("message"); message != nullptr && message->is_string()) {
            session.echo(message->as_string());
        }
        return Step::Done;
    }

private:
    std::string_view name_;
    std::string_view question_;
    Run run_;
    bool orthographic_;
};

}  // namespace

std::expected<Json, EngineError> run_isodraft(Session& session, const Json& params) {
    auto plane = plane_param("isodraft", params);
    if (!plane) return std::unexpected(std::move(plane).error());
    Settings& s = session.settings_mut();
    if (plane->orthographic) {
        s.isodraft = false;
    } else if (plane->given) {
        s.isodraft = true;
        s.isoplane = plane->plane;
    } else {
        const Json* on = params.is_object() ? params.find("on") : nullptr;
        s.isodraft = on != nullptr && on->is_bool() ? on->as_bool() : !s.isodraft;
    }
    session.touch();
    return report(session.settings());
}

std::expected<Json, EngineError> run_isoplane(Session& session, const Json& params) {
    auto plane = plane_param("isoplane", params);
    if (!plane) return std::unexpected(std::move(plane).error());
    if (plane->orthographic) return std::unexpected(bad("isoplane", "`plane` is left, top or right"));
    Settings& s = session.settings_mut();
    s.isoplane = plane->given ? plane->plane : next_plane(s.isoplane);
    session.touch();
    Json out = report(session.settings());
    out.set("message", fmt::format("<Isoplane {}>", plane_name(s.isoplane)));
    return out;
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_isodraft(const Session&) {
    return std::make_unique<PlaneQuestionM>("ISODRAFT", "Drafting mode?", &run_isodraft, true);
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_isoplane(const Session&) {
    return std::make_unique<PlaneQuestionM>("ISOPLANE", "Isometric plane?", &run_isoplane, false);
}

}  // namespace iso

}  // namespace plinwark_engine::cmd::settings
