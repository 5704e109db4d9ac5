#pragma once
// Frame pacing and the GPU fault record: the small pieces of the canvas's
// GPU layer that the application creator and the frame logic use.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace plinwark_ui::gpu {

// The swap settings of the window's surface.
struct SurfaceConfig {
    // Frames the presentation may queue; OpenGL has no such setting and
    // ignores it.
    std::uint32_t max_frame_latency = 1;
    bool vsync = true;
    friend bool operator==(const SurfaceConfig&, const SurfaceConfig&) = default;
};

// The surface settings for a PLINWARK_VSYNC value: trimmed, ASCII case
// ignored, "1", "on", "yes", "true" turn vertical sync on and "0", "off",
// "no", "false" turn it off; anything else, or none, leaves it on unless
// `default_off`.
[[nodiscard]] SurfaceConfig surface_config(std::optional<std::string_view> text, bool default_off);

// The shortest interval between frames when vertical sync is off (240
// frames a second).
inline constexpr std::chrono::nanoseconds FRAME_CAP_INTERVAL{4'166'666};

// Keeps frames at least `interval` apart.
struct FrameCap {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> previous;
    std::chrono::nanoseconds interval = FRAME_CAP_INTERVAL;

    // The time the next frame may start, given the time now; none when it
    // may start at once. Records the frame as started at the answer (or at
    // `now`).
    std::optional<Clock::time_point> next_due(Clock::time_point now);
    // Sleeps until the next frame is due.
    void wait();
};

// A GPU fault as the graphics-fault notice reports it.
struct Fault {
    std::string text;
    // Reports since the last take.
    std::uint64_t reports = 0;
    bool device_lost = false;
};

// The lock-protected record of GPU faults shared by the canvas renderer and
// the application. Any thread may report.
class GpuFaults {
public:
    // Counts the error, logs it for the first 10 reports and then every
    // 1000th, and keeps the text as the pending fault.
    void error(std::string text, bool device_lost = false);
    // Removes and answers the pending fault.
    std::optional<Fault> take();
    // Every error reported so far.
    [[nodiscard]] std::uint64_t total();

private:
    std::mutex mutex_;
    std::uint64_t total_ = 0;
    std::optional<Fault> pending_;
};

}  // namespace plinwark_ui::gpu
