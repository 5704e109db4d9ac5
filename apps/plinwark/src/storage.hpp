#pragma once
// The host's key-value storage: a JSON object of text values in one file of
// the configuration folder. It is read once at start-up and written
// crash-safely (a synced temporary file renamed over the old one) every 30
// seconds while something changed, and at exit.

#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plinwark {

class Storage {
public:
    // The file's name in the configuration folder.
    static constexpr std::string_view FILE_NAME = "storage.json";
    // Files larger than this are not read.
    static constexpr std::size_t MAX_BYTES = 16u << 20;
    // How often the host saves.
    static constexpr std::chrono::seconds SAVE_INTERVAL{30};

    // A storage without a file: values live in memory only.
    Storage() = default;
    // Reads `path` when it exists. A missing file is an empty storage; an
    // unreadable or malformed one is an empty storage and the reason is
    // answered through `warning`.
    static Storage open(std::filesystem::path path, std::string* warning = nullptr);

    [[nodiscard]] std::optional<std::string> get(std::string_view key) const;
    void set(std::string key, std::string value);

    // Writes the file when a value changed since the last write.
    std::expected<void, std::string> flush();

    [[nodiscard]] const std::optional<std::filesystem::path>& path() const { return path_; }
    [[nodiscard]] bool dirty() const { return dirty_; }

private:
    std::optional<std::filesystem::path> path_;
    std::map<std::string, std::string, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace plinwark
