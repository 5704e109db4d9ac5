#include "host.hpp"

namespace plinwark {

std::expected<void, std::string> run_host(StartupInputs, const std::optional<std::filesystem::path>&) {
    return std::unexpected("the window is not part of this build yet");
}

}  // namespace plinwark
