#include "startup.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"
#include "version.hpp"

namespace plinwark {

namespace uni = plinwark_support::unicode;
namespace lg = plinwark_support::log;

std::string version_line() { return fmt::format("TARKO Brenk {} ({})", PRODUCT_VERSION, SOURCE_REVISION); }

namespace updater::delivery {

namespace {
constexpr std::string_view REHEARSAL_OPTION = "--brenk-update-rehearsal";
}

std::expected<RehearsalId, std::string> RehearsalId::parse(std::string_view text) {
    bool ok = text.size() == 32;
    for (char c : text) ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    if (!ok) return std::unexpected("A Brenk update rehearsal requires exactly 32 lowercase hexadecimal characters.");
    RehearsalId id;
    id.text_ = std::string(text);
    return id;
}

std::expected<ProcessArgs, std::string> parse_process_args(std::span<const std::string> args) {
    ProcessArgs out;
    bool want_id = false;
    std::size_t seen = 0;
    for (const std::string& arg : args) {
        if (seen == MAX_ARGS) return std::unexpected("Too many Brenk startup arguments.");
        ++seen;
        if (!uni::is_valid_utf8(arg)) return std::unexpected("Brenk startup arguments must be valid Unicode.");
        if (want_id) {
            want_id = false;
            auto id = RehearsalId::parse(arg);
            if (!id) return std::unexpected(id.error());
            out.rehearsal = std::move(*id);
            continue;
        }
        if (arg == REHEARSAL_OPTION) {
            if (out.rehearsal) return std::unexpected("Specify the Brenk update rehearsal flag only once.");
            want_id = true;
            continue;
        }
        if (arg.size() > REHEARSAL_OPTION.size() && arg.starts_with(REHEARSAL_OPTION))
            return std::unexpected("Use --brenk-update-rehearsal followed by its separate 32-character ID.");
        out.rest.push_back(arg);
    }
    if (want_id) return std::unexpected("The Brenk update rehearsal flag is missing its ID.");
    return out;
}

}  // namespace updater::delivery

std::optional<std::filesystem::path> config_dir() {
    const char* own = std::getenv("PLINWARK_CONFIG_DIR");
    if (own != nullptr && *own != '\0') return std::filesystem::path(own);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg == '/') return std::filesystem::path(xdg) / "TARKO CAD";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config" / "TARKO CAD";
    return std::nullopt;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f)
                    out += fmt::format("\\u{{{:x}}}", c);
                else
                    out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::optional<std::uint16_t> control_port_from(std::string_view name, const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string_view v = uni::trim(*value);
    if (v.starts_with('+')) v.remove_prefix(1);
    std::uint32_t port = 0;
    bool ok = !v.empty();
    for (char c : v) {
        ok = ok && c >= '0' && c <= '9';
        if (!ok) break;
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
        ok = port <= 65535;
    }
    if (ok && port <= 65535) return static_cast<std::uint16_t>(port);
    lg::log(lg::Level::Warn, "plinwark",
            fmt::format("{}: {} is not a port number; the control channel is off", name, plinwark::quoted(*value)));
    return std::nullopt;
}

WalkResult walk_options(std::vector<std::string> args, std::optional<std::uint16_t> env_port) {
    StartupInputs in;
    in.control_port = env_port;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-V" || a == "--version") return PrintVersion{};
        if (a == "--sample") {
            in.sample = true;
        } else if (a == "--control") {
            if (i + 1 < args.size()) {
                ++i;
                in.control_port = control_port_from("--control", args[i]);
            } else if (in.control_port) {
                lg::log(lg::Level::Warn, "plinwark",
                        fmt::format("--control: no port given; using PLINWARK_CONTROL_PORT ({})", *in.control_port));
            } else {
                lg::log(lg::Level::Warn, "plinwark", "--control: no port given; the control channel is off");
            }
        } else if (a == "--swap-brenk-update" || a == "--verify-brenk-update") {
            HelperMode mode;
            mode.swap = a == "--swap-brenk-update";
            mode.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            return mode;
        } else {
            in.paths.push_back(a);
        }
    }
    return in;
}

}  // namespace plinwark
