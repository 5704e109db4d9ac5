// Autosave's file operations: writing a recovery file, the lock files, the
// listing of recoverable files and the removal of recovery files.
//
// Recovery copies are the user's drawings: the folder is made readable by
// the owner only (0700) and every file is written owner-only (0600).

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "plinwark_engine/autosave.hpp"
#include "plinwark_engine/gates.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::autosave::native {

namespace pd = plinwark_doc;
namespace stdfs = std::filesystem;
namespace slog = plinwark_support::log;

namespace {

void warn(std::string_view message) { slog::log(slog::Level::Warn, LOG_TARGET, message); }

// Content that only the native project can hold is never written as DXF.
bool needs_native(const pd::Drawing& d) {
    return d.web_source.has_value() || !d.solids.bodies.empty() || !d.meshes.bodies.empty() || d.meshes.next_id != 1 ||
           gates::has_photos(d);
}

// A name as text, invalid UTF-8 replaced.
std::string name_text(const stdfs::path& name) {
    const std::string raw = name.native();
    if (plinwark_support::unicode::is_valid_utf8(raw)) return raw;
    std::string out;
    for (unsigned char c : raw) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            plinwark_support::unicode::append_utf8(out, U'\uFFFD');
        }
    }
    return out;
}

// The names of at most MAX_LISTED_ENTRIES readable entries; none when the
// folder cannot be listed.
std::optional<std::vector<std::string>> list(const std::string& folder) {
    std::error_code ec;
    stdfs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    std::vector<std::string> names;
    for (; it != stdfs::directory_iterator() && names.size() < MAX_LISTED_ENTRIES; it.increment(ec)) {
        if (ec) break;
        names.push_back(name_text(it->path().filename()));
    }
    return names;
}

}  // namespace

std::expected<void, std::string> create_private_folder(const std::string& folder) {
    stdfs::path walked;
    for (const auto& part : stdfs::path(folder)) {
        walked /= part;
        if (part.empty() || part == "/") continue;
        if (::mkdir(walked.c_str(), 0700) != 0 && errno != EEXIST)
            return std::unexpected(std::string(std::strerror(errno)));
    }
    std::error_code ec;
    if (!stdfs::is_directory(folder, ec)) return std::unexpected(std::string(std::strerror(ENOTDIR)));
    return {};
}

std::expected<void, std::string> write_file(const WriteHook& hook, const pd::Drawing& drawing,
                                            const std::string& path) {
    const std::string_view hint = needs_native(drawing) ? NATIVE_HINT : DXF_HINT;
    auto bytes = hook(drawing, hint);
    if (!bytes) return std::unexpected(bytes.error());
    const stdfs::path target(path);
    if (target.has_parent_path()) {
        if (auto made = create_private_folder(target.parent_path().string()); !made) return made;
    }
    if (auto written = plinwark_support::fs::write_file_atomic(target, *bytes); !written) {
        return std::unexpected(written.error().message());
    }
    return {};
}

std::optional<std::chrono::nanoseconds> lock_age(const std::string& folder, std::string_view tag) {
    const stdfs::path lock = stdfs::path(folder) / (std::string(tag) + std::string(LOCK_EXTENSION));
    struct stat st {};
    if (::stat(lock.c_str(), &st) != 0) return std::nullopt;
    const auto modified = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    if (modified >= now) return std::chrono::nanoseconds(0);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now - modified);
}

void prune_locks(const std::string& folder) {
    const auto names = list(folder);
    if (!names) return;
    for (const std::string& name : *names) {
        const auto tag = parse_lock_name(name);
        if (!tag) continue;
        const bool needed = std::any_of(names->begin(), names->end(), [&](const std::string& other) {
            const auto parsed = parse_file_name(other);
            return parsed && parsed->tag == *tag;
        });
        if (needed) continue;
        const auto age = lock_age(folder, *tag);
        if (!age || *age >= LOCK_FRESH) {
            std::error_code ec;
            stdfs::remove(stdfs::path(folder) / name, ec);
        }
    }
}

std::vector<Recoverable> recoverable(const std::string& folder, std::string_view own_tag) {
    std::vector<Recoverable> out;
    const auto names = list(folder);
    if (!names) return out;
    std::map<std::string, bool, std::less<>> alive;
    for (const std::string& name : *names) {
        const auto parsed = parse_file_name(name);
        if (!parsed || parsed->tag == own_tag) continue;
        auto known = alive.find(parsed->tag);
        if (known == alive.end()) {
            const auto age = lock_age(folder, parsed->tag);
            known = alive.emplace(std::string(parsed->tag), age && *age < LOCK_FRESH).first;
        }
        if (known->second) continue;
        const stdfs::path path = stdfs::path(folder) / name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        Recoverable r;
        r.path = path.string();
        r.drawing = std::string(parsed->drawing);
        r.modified = st.st_mtim.tv_sec > 0 ? static_cast<std::uint64_t>(st.st_mtim.tv_sec) : 0;
        r.bytes = static_cast<std::uint64_t>(st.st_size);
        out.push_back(std::move(r));
    }
    std::stable_sort(out.begin(), out.end(), [](const Recoverable& a, const Recoverable& b) {
        if (a.modified != b.modified) return a.modified < b.modified;
        return a.path < b.path;
    });
    return out;
}

void discard(const std::string& path) {
    const stdfs::path p(path);
    const stdfs::path last = p.filename();
    const std::string name = last.native();
    const bool plain = !name.empty() && name != "." && name != ".." && plinwark_support::unicode::is_valid_utf8(name);
    if (!plain || !parse_file_name(name)) {
        warn(fmt::format("autosave: not deleting {}: not an autosave file", path));
        return;
    }
    std::error_code ec;
    stdfs::remove(p, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        warn(fmt::format("autosave: can't delete {}: {}", path, ec.message()));
    }
    if (p.has_parent_path()) prune_locks(p.parent_path().string());
}

}  // namespace plinwark_engine::autosave::native
