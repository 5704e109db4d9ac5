#include "plinwark_ui/options.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "plinwark_dxf/version.hpp"
#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/cad_app.hpp"

namespace plinwark_ui::options {

namespace json = plinwark_support::json;
namespace uni = plinwark_support::unicode;

namespace {

constexpr std::uint32_t MAX_SAVETIME_MINUTES = 600;
constexpr std::size_t MAX_SAVEFILEPATH_CHARS = 1024;
constexpr std::size_t MAX_PROFILE_BYTES = 65'536;
constexpr std::string_view LANGUAGE_CODES = "auto, en, uk, pt-BR, de, es, cs, ru, fr, zh, it, ko, sv or ar";

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The single-precision bounds of the snap marker size: the nearest values
// just outside 5 and 31.
const double SNAP_MIN = std::nextafter(5.0f, 0.0f);
const double SNAP_MAX = std::nextafter(31.0f, 100.0f);

bool has_control_char(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if (d >= 0x80 && d <= 0x9F) return true;
        }
        ++i;
    }
    return false;
}

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Color parse_hex(std::string_view text) {
    std::string_view t = uni::trim(text);
    while (t.starts_with('#')) t.remove_prefix(1);
    if (t.size() != 6) return std::nullopt;
    Rgb rgb{};
    for (std::size_t k = 0; k < 3; ++k) {
        const int hi = hex_digit(t[2 * k]);
        const int lo = hex_digit(t[2 * k + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        rgb[k] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return rgb;
}

json::Value color_json(const Color& c) {
    if (!c) return nullptr;
    return fmt::format("#{:02x}{:02x}{:02x}", (*c)[0], (*c)[1], (*c)[2]);
}

std::variant<Parsed, std::string> parse_ui(std::string_view key, const json::Value& v, UiOptionChanges& ch) {
    auto text_of = [&](std::string_view k) -> std::variant<std::string_view, std::string> {
        if (!v.is_string()) return fmt::format("{} must be text", k);
        return std::string_view(v.as_string());
    };
    if (key == "theme" || key == "animations" || key == "saveFormat" || key == "interfaceLanguage") {
        auto t = text_of(key);
        if (auto* e = std::get_if<std::string>(&t)) return *e;
        const std::string_view s = std::get<std::string_view>(t);
        if (key == "theme") {
            auto p = theme::parse(s);
            if (!p) return std::string("theme must be system, light or dark");
            ch.theme = *p;
        } else if (key == "animations") {
            auto p = animation::parse(s);
            if (!p) return std::string("animations must be system, on or off");
            ch.animations = *p;
        } else if (key == "saveFormat") {
            auto p = parse_save_format(s);
            if (!p) return std::string("saveFormat must be dxf or dwg");
            ch.save_format = *p;
        } else {
            if (!i18n::is_preference(s)) return fmt::format("interfaceLanguage must be {}", LANGUAGE_CODES);
            ch.interface_language = std::string(s);
        }
        return Parsed::Taken;
    }
    if (key == "saveVersion") {
        const std::string text = v.is_string() ? v.as_string() : json::print(v);
        auto p = plinwark_dxf::Version::parse(uni::trim(text));
        if (!p) return std::string("saveVersion must be 2000, 2004, 2007, 2010, 2013 or 2018");
        ch.save_version = std::string(p->year());
        return Parsed::Taken;
    }
    if (key == "systemCursor" || key == "timeSensitiveRightClick") {
        if (!v.is_bool()) return fmt::format("{} must be true or false", key);
        (key == "systemCursor" ? ch.system_cursor : ch.time_sensitive_right_click) = v.as_bool();
        return Parsed::Taken;
    }
    if (key == "historyLines") {
        if (v.type() != json::Value::Type::UInt || v.as_uint() > 12)
            return std::string("historyLines must be a whole number from 0 to 12");
        ch.history_lines = v.as_uint();
        return Parsed::Taken;
    }
    if (key == "snapMarkerSize") {
        if (!v.is_number() || !std::isfinite(v.as_double()) || v.as_double() < SNAP_MIN || v.as_double() > SNAP_MAX)
            return std::string("snapMarkerSize must be from 5 to 31");
        ch.snap_marker_size = static_cast<float>(v.as_double());
        return Parsed::Taken;
    }
    if (key == "modelBackground" || key == "paperBackground" || key == "selectionColor") {
        Color c;
        if (!v.is_null()) {
            c = v.is_string() ? parse_hex(v.as_string()) : std::nullopt;
            if (!c) return fmt::format("{} must be \"#rrggbb\" or null", key);
        }
        (key == "modelBackground"   ? ch.model_background
         : key == "paperBackground" ? ch.paper_background
                                    : ch.selection_color) = c;
        return Parsed::Taken;
    }
    if (uni::eq_ignore_ascii_case(key, "SAVETIME")) {
        if (!v.is_number() || !std::isfinite(v.as_double()) || v.as_double() < 0 ||
            v.as_double() > MAX_SAVETIME_MINUTES)
            return fmt::format("SAVETIME must be from 0 to {} minutes", MAX_SAVETIME_MINUTES);
        ch.save_time = static_cast<std::uint32_t>(std::round(v.as_double()));
        return Parsed::Taken;
    }
    if (uni::eq_ignore_ascii_case(key, "SAVEFILEPATH")) {
        if (!v.is_string()) return std::string("SAVEFILEPATH must be a folder path");
        const std::string_view t = uni::trim(v.as_string());
        if (char_count(t) > MAX_SAVEFILEPATH_CHARS || has_control_char(t) || !uni::is_valid_utf8(t))
            return std::string("SAVEFILEPATH must be a folder path");
        ch.save_file_path = std::string(t);
        return Parsed::Taken;
    }
    return Parsed::NotInterface;
}

json::Value report(const CadApp& app) {
    const auto& prefs = app.session.environment().preferences();
    json::Value v = json::Value::object();
    v.set("SAVEFILEPATH", prefs.savefilepath());
    v.set("SAVETIME", static_cast<std::uint64_t>(prefs.savetime()));
    v.set("animations", std::string(animation::name(app.ui.animations)));
    v.set("historyLines", static_cast<std::uint64_t>(app.ui.history_lines));
    v.set("interfaceLanguage", app.ui.interface_language);
    v.set("modelBackground", color_json(app.display.model_background));
    v.set("paperBackground", color_json(app.display.paper_background));
    v.set("saveFormat", std::string(name(app.ui.save_format)));
    v.set("saveVersion", app.ui.save_version);
    v.set("selectionColor", color_json(app.display.selection_color));
    v.set("snapMarkerSize", std::isfinite(app.display.snap_marker_size)
                                ? json::Value(static_cast<double>(app.display.snap_marker_size))
                                : json::Value(nullptr));
    v.set("systemCursor", app.ui.system_cursor);
    v.set("theme", std::string(theme::name(app.ui.theme)));
    v.set("timeSensitiveRightClick", app.display.time_sensitive_right_click);
    return v;
}

std::optional<std::variant<json::Value, std::string>> route(CadApp& app, std::string_view name,
                                                            const json::Value& params) {
    if (name != "options" && name != "op" && name != "preferences") return std::nullopt;
    if (params.is_null()) {
        app.ui.dialog = "options";
        return json::Value(nullptr);
    }
    if (!params.is_object()) return std::string("options: expected an object");
    UiOptionChanges ch;
    json::Value engine = json::Value::object();
    for (const auto& [key, value] : params.as_object()) {
        auto r = parse_ui(key, value, ch);
        if (auto* e = std::get_if<std::string>(&r)) return *e;
        if (std::get<Parsed>(r) == Parsed::NotInterface) engine.set(key, value);
    }
    const json::Value* reset_member = engine.find("reset");
    const bool reset = reset_member != nullptr && reset_member->is_bool() && reset_member->as_bool();
    // The engine's own options (profile variables) go to its options
    // command, the reset with them. The engine keeps no options profile of
    // its own yet (its command answers that it is not available), so a
    // reset alone, or a request with interface keys only, stays here.
    const bool engine_keys = std::ranges::any_of(engine.as_object(), [](const json::Value::Member& m) {
        return m.first != "reset";
    });
    if (engine_keys)
        if (auto r = app.session.execute("options", engine); !r) return r.error().message();
    if (reset) {
        const UiState d;
        app.ui.theme = d.theme;
        app.ui.animations = d.animations;
        app.ui.save_format = d.save_format;
        app.ui.save_version = d.save_version;
        app.ui.system_cursor = UiState::defaults().system_cursor;
        app.ui.history_lines = d.history_lines;
        app.display = Display{};
    }
    if (ch.theme) app.ui.theme = *ch.theme;
    if (ch.animations) app.ui.animations = *ch.animations;
    if (ch.interface_language) app.ui.interface_language = *ch.interface_language;
    if (ch.save_format) app.ui.save_format = *ch.save_format;
    if (ch.system_cursor) app.ui.system_cursor = *ch.system_cursor;
    if (ch.history_lines) app.ui.history_lines = static_cast<std::uint32_t>(*ch.history_lines);
    if (ch.model_background) app.display.model_background = *ch.model_background;
    if (ch.paper_background) app.display.paper_background = *ch.paper_background;
    if (ch.selection_color) app.display.selection_color = *ch.selection_color;
    if (ch.snap_marker_size) app.display.snap_marker_size = *ch.snap_marker_size;
    if (ch.save_version) app.ui.save_version = *ch.save_version;
    auto& prefs = app.session.environment().preferences();
    if (ch.save_time) prefs.set_savetime(std::min(*ch.save_time, MAX_SAVETIME_MINUTES));
    if (ch.save_file_path) prefs.set_savefilepath(*ch.save_file_path);
    if (ch.time_sensitive_right_click) app.display.time_sensitive_right_click = *ch.time_sensitive_right_click;
    return report(app);
}

std::string profile_json(const CadApp& app) {
    // Written in the stored record's own member order.
    json::Value::Object o;
    o.emplace_back("modelBackground", color_json(app.display.model_background));
    o.emplace_back("paperBackground", color_json(app.display.paper_background));
    o.emplace_back("selectionColor", color_json(app.display.selection_color));
    o.emplace_back("snapMarkerSize", std::isfinite(app.display.snap_marker_size)
                                         ? json::Value(static_cast<double>(app.display.snap_marker_size))
                                         : json::Value(nullptr));
    // The engine keeps no profile of its own system variables in this build.
    o.emplace_back("sysvars", json::Value::object());
    o.emplace_back("systemCursor", app.ui.system_cursor);
    o.emplace_back("timeSensitiveRightClick", app.display.time_sensitive_right_click);
    o.emplace_back("version", std::uint64_t{1});
    return json::print(json::Value(std::move(o)));
}

void load_profile(CadApp& app, std::string_view text) {
    if (text.size() > MAX_PROFILE_BYTES) return;
    auto v = json::parse(text);
    if (!v || !v->is_object()) return;
    UiOptionChanges ch;
    for (std::string_view key : {"systemCursor", "modelBackground", "paperBackground", "selectionColor",
                                 "snapMarkerSize", "timeSensitiveRightClick"})
        if (const json::Value* m = v->find(key)) (void)parse_ui(key, *m, ch);
    if (ch.system_cursor && *ch.system_cursor) app.ui.system_cursor = true;
    if (ch.model_background) app.display.model_background = *ch.model_background;
    if (ch.paper_background) app.display.paper_background = *ch.paper_background;
    if (ch.selection_color) app.display.selection_color = *ch.selection_color;
    if (ch.snap_marker_size) app.display.snap_marker_size = *ch.snap_marker_size;
    if (ch.time_sensitive_right_click) app.display.time_sensitive_right_click = *ch.time_sensitive_right_click;
}

}  // namespace plinwark_ui::options
