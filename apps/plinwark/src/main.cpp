// The process entry of TARKO Brenk: screens the arguments, sets up logging,
// reads the options and the environment, opens the log file and hands the
// main thread to the host window until it closes.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "host.hpp"
#include "logging.hpp"
#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/file_slots.hpp"
#include "plinwark_ui/gpu/frame.hpp"
#include "plinwark_ui/writer_sources.hpp"
#include "startup.hpp"

namespace {

namespace lg = plinwark_support::log;

void say(std::FILE* to, const std::string& line) {
    std::fputs(line.c_str(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace plinwark;
    std::vector<std::string> raw;
    for (int i = 1; i < argc; ++i) raw.emplace_back(argv[i]);

    auto screened = updater::delivery::parse_process_args(raw);
    if (!screened) {
        say(stderr, "TARKO Brenk startup refused: " + screened.error());
        return 2;
    }

    auto logger = logging::install_from_environment();
    plinwark_ui::install_dxf_writer_sources();
    plinwark_ui::install_file_slots();

    std::optional<std::string> env_port;
    if (const char* v = std::getenv("PLINWARK_CONTROL_PORT")) env_port = std::string(v);
    auto walked = walk_options(std::move(screened->rest), control_port_from("PLINWARK_CONTROL_PORT", env_port));

    if (std::holds_alternative<PrintVersion>(walked)) {
        say(stdout, version_line());
        return 0;
    }
    if (auto* helper = std::get_if<HelperMode>(&walked)) {
        // The update helper modes belong to the updater, which this build
        // does not have.
        say(stderr,
            std::string(helper->swap ? "TARKO Brenk update replacement failed: " : "TARKO Brenk update refused: ") +
                "the updater is not available in this build");
        return 2;
    }
    StartupInputs inputs = std::get<StartupInputs>(std::move(walked));
    inputs.rehearsal = std::move(screened->rehearsal);

    const auto config = config_dir();
    if (auto file = logger->open_file(config))
        lg::log(lg::Level::Info, "plinwark",
                fmt::format("{} ({} {}), log file {}", version_line(), "linux", "x86_64", file->string()));
    if (inputs.rehearsal)
        lg::log(
            lg::Level::Info, "plinwark",
            fmt::format("Brenk update rehearsal selected for this process: {}; restart returns to canonical updates",
                        inputs.rehearsal->text()));

    std::optional<std::string_view> vsync;
    const char* vsync_text = std::getenv("PLINWARK_VSYNC");
    if (vsync_text != nullptr && plinwark_support::unicode::is_valid_utf8(vsync_text)) vsync = vsync_text;
    const auto surface = plinwark_ui::gpu::surface_config(vsync, false);
    inputs.present_mode = surface.vsync ? PresentMode::Vsync : PresentMode::NoVsync;

    if (auto ran = run_host(std::move(inputs), config); !ran) {
        say(stderr, "Error: " + ran.error());
        return 1;
    }
    return 0;
}
