#pragma once
// The users' plotter configurations on disk: one file per device, named
// "<device>.plotter.json", in the plotters folder of the configuration
// directory. The store reaches the files only through a table of four
// operations, installed once on first use; the default table below works
// directly on the folder.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plinwark_engine::cmd::plotters {

// At most this many device files are listed.
inline constexpr std::size_t MAX_LISTED_FILES = 1000;

// The file operations of the store. Every operation answers success or an
// error text.
struct PlotterStore {
    // The whole names of the device files, in the order the folder gives them.
    std::expected<std::vector<std::string>, std::string> (*list)();
    // A device file's text.
    std::expected<std::string, std::string> (*read)(std::string_view file_name);
    // Replaces a device file's text.
    std::expected<void, std::string> (*write)(std::string_view file_name, std::string_view text);
    std::expected<void, std::string> (*remove)(std::string_view file_name);
};

// The store of the process: the settings-folder table, installed by the
// first caller.
[[nodiscard]] const PlotterStore& store();

namespace settings_folder {

// The plotters folder inside the configuration directory:
// $PLINWARK_CONFIG_DIR when set and not empty, else "TARKO CAD" in
// $XDG_CONFIG_HOME (when it is an absolute path) or in ~/.config. The
// folder is not created here.
[[nodiscard]] std::expected<std::filesystem::path, std::string> dir();

// The path of a device file in the folder. The name must end in
// ".plotter.json", not start with "." and hold no "/", ":" or "\".
[[nodiscard]] std::expected<std::filesystem::path, std::string> file(std::string_view file_name);

// The operations of the default table.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> list();
[[nodiscard]] std::expected<std::string, std::string> read(std::string_view file_name);
// Creates the folder when missing, then writes crash-safely through a
// temporary file named like the device file with ".plinwark-tmp" appended.
[[nodiscard]] std::expected<void, std::string> write(std::string_view file_name, std::string_view text);
[[nodiscard]] std::expected<void, std::string> remove(std::string_view file_name);

}  // namespace settings_folder

}  // namespace plinwark_engine::cmd::plotters
