#include "host.hpp"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include <fmt/format.h>

#include "plinwark_engine/session.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/cad_app.hpp"
#include "storage.hpp"
#include "test_hook.hpp"

namespace plinwark {

namespace lg = plinwark_support::log;
namespace in = plinwark_ui::input;
using Clock = std::chrono::steady_clock;

namespace {

std::string g_glfw_error;

void on_glfw_error(int, const char* text) {
    g_glfw_error = text != nullptr ? text : "unknown error";
    lg::log(lg::Level::Debug, "plinwark::host", fmt::format("GLFW: {}", g_glfw_error));
}

// What the window system delivered since the last frame, and the wishes
// for the next one.
struct Pending {
    in::FrameInput input;
    bool events = false;
    // Any thread may ask for a repaint; the flag wakes the loop.
    std::shared_ptr<std::atomic<bool>> repaint = std::make_shared<std::atomic<bool>>(false);
    std::optional<Clock::time_point> repaint_at;
};

Pending& pending_of(GLFWwindow* w) { return *static_cast<Pending*>(glfwGetWindowUserPointer(w)); }

in::Mods mods_of(int m) {
    return {(m & GLFW_MOD_ALT) != 0, (m & GLFW_MOD_CONTROL) != 0, (m & GLFW_MOD_SHIFT) != 0, (m & GLFW_MOD_SUPER) != 0};
}

in::Key key_of(int key) {
    switch (key) {
        case GLFW_KEY_TAB:
            return in::Key::Tab;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            return in::Key::Enter;
        case GLFW_KEY_ESCAPE:
            return in::Key::Escape;
        case GLFW_KEY_BACKSPACE:
            return in::Key::Backspace;
        case GLFW_KEY_DELETE:
            return in::Key::Delete;
        case GLFW_KEY_UP:
            return in::Key::Up;
        case GLFW_KEY_DOWN:
            return in::Key::Down;
        case GLFW_KEY_F2:
            return in::Key::F2;
        default:
            return in::Key::Other;
    }
}

void on_key(GLFWwindow* w, int key, int scancode, int action, int mods) {
    ImGui_ImplGlfw_KeyCallback(w, key, scancode, action, mods);
    Pending& p = pending_of(w);
    p.events = true;
    p.input.events.emplace_back(
        in::KeyEvent{key_of(key), action != GLFW_RELEASE, action == GLFW_REPEAT, mods_of(mods)});
}

void on_char(GLFWwindow* w, unsigned int c) {
    ImGui_ImplGlfw_CharCallback(w, c);
    Pending& p = pending_of(w);
    p.events = true;
    std::string text;
    plinwark_support::unicode::append_utf8(text, static_cast<char32_t>(c));
    p.input.events.emplace_back(in::TextEvent{std::move(text)});
}

void on_button(GLFWwindow* w, int button, int action, int mods) {
    ImGui_ImplGlfw_MouseButtonCallback(w, button, action, mods);
    pending_of(w).events = true;
}

void on_scroll(GLFWwindow* w, double x, double y) {
    ImGui_ImplGlfw_ScrollCallback(w, x, y);
    pending_of(w).events = true;
}

void on_cursor(GLFWwindow* w, double, double) { pending_of(w).events = true; }

void on_enter(GLFWwindow* w, int entered) {
    ImGui_ImplGlfw_CursorEnterCallback(w, entered);
    pending_of(w).events = true;
}

void on_focus(GLFWwindow* w, int focused) {
    ImGui_ImplGlfw_WindowFocusCallback(w, focused);
    pending_of(w).events = true;
}

void on_drop(GLFWwindow* w, int count, const char** paths) {
    Pending& p = pending_of(w);
    for (int i = 0; i < count; ++i) p.input.dropped.emplace_back(paths[i] != nullptr ? paths[i] : "");
    p.events = true;
}

void on_close(GLFWwindow* w) {
    // The application decides; the window stays until it agrees.
    glfwSetWindowShouldClose(w, GLFW_FALSE);
    Pending& p = pending_of(w);
    p.input.close_requested = true;
    p.events = true;
}

void on_resize(GLFWwindow* w, int, int) { pending_of(w).events = true; }

// With no text field focused, Tab types a tab character and its release
// is dropped.
void rewrite_tab(in::FrameInput& input) {
    if (ImGui::GetIO().WantTextInput) return;
    std::vector<in::Event> out;
    for (auto& ev : input.events) {
        if (auto* k = std::get_if<in::KeyEvent>(&ev); k != nullptr && k->key == in::Key::Tab) {
            if (k->pressed) out.emplace_back(in::TextEvent{"\t"});
            continue;
        }
        out.push_back(std::move(ev));
    }
    input.events = std::move(out);
}

}  // namespace

std::expected<void, std::string> run_host(StartupInputs inputs, const std::optional<std::filesystem::path>& config) {
    glfwSetErrorCallback(on_glfw_error);
    if (glfwInit() != GLFW_TRUE) return std::unexpected(fmt::format("cannot open the window: {}", g_glfw_error));
    struct Terminate {
        ~Terminate() { glfwTerminate(); }
    } terminate;

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    GLFWwindow* window = glfwCreateWindow(WINDOW_WIDTH, WINDOW_HEIGHT, APP_NAME, nullptr, nullptr);
    if (window == nullptr) return std::unexpected(fmt::format("cannot open the window: {}", g_glfw_error));
    glfwSetWindowSizeLimits(window, WINDOW_MIN_WIDTH, WINDOW_MIN_HEIGHT, GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(inputs.present_mode == PresentMode::Vsync ? 1 : 0);

    Pending pending;
    glfwSetWindowUserPointer(window, &pending);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The window opens at its default size every time; ImGui keeps no file.
    io.IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window, false);
    ImGui_ImplOpenGL3_Init("#version 330");
    glfwSetKeyCallback(window, on_key);
    glfwSetCharCallback(window, on_char);
    glfwSetMouseButtonCallback(window, on_button);
    glfwSetScrollCallback(window, on_scroll);
    glfwSetCursorPosCallback(window, on_cursor);
    glfwSetCursorEnterCallback(window, on_enter);
    glfwSetWindowFocusCallback(window, on_focus);
    glfwSetDropCallback(window, on_drop);
    glfwSetWindowCloseCallback(window, on_close);
    glfwSetFramebufferSizeCallback(window, on_resize);

    // Repaint requests from any thread: a flag and an empty event that wakes
    // the loop. After the loop ends, workers still running find the host
    // gone and do nothing.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    plinwark_ui::Host host;
    host.repaint = [flag = pending.repaint, alive] {
        flag->store(true);
        if (alive->load()) glfwPostEmptyEvent();
    };
    host.repaint_after = [&pending](std::chrono::milliseconds delay) {
        const auto at = Clock::now() + delay;
        if (!pending.repaint_at || at < *pending.repaint_at) pending.repaint_at = at;
    };

    // The application creator.
    auto app = std::make_unique<plinwark_ui::CadApp>(plinwark_engine::Session::empty(), host);
    Storage storage;
    if (config) {
        std::string warning;
        storage = Storage::open(*config / Storage::FILE_NAME, &warning);
        if (!warning.empty()) lg::log(lg::Level::Warn, "plinwark", fmt::format("storage: {}", warning));
    }
    if (auto prefs = storage.get("plinwark.prefs")) app->load_prefs(*prefs);
    if (inputs.present_mode == PresentMode::NoVsync) app->frame_cap = plinwark_ui::gpu::FrameCap{};
    if (inputs.control_port)
        lg::log(lg::Level::Warn, "plinwark",
                fmt::format("the control channel (port {}) is not available in this build", *inputs.control_port));
    if (inputs.sample) (void)app->run_with_error_style("ui.sample", plinwark_support::json::Value::object(), true);
    for (const std::string& path : inputs.paths) app->open_path(path);
    if (app->session.documents().empty()) app->session.new_drawing(false);

    TestHook hook = TestHook::from_environment();
    auto save = [&] {
        storage.set("plinwark.prefs", app->prefs_json());
        if (auto r = storage.flush(); !r) lg::log(lg::Level::Warn, "plinwark", fmt::format("storage: {}", r.error()));
    };

    auto last_save = Clock::now();
    int owed = 3;
    while (true) {
        // Sleep until something asks for a frame.
        if (owed == 0 && !pending.repaint->load()) {
            double timeout = 3600;
            if (pending.repaint_at) timeout = std::chrono::duration<double>(*pending.repaint_at - Clock::now()).count();
            if (hook.enabled()) timeout = std::min(timeout, 0.05);
            const auto until_save =
                std::chrono::duration<double>(last_save + Storage::SAVE_INTERVAL - Clock::now()).count();
            timeout = std::min(timeout, until_save);
            if (timeout > 0) glfwWaitEventsTimeout(timeout);
            glfwPollEvents();
        } else {
            glfwPollEvents();
        }
        if (std::exchange(pending.events, false)) owed = std::max(owed, 2);
        if (pending.repaint->exchange(false)) owed = std::max(owed, 1);
        if (pending.repaint_at && Clock::now() >= *pending.repaint_at) {
            pending.repaint_at.reset();
            owed = std::max(owed, 1);
        }
        if (auto injected = hook.take_input()) {
            for (auto& ev : plinwark_ui::input::typed(*injected)) pending.input.events.push_back(std::move(ev));
            owed = std::max(owed, 2);
        }
        if (hook.wants_frames()) owed = std::max(owed, 1);
        if (Clock::now() - last_save >= Storage::SAVE_INTERVAL) {
            save();
            last_save = Clock::now();
        }
        if (owed == 0) continue;
        --owed;

        app->raw_input_hook();
        plinwark_ui::input::FrameInput frame = std::exchange(pending.input, {});
        rewrite_tab(frame);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        app->logic(frame);
        app->draw(frame);
        ImGui::Render();
        int fbw = 0;
        int fbh = 0;
        glfwGetFramebufferSize(window, &fbw, &fbh);
        glViewport(0, 0, fbw, fbh);
        glClearColor(0.05f, 0.07f, 0.09f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        if (const GLenum e = glGetError(); e != GL_NO_ERROR)
            app->gpu_faults->error(e == GL_OUT_OF_MEMORY ? std::string("Out of Memory")
                                                         : fmt::format("GL error 0x{:04X}", static_cast<unsigned>(e)));
        hook.after_render(*app, fbw, fbh);
        glfwSwapBuffers(window);
        if (app->quit_requested) {
            lg::log(lg::Level::Info, "plinwark",
                    fmt::format("Host received quit intent (confirmed={}, update={})", app->quit_confirmed, false));
            lg::log(lg::Level::Info, "plinwark", "Host dispatching window Close");
            break;
        }
    }
    save();
    alive->store(false);
    app.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    return {};
}

}  // namespace plinwark
