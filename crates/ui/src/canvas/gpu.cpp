#include "gpu.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include <fmt/format.h>

namespace plinwark_ui::canvas {

using render_kind = plinwark_render::DrawKind;

namespace {

constexpr const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec2 a;
layout(location = 1) in vec2 b;
layout(location = 2) in vec2 c;
layout(location = 3) in vec4 color;
layout(location = 4) in float width;
layout(location = 5) in uint kind;
uniform vec4 lin;
uniform vec2 off;
uniform vec2 fb;
uniform vec4 bg;
uniform vec4 contrast;
uniform float pxmm;
uniform int lineweights;
out vec4 v_color;
out float v_dist;
out float v_half;
vec2 place(vec2 p) { return vec2(lin.x * p.x + lin.y * p.y, lin.z * p.x + lin.w * p.y) + off; }
void main() {
    uint k = kind & 7u;
    vec4 col = (kind & 8u) != 0u ? vec4(contrast.rgb, color.a) : color;
    vec2 p;
    int id = gl_VertexID;
    if (k == 3u || k == 4u) {
        vec2 w = id == 1 ? b : (id == 2 ? c : a);
        p = place(w);
        if (k == 4u) col = bg;
        v_dist = 0.0;
        v_half = 1e9;
    } else {
        vec2 p0;
        vec2 p1;
        if (k == 0u || k == 1u) {
            vec2 pb = place(a);
            vec2 d = vec2(lin.x * b.x + lin.y * b.y, lin.z * b.x + lin.w * b.y);
            if (length(d) < 1e-30) { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); return; }
            d = normalize(d);
            float r = length(fb) + length(pb - fb * 0.5);
            p0 = k == 0u ? pb - d * r : pb;
            p1 = pb + d * r;
        } else if (k == 5u) {
            p0 = place(a);
            p1 = p0;
        } else {
            p0 = place(a);
            p1 = place(b);
        }
        float hw = k == 5u ? 1.25 : (lineweights != 0 ? max(1.0, width * pxmm) : 1.0) * 0.5;
        vec2 d = p1 - p0;
        float len = length(d);
        vec2 t = len > 1e-6 ? d / len : vec2(1.0, 0.0);
        vec2 n = vec2(-t.y, t.x);
        float e = hw + 0.5;
        float u = (id == 1 || id == 2 || id == 4) ? 1.0 : -1.0;
        float v = (id == 2 || id == 4 || id == 5) ? 1.0 : -1.0;
        p = (u < 0.0 ? p0 : p1) + t * (u * e) + n * (v * e);
        v_dist = v * e;
        v_half = hw;
    }
    gl_Position = vec4(p.x / fb.x * 2.0 - 1.0, 1.0 - p.y / fb.y * 2.0, 0.0, 1.0);
    v_color = col;
}
)";

constexpr const char* FRAGMENT = R"(#version 330 core
in vec4 v_color;
in float v_dist;
in float v_half;
out vec4 out_color;
void main() {
    float cover = clamp(v_half + 0.5 - abs(v_dist), 0.0, 1.0);
    out_color = vec4(v_color.rgb, v_color.a * cover);
}
)";

