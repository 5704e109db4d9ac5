#include "plinwark_support/fs.hpp"

#include <atomic>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace plinwark_support::fs {
namespace {

namespace stdfs = std::filesystem;

std::error_code last_error() noexcept { return {errno, std::generic_category()}; }

IoFailure failure(std::string_view what, const stdfs::path& path, std::error_code code) {
    return IoFailure(fmt::format("could not {} {}: {}", what, path.string(), code.message()), code);
}

// Closes a descriptor on scope exit unless it was closed explicitly.
class Fd {
public:
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }

    [[nodiscard]] int get() const noexcept { return fd_; }

    // Closes now and reports the error, which for some file systems is the
    // first sign that written data did not reach the disk.
    [[nodiscard]] std::error_code close() noexcept {
        const int fd = std::exchange(fd_, -1);
        // Linux releases the descriptor even when close() is interrupted, so it
        // is never retried.
        if (::close(fd) != 0 && errno != EINTR) return last_error();
        return {};
    }

private:
    int fd_;
};

std::error_code write_all(int fd, std::span<const std::byte> data) noexcept {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        // A regular file that accepts no bytes at all will not accept them later.
        if (n == 0) return {ENOSPC, std::generic_category()};
        data = data.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code sync(int fd) noexcept {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return last_error();
    }
    return {};
}

// Temporary names carry the process id and a process-wide counter, so two
// writers never pick the same name; O_EXCL guards against leftovers of an
// earlier process that had the same id.
std::atomic<std::uint64_t> temp_counter{0};

// Keeps the temporary name within the file system's name length limit even
// when the target's own name is close to it.
constexpr std::size_t MAX_TEMP_STEM = 128;

struct TempFile {
    stdfs::path path;
    int fd = -1;
};

std::expected<TempFile, std::error_code> create_temp(const stdfs::path& dir, const stdfs::path& target, mode_t mode) {
    std::string stem = target.filename().string();
    if (stem.size() > MAX_TEMP_STEM) stem.resize(MAX_TEMP_STEM);
    constexpr int MAX_ATTEMPTS = 100;
    for (int attempt = 0;; ++attempt) {
        const std::uint64_t n = temp_counter.fetch_add(1, std::memory_order_relaxed);
        stdfs::path temp = dir / fmt::format(".{}.{}.{}.tmp", stem, ::getpid(), n);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return TempFile{std::move(temp), fd};
        if (errno == EINTR || (errno == EEXIST && attempt + 1 < MAX_ATTEMPTS)) continue;
        return std::unexpected(last_error());
    }
}

// Writes, syncs and closes the temporary file, renames it over the target
// and syncs the directory. Until the rename succeeds, any failure removes
// the temporary file.
std::expected<void, IoFailure> replace_through(const stdfs::path& path, const stdfs::path& dir, TempFile temp,
                                               std::span<const std::byte> data) {
    Fd fd(temp.fd);
    const auto abandon = [&](std::string_view what, std::error_code code) {
        ::unlink(temp.path.c_str());
        return std::unexpected(failure(what, path, code));
    };

    if (auto code = write_all(fd.get(), data)) return abandon("write", code);
    if (auto code = sync(fd.get())) return abandon("write", code);
    if (auto code = fd.close()) return abandon("write", code);
    if (::rename(temp.path.c_str(), path.c_str()) != 0) return abandon("replace", last_error());

    // The new name is in place; syncing the directory makes it durable.
    Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() < 0) return std::unexpected(failure("sync the directory of", path, last_error()));
    if (auto code = sync(dir_fd.get())) return std::unexpected(failure("sync the directory of", path, code));
    return {};
}

stdfs::path dir_of(const stdfs::path& path) { return path.has_parent_path() ? path.parent_path() : stdfs::path("."); }

}  // namespace

std::expected<void, IoFailure> write_file_atomic(const stdfs::path& path, std::span<const std::byte> data,
                                                 stdfs::perms mode) {
    const stdfs::path dir = dir_of(path);
    auto temp = create_temp(dir, path, static_cast<mode_t>(mode & stdfs::perms::mask));
    if (!temp) return std::unexpected(failure("write", path, temp.error()));
    return replace_through(path, dir, std::move(*temp), data);
}

std::expected<void, IoFailure> write_file_atomic_via(const stdfs::path& path, const stdfs::path& temp,
                                                     std::string_view data, stdfs::perms mode) {
    int fd = -1;
    do {
        // No symbolic link is followed: the name is fixed, so someone else
        // could have put one there.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                    static_cast<mode_t>(mode & stdfs::perms::mask));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected(failure("write", path, last_error()));
    return replace_through(path, dir_of(path), TempFile{temp, fd}, std::as_bytes(std::span(data.data(), data.size())));
}

std::expected<void, IoFailure> write_file_atomic(const stdfs::path& path, std::string_view data, stdfs::perms mode) {
    return write_file_atomic(path, std::as_bytes(std::span(data.data(), data.size())), mode);
}

std::expected<std::string, IoFailure> read_file(const stdfs::path& path, std::size_t max_bytes) {
    int raw = -1;
    do {
        raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) return std::unexpected(failure("read", path, last_error()));
    Fd fd(raw);

    const auto too_large = [&] {
        return std::unexpected(IoFailure(
            fmt::format("could not read {}: the file is larger than the limit of {} bytes", path.string(), max_bytes),
            {}));
    };

    std::string out;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return too_large();
        out.reserve(static_cast<std::size_t>(st.st_size));
    }

    // The size seen above is only a hint: the file may grow while it is read,
    // and special files report none. The limit is enforced on the bytes read.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(failure("read", path, last_error()));
        }
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > max_bytes - out.size()) return too_large();
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace plinwark_support::fs
