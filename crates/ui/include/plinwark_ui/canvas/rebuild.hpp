#pragma once
// The background rebuild of the canvas's display list.
//
// A rebuild builds the display list of the shown space on a worker thread
// ("plinwark-regen") from a snapshot of the drawing, then packs it into the
// GPU instance records the canvas uploads. Only CPU memory is touched off
// the main thread. A newer request raises the cancel flag of the one in
// flight; a cancelled run sends nothing. The worker reports through a
// one-slot mailbox and asks the host for one repaint.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_render/display_list.hpp"
#include "plinwark_render/options.hpp"
#include "plinwark_support/shared.hpp"
#include "plinwark_ui/canvas/view.hpp"

namespace plinwark_ui::canvas {

// One instance of the canvas's GPU program: a segment, a triangle, a dot or
// an infinite line, with its colour. Coordinates are relative to the
// request's origin, so that single precision keeps sub-pixel accuracy.
struct Instance {
    float a[2];
    float b[2];
    float c[2];
    std::uint8_t rgba[4];
    float width;         // millimetres
    std::uint32_t kind;  // DrawKind in the low 3 bits, CONTRAST_BIT
};
static_assert(sizeof(Instance) == 36);
inline constexpr std::uint32_t CONTRAST_BIT = 8;

// Packs a display list into instances: a polyline of n points gives n - 1
// segments, a fill or mask one instance per whole triangle, a dot, an
// xline or a ray one instance. Items outside their buffer and non-finite
// vertices are skipped. Checks `cancel` every 65536 items; false when
// cancelled.
bool pack(const plinwark_render::DisplayList& list, Vec2 origin, std::vector<Instance>& out,
          const std::atomic<bool>* cancel = nullptr);

struct Request {
    RebuildKey key;
    plinwark_support::Shared<plinwark_doc::Drawing> drawing;
    plinwark_render::SpaceSel space;
    plinwark_render::Options options;
    Vec2 origin;
};

struct Built {
    RebuildKey key;
    Vec2 origin;
    std::shared_ptr<const plinwark_render::DisplayList> list;
    std::vector<Instance> mesh;
    double list_ms = 0;
    double mesh_ms = 0;
};

// Builds and packs; none when the request's cancel flag was raised after
// the build or during packing.
[[nodiscard]] std::optional<Built> run(const Request& request);

// The render options of a canvas build (9.103's canvas row): the build
// window, a chord tolerance of half the detail step, text and fill on.
[[nodiscard]] plinwark_render::Options canvas_options(const RebuildKey& key, double view_height, bool lineweights,
                                                      bool transparency);

// The rebuild job slot: at most one job in flight, whose result waits in a
// mailbox until the canvas polls it.
class Rebuilder {
public:
    // `repaint` is called from the worker once its result is ready (or it
    // failed); it must be thread-safe.
    explicit Rebuilder(std::function<void()> repaint);
    ~Rebuilder();
    Rebuilder(const Rebuilder&) = delete;
    Rebuilder& operator=(const Rebuilder&) = delete;

    // Cancels the job in flight, if any, and starts one for the request.
    void spawn(Request request);
    // The finished result, if one arrived; a job that failed ends with none
    // and its key is remembered as faulted.
    std::optional<Built> poll();
    [[nodiscard]] bool in_flight() const { return job_ != nullptr; }
    [[nodiscard]] const std::optional<RebuildKey>& job_key() const { return job_key_; }
    // The key of the last job that failed, which is not retried.
    [[nodiscard]] const std::optional<RebuildKey>& faulted() const { return faulted_; }

private:
    struct Mailbox {
        std::mutex mutex;
        std::optional<Built> result;
        bool done = false;
    };
    std::function<void()> repaint_;
    std::shared_ptr<Mailbox> job_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::optional<RebuildKey> job_key_;
    std::optional<RebuildKey> faulted_;
};

}  // namespace plinwark_ui::canvas