constexpr const char* BLIT_VERTEX = R"(#version 330 core
uniform vec4 quad;
uniform vec2 fb;
out vec2 uv;
void main() {
    vec2 t = vec2((gl_VertexID & 1) != 0 ? 1.0 : 0.0, (gl_VertexID & 2) != 0 ? 1.0 : 0.0);
    vec2 p = mix(quad.xy, quad.zw, t);
    uv = vec2(t.x, 1.0 - t.y);
    gl_Position = vec4(p.x / fb.x * 2.0 - 1.0, 1.0 - p.y / fb.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* BLIT_FRAGMENT = R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
out vec4 out_color;
void main() { out_color = texture(image, uv); }
)";

GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = fmt::format("canvas shader: {}", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vertex, const char* fragment, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = fmt::format("canvas program: {}", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

std::unique_ptr<Gpu> Gpu::install(std::string& error) {
    std::unique_ptr<Gpu> g(new Gpu());
    g->program_ = link(VERTEX, FRAGMENT, error);
    if (g->program_ == 0) return nullptr;
    g->blit_program_ = link(BLIT_VERTEX, BLIT_FRAGMENT, error);
    if (g->blit_program_ == 0) return nullptr;
    g->u_quad_ = glGetUniformLocation(g->blit_program_, "quad");
    g->u_blit_fb_ = glGetUniformLocation(g->blit_program_, "fb");
    glGenVertexArrays(1, &g->blit_vao_);
    const GLuint p = g->program_;
    g->u_lin_ = glGetUniformLocation(p, "lin");
    g->u_off_ = glGetUniformLocation(p, "off");
    g->u_fb_ = glGetUniformLocation(p, "fb");
    g->u_bg_ = glGetUniformLocation(p, "bg");
    g->u_contrast_ = glGetUniformLocation(p, "contrast");
    g->u_pxmm_ = glGetUniformLocation(p, "pxmm");
    g->u_lw_ = glGetUniformLocation(p, "lineweights");

    glGenVertexArrays(1, &g->vao_);
    glGenBuffers(1, &g->vbo_);
    glBindVertexArray(g->vao_);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo_);
    g->point_attributes(0);
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (std::string e = poll_error(); !e.empty()) {
        error = "canvas buffers: " + e;
        return nullptr;
    }
    return g;
}

Gpu::~Gpu() {
    if (image_fbo_ != 0) glDeleteFramebuffers(1, &image_fbo_);
    if (image_tex_ != 0) glDeleteTextures(1, &image_tex_);
    if (blit_vao_ != 0) glDeleteVertexArrays(1, &blit_vao_);
    if (blit_program_ != 0) glDeleteProgram(blit_program_);
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (program_ != 0) glDeleteProgram(program_);
}

void Gpu::point_attributes(std::size_t first) const {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const std::size_t base = first * sizeof(Instance);
    auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, a)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, b)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, c)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Instance, rgba)));
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, width)));
    glVertexAttribIPointer(5, 1, GL_UNSIGNED_INT, stride, at(offsetof(Instance, kind)));
}

void Gpu::upload(const std::vector<Instance>& instances) {
    chunks_.clear();
    constexpr float INF = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < instances.size(); ++i) {
        if (i % CHUNK == 0) chunks_.push_back({INF, INF, -INF, -INF});
        ChunkBounds& c = chunks_.back();
        const Instance& in = instances[i];
        const auto kind = static_cast<render_kind>(in.kind & 7u);
        auto add = [&c](const float* p) {
            c.min_x = std::min(c.min_x, p[0]);
            c.min_y = std::min(c.min_y, p[1]);
            c.max_x = std::max(c.max_x, p[0]);
            c.max_y = std::max(c.max_y, p[1]);
        };
        if (kind == render_kind::XLine || kind == render_kind::Ray) {
            c = {-INF, -INF, INF, INF};
            continue;
        }
        add(in.a);
        if (kind != render_kind::Dot) add(in.b);
        if (kind == render_kind::Fill || kind == render_kind::Mask) add(in.c);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    count_ = instances.size();
}

void Gpu::draw_callback(const ImDrawList*, const ImDrawCmd* cmd) {
    if (Gpu* g = static_cast<Gpu*>(cmd->UserCallbackData)) g->draw();
}

bool Gpu::image_matches(const Frame& f) const {
    return image_valid_ && std::equal(f.lin, f.lin + 4, image_lin_) && std::equal(f.off, f.off + 2, image_off_) &&
           std::equal(f.scissor, f.scissor + 4, image_scissor_) && f.framebuffer[1] == image_fb_h_;
}

