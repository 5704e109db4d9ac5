#pragma once
// The canvas's own OpenGL program: every display-list item drawn in one
// instanced call, in list order, from an instance buffer that the canvas
// fills after each rebuild. The draw runs inside Dear ImGui's OpenGL3
// backend through a draw-list callback, so the drawing sits exactly where
// the canvas is laid out among the other widgets. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plinwark_ui/canvas/rebuild.hpp"
#include "plinwark_ui/canvas/state.hpp"

struct ImDrawList;
struct ImDrawCmd;

namespace plinwark_ui::canvas {

class Gpu {
public:
    // Per-frame values of the draw, set by the canvas before the callback.
    struct Frame {
        // World (relative to the origin) to framebuffer pixels, y down:
        // x' = lin[0] x + lin[1] y + off[0], y' = lin[2] x + lin[3] y + off[1].
        float lin[4] = {1, 0, 0, -1};
        float off[2] = {0, 0};
        float framebuffer[2] = {1, 1};
        // The canvas in framebuffer pixels, GL's y up: x, y, width, height.
        int scissor[4] = {0, 0, 1, 1};
        float background[4] = {0, 0, 0, 1};
        float contrast[4] = {1, 1, 1, 1};
        float px_per_mm = 96.0f / 25.4f;
        bool lineweights = false;
        // Draw the instances afresh into the kept image; otherwise the image
        // kept from the last such draw is shown moved and scaled to the
        // frame's view, which costs one textured rectangle whatever the
        // drawing's size.
        bool refresh = true;
    };

    // Compiles the program and makes the buffers; on failure answers null
    // and the compiler's or linker's message in `error`.
    static std::unique_ptr<Gpu> install(std::string& error);
    ~Gpu();
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;

    // Replaces the instance buffer's content.
    void upload(const std::vector<Instance>& instances);
    [[nodiscard]] std::size_t count() const { return count_; }

    Frame frame;

    // Draws the frame into the bound framebuffer: the instances into the
    // kept image when asked to (or when there is none for this size), then
    // the image placed for the frame's view.
    void draw();
    // Whether the kept image was drawn for exactly this frame's view.
    [[nodiscard]] bool image_matches(const Frame& f) const;

    // The ImGui draw callback; its user data is the Gpu.
    static void draw_callback(const ImDrawList* list, const ImDrawCmd* cmd);

    // The first pending GL error as a fault text, or empty.
    static std::string poll_error();

private:
    Gpu() = default;
    // Draws the instances with the frame's values, offset so that the
    // canvas's corner lands at the origin of a target of its size.
    void draw_instances(const Frame& f, float shift_x, float shift_y, float width, float height) const;

    // Points the instance attributes at the instance `first` of the buffer.
    void point_attributes(std::size_t first) const;

    // Instances are drawn in runs of whole chunks whose bounds meet the view,
    // so a zoomed-in view skips most of a large drawing (in list order, so
    // what covers what stays as it was).
    static constexpr std::size_t CHUNK = 16384;
    struct ChunkBounds {
        float min_x, min_y, max_x, max_y;
    };
    std::vector<ChunkBounds> chunks_;

    unsigned program_ = 0;
    unsigned blit_program_ = 0;
    unsigned blit_vao_ = 0;
    unsigned image_fbo_ = 0;
    unsigned image_tex_ = 0;
    int image_w_ = 0, image_h_ = 0;
    bool image_valid_ = false;
    // The view the image was drawn for.
    float image_lin_[4] = {};
    float image_off_[2] = {};
    int image_scissor_[4] = {};
    float image_fb_h_ = 0;
    int u_quad_ = -1, u_blit_fb_ = -1;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    std::size_t count_ = 0;
    int u_lin_ = -1, u_off_ = -1, u_fb_ = -1, u_bg_ = -1, u_contrast_ = -1, u_pxmm_ = -1, u_lw_ = -1;
};

}  // namespace plinwark_ui::canvas
