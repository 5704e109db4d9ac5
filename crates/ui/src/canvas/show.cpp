#include "show.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gpu.hpp"
#include "plinwark_render/space.hpp"
#include "plinwark_support/log.hpp"

namespace plinwark_ui::canvas {

namespace render = plinwark_render;
using plinwark_engine::Input;
using Clock = std::chrono::steady_clock;

namespace {

// Dark theme colours of the canvas.
constexpr ImU32 MODEL_BG = IM_COL32(13, 17, 24, 255);
constexpr ImU32 MODEL_FG = IM_COL32(232, 232, 232, 255);
constexpr float BG[4] = {13 / 255.0f, 17 / 255.0f, 24 / 255.0f, 1};
// A wheel notch zooms by this factor.
constexpr double WHEEL_STEP = 1.25;
// How long the view must stay still before a rebuild for it starts.
constexpr std::chrono::milliseconds VIEW_DEBOUNCE{150};

ImVec2 to_im(Vec2 p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

bool same_content(const RebuildKey& a, const RebuildKey& b) {
    return a.uid == b.uid && a.revision == b.revision && a.space == b.space && a.discard == b.discard;
}

void echo_error(CadApp& app, const std::expected<void, plinwark_engine::EngineError>& r) {
    if (!r) app.session.echo(r.error().message());
}

// Keeps the held display list current: adopts a finished rebuild and
// starts one when the content changed, or when the view left what was
// built and has been still for a moment.
void keep_list_current(CadApp& app, const plinwark_engine::DocState& doc, const Xf& xf) {
    CanvasState& c = app.canvas;
    const auto space = doc.edit_space();
    if (auto built = c.rebuilder->poll()) {
        if (built->key.uid == doc.uid && built->key.space == space) {
            c.list = built->list;
            c.list_key = built->key;
            c.origin = built->origin;
            if (c.gpu) c.gpu->upload(built->mesh);
            c.image_dirty = true;
            plinwark_support::log::log(
                plinwark_support::log::Level::Debug, "plinwark_ui::canvas",
                fmt::format("display list: {} items in {:.1f} ms, {} instances in {:.1f} ms", built->list->items.size(),
                            built->list_ms, built->mesh.size(), built->mesh_ms));
        }
    }
    const RebuildKey wanted = key_for(doc.uid, doc.revision, space, xf, c.discard);
    if (c.rebuilder->faulted() == wanted) return;
    const Staleness stale = c.list_key ? compare(*c.list_key, wanted, xf.visible()) : Staleness::Content;
    if (stale == Staleness::Fresh) {
        c.view_changed.reset();
        return;
    }
    const auto& job = c.rebuilder->job_key();
    if (stale == Staleness::Content) {
        if (job && same_content(*job, wanted) && job->zoom_bucket == wanted.zoom_bucket) return;
    } else {
        if (job && same_content(*job, wanted) && job->zoom_bucket == wanted.zoom_bucket &&
            compare(*job, wanted, xf.visible()) == Staleness::Fresh)
            return;
        const auto now = Clock::now();
        if (!c.view_changed) c.view_changed = now;
        if (now - *c.view_changed < VIEW_DEBOUNCE) {
            if (app.host.repaint_after) app.host.repaint_after(VIEW_DEBOUNCE);
            return;
        }
    }
    c.view_changed.reset();
    Request req;
    req.key = wanted;
    req.drawing = doc.drawing;
    req.space = space;
    req.options = canvas_options(wanted, doc.view().height, app.session.settings().lwdisplay, true);
    req.origin = wanted.window.center();
    c.rebuilder->spawn(std::move(req));
}

// Paints a small display list with the ImGui painter (rubber bands).
void paint_list(ImDrawList* dl, const render::DisplayList& list, const Xf& xf) {
    std::vector<ImVec2> pts;
    for (const render::DrawItem& it : list.items) {
        const auto& buf = render::uses_tri_points(it.kind) ? list.tri_points : list.points;
        if (std::uint64_t{it.start} + it.count > buf.size()) continue;
        const ImU32 col = it.contrast ? MODEL_FG : IM_COL32(it.r, it.g, it.b, render::item_alpha(it.transparency));
        const Vec2* v = buf.data() + it.start;
        switch (it.kind) {
            case render::DrawKind::Polyline:
                pts.clear();
                for (std::uint32_t i = 0; i < it.count; ++i) pts.push_back(to_im(xf.to_screen(v[i])));
                dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), col, 0, 1.0f);
                break;
            case render::DrawKind::Fill:
            case render::DrawKind::Mask:
                for (std::uint32_t i = 0; i + 3 <= it.count; i += 3)
                    dl->AddTriangleFilled(to_im(xf.to_screen(v[i])), to_im(xf.to_screen(v[i + 1])),
                                          to_im(xf.to_screen(v[i + 2])),
                                          it.kind == render::DrawKind::Mask ? MODEL_BG : col);
                break;
            case render::DrawKind::Dot:
                if (it.count >= 1) dl->AddCircleFilled(to_im(xf.to_screen(v[0])), 1.5f, col);
                break;
            case render::DrawKind::XLine:
            case render::DrawKind::Ray:
                if (it.count >= 2) {
                    const double far = 4 * (xf.rect.width() + xf.rect.height()) / xf.scale;
                    const Vec2 d{v[1].x * far, v[1].y * far};
                    const Vec2 from = it.kind == render::DrawKind::Ray ? v[0] : Vec2{v[0].x - d.x, v[0].y - d.y};
                    dl->AddLine(to_im(xf.to_screen(from)), to_im(xf.to_screen({v[0].x + d.x, v[0].y + d.y})), col);
                }
                break;
        }
    }
}

// Sends the pointer to the engine: cursor, wheel zoom, middle-button pan,
// clicks.
void route_pointer(CadApp& app, const Xf& xf, bool hovered) {
    ImGuiIO& io = ImGui::GetIO();
    CanvasState& c = app.canvas;
    const Vec2 world = xf.to_world(io.MousePos.x, io.MousePos.y);
    if (hovered) {
        c.cursor = world;
        c.pointer_world = world;
        app.session.set_cursor(world);
    } else {
        c.cursor.reset();
    }
    if (hovered && io.MouseWheel != 0.0f)
        echo_error(app, app.session.zoom_about(world, std::pow(WHEEL_STEP, io.MouseWheel)));
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Middle))
        c.pan_from = std::make_pair(io.MousePos.x, io.MousePos.y);
    if (c.pan_from && ImGui::IsMouseDown(ImGuiMouseButton_Middle)) {
        const double dx = io.MousePos.x - c.pan_from->first;
        const double dy = io.MousePos.y - c.pan_from->second;
        if (dx != 0 || dy != 0) {
            if (auto st = app.session.state_mut()) {
                plinwark_engine::View v = (*st)->view();
                v.center = {v.center.x - dx / xf.scale, v.center.y + dy / xf.scale};
                (*st)->store_view(v);
            }
            c.pan_from = std::make_pair(io.MousePos.x, io.MousePos.y);
        }
    } else {
        c.pan_from.reset();
    }
    if (!hovered) return;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        if (app.command_running()) {
            const auto prompt = app.session.current_prompt();
            if (prompt && prompt->accept.point)
                echo_error(app, app.session.input_snapped({std::nullopt, Input::point(world), world}));
            else
                echo_error(app, app.session.input(Input::point(world)));
        } else {
            echo_error(app, app.session.idle_click(io.KeyShift, world));
        }
    }
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Right) && app.command_running())
        echo_error(app, app.session.input(Input::enter()));
}

}  // namespace