void Gpu::draw_instances(const Frame& f, float shift_x, float shift_y, float width, float height) const {
    if (count_ == 0) return;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glUniform4fv(u_lin_, 1, f.lin);
    const float off[2] = {f.off[0] - shift_x, f.off[1] - shift_y};
    glUniform2fv(u_off_, 1, off);
    const float size[2] = {width, height};
    glUniform2fv(u_fb_, 1, size);
    glUniform4fv(u_bg_, 1, f.background);
    glUniform4fv(u_contrast_, 1, f.contrast);
    glUniform1f(u_pxmm_, f.px_per_mm);
    glUniform1i(u_lw_, f.lineweights ? 1 : 0);
    glBindVertexArray(vao_);
    // The drawing area the target shows, in the instances' coordinates,
    // with a margin for line widths.
    const float x0 = (shift_x - f.off[0]) / f.lin[0];
    const float x1 = (shift_x + width - f.off[0]) / f.lin[0];
    const float y0 = (shift_y - f.off[1]) / f.lin[3];
    const float y1 = (shift_y + height - f.off[1]) / f.lin[3];
    const float margin = 16.0f / std::max(std::abs(f.lin[0]), 1e-30f);
    const float lo_x = std::min(x0, x1) - margin, hi_x = std::max(x0, x1) + margin;
    const float lo_y = std::min(y0, y1) - margin, hi_y = std::max(y0, y1) + margin;
    auto visible = [&](const ChunkBounds& c) {
        return c.max_x >= lo_x && c.min_x <= hi_x && c.max_y >= lo_y && c.min_y <= hi_y;
    };
    std::size_t i = 0;
    std::size_t pointed = 0;
    while (i < chunks_.size()) {
        if (!visible(chunks_[i])) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < chunks_.size() && visible(chunks_[j])) ++j;
        const std::size_t first = i * CHUNK;
        const std::size_t last = std::min(j * CHUNK, count_);
        if (first != pointed) {
            point_attributes(first);
            pointed = first;
        }
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(last - first));
        i = j;
    }
    if (pointed != 0) point_attributes(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Gpu::draw() {
    const Frame& f = frame;
    const int w = f.scissor[2];
    const int h = f.scissor[3];
    if (w <= 0 || h <= 0) return;
    // The canvas's top edge in y-down framebuffer pixels.
    const float top = f.framebuffer[1] - static_cast<float>(f.scissor[1] + h);
    GLint previous_draw = 0;
    GLint previous_read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_read);
    if (f.refresh || !image_valid_ || w != image_w_ || h != image_h_) {
        if (image_tex_ == 0 || w != image_w_ || h != image_h_) {
            if (image_tex_ == 0) glGenTextures(1, &image_tex_);
            if (image_fbo_ == 0) glGenFramebuffers(1, &image_fbo_);
            glBindTexture(GL_TEXTURE_2D, image_tex_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindFramebuffer(GL_FRAMEBUFFER, image_fbo_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image_tex_, 0);
            image_w_ = w;
            image_h_ = h;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, image_fbo_);
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(f.background[0], f.background[1], f.background[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_instances(f, static_cast<float>(f.scissor[0]), top, static_cast<float>(w), static_cast<float>(h));
        std::copy(f.lin, f.lin + 4, image_lin_);
        std::copy(f.off, f.off + 2, image_off_);
        std::copy(f.scissor, f.scissor + 4, image_scissor_);
        image_fb_h_ = f.framebuffer[1];
        image_valid_ = true;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous_draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous_read));
    // Where the image's corners fall in this frame's view: through the
    // drawing's coordinates, from the view it was drawn for to this one.
    auto place = [&](float x, float y) {
        const float wx = (x - image_off_[0]) / image_lin_[0];
        const float wy = (y - image_off_[1]) / image_lin_[3];
        return std::pair<float, float>{f.lin[0] * wx + f.off[0], f.lin[3] * wy + f.off[1]};
    };
    const float image_top = image_fb_h_ - static_cast<float>(image_scissor_[1] + image_h_);
    const auto [x0, y0] = place(static_cast<float>(image_scissor_[0]), image_top);
    const auto [x1, y1] =
        place(static_cast<float>(image_scissor_[0] + image_w_), image_top + static_cast<float>(image_h_));
    glViewport(0, 0, static_cast<GLsizei>(f.framebuffer[0]), static_cast<GLsizei>(f.framebuffer[1]));
    glEnable(GL_SCISSOR_TEST);
    glScissor(f.scissor[0], f.scissor[1], f.scissor[2], f.scissor[3]);
    glDisable(GL_BLEND);
    glUseProgram(blit_program_);
    const float quad[4] = {x0, y0, x1, y1};
    glUniform4fv(u_quad_, 1, quad);
    glUniform2fv(u_blit_fb_, 1, f.framebuffer);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, image_tex_);
    glBindVertexArray(blit_vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

std::string Gpu::poll_error() {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return {};
    while (glGetError() != GL_NO_ERROR) {
    }
    if (e == GL_OUT_OF_MEMORY) return "Out of Memory";
    return fmt::format("GL error 0x{:04X}", static_cast<unsigned>(e));
}

}  // namespace plinwark_ui::canvas
