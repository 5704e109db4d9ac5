#include "plinwark_ui/canvas/rebuild.hpp"

#include <pthread.h>

#include <cmath>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "plinwark_render/space.hpp"
#include "plinwark_support/log.hpp"

namespace plinwark_ui::canvas {

namespace render = plinwark_render;
using render::DrawKind;

namespace {

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

bool pack(const render::DisplayList& list, Vec2 origin, std::vector<Instance>& out, const std::atomic<bool>* cancel) {
    out.clear();
    out.reserve(list.points.size() + list.tri_points.size() / 3 + list.items.size());
    std::size_t counter = 0;
    auto rel = [&](Vec2 p, float* dst) {
        dst[0] = static_cast<float>(p.x - origin.x);
        dst[1] = static_cast<float>(p.y - origin.y);
    };
    for (const render::DrawItem& item : list.items) {
        if (cancel != nullptr && (++counter & 0xffff) == 0 && cancel->load(std::memory_order_relaxed)) return false;
        const auto& buffer = render::uses_tri_points(item.kind) ? list.tri_points : list.points;
        if (std::uint64_t{item.start} + item.count > buffer.size()) continue;
        Instance inst{};
        inst.rgba[0] = item.r;
        inst.rgba[1] = item.g;
        inst.rgba[2] = item.b;
        inst.rgba[3] = render::item_alpha(item.transparency);
        inst.width = item.width;
        inst.kind = static_cast<std::uint32_t>(item.kind) | (item.contrast ? CONTRAST_BIT : 0u);
        const Vec2* v = buffer.data() + item.start;
        switch (item.kind) {
            case DrawKind::Polyline:
                for (std::uint32_t i = 0; i + 1 < item.count; ++i) {
                    if (!finite(v[i]) || !finite(v[i + 1])) continue;
                    rel(v[i], inst.a);
                    rel(v[i + 1], inst.b);
                    out.push_back(inst);
                }
                break;
            case DrawKind::Fill:
            case DrawKind::Mask:
                for (std::uint32_t i = 0; i + 3 <= item.count; i += 3) {
                    if (!finite(v[i]) || !finite(v[i + 1]) || !finite(v[i + 2])) continue;
                    rel(v[i], inst.a);
                    rel(v[i + 1], inst.b);
                    rel(v[i + 2], inst.c);
                    out.push_back(inst);
                }
                break;
            case DrawKind::Dot:
                if (item.count >= 1 && finite(v[0])) {
                    rel(v[0], inst.a);
                    out.push_back(inst);
                }
                break;
            case DrawKind::XLine:
            case DrawKind::Ray:
                if (item.count >= 2 && finite(v[0]) && finite(v[1])) {
                    rel(v[0], inst.a);
                    inst.b[0] = static_cast<float>(v[1].x);
                    inst.b[1] = static_cast<float>(v[1].y);
                    out.push_back(inst);
                }
                break;
        }
    }
    return cancel == nullptr || !cancel->load(std::memory_order_relaxed);
}

render::Options canvas_options(const RebuildKey& key, double view_height, bool lineweights, bool transparency) {
    render::Options o;
    o.window = key.window;
    const double step = std::ldexp(1.0, key.zoom_bucket);
    o.tolerance = 0.5 * step;
    o.pixel_size = 2 * step;
    o.view_height = view_height;
    o.text = true;
    o.fill = true;
    o.lineweights = lineweights;
    o.transparency = transparency;
    return o;
}

std::optional<Built> run(const Request& request) {
    const auto& cancel = request.options.cancel;
    auto cancelled = [&] { return cancel && cancel->load(); };
    Built built;
    built.key = request.key;
    built.origin = request.origin;
    auto t0 = std::chrono::steady_clock::now();
    auto list = std::make_shared<render::DisplayList>(
        render::build_space(*request.drawing, request.space, request.options, false));
    built.list_ms = ms_since(t0);
    if (cancelled()) return std::nullopt;
    t0 = std::chrono::steady_clock::now();
    if (!pack(*list, request.origin, built.mesh, cancel.get())) return std::nullopt;
    built.mesh_ms = ms_since(t0);
    if (cancelled()) return std::nullopt;
    built.list = std::move(list);
    return built;
}

Rebuilder::Rebuilder(std::function<void()> repaint) : repaint_(std::move(repaint)) {}

Rebuilder::~Rebuilder() {
    if (cancel_) cancel_->store(true);
}

void Rebuilder::spawn(Request request) {
    if (cancel_) cancel_->store(true);
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    request.options.cancel = cancel_;
    auto mailbox = std::make_shared<Mailbox>();
    job_ = mailbox;
    job_key_ = request.key;
    auto work = [mailbox, repaint = repaint_](const Request& req) {
        std::optional<Built> result;
        bool failed = false;
        try {
            result = run(req);
        } catch (...) {
            failed = true;
        }
        const bool cancelled = !result && !failed;
        {
            std::lock_guard lock(mailbox->mutex);
            mailbox->result = std::move(result);
            mailbox->done = true;
        }
        if (!cancelled && repaint) repaint();
    };
    auto req = std::make_shared<const Request>(std::move(request));
    try {
        std::thread t([work, req] { work(*req); });
        pthread_setname_np(t.native_handle(), "plinwark-regen");
        t.detach();
    } catch (const std::system_error& e) {
        plinwark_support::log::log(
            plinwark_support::log::Level::Warn, "plinwark_ui::canvas",
            fmt::format("canvas: could not start a regen thread ({}); rebuilding on the UI thread", e.what()));
        work(*req);
    }
}

std::optional<Built> Rebuilder::poll() {
    if (!job_) return std::nullopt;
    const std::shared_ptr<Mailbox> job = job_;
    std::optional<Built> result;
    {
        std::lock_guard lock(job->mutex);
        if (!job->done) return std::nullopt;
        result = std::move(job->result);
    }
    if (!result && cancel_ && !cancel_->load()) faulted_ = job_key_;
    job_.reset();
    job_key_.reset();
    return result;
}

}  // namespace plinwark_ui::canvas