void show(CadApp& app, Rect rect, const input::FrameInput& input) {
    CanvasState& c = app.canvas;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    c.rect = rect;
    app.session.set_canvas_size(std::max(1.0f, rect.width()), std::max(1.0f, rect.height()));
    if (c.pending_fit) {
        c.pending_fit = false;
        if (app.session.active_doc() != nullptr) echo_error(app, app.session.zoom_extents());
    }
    dl->PushClipRect({rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}, true);
    dl->AddRectFilled({rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}, MODEL_BG);

    const plinwark_engine::DocState* doc = app.session.active_doc();
    if (doc != nullptr) {
        const Xf xf = Xf::of(rect, doc->view());
        c.xf = xf;
        keep_list_current(app, *doc, xf);

        if (!c.gpu && !c.gpu_failed) {
            std::string error;
            c.gpu = Gpu::install(error);
            if (!c.gpu) {
                c.gpu_failed = true;
                app.gpu_faults->error(error);
            }
        }
        if (c.gpu && c.list) {
            const ImGuiIO& io = ImGui::GetIO();
            const float fx = io.DisplayFramebufferScale.x;
            const float fy = io.DisplayFramebufferScale.y;
            Gpu::Frame& f = c.gpu->frame;
            const double s = xf.scale;
            const double rcx = (static_cast<double>(rect.min_x) + rect.max_x) / 2;
            const double rcy = (static_cast<double>(rect.min_y) + rect.max_y) / 2;
            f.lin[0] = static_cast<float>(s * fx);
            f.lin[1] = 0;
            f.lin[2] = 0;
            f.lin[3] = static_cast<float>(-s * fy);
            f.off[0] = static_cast<float>((rcx + (c.origin.x - xf.center.x) * s) * fx);
            f.off[1] = static_cast<float>((rcy - (c.origin.y - xf.center.y) * s) * fy);
            f.framebuffer[0] = io.DisplaySize.x * fx;
            f.framebuffer[1] = io.DisplaySize.y * fy;
            f.scissor[0] = static_cast<int>(rect.min_x * fx);
            f.scissor[1] = static_cast<int>((io.DisplaySize.y - rect.max_y) * fy);
            f.scissor[2] = static_cast<int>(rect.width() * fx);
            f.scissor[3] = static_cast<int>(rect.height() * fy);
            std::copy(std::begin(BG), std::end(BG), f.background);
            f.lineweights = app.session.settings().lwdisplay;
            // While the view moves, the image drawn last is shown moved and
            // scaled; it is drawn afresh once the view has been still.
            const std::array<float, 8> view{f.lin[0],
                                            f.lin[3],
                                            f.off[0],
                                            f.off[1],
                                            static_cast<float>(f.scissor[0]),
                                            static_cast<float>(f.scissor[1]),
                                            static_cast<float>(f.scissor[2]),
                                            static_cast<float>(f.scissor[3])};
            const auto now = Clock::now();
            if (view != c.shown_view) {
                c.shown_view = view;
                c.view_moved = now;
            }
            const bool still = !c.view_moved || now - *c.view_moved >= VIEW_DEBOUNCE;
            f.refresh = c.image_dirty || still;
            if (f.refresh && c.gpu->image_matches(f) && !c.image_dirty) f.refresh = false;
            c.image_dirty = false;
            c.image_current = f.refresh || c.gpu->image_matches(f);
            if (!c.image_current && app.host.repaint_after) app.host.repaint_after(VIEW_DEBOUNCE);
            dl->AddCallback(&Gpu::draw_callback, c.gpu.get());
            dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
        }

        ImGui::SetCursorScreenPos({rect.min_x, rect.min_y});
        ImGui::InvisibleButton(
            "##canvas", {std::max(1.0f, rect.width()), std::max(1.0f, rect.height())},
            ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
        ImGui::SetItemAllowOverlap();
        bool hovered = ImGui::IsItemHovered();
        if (hovered && app.ui.show_command_line) {
            // The command line lies over the canvas and takes the pointer
            // where it is drawn.
            const ImVec2 m = ImGui::GetIO().MousePos;
            const auto rows = app.command_running()
                                  ? std::size_t{0}
                                  : cmdline::suggestions(app.session.commands(), app.command_line.buffer).size();
            const cmdline::Zones z =
                cmdline::zones(rect.min_x, rect.min_y, rect.max_x, rect.max_y, app.session.history().size(),
                               app.ui.history_lines, app.command_line.history_open, rows);
            auto in = [&](const cmdline::Box& b) {
                return m.x >= b.min_x && m.x < b.max_x && m.y >= b.min_y - 3 && m.y < b.max_y;
            };
            hovered = !(in(z.bar) || (z.strip && in(*z.strip)) || (z.panel && in(*z.panel)) ||
                        (z.suggestions && in(*z.suggestions)) || app.command_line.resize);
        }
        route_pointer(app, Xf::of(rect, app.session.active_doc()->view()), hovered);

        // The view may have changed above; the overlays follow it.
        const Xf now = Xf::of(rect, app.session.active_doc()->view());
        c.xf = now;
        if (c.cursor && app.command_running()) {
            const auto preview = app.session.preview(*c.cursor);
            if (!preview.empty()) {
                std::vector<const plinwark_doc::Entity*> ptrs;
                for (const auto& e : preview) ptrs.push_back(&e);
                render::Options o;
                o.tolerance = 0.5 / now.scale;
                o.pixel_size = 1 / now.scale;
                paint_list(dl, render::build_entities(*app.session.drawing(), ptrs, o), now);
            }
        }
        if (c.cursor) {
            const ImVec2 p = to_im(now.to_screen(*c.cursor));
            const float arm = 0.05f * rect.height() / 2;
            dl->AddLine({p.x - arm, p.y}, {p.x + arm, p.y}, MODEL_FG);
            dl->AddLine({p.x, p.y - arm}, {p.x, p.y + arm}, MODEL_FG);
            dl->AddRect({p.x - 3, p.y - 3}, {p.x + 4, p.y + 4}, MODEL_FG);
            if (!app.ui.system_cursor) ImGui::SetMouseCursor(ImGuiMouseCursor_None);
        }
    } else {
        c.xf.reset();
    }
    if (c.gpu_failed)
        dl->AddText({rect.min_x + 12, rect.min_y + 12}, MODEL_FG,
                    "The drawing cannot be shown: the graphics program failed to start.");
    dl->PopClipRect();

    if (app.ui.show_command_line) {
        if (!ImGui::GetIO().WantTextInput) cmdline::keyboard(app, input.events);
        cmdline::show(app, rect);
    }
}

}  // namespace plinwark_ui::canvas
