#pragma once
// The one reader of support files whose contents a command takes either
// inline or from a path: command alias definitions, hatch patterns and
// linetype definitions. It reads local files only, whole, up to a fixed size;
// the callers parse the text.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "plinwark_engine/error.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine::cmd::helpers {

// The largest inline text or file accepted, 8 MB.
inline constexpr std::size_t SUPPORT_TEXT_MAX_BYTES = 8 * 1024 * 1024;

// The label of text given inline.
inline constexpr std::string_view GIVEN_TEXT_LABEL = "the given text";

// Text to parse and where it came from: "the given text", or the path as
// given.
struct SupportText {
    std::string text;
    std::string label;

    friend bool operator==(const SupportText&, const SupportText&) = default;
};

// The text of the parameters' text member when it is a string (the file
// member is then not looked at), else the contents of the file the file
// member names, decoded as UTF-8 with each invalid sequence replaced by
// U+FFFD. Nothing when the parameters are not an object or name neither.
// Refusals are the invalid-parameters error of `command`.
[[nodiscard]] std::expected<std::optional<SupportText>, EngineError> support_text(
    std::string_view command, const plinwark_support::json::Value& params, std::string_view file_key,
    std::string_view text_key);

}  // namespace plinwark_engine::cmd::helpers
