#include "plinwark_ui/plain.hpp"

#include <algorithm>

#include "plinwark_support/unicode.hpp"

namespace plinwark_ui::plain {

namespace {
std::string quotes(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '`', '"');
    return out;
}
}  // namespace

std::optional<std::string_view> after_command(std::string_view text, std::string_view prefix,
                                              std::string_view separator) {
    if (!text.starts_with(prefix) || text.substr(prefix.size()).substr(0, 1) != "`") return std::nullopt;
    const std::string_view rest = text.substr(prefix.size() + 1);
    const auto close = rest.find('`');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view after = rest.substr(close + 1);
    if (!after.starts_with(separator)) return std::nullopt;
    return after.substr(separator.size());
}

std::string message(std::string_view text) {
    const std::string_view t = plinwark_support::unicode::trim(text);
    if (auto d = after_command(t, "invalid parameters for ", ": ")) return quotes(*d);
    if (auto d = after_command(t, "command ", " is not available right now: ")) return quotes(*d);
    if (t.size() > 18 && t.starts_with("internal error in `"))
        return "Something went wrong, so that step was stopped. Your drawing was kept as it was.";
    constexpr std::string_view UNKNOWN = "unknown command `";
    if (t.size() > 17 && t.starts_with(UNKNOWN) && t.ends_with('`')) {
        const std::string_view name = t.substr(UNKNOWN.size(), t.size() - UNKNOWN.size() - 1);
        return "Brenk doesn't know the command \"" + std::string(name) + "\".";
    }
    return quotes(t);
}

}  // namespace plinwark_ui::plain
