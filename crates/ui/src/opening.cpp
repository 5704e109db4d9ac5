#include "plinwark_ui/opening.hpp"

#include <pthread.h>

#include <cmath>
#include <filesystem>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "plinwark_io/dxf_read.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_ui {

std::expected<plinwark_doc::Drawing, std::string> read_drawing(const std::string& path) {
    const std::string ext = plinwark_support::unicode::ascii_lower(std::filesystem::path(path).extension().string());
    if (ext != ".dxf") return std::unexpected(fmt::format("open: {}: unsupported file type `{}`", path, ext));
    auto bytes = plinwark_support::fs::read_file(path, MAX_OPEN_BYTES);
    if (!bytes) return std::unexpected(fmt::format("open: {}", bytes.error().message()));
    auto drawing = plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!drawing) return std::unexpected(fmt::format("open: {}: {}", path, drawing.error().message()));
    return std::move(*drawing);
}

void Opening::start(std::string path, std::function<void()> done) {
    auto job = std::make_shared<Job>();
    job->path = std::move(path);
    job->started = Clock::now();
    jobs_.push_back(job);
    Reader read = reader ? reader : Reader(read_drawing);
    auto work = [job, done, read] {
        std::expected<plinwark_doc::Drawing, std::string> result = std::unexpected(std::string());
        try {
            result = read(job->path);
        } catch (...) {
            result = std::unexpected(fmt::format("open: {}: the file could not be read", job->path));
        }
        {
            std::lock_guard lock(job->mutex);
            job->result = std::move(result);
            job->done = true;
        }
        if (done) done();
    };
    try {
        if (!threads) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread t(work);
        pthread_setname_np(t.native_handle(), "plinwark-open");
        t.detach();
    } catch (const std::system_error&) {
        // The failure reaches the user through the collector like any other.
        std::lock_guard lock(job->mutex);
        job->result = std::unexpected(fmt::format("open: {}: could not start a reader thread", job->path));
        job->done = true;
    }
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t len = 0;
        for (std::size_t n = 1; n <= 4 && i + n <= bytes.size(); ++n)
            if (plinwark_support::unicode::is_valid_utf8(bytes.substr(i, n))) {
                len = n;
                break;
            }
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string opening_overlay_text(const std::string& path, std::size_t more, float seconds) {
    // The last named component: a path ending in a separator names the
    // folder before it.
    std::filesystem::path p(path);
    std::string name = p.filename().string();
    if (name.empty()) name = p.parent_path().filename().string();
    if (name.empty()) name = path;
    name = lossy_utf8(name);
    const long whole = std::lround(std::max(0.0f, seconds));
    if (more == 0) return fmt::format("Opening {}... {} s", name, whole);
    return fmt::format("Opening {} and {} more... {} s", name, more, whole);
}

std::optional<std::string> Opening::overlay_text(Clock::time_point now) const {
    if (jobs_.empty()) return std::nullopt;
    const auto& first = *jobs_.front();
    const float seconds = now > first.started ? std::chrono::duration<float>(now - first.started).count() : 0.0f;
    return opening_overlay_text(first.path, jobs_.size() - 1, seconds);
}

std::vector<Opening::Finished> Opening::take_finished() {
    std::vector<Finished> out;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        std::shared_ptr<Job> job = *it;
        std::lock_guard lock(job->mutex);
        if (!job->done) {
            ++it;
            continue;
        }
        out.push_back({job->path, std::move(*job->result)});
        it = jobs_.erase(it);
    }
    return out;
}

}  // namespace plinwark_ui
