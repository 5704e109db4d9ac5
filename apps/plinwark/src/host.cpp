#include "host.hpp"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include <fmt/format.h>

#include "control_server.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/cad_app.hpp"
#include "storage.hpp"
#include "test_hook.hpp"
#include "workspace.hpp"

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
    // The physical pointer moved since the last injected pointer event.
    bool cursor_moved = false;
};

// The pointer as the control channel left it: it stands in for the
// physical pointer until the physical one moves.
struct InjectedPointer {
    std::optional<ImVec2> pos;
    bool down[3] = {false, false, false};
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

void on_cursor(GLFWwindow* w, double, double) {
    pending_of(w).events = true;
    pending_of(w).cursor_moved = true;
}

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

// The GLFW key of a key name of the control channel; -1 when unknown.
int glfw_key_of(std::string_view name) {
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return name[0];  // GLFW's codes for letters and digits are their ASCII codes
    if (name.size() >= 2 && name[0] == 'F' && name.size() <= 3) {
        int n = 0;
        for (char c : name.substr(1)) n = n * 10 + (c - '0');
        if (n >= 1 && n <= 12) return GLFW_KEY_F1 + n - 1;
    }
    static constexpr std::pair<std::string_view, int> NAMED[] = {
        {"Enter", GLFW_KEY_ENTER},
        {"Escape", GLFW_KEY_ESCAPE},
        {"Tab", GLFW_KEY_TAB},
        {"Backspace", GLFW_KEY_BACKSPACE},
        {"Delete", GLFW_KEY_DELETE},
        {"Insert", GLFW_KEY_INSERT},
        {"Space", GLFW_KEY_SPACE},
        {"Up", GLFW_KEY_UP},
        {"Down", GLFW_KEY_DOWN},
        {"Left", GLFW_KEY_LEFT},
        {"Right", GLFW_KEY_RIGHT},
        {"Home", GLFW_KEY_HOME},
        {"End", GLFW_KEY_END},
        {"PageUp", GLFW_KEY_PAGE_UP},
        {"PageDown", GLFW_KEY_PAGE_DOWN},
        {"Minus", GLFW_KEY_MINUS},
        {"Equal", GLFW_KEY_EQUAL},
        {"Comma", GLFW_KEY_COMMA},
        {"Period", GLFW_KEY_PERIOD},
        {"Slash", GLFW_KEY_SLASH},
        {"Semicolon", GLFW_KEY_SEMICOLON},
        {"Apostrophe", GLFW_KEY_APOSTROPHE},
        {"LeftBracket", GLFW_KEY_LEFT_BRACKET},
        {"RightBracket", GLFW_KEY_RIGHT_BRACKET},
        {"Backslash", GLFW_KEY_BACKSLASH},
        {"GraveAccent", GLFW_KEY_GRAVE_ACCENT},
    };
    for (const auto& [n, k] : NAMED)
        if (n == name) return k;
    return -1;
}

// Feeds one frame's batch of injected input to ImGui (after the backend's
// own per-frame update) and to the frame's key and text events.
void apply_injected(const std::vector<plinwark_ui::control::Injected>& batch, InjectedPointer& pointer,
                    bool exclusive_pointer, bool& cursor_moved, in::FrameInput& frame) {
    namespace ctl = plinwark_ui::control;
    ImGuiIO& io = ImGui::GetIO();
    bool pointer_event = false;
    for (const auto& ev : batch) {
        if (const auto* m = std::get_if<ctl::PointerMove>(&ev)) {
            pointer.pos = ImVec2(m->x, m->y);
            io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
            pointer_event = true;
        } else if (const auto* b = std::get_if<ctl::PointerButton>(&ev)) {
            pointer.pos = ImVec2(b->x, b->y);
            pointer.down[b->button] = b->pressed;
            io.KeyCtrl = b->ctrl;
            io.KeyShift = b->shift;
            io.KeyAlt = b->alt;
            io.KeySuper = b->super;
            pointer_event = true;
        } else if (const auto* k = std::get_if<ctl::KeyPress>(&ev)) {
            const int key = glfw_key_of(k->key);
            io.KeyCtrl = k->ctrl;
            io.KeyShift = k->shift;
            io.KeyAlt = k->alt;
            io.KeySuper = k->super;
            if (key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[key] = k->pressed;
            frame.events.emplace_back(
                in::KeyEvent{key_of(key), k->pressed, false, in::Mods{k->alt, k->ctrl, k->shift, k->super}});
            // A typed key also types its character, as the window system does.
            if (k->pressed && !k->ctrl && !k->alt && !k->super) {
                std::string ch;
                if (k->key.size() == 1)
                    ch = k->shift || !(k->key[0] >= 'A' && k->key[0] <= 'Z')
                             ? k->key
                             : std::string(1, static_cast<char>(k->key[0] - 'A' + 'a'));
                else if (k->key == "Space")
                    ch = " ";
                if (!ch.empty()) {
                    io.AddInputCharactersUTF8(ch.c_str());
                    frame.events.emplace_back(in::TextEvent{ch});
                }
            }
        } else if (const auto* t = std::get_if<ctl::TextInput>(&ev)) {
            io.AddInputCharactersUTF8(t->text.c_str());
            for (auto& e : in::typed(t->text)) frame.events.push_back(std::move(e));
        } else if (const auto* w = std::get_if<ctl::Wheel>(&ev)) {
            io.MouseWheel += w->dy;
            io.MouseWheelH += w->dx;
        }
    }
    if (pointer_event) cursor_moved = false;
    // The physical pointer takes over again once it moves and no injected
    // button is held; with the exclusive flag it is ignored while injected
    // pointer events arrive.
    const bool held = pointer.down[0] || pointer.down[1] || pointer.down[2];
    if (cursor_moved && !held && !(exclusive_pointer && pointer_event)) pointer.pos.reset();
    if (pointer.pos) {
        io.MousePos = *pointer.pos;
        for (int i = 0; i < 3; ++i) io.MouseDown[i] = pointer.down[i];
    }
}

// Reads the presented frame back as RGBA, top row first.
std::vector<std::uint8_t> read_back(int width, int height) {
    std::vector<std::uint8_t> flipped(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    std::vector<std::uint8_t> rgba(flipped.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + static_cast<std::size_t>(y) * row,
                    flipped.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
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
    // Window state and commands for the control channel (main thread only).
    host.window = [window] {
        plinwark_ui::Host::Window w;
        int width = 0;
        int height = 0;
        int fbw = 0;
        glfwGetWindowSize(window, &width, &height);
        glfwGetFramebufferSize(window, &fbw, nullptr);
        w.width = static_cast<float>(width);
        w.height = static_cast<float>(height);
        w.pixels_per_point = width > 0 ? static_cast<float>(fbw) / static_cast<float>(width) : 1.0f;
        w.focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0;
        w.minimized = glfwGetWindowAttrib(window, GLFW_ICONIFIED) != 0;
        return w;
    };
    host.resize = [window](float width, float height) {
        glfwSetWindowSize(window, static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
    };
    host.focus = [window] {
        if (glfwGetWindowAttrib(window, GLFW_ICONIFIED) != 0) glfwRestoreWindow(window);
        glfwShowWindow(window);
        glfwFocusWindow(window);
    };

    // The application creator.
    auto app = std::make_unique<plinwark_ui::CadApp>(plinwark_engine::Session::empty(), host);
    workspace::Workspace layout = workspace::Workspace::start(
        config ? std::optional<std::filesystem::path>(*config / "workspace.json") : std::nullopt, *app);
    Storage storage;
    if (config) {
        std::string warning;
        storage = Storage::open(*config / Storage::FILE_NAME, &warning);
        if (!warning.empty()) lg::log(lg::Level::Warn, "plinwark", fmt::format("storage: {}", warning));
    }
    if (auto profile = storage.get("plinwark.profile")) app->load_profile(*profile);
    if (auto prefs = storage.get("plinwark.prefs")) app->load_prefs(*prefs);
    if (auto settings = storage.get("plinwark.autosave"))
        plinwark_ui::autosave::load_prefs(app->session.environment().preferences(), *settings);
    if (config) app->enable_autosave(*config / "autosave");
    // For tests of the whole program: every change is autosaved in its frame.
    if (const char* every = std::getenv("PLINWARK_TEST_AUTOSAVE_EVERY_FRAME");
        every != nullptr && std::string_view(every) == "1")
        app->autosave_every_frame = true;
    if (inputs.present_mode == PresentMode::NoVsync) app->frame_cap = plinwark_ui::gpu::FrameCap{};
    app->version = version_line();
    if (inputs.control_port) {
        control_server::Config config;
        config.port = *inputs.control_port;
        config.wake = host.repaint;
        app->control_requests = control_server::start(std::move(config)).requests;
    }
    const char* exclusive_env = std::getenv("PLINWARK_EXCLUSIVE_CONTROL_POINTER");
    const bool exclusive_pointer = exclusive_env != nullptr && std::string_view(exclusive_env) == "1";
    InjectedPointer injected_pointer;
    if (inputs.sample) (void)app->run_with_error_style("ui.sample", plinwark_support::json::Value::object(), true);
    for (const std::string& path : inputs.paths) app->open_path(path);
    if (app->session.documents().empty()) app->session.new_drawing(false);

    TestHook hook = TestHook::from_environment();
    auto save = [&] {
        storage.set("plinwark.profile", app->profile_json());
        storage.set("plinwark.prefs", app->prefs_json());
        storage.set("plinwark.autosave", plinwark_ui::autosave::prefs_json(app->session.environment().preferences()));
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

        const auto batch = app->raw_input_hook();
        plinwark_ui::input::FrameInput frame = std::exchange(pending.input, {});
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        apply_injected(batch, injected_pointer, exclusive_pointer, pending.cursor_moved, frame);
        rewrite_tab(frame);
        ImGui::NewFrame();
        app->logic(frame);
        layout.persist(*app, false);
        app->draw(frame);
        layout.persist(*app, false);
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
        if (auto due = app->screenshot_due(); due && fbw > 0 && fbh > 0)
            app->deliver_screenshot(*due, static_cast<std::uint32_t>(fbw), static_cast<std::uint32_t>(fbh),
                                    read_back(fbw, fbh));
        glfwSwapBuffers(window);
        if (app->quit_requested) {
            lg::log(lg::Level::Info, "plinwark",
                    fmt::format("Host received quit intent (confirmed={}, update={})", app->quit_confirmed, false));
            lg::log(lg::Level::Info, "plinwark", "Host dispatching window Close");
            break;
        }
    }
    layout.persist(*app, true);
    save();
    app->shutdown_autosave();
    // Let the reply to a quit request reach its client before the process
    // ends.
    // Requests still queued are answered as not run.
    app->control_requests.reset();
    if (inputs.control_port) (void)control_server::wait_replies_written(std::chrono::seconds(1));
    alive->store(false);
    app.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    return {};
}

}  // namespace plinwark
