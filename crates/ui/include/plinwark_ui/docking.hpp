#pragma once
// The docking workspace of the interface: the arrangement of the six panels
// (the drawing canvas, the tool sets, the calculator, the layers palette,
// the properties inspector and the external-reference list) and the panels
// that are closed, each with the place it had.
//
// This build draws one full-window canvas and keeps the workspace as its
// JSON form, so that a stored arrangement survives restarts unchanged. The
// form is checked whole when it is read and before it is written: the
// records and their keys, the canvas present in the tree and alone in its
// tab group, at most six closed panels, finite geometry within bounds and
// active tabs in range.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_support/json.hpp"

namespace plinwark_ui::docking {

// The text forms of the six panels, in their fixed order.
inline constexpr std::string_view PANELS[] = {"canvas", "toolSets",   "quickCalc",
                                              "layers", "properties", "externalReferences"};

struct Workspace {
    // {"root": node or null, "floating": [...]}
    plinwark_support::json::Value layout;
    // [[panel, location], ...]
    plinwark_support::json::Value hidden = plinwark_support::json::Value::array();

    // Tool sets on the left (220 points), the canvas in the middle, and a
    // 300-point column on the right with Properties open and Layers
    // collapsed beneath it.
    [[nodiscard]] static Workspace defaults();
    // Reads the JSON form; a missing member takes the default's.
    [[nodiscard]] static std::expected<Workspace, std::string> read(const plinwark_support::json::Value& v);
    // {"hidden": ..., "layout": ...}
    [[nodiscard]] plinwark_support::json::Value to_json() const;
    // The first broken rule's message, or nothing.
    [[nodiscard]] std::optional<std::string> validate() const;

    friend bool operator==(const Workspace&, const Workspace&) = default;
};

}  // namespace plinwark_ui::docking
