#include "plinwark_ui/prefs.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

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

namespace plinwark_ui {

namespace {

// How the record reader names a value it did not expect.
std::string unexpected_value(const json::Value& v) {
    switch (v.type()) {
        case json::Value::Type::Null:
            return "null";
        case json::Value::Type::Bool:
            return fmt::format("boolean `{}`", v.as_bool());
        case json::Value::Type::UInt:
            return fmt::format("integer `{}`", v.as_uint());
        case json::Value::Type::Int:
            return fmt::format("integer `{}`", v.as_int());
        case json::Value::Type::Float:
            return fmt::format("floating point `{}`", json::print(v));
        case json::Value::Type::String:
            return fmt::format("string {}", json::print(v));
        case json::Value::Type::Array:
            return "sequence";
        case json::Value::Type::Object:
            return "map";
    }
    return "value";
}

std::string invalid_type(const json::Value& v, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", unexpected_value(v), expected);
}

json::Value string_list(const std::vector<std::string>& list) {
    json::Value a = json::Value::array();
    for (const auto& s : list) a.push(s);
    return a;
}

std::expected<std::vector<std::string>, std::string> read_string_list(const json::Value& v) {
    if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
    std::vector<std::string> out;
    for (const json::Value& e : v.as_array()) {
        if (!e.is_string()) return std::unexpected(invalid_type(e, "a string"));
        out.push_back(e.as_string());
    }
    return out;
}

template <typename E, std::size_t N>
std::expected<E, std::string> read_variant(const json::Value& v, const E (&all)[N]) {
    if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
    std::string names;
    for (E e : all) {
        if (v.as_string() == name_of(e)) return e;
        names += fmt::format("{}`{}`", names.empty() ? "" : ", ", name_of(e));
    }
    return std::unexpected(fmt::format("unknown variant `{}`, expected one of {}", v.as_string(), names));
}

}  // namespace

std::string_view name_of(theme::ThemePref p) { return theme::name(p); }
std::string_view name_of(animation::AnimationPref p) { return animation::name(p); }
std::string_view name_of(SaveFormat f) { return name(f); }

json::Value UiState::to_json() const {
    json::Value v = json::Value::object();
    v.set("animations", std::string(animation::name(animations)));
    v.set("collapsedGroups", string_list(collapsed_groups));
    v.set("dialog", dialog ? json::Value(*dialog) : json::Value(nullptr));
    v.set("docking", docking.to_json());
    v.set("hiddenTools", string_list(hidden_tools));
    v.set("historyLines", static_cast<std::uint64_t>(history_lines));
    v.set("inWindowMenu", in_window_menu);
    v.set("interfaceLanguage", interface_language);
    v.set("layerListPreferenceSet", layer_list_preference_set);
    v.set("propertiesAll", properties_all);
    v.set("recentFiles", string_list(recent_files));
    v.set("saveFormat", std::string(name(save_format)));
    v.set("saveVersion", save_version);
    v.set("showCommandLine", show_command_line);
    v.set("showFileTabs", show_file_tabs);
    v.set("showLayerList", show_layer_list);
    v.set("showPalettes", show_palettes);
    v.set("showStatusBar", show_status_bar);
    v.set("showToolbar", show_toolbar);
    v.set("showToolsets", show_toolsets);
    v.set("showUcsIcon", show_ucs_icon);
    v.set("showViewcube", show_viewcube);
    v.set("startTab", start_tab);
    v.set("systemCursor", system_cursor);
    v.set("theme", std::string(theme::name(theme)));
    v.set("toolsetTab", toolset_tab);
    return v;
}

std::expected<UiState, std::string> UiState::read(const json::Value& v) {
    if (!v.is_object()) return std::unexpected(invalid_type(v, "struct UiState"));
    UiState s = defaults();
    const std::pair<std::string_view, bool UiState::*> flags[] = {
        {"showToolsets", &UiState::show_toolsets},    {"showPalettes", &UiState::show_palettes},
        {"showToolbar", &UiState::show_toolbar},      {"showFileTabs", &UiState::show_file_tabs},
        {"showStatusBar", &UiState::show_status_bar}, {"showCommandLine", &UiState::show_command_line},
        {"showViewcube", &UiState::show_viewcube},    {"showUcsIcon", &UiState::show_ucs_icon},
        {"showLayerList", &UiState::show_layer_list}, {"layerListPreferenceSet", &UiState::layer_list_preference_set},
        {"systemCursor", &UiState::system_cursor},    {"propertiesAll", &UiState::properties_all},
        {"inWindowMenu", &UiState::in_window_menu},   {"startTab", &UiState::start_tab},
    };
    const std::pair<std::string_view, std::string UiState::*> texts[] = {
        {"interfaceLanguage", &UiState::interface_language},
        {"toolsetTab", &UiState::toolset_tab},
        {"saveVersion", &UiState::save_version},
    };
    const std::pair<std::string_view, std::vector<std::string> UiState::*> lists[] = {
        {"collapsedGroups", &UiState::collapsed_groups},
        {"hiddenTools", &UiState::hidden_tools},
        {"recentFiles", &UiState::recent_files},
    };
    if (const json::Value* d = v.find("docking")) {
        auto w = docking::Workspace::read(*d);
        if (!w) return std::unexpected(w.error());
        s.docking = std::move(*w);
    }
    for (const auto& [key, field] : flags) {
        const json::Value* m = v.find(key);
        if (m == nullptr) continue;
        if (!m->is_bool()) return std::unexpected(invalid_type(*m, "a boolean"));
        s.*field = m->as_bool();
    }
    for (const auto& [key, field] : texts) {
        const json::Value* m = v.find(key);
        if (m == nullptr) continue;
        if (!m->is_string()) return std::unexpected(invalid_type(*m, "a string"));
        s.*field = m->as_string();
    }
    for (const auto& [key, field] : lists) {
        const json::Value* m = v.find(key);
        if (m == nullptr) continue;
        auto list = read_string_list(*m);
        if (!list) return std::unexpected(list.error());
        s.*field = std::move(*list);
    }
    if (const json::Value* m = v.find("dialog"); m != nullptr) {
        if (m->is_null())
            s.dialog.reset();
        else if (m->is_string())
            s.dialog = m->as_string();
        else
            return std::unexpected(invalid_type(*m, "a string"));
    }
    if (const json::Value* m = v.find("historyLines"); m != nullptr) {
        if (m->type() == json::Value::Type::Int)
            return std::unexpected(fmt::format("invalid value: {}, expected u32", unexpected_value(*m)));
        if (m->type() != json::Value::Type::UInt) return std::unexpected(invalid_type(*m, "u32"));
        if (m->as_uint() > UINT32_MAX)
            return std::unexpected(fmt::format("invalid value: {}, expected u32", unexpected_value(*m)));
        s.history_lines = static_cast<std::uint32_t>(m->as_uint());
    }
    static constexpr theme::ThemePref THEMES[] = {theme::ThemePref::System, theme::ThemePref::Light,
                                                  theme::ThemePref::Dark};
    static constexpr animation::AnimationPref ANIMATIONS[] = {
        animation::AnimationPref::System, animation::AnimationPref::On, animation::AnimationPref::Off};
    static constexpr SaveFormat FORMATS[] = {SaveFormat::Dxf, SaveFormat::Dwg, SaveFormat::Brenk};
    if (const json::Value* m = v.find("theme")) {
        auto t = read_variant(*m, THEMES);
        if (!t) return std::unexpected(t.error());
        s.theme = *t;
    }
    if (const json::Value* m = v.find("animations")) {
        auto a = read_variant(*m, ANIMATIONS);
        if (!a) return std::unexpected(a.error());
        s.animations = *a;
    }
    if (const json::Value* m = v.find("saveFormat")) {
        auto f = read_variant(*m, FORMATS);
        if (!f) return std::unexpected(f.error());
        s.save_format = *f;
    }
    return s;
}

}  // namespace plinwark_ui
