#include "show.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gpu.hpp"
#include "overlay.hpp"
#include "plinwark_color/color.hpp"
#include "plinwark_doc/entity/grips.hpp"
#include "plinwark_render/space.hpp"
#include "plinwark_support/log.hpp"

namespace plinwark_ui::canvas {

namespace render = plinwark_render;
using plinwark_engine::Input;
using Clock = std::chrono::steady_clock;

namespace {

using overlay::MODEL_BG;
using overlay::MODEL_FG;
using overlay::paint_list;
using overlay::to_im;
constexpr float BG[4] = {13 / 255.0f, 17 / 255.0f, 24 / 255.0f, 1};
// A wheel notch zooms by this factor.
constexpr double WHEEL_STEP = 1.25;
// How long the view must stay still before a rebuild for it starts.
constexpr std::chrono::milliseconds VIEW_DEBOUNCE{150};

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

// A tracking dwell is running: look again after this long.
constexpr std::chrono::milliseconds DWELL_REPAINT{100};

// The input a click gives while the cursor stands snapped: a deferred
// tangent or perpendicular pick, or the effective point.
plinwark_engine::snap::Snapped snapped_input(const plinwark_engine::snap::CursorSnap& s) {
    plinwark_engine::snap::Snapped out{std::nullopt, Input::point(s.point), s.point};
    if (s.snap) {
        out.source = plinwark_engine::snap::SnapSource{s.snap->kind, s.snap->point, s.snap->via};
        if (s.snap->deferred) out.input = Input::deferred(*s.snap->deferred);
    }
    return out;
}

// Snaps the cursor for the prompt in force: object snap, grid, tracking and
// the ortho constraint through the session. With no point asked the tracker
// forgets its acquired points.
void snap_pointer(CadApp& app, const Xf& xf, bool hovered, Vec2 world) {
    ImGuiIO& io = ImGui::GetIO();
    CanvasState& c = app.canvas;
    const auto prompt = app.command_running() ? app.session.current_prompt() : std::nullopt;
    if (!prompt || !prompt->accept.point) {
        app.session.reset_tracker();
        app.session.set_track(std::nullopt);
        c.snapped.reset();
        return;
    }
    if (!hovered) {
        app.session.set_track(std::nullopt);
        c.snapped.reset();
        return;
    }
    plinwark_engine::snap::CursorQuery q;
    q.base = prompt->base;
    q.aperture = app.session.settings().aperture / xf.scale;
    q.tolerance = 6.0 / xf.scale;
    q.time = ImGui::GetTime();
    q.allow_deferred = prompt->defer_snaps;
    q.shift = io.KeyShift;
    // The session offers one snap per position; a Tab asking for the next
    // candidate is taken here so that it does not linger.
    c.snap_cycle = false;
    c.snapped = app.session.snap_cursor(q, world);
    // The session's cursor is the effective point: the rubber band follows
    // it, and a distance typed next goes along the track it stands on.
    app.session.set_cursor(c.snapped->point);
    app.session.set_track(c.snapped->track);
    if (c.snapped->pending && app.host.repaint_after) app.host.repaint_after(DWELL_REPAINT);
}

// Sends the pointer to the engine: cursor, snapping, wheel zoom,
// middle-button pan, clicks.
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
    snap_pointer(app, xf, hovered, world);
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
                echo_error(app, app.session.input_snapped(c.snapped ? snapped_input(*c.snapped)
                                                                    : plinwark_engine::snap::Snapped{
                                                                          std::nullopt, Input::point(world), world}));
            else
                echo_error(app, app.session.input(Input::point(world)));
        } else {
            echo_error(app, app.session.idle_click(io.KeyShift, world));
        }
    }
    // A press, drag and release spans a selection window: the press left its
    // first corner pending (nothing was under it), the release gives the
    // other one. A plain click leaves the corner for the next click.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) c.left_press = std::make_pair(io.MousePos.x, io.MousePos.y);
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && c.left_press) {
        const float dx = io.MousePos.x - c.left_press->first;
        const float dy = io.MousePos.y - c.left_press->second;
        c.left_press.reset();
        if (std::hypot(dx, dy) >= io.MouseDragThreshold && app.session.window_corner()) {
            if (!app.command_running())
                echo_error(app, app.session.idle_click(io.KeyShift, world));
            else if (const auto prompt = app.session.current_prompt(); prompt && prompt->accept.select)
                echo_error(app, app.session.input(Input::point(world)));
        }
    }
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Right) && app.command_running())
        echo_error(app, app.session.input(Input::enter()));
}

// The selection drawn again in the selection colour, and the grips of its
// entities (while grips are on and the selection is within the grip limit).
void paint_selection(CadApp& app, ImDrawList* dl, const Xf& xf) {
    const plinwark_engine::DocState* doc = app.session.active_doc();
    if (doc == nullptr || doc->selection.empty()) return;
    const auto* store = doc->drawing->space(doc->space);
    if (store == nullptr) return;
    // A very large selection is shown by its grips' absence and the count in
    // the command line; redrawing it every frame would stall the canvas.
    constexpr std::size_t MAX_HIGHLIGHTED = 5000;
    std::vector<const plinwark_doc::Entity*> entities;
    for (const auto h : doc->selection) {
        if (entities.size() == MAX_HIGHLIGHTED) break;
        if (const auto* e = store->get(h)) entities.push_back(&**e);
    }
    if (entities.empty()) return;
    render::Options o;
    o.tolerance = 0.5 / xf.scale;
    o.pixel_size = 1 / xf.scale;
    o.window = xf.visible();
    paint_list(dl, render::build_entities(*doc->drawing, entities, o), xf, overlay::SELECTION, 2.0f);
    const auto& st = app.session.settings();
    if (st.grips == 0 || doc->selection.size() > st.gripobjlimit) return;
    const float half = static_cast<float>(std::clamp(st.gripsize, 1.0, 255.0));
    for (const auto* e : entities)
        for (const Vec2 g : plinwark_doc::entity::grips(e->kind)) overlay::paint_grip(dl, g, xf, half, overlay::GRIP);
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
    // The model background option replaces the built-in colour.
    const auto& own_bg = app.display.model_background;
    const ImU32 background = own_bg ? IM_COL32((*own_bg)[0], (*own_bg)[1], (*own_bg)[2], 255) : MODEL_BG;
    dl->AddRectFilled({rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}, background);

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
            if (own_bg)
                for (std::size_t k = 0; k < 3; ++k) f.background[k] = static_cast<float>((*own_bg)[k]) / 255.0f;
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
            const auto preview = app.session.preview(c.snapped ? c.snapped->point : *c.cursor);
            if (!preview.empty()) {
                std::vector<const plinwark_doc::Entity*> ptrs;
                for (const auto& e : preview) ptrs.push_back(&e);
                render::Options o;
                o.tolerance = 0.5 / now.scale;
                o.pixel_size = 1 / now.scale;
                paint_list(dl, render::build_entities(*app.session.drawing(), ptrs, o), now);
            }
        }
        paint_selection(app, dl, now);
        if (c.cursor && app.session.window_corner()) {
            const auto& st = app.session.settings();
            const auto& pal = plinwark_color::palette();
            const auto aci = [&](std::uint8_t n) { return IM_COL32(pal[n].r, pal[n].g, pal[n].b, 255); };
            overlay::paint_window(dl, app.session.window_corner()->first, *c.cursor, now, st.selectionarea,
                                  aci(st.windowareacolor), aci(st.crossingareacolor), st.selectionareaopacity);
        }
        if (c.snapped) overlay::paint_snap(dl, *c.snapped, now);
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
