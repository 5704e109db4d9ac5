#pragma once
// Plain messages: the engine's technical error texts turned into sentences
// for the status line and dialogs.

#include <optional>
#include <string>
#include <string_view>

namespace plinwark_ui::plain {

// The part of `text` after `prefix`, a command name in backticks and
// `separator`; none when the text has another shape.
[[nodiscard]] std::optional<std::string_view> after_command(std::string_view text, std::string_view prefix,
                                                            std::string_view separator);

// The plain form of an error text (the text itself, trimmed and with its
// backticks turned into double quotes, when it has none).
[[nodiscard]] std::string message(std::string_view text);

}  // namespace plinwark_ui::plain
