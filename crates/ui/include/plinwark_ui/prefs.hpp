#pragma once
// The interface preferences: the persisted interface state (UiState), the
// small preference enumerations and the preferences JSON that the host
// stores under "plinwark.prefs".

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_support/json.hpp"
#include "plinwark_ui/docking.hpp"

namespace plinwark_ui {

// The format Save As proposes.
enum class SaveFormat : std::uint8_t { Dxf, Dwg, Brenk };

[[nodiscard]] std::string_view name(SaveFormat f);
// Trimmed, leading full stops dropped, ASCII case ignored.
[[nodiscard]] std::optional<SaveFormat> parse_save_format(std::string_view text);
// The file name Save As proposes for a document name.
[[nodiscard]] std::string suggested_name(SaveFormat f, const std::optional<std::string>& doc_name);

namespace theme {
enum class ThemePref : std::uint8_t { System, Light, Dark };
[[nodiscard]] std::string_view name(ThemePref p);
// White space removed, ASCII case ignored.
[[nodiscard]] std::optional<ThemePref> parse(std::string_view text);
}  // namespace theme

namespace animation {
enum class AnimationPref : std::uint8_t { System, On, Off };
[[nodiscard]] std::string_view name(AnimationPref p);
// Trimmed, ASCII case ignored; blanks inside refuse.
[[nodiscard]] std::optional<AnimationPref> parse(std::string_view text);
}  // namespace animation

namespace i18n {
// "auto" and the thirteen interface language codes.
[[nodiscard]] bool is_preference(std::string_view code);
}  // namespace i18n

namespace spacemouse {
struct Settings {
    bool enabled = true;
    double pan_speed = 0.8;
    double zoom_speed = 1.6;
    bool reverse_zoom = false;
};
// Whether the settings are the defaults (a NaN counts as a difference).
[[nodiscard]] bool is_default(const Settings& s);
[[nodiscard]] plinwark_support::json::Value to_json(const Settings& s);
// Reads the record; refuses speeds outside 0.1 to 3.0 or not finite.
[[nodiscard]] std::expected<Settings, std::string> load_settings(const plinwark_support::json::Value& v,
                                                                 const Settings& current);
}  // namespace spacemouse

// The interface state kept between runs.
struct UiState {
    docking::Workspace docking = docking::Workspace::defaults();
    std::string interface_language = "auto";
    bool show_toolsets = true;
    bool show_palettes = true;
    bool show_toolbar = true;
    bool show_file_tabs = true;
    bool show_status_bar = true;
    bool show_command_line = true;
    bool show_viewcube = true;
    bool show_ucs_icon = true;
    bool show_layer_list = true;
    bool layer_list_preference_set = false;
    bool system_cursor = false;
    std::string toolset_tab = "Precision Sketch";
    std::vector<std::string> collapsed_groups;
    std::vector<std::string> hidden_tools;
    bool properties_all = true;
    bool in_window_menu = false;
    bool start_tab = false;
    std::optional<std::string> dialog;
    std::uint32_t history_lines = 3;
    theme::ThemePref theme = theme::ThemePref::Dark;
    animation::AnimationPref animations = animation::AnimationPref::System;
    SaveFormat save_format = SaveFormat::Dxf;
    std::string save_version = "2018";
    std::vector<std::string> recent_files;

    // The defaults, with systemCursor from PLINWARK_SYSTEM_CURSOR.
    [[nodiscard]] static UiState defaults();

    // The record as a JSON object with lower-camel-case keys.
    [[nodiscard]] plinwark_support::json::Value to_json() const;
    // Reads the record: a missing key takes the default's value, an unknown
    // key is ignored, a value of the wrong type refuses the whole record.
    [[nodiscard]] static std::expected<UiState, std::string> read(const plinwark_support::json::Value& v);
};

// The text form of each enumerated preference, as the record holds it.
[[nodiscard]] std::string_view name_of(theme::ThemePref p);
[[nodiscard]] std::string_view name_of(animation::AnimationPref p);
[[nodiscard]] std::string_view name_of(SaveFormat f);

// systemCursor's default for a value of PLINWARK_SYSTEM_CURSOR.
[[nodiscard]] bool system_cursor_default(const char* value);

// The preferences text: a compact object with sorted keys.
[[nodiscard]] std::string prefs_json(const UiState& ui, const spacemouse::Settings& mouse);
// Applies a stored preferences text key by key; anything unreadable is
// skipped.
void load_prefs(std::string_view text, UiState& ui, spacemouse::Settings& mouse);

// The most recent files remembered.
inline constexpr std::size_t RECENT_FILES = 9;
// Moves `path` to the front of the list.
void remember_recent(std::vector<std::string>& list, const std::string& path);

}  // namespace plinwark_ui
