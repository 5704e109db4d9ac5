#pragma once

// Whole-file reads and crash-safe whole-file writes.
//
// write_file_atomic() never leaves a half-written target behind: the data goes
// to a new temporary file in the target's directory, which is synced to disk
// and then renamed over the target, and the directory is synced so that the
// rename itself survives a crash. Readers see either the old contents or the
// new ones.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace plinwark_support::fs {

// A failed file operation. message() is a complete sentence naming the path
// and the reason, ready to show to the user.
class IoFailure {
public:
    IoFailure(std::string message, std::error_code code) : message_(std::move(message)), code_(code) {}

    [[nodiscard]] const std::string& message() const noexcept { return message_; }

    // The system error behind the failure; empty when the operation was refused
    // by a limit rather than failed by the system.
    [[nodiscard]] std::error_code code() const noexcept { return code_; }

private:
    std::string message_;
    std::error_code code_;
};

// Permissions given to a newly written file unless the caller asks for others:
// readable and writable by the owner only.
inline constexpr std::filesystem::perms PRIVATE_FILE_MODE =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Replaces `path` with `data`, or creates it. The new file gets `mode`, less
// the bits masked by the process umask. On failure the target is untouched
// and no temporary file remains.
[[nodiscard]] std::expected<void, IoFailure> write_file_atomic(const std::filesystem::path& path,
                                                               std::span<const std::byte> data,
                                                               std::filesystem::perms mode = PRIVATE_FILE_MODE);

[[nodiscard]] std::expected<void, IoFailure> write_file_atomic(const std::filesystem::path& path, std::string_view data,
                                                               std::filesystem::perms mode = PRIVATE_FILE_MODE);

// The same, through a temporary file of a fixed name (`temp`, in the
// target's directory) instead of a fresh one: for callers whose temporary
// name is part of their file layout. A leftover temporary file of an earlier
// attempt is replaced.
[[nodiscard]] std::expected<void, IoFailure> write_file_atomic_via(const std::filesystem::path& path,
                                                                   const std::filesystem::path& temp,
                                                                   std::string_view data,
                                                                   std::filesystem::perms mode = PRIVATE_FILE_MODE);

// Reads the whole file. Files longer than `max_bytes` are refused.
[[nodiscard]] std::expected<std::string, IoFailure> read_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace plinwark_support::fs
