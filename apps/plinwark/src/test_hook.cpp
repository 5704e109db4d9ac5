#include "test_hook.hpp"

#include <GL/gl.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "plinwark_support/fs.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_ui/cad_app.hpp"

namespace plinwark {

namespace json = plinwark_support::json;

namespace {

volatile std::sig_atomic_t g_signalled = 0;

extern "C" void on_usr1(int) { g_signalled = 1; }

// Whether the window shows all it was asked to.
bool settled(const plinwark_ui::CadApp& app) {
    if (app.opening.pending() || app.canvas.rebuild_in_flight() || app.canvas.pending_fit || !app.canvas.image_current)
        return false;
    const auto* doc = app.session.active_doc();
    if (doc == nullptr) return true;
    const auto& key = app.canvas.list_key;
    return key && key->uid == doc->uid && key->revision == doc->revision;
}

json::Value state_of(plinwark_ui::CadApp& app, int fbw, int fbh) {
    json::Value v = json::Value::object();
    const auto& s = app.session;
    json::Value docs = json::Value::array();
    for (const auto& d : s.documents()) {
        json::Value e = json::Value::object();
        e.set("name", json::Value(d.name));
        e.set("entities", json::Value(static_cast<std::uint64_t>(d.drawing->model.len())));
        e.set("metric", json::Value(d.drawing->header.i64("MEASUREMENT", 0) == 1));
        docs.push(std::move(e));
    }
    v.set("documents", std::move(docs));
    v.set("active", json::Value(static_cast<std::uint64_t>(s.active_index())));
    if (const auto* doc = s.active_doc()) {
        const auto view = doc->view();
        json::Value jv = json::Value::object();
        jv.set("cx", json::Value(view.center.x));
        jv.set("cy", json::Value(view.center.y));
        jv.set("height", json::Value(view.height));
        v.set("view", std::move(jv));
    }
    if (const auto& r = app.canvas.rect) {
        json::Value a = json::Value::array();
        for (float f : {r->min_x, r->min_y, r->max_x, r->max_y}) a.push(json::Value(static_cast<double>(f)));
        v.set("canvas", std::move(a));
    }
    json::Value fb = json::Value::array();
    fb.push(json::Value(fbw));
    fb.push(json::Value(fbh));
    v.set("framebuffer", std::move(fb));
    json::Value hist = json::Value::array();
    const auto& h = s.history();
    for (std::size_t i = h.size() > 40 ? h.size() - 40 : 0; i < h.size(); ++i) hist.push(json::Value(h[i]));
    v.set("history", std::move(hist));
    v.set("status", json::Value(app.status ? app.status->first : std::string()));
    v.set("buffer", json::Value(app.command_line.buffer));
    return v;
}

}  // namespace

TestHook TestHook::from_environment() {
    TestHook h;
    const char* dir = std::getenv("PLINWARK_TEST_HOOK");
    if (dir == nullptr || *dir == '\0') return h;
    h.dir_ = std::filesystem::path(dir);
    std::signal(SIGUSR1, on_usr1);
    return h;
}

std::optional<std::string> TestHook::take_input() {
    if (!dir_ || g_signalled == 0) return std::nullopt;
    g_signalled = 0;
    wanted_ = true;
    idle_frames_ = 0;
    const auto file = *dir_ / "input";
    auto text = plinwark_support::fs::read_file(file, 1 << 20);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (!text) return std::string();
    return *text;
}

void TestHook::after_render(plinwark_ui::CadApp& app, int fbw, int fbh) {
    if (!dir_ || !wanted_) return;
    std::error_code ec;
    if (!std::filesystem::is_directory(*dir_, ec)) {
        // Nobody is listening any more.
        wanted_ = false;
        return;
    }
    idle_frames_ = settled(app) ? idle_frames_ + 1 : 0;
    if (idle_frames_ < 3) return;
    wanted_ = false;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(fbw) * static_cast<std::size_t>(fbh) * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, fbw, fbh, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::string ppm = fmt::format("P6\n{} {}\n255\n", fbw, fbh);
    const std::size_t row = static_cast<std::size_t>(fbw) * 3;
    for (int y = fbh - 1; y >= 0; --y)
        ppm.append(reinterpret_cast<const char*>(pixels.data()) + static_cast<std::size_t>(y) * row, row);
    (void)plinwark_support::fs::write_file_atomic(*dir_ / "shot.ppm", ppm);
    (void)plinwark_support::fs::write_file_atomic(*dir_ / "state.json",
                                                  json::print(state_of(app, fbw, fbh), json::Layout::Pretty));
}

}  // namespace plinwark
