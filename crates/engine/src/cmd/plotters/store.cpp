#include "cmd/plotters/store.hpp"

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "plinwark_doc/plotter.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::plotters {

namespace stdfs = std::filesystem;
namespace plotter = plinwark_doc::plotter;

// The temporary file a write goes through sits beside the device file.
constexpr std::string_view TEMP_SUFFIX = ".plinwark-tmp";
// Device files are ordinary user files: readable by all, writable by those
// the umask lets.
constexpr stdfs::perms DEVICE_FILE_MODE = stdfs::perms::owner_read | stdfs::perms::owner_write |
                                          stdfs::perms::group_read | stdfs::perms::group_write |
                                          stdfs::perms::others_read | stdfs::perms::others_write;

const PlotterStore& store() {
    // A function-local static: initialised once, under the language's own
    // guard, by the first caller.
    static const PlotterStore table{&settings_folder::list, &settings_folder::read, &settings_folder::write,
                                    &settings_folder::remove};
    return table;
}

namespace settings_folder {

namespace {

std::string os_text(const std::error_code& code) { return code.message(); }

std::string named(std::string_view file_name, const std::error_code& code) {
    return fmt::format("{}: {}", file_name, os_text(code));
}

}  // namespace

std::expected<stdfs::path, std::string> dir() {
    const char* own = std::getenv("PLINWARK_CONFIG_DIR");
    if (own != nullptr && *own != '\0') return stdfs::path(own) / "plotters";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && *xdg == '/') return stdfs::path(xdg) / "TARKO CAD" / "plotters";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return stdfs::path(home) / ".config" / "TARKO CAD" / "plotters";
    return std::unexpected("there is no settings folder for plotter configurations");
}

std::expected<stdfs::path, std::string> file(std::string_view file_name) {
    const bool valid = file_name.size() >= plotter::FILE_SUFFIX.size() && file_name.ends_with(plotter::FILE_SUFFIX) &&
                       !file_name.starts_with('.') && file_name.find_first_of("/:\\") == std::string_view::npos;
    if (!valid) return std::unexpected(fmt::format("`{}` is not a plotter configuration file name", file_name));
    auto folder = dir();
    if (!folder) return std::unexpected(std::move(folder).error());
    return *folder / std::string(file_name);
}

std::expected<std::vector<std::string>, std::string> list() {
    auto folder = dir();
    if (!folder) return std::unexpected(std::move(folder).error());
    std::error_code ec;
    stdfs::directory_iterator it(*folder, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return std::vector<std::string>{};
        return std::unexpected(os_text(ec));
    }
    std::vector<std::string> names;
    for (; it != stdfs::directory_iterator() && names.size() < MAX_LISTED_FILES; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (!plinwark_support::unicode::is_valid_utf8(name) || !name.ends_with(plotter::FILE_SUFFIX)) continue;
        names.push_back(std::move(name));
    }
    return names;
}

std::expected<std::string, std::string> read(std::string_view file_name) {
    auto path = file(file_name);
    if (!path) return std::unexpected(std::move(path).error());
    std::error_code ec;
    const std::uintmax_t size = stdfs::file_size(*path, ec);
    if (ec) return std::unexpected(named(file_name, ec));
    if (size > plotter::MAX_FILE_BYTES)
        return std::unexpected(fmt::format("{}: the plotter configuration file is too large", file_name));
    auto text = plinwark_support::fs::read_file(*path, plotter::MAX_FILE_BYTES);
    if (!text) {
        const std::error_code code = text.error().code();
        if (!code) return std::unexpected(fmt::format("{}: the plotter configuration file is too large", file_name));
        return std::unexpected(named(file_name, code));
    }
    if (!plinwark_support::unicode::is_valid_utf8(*text))
        return std::unexpected(fmt::format("{}: {}", file_name, "stream did not contain valid UTF-8"));
    return std::move(*text);
}

std::expected<void, std::string> write(std::string_view file_name, std::string_view text) {
    auto path = file(file_name);
    if (!path) return std::unexpected(std::move(path).error());
    auto folder = dir();
    if (!folder) return std::unexpected(std::move(folder).error());
    std::error_code ec;
    stdfs::create_directories(*folder, ec);
    if (ec) return std::unexpected(os_text(ec));
    const stdfs::path temp = *folder / fmt::format("{}{}", file_name, TEMP_SUFFIX);
    auto written = plinwark_support::fs::write_file_atomic_via(*path, temp, text, DEVICE_FILE_MODE);
    if (!written) return std::unexpected(named(file_name, written.error().code()));
    return {};
}

std::expected<void, std::string> remove(std::string_view file_name) {
    auto path = file(file_name);
    if (!path) return std::unexpected(std::move(path).error());
    std::error_code ec;
    if (!stdfs::remove(*path, ec)) {
        if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::unexpected(named(file_name, ec));
    }
    return {};
}

}  // namespace settings_folder

}  // namespace plinwark_engine::cmd::plotters
