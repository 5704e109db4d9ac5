#pragma once
// What the process entry does before any window exists: screening the
// arguments, reading the control port, finding the configuration folder and
// walking the options.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plinwark {

// The version line: the product version and the source revision the build
// was configured from.
[[nodiscard]] std::string version_line();

namespace updater::delivery {

// A rehearsal id: exactly 32 lower-case hexadecimal characters.
class RehearsalId {
public:
    [[nodiscard]] static std::expected<RehearsalId, std::string> parse(std::string_view text);
    [[nodiscard]] const std::string& text() const { return text_; }
    friend bool operator==(const RehearsalId&, const RehearsalId&) = default;

private:
    std::string text_;
};

struct ProcessArgs {
    std::vector<std::string> rest;
    std::optional<RehearsalId> rehearsal;
};

// The most arguments accepted after the program name.
inline constexpr std::size_t MAX_ARGS = 4096;

// Screens the arguments after the program name: their number, their
// encoding and the rehearsal option, which it takes out. Answers the
// refusal message otherwise.
[[nodiscard]] std::expected<ProcessArgs, std::string> parse_process_args(std::span<const std::string> args);

}  // namespace updater::delivery

// Whether vertical sync is on.
enum class PresentMode : std::uint8_t { Vsync, NoVsync };

// What the process entry hands to the application.
struct StartupInputs {
    std::vector<std::string> paths;
    std::optional<updater::delivery::RehearsalId> rehearsal;
    PresentMode present_mode = PresentMode::Vsync;
    std::optional<std::uint16_t> control_port;
    bool sample = false;
};

// The configuration folder: $PLINWARK_CONFIG_DIR when set and not empty,
// else "TARKO CAD" in the XDG configuration folder ($XDG_CONFIG_HOME when it
// is an absolute path, else ~/.config); none without either. Evaluated anew
// at every call; nothing is created.
[[nodiscard]] std::optional<std::filesystem::path> config_dir();

// A control port from an option or variable value: trimmed, an optional
// "+", decimal digits, at most 65535. A value that does not read logs a
// warning naming `name` and gives none.
[[nodiscard]] std::optional<std::uint16_t> control_port_from(std::string_view name,
                                                             const std::optional<std::string>& value);

// The text in double quotes with escapes, as the warnings show values.
[[nodiscard]] std::string quoted(std::string_view text);

// The outcome of the option walk.
struct PrintVersion {};
struct HelperMode {
    bool swap = false;  // else verify
    std::vector<std::string> args;
};
using WalkResult = std::variant<StartupInputs, PrintVersion, HelperMode>;

// Walks the screened arguments in order (the options compared whole and
// case-sensitively), starting from the control port of the environment.
[[nodiscard]] WalkResult walk_options(std::vector<std::string> args, std::optional<std::uint16_t> env_port);

}  // namespace plinwark
