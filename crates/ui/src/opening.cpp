#include "plinwark_ui/opening.hpp"

#include <pthread.h>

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
    jobs_.push_back(job);
    auto work = [job, done] {
        std::expected<plinwark_doc::Drawing, std::string> result = std::unexpected(std::string());
        try {
            result = read_drawing(job->path);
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
        std::thread t(work);
        pthread_setname_np(t.native_handle(), "plinwark-open");
        t.detach();
    } catch (const std::system_error&) {
        work();
    }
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
