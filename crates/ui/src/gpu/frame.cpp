#include "plinwark_ui/gpu/frame.hpp"

#include <thread>
#include <utility>

#include <fmt/format.h>

#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_ui::gpu {

namespace uni = plinwark_support::unicode;

SurfaceConfig surface_config(std::optional<std::string_view> text, bool default_off) {
    SurfaceConfig c;
    c.vsync = !default_off;
    if (!text) return c;
    const std::string word = uni::ascii_lower(uni::trim(*text));
    if (word == "1" || word == "on" || word == "yes" || word == "true") c.vsync = true;
    if (word == "0" || word == "off" || word == "no" || word == "false") c.vsync = false;
    return c;
}

std::optional<FrameCap::Clock::time_point> FrameCap::next_due(Clock::time_point now) {
    if (previous && now < *previous + interval) {
        const auto due = *previous + interval;
        previous = due;
        return due;
    }
    previous = now;
    return std::nullopt;
}

void FrameCap::wait() {
    if (auto due = next_due(Clock::now())) std::this_thread::sleep_until(*due);
}

void GpuFaults::error(std::string text, bool device_lost) {
    std::lock_guard lock(mutex_);
    ++total_;
    if (total_ <= 10 || total_ % 1000 == 0)
        plinwark_support::log::log(plinwark_support::log::Level::Error, "plinwark_ui::gpu",
                                   fmt::format("GPU error #{}: {}", total_, text));
    if (!pending_) pending_ = Fault{};
    pending_->text = std::move(text);
    ++pending_->reports;
    pending_->device_lost = pending_->device_lost || device_lost;
}

std::optional<Fault> GpuFaults::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, std::nullopt);
}

std::uint64_t GpuFaults::total() {
    std::lock_guard lock(mutex_);
    return total_;
}

}  // namespace plinwark_ui::gpu
