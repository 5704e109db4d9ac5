#include "plinwark_ui/prefs.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "plinwark_dxf/version.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_ui {

namespace uni = plinwark_support::unicode;
namespace json = plinwark_support::json;

std::string_view name(SaveFormat f) {
    switch (f) {
        case SaveFormat::Dxf:
            return "dxf";
        case SaveFormat::Dwg:
            return "dwg";
        case SaveFormat::Brenk:
            return "brenk";
    }
    return "dxf";
}

std::optional<SaveFormat> parse_save_format(std::string_view text) {
    std::string_view t = uni::trim(text);
    while (t.starts_with('.')) t.remove_prefix(1);
    for (SaveFormat f : {SaveFormat::Dxf, SaveFormat::Dwg, SaveFormat::Brenk})
        if (uni::eq_ignore_ascii_case(t, name(f))) return f;
    return std::nullopt;
}

std::string suggested_name(SaveFormat f, const std::optional<std::string>& doc_name) {
    const std::string ext(name(f));
    if (!doc_name || uni::trim(*doc_name).empty()) return "Drawing." + ext;
    const std::string trimmed(uni::trim(*doc_name));
    const std::string last = std::filesystem::path(trimmed).filename().string();
    if (last != ".." && last.find('.', 1) != std::string::npos) return trimmed;
    return trimmed + "." + ext;
}

namespace theme {
std::string_view name(ThemePref p) {
    switch (p) {
        case ThemePref::System:
            return "system";
        case ThemePref::Light:
            return "light";
        case ThemePref::Dark:
            return "dark";
    }
    return "dark";
}
std::optional<ThemePref> parse(std::string_view text) {
    std::string t;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') t += c;
    for (ThemePref p : {ThemePref::System, ThemePref::Light, ThemePref::Dark})
        if (uni::eq_ignore_ascii_case(t, name(p))) return p;
    return std::nullopt;
}
}  // namespace theme

namespace animation {
std::string_view name(AnimationPref p) {
    switch (p) {
        case AnimationPref::System:
            return "system";
        case AnimationPref::On:
            return "on";
        case AnimationPref::Off:
            return "off";
    }
    return "system";
}
std::optional<AnimationPref> parse(std::string_view text) {
    const std::string_view t = uni::trim(text);
    for (AnimationPref p : {AnimationPref::System, AnimationPref::On, AnimationPref::Off})
        if (uni::eq_ignore_ascii_case(t, name(p))) return p;
    return std::nullopt;
}
}  // namespace animation

namespace i18n {
bool is_preference(std::string_view code) {
    for (std::string_view c : {"auto", "en", "uk", "pt-BR", "de", "es", "cs", "ru", "fr", "zh", "it", "ko", "sv", "ar"})
        if (c == code) return true;
    return false;
}
}  // namespace i18n

namespace spacemouse {
bool is_default(const Settings& s) { return s.enabled && s.pan_speed == 0.8 && s.zoom_speed == 1.6 && !s.reverse_zoom; }

json::Value to_json(const Settings& s) {
    // Written in this member order, not sorted: the record's own form.
    json::Value::Object o;
    o.emplace_back("enabled", s.enabled);
    o.emplace_back("panSpeed", s.pan_speed);
    o.emplace_back("zoomSpeed", s.zoom_speed);
    o.emplace_back("reverseZoom", s.reverse_zoom);
    return json::Value(std::move(o));
}

std::expected<Settings, std::string> load_settings(const json::Value& v, const Settings& current) {
    if (!v.is_object()) return std::unexpected("expected an object");
    Settings s = current;
    for (const auto& [key, value] : v.as_object()) {
        if (key == "enabled" || key == "reverseZoom") {
            if (!value.is_bool()) return std::unexpected(key + ": expected a boolean");
            (key == "enabled" ? s.enabled : s.reverse_zoom) = value.as_bool();
        } else if (key == "panSpeed" || key == "zoomSpeed") {
            if (!value.is_number()) return std::unexpected(key + ": expected a number");
            (key == "panSpeed" ? s.pan_speed : s.zoom_speed) = value.as_double();
        }
    }
    auto ok = [](double x) { return std::isfinite(x) && x >= 0.1 && x <= 3.0; };
    if (!ok(s.pan_speed) || !ok(s.zoom_speed))
        return std::unexpected("3D mouse sensitivity must be between 0.1 and 3.0");
    return s;
}
}  // namespace spacemouse

bool system_cursor_default(const char* value) {
    if (value == nullptr) return false;
    const std::string_view t = uni::trim(value);
    return !(t.empty() || t == "0" || t == "off" || t == "false");
}

UiState UiState::defaults() {
    UiState s;
    s.system_cursor = system_cursor_default(std::getenv("PLINWARK_SYSTEM_CURSOR"));
    return s;
}

std::string prefs_json(const UiState& ui, const spacemouse::Settings& mouse) {
    // Members in ascending key order.
    json::Value::Object o;
    o.emplace_back("animations", std::string(animation::name(ui.animations)));
    o.emplace_back("interfaceLanguage", ui.interface_language);
    if (!ui.recent_files.empty()) {
        json::Value::Array list;
        for (const auto& f : ui.recent_files) list.emplace_back(f);
        o.emplace_back("recentFiles", std::move(list));
    }
    o.emplace_back("saveFormat", std::string(name(ui.save_format)));
    o.emplace_back("saveVersion", ui.save_version);
    if (!spacemouse::is_default(mouse)) o.emplace_back("spacemouse", spacemouse::to_json(mouse));
    o.emplace_back("theme", std::string(theme::name(ui.theme)));
    return json::print(json::Value(std::move(o)));
}

void load_prefs(std::string_view text, UiState& ui, spacemouse::Settings& mouse) {
    auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object() || parsed->as_object().empty()) return;
    const json::Value& v = *parsed;
    auto str = [&](const char* key) -> const std::string* {
        const json::Value* m = v.find(key);
        return m != nullptr && m->is_string() ? &m->as_string() : nullptr;
    };
    if (const json::Value* m = v.find("spacemouse"); m != nullptr && m->is_object())
        if (auto s = spacemouse::load_settings(*m, mouse)) mouse = *s;
    if (auto* s = str("theme"))
        if (auto p = theme::parse(*s)) ui.theme = *p;
    if (auto* s = str("animations"))
        if (auto p = animation::parse(*s)) ui.animations = *p;
    if (auto* s = str("interfaceLanguage"))
        if (i18n::is_preference(*s)) ui.interface_language = *s;
    if (auto* s = str("saveFormat"))
        if (auto p = parse_save_format(*s)) ui.save_format = *p;
    if (auto* s = str("saveVersion"))
        if (auto p = plinwark_dxf::Version::parse(*s)) ui.save_version = std::string(p->year());
    if (const json::Value* m = v.find("recentFiles"); m != nullptr && m->is_array()) {
        ui.recent_files.clear();
        for (const json::Value& e : m->as_array()) {
            if (ui.recent_files.size() == RECENT_FILES) break;
            if (e.is_string() && !e.as_string().empty()) ui.recent_files.push_back(e.as_string());
        }
    }
}

void remember_recent(std::vector<std::string>& list, const std::string& path) {
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (list.size() > RECENT_FILES) list.resize(RECENT_FILES);
}

}  // namespace plinwark_ui
