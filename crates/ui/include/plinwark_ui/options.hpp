#pragma once
// The user's options that belong to no drawing: the interface's own
// (display colours, snap marker size, right-click timing, cursor, theme,
// animations, language, save format and version, history lines) and the
// autosave interval and folder. One command, "options" (aliases "op" and
// "preferences"), reads and changes them all; the profile stored under
// "plinwark.profile" keeps the display options between runs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plinwark_support/json.hpp"
#include "plinwark_ui/prefs.hpp"

namespace plinwark_ui {

class CadApp;
struct NotInterface;

namespace options {

using Rgb = std::array<std::uint8_t, 3>;
// A colour override: none means the built-in colour.
using Color = std::optional<Rgb>;

// The display options with their start values.
struct Display {
    Color model_background;
    Color paper_background;
    Color selection_color;
    float snap_marker_size = 11.0f;
    bool time_sensitive_right_click = true;
};

// The options one request names; each member only when named.
struct UiOptionChanges {
    std::optional<std::uint64_t> history_lines;
    std::optional<std::string> save_file_path;
    std::optional<float> snap_marker_size;
    std::optional<std::uint32_t> save_time;
    std::optional<Color> model_background;
    std::optional<Color> paper_background;
    std::optional<Color> selection_color;
    std::optional<bool> system_cursor;
    std::optional<bool> time_sensitive_right_click;
    std::optional<theme::ThemePref> theme;
    std::optional<animation::AnimationPref> animations;
    std::optional<SaveFormat> save_format;
    std::optional<std::string> save_version;
    std::optional<std::string> interface_language;
};

// Whether a key was an interface option.
enum class Parsed : std::uint8_t { NotInterface, Taken };

// Reads one member into the changes: not an interface option, taken, or
// the refusal text.
[[nodiscard]] std::variant<Parsed, std::string> parse_ui(std::string_view key, const plinwark_support::json::Value& v,
                                                         UiOptionChanges& changes);
// "#rrggbb", "rrggbb", "##RRggbb" and the like, trimmed; none otherwise.
[[nodiscard]] Color parse_hex(std::string_view text);
// "#rrggbb" in lower case, or null.
[[nodiscard]] plinwark_support::json::Value color_json(const Color& c);

// The options report.
[[nodiscard]] plinwark_support::json::Value report(const CadApp& app);
// The command: null when the name is not "options", "op" or
// "preferences"; otherwise the report, null (the dialog opens) or the
// refusal text.
[[nodiscard]] std::optional<std::variant<plinwark_support::json::Value, std::string>> route(
    CadApp& app, std::string_view name, const plinwark_support::json::Value& params);

// The stored profile's text, and applying one (a bad one is ignored).
[[nodiscard]] std::string profile_json(const CadApp& app);
void load_profile(CadApp& app, std::string_view text);

}  // namespace options
}  // namespace plinwark_ui
