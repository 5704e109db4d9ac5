#pragma once
// The dialog router: at most one dialog is open, named by the interface
// state's `dialog`; the router draws it each frame and clears the name when
// it closes. The small dialogs of the shell (About, Blocks, Command
// Reference, Interface Language) and the Drafting Settings and Drawing
// Units dialogs are drawn here. Needs a current ImGui frame.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plinwark_ui {

class CadApp;

namespace dialogs {

// Draws the open dialog.
void show(CadApp& app);

// A combo box over an integer value: the closed form shows the label of the
// choice equal to the value; true when a choice was made.
bool pick(const char* id, int& value, std::span<const std::pair<int, std::string>> choices);

// The commands the Command Reference lists for a filter: those whose name,
// title in lower case or translated title in lower case contains the
// filter, lower-cased.
[[nodiscard]] std::vector<std::string> command_matches(const CadApp& app, std::string_view filter);
// The block names the Blocks dialog lists: the active drawing's, in name
// order, without those that begin with "*".
[[nodiscard]] std::vector<std::string> listed_blocks(const CadApp& app);
// The additional polar angles as the Drafting Settings field shows them:
// degrees rounded to six decimals, joined by ";".
[[nodiscard]] std::string format_angle_list(const std::vector<double>& radians);
// Reads the field: numbers of degrees separated by ";", at most ten; none
// for anything else.
[[nodiscard]] std::optional<std::vector<double>> parse_angle_list(std::string_view text);
// Inserts a block as the Blocks dialog does.
void insert_block(CadApp& app, const std::string& name);

}  // namespace dialogs

namespace tracking_options {
// A radio button selected while the bit is set (polarity true) or clear;
// a click sets (polarity true) or clears the bit.
bool flag(std::uint32_t& option, std::uint32_t mask, bool polarity, const char* label);
}  // namespace tracking_options

}  // namespace plinwark_ui
