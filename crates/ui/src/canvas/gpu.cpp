#include "gpu.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>

#include <cstddef>

#include <fmt/format.h>

namespace plinwark_ui::canvas {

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
        float e = hw + 1.0;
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

}  // namespace

std::unique_ptr<Gpu> Gpu::install(std::string& error) {
    std::unique_ptr<Gpu> g(new Gpu());
    const GLuint vs = compile(GL_VERTEX_SHADER, VERTEX, error);
    if (vs == 0) return nullptr;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, FRAGMENT, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return nullptr;
    }
    g->program_ = glCreateProgram();
    glAttachShader(g->program_, vs);
    glAttachShader(g->program_, fs);
    glLinkProgram(g->program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(g->program_, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetProgramInfoLog(g->program_, sizeof log, nullptr, log);
        error = fmt::format("canvas program: {}", log);
        return nullptr;
    }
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
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, a)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, b)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, c)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Instance, rgba)));
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, width)));
    glVertexAttribIPointer(5, 1, GL_UNSIGNED_INT, stride, at(offsetof(Instance, kind)));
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
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (program_ != 0) glDeleteProgram(program_);
}

void Gpu::upload(const std::vector<Instance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    count_ = instances.size();
}

void Gpu::draw_callback(const ImDrawList*, const ImDrawCmd* cmd) {
    if (const Gpu* g = static_cast<const Gpu*>(cmd->UserCallbackData)) g->draw();
}

void Gpu::draw() const {
    const Gpu* g = this;
    if (g->count_ == 0) return;
    const Frame& f = g->frame;
    glViewport(0, 0, static_cast<GLsizei>(f.framebuffer[0]), static_cast<GLsizei>(f.framebuffer[1]));
    glEnable(GL_SCISSOR_TEST);
    glScissor(f.scissor[0], f.scissor[1], f.scissor[2], f.scissor[3]);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(g->program_);
    glUniform4fv(g->u_lin_, 1, f.lin);
    glUniform2fv(g->u_off_, 1, f.off);
    glUniform2fv(g->u_fb_, 1, f.framebuffer);
    glUniform4fv(g->u_bg_, 1, f.background);
    glUniform4fv(g->u_contrast_, 1, f.contrast);
    glUniform1f(g->u_pxmm_, f.px_per_mm);
    glUniform1i(g->u_lw_, f.lineweights ? 1 : 0);
    glBindVertexArray(g->vao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(g->count_));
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
