// The control channel's interface side without a window: the one-shot
// reply and its claim, the request channel, the batching of injected
// input, and the methods run through control::handle, one table per
// family with the exact reply lines.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "plinwark_support/fs.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_ui/cad_app.hpp"
#include "plinwark_ui/control.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace control_test {

namespace {

using namespace plinwark_ui;
namespace json = plinwark_support::json;
using namespace std::chrono_literals;

struct App {
    CadApp app{plinwark_engine::Session::empty(), Host{}};
    App() { app.session.new_drawing(false); }

    // The reply line of a method, as the server would write it (no id).
    std::string call(const std::string& method, std::string_view params = "{}") {
        auto p = json::parse(params);
        EXPECT_TRUE(p.has_value()) << params;
        auto out = control::handle(app, method, *p);
        const auto* reply = std::get_if<control::Reply>(&out);
        if (reply == nullptr) return "<screenshot>";
        return json::print(reply->value);
    }
    json::Value result(const std::string& method, std::string_view params = "{}") {
        auto v = json::parse(call(method, params));
        EXPECT_TRUE(v && v->find("ok") && v->find("ok")->as_bool()) << method << " " << params;
        return v && v->find("result") ? *v->find("result") : json::Value();
    }
};

TEST(ControlReply, SentValueArrivesAndTheClaimDecidesWhetherARequestRuns) {
    {
        auto [req, pending] = control::ControlRequest::make("ping", json::Value::object());
        ASSERT_TRUE(req.claim());
        std::thread t([r = std::move(req)]() mutable { r.reply.send(control::ok(true)); });
        EXPECT_EQ(json::print(std::move(pending).wait(5s)), R"({"ok":true,"result":true})");
        t.join();
    }
    {
        // Not taken in time: abandoned, and a later claim refuses it.
        auto [req, pending] = control::ControlRequest::make("ping", json::Value::object());
        EXPECT_EQ(json::print(std::move(pending).wait(10ms)), R"({"error":"timeout","ok":false,"state":"not-run"})");
        EXPECT_FALSE(req.claim());
    }
    {
        // Taken, then dropped unanswered.
        auto [req, pending] = control::ControlRequest::make("ping", json::Value::object());
        ASSERT_TRUE(req.claim());
        { control::ControlRequest gone = std::move(req); }
        EXPECT_EQ(json::print(std::move(pending).wait(5s)), R"({"error":"timeout","ok":false,"state":"may-have-run"})");
    }
}

TEST(ControlChannel, KeepsArrivalOrderAndRefusesAfterTheReceiverIsGone) {
    auto [tx, rx] = control::channel();
    for (const char* m : {"a", "b", "c"}) EXPECT_TRUE(tx.send(control::ControlRequest::make(m, nullptr).first));
    std::string order;
    while (auto r = rx.try_recv()) order += r->method;
    EXPECT_EQ(order, "abc");
    { control::RequestReceiver gone = std::move(rx); }
    EXPECT_FALSE(tx.send(control::ControlRequest::make("d", nullptr).first));
}

TEST(ControlInput, PointerEventsAreBatchesOfTheirOwnAndKeysRunToTheFirstRelease) {
    std::deque<control::Injected> q{control::TextInput{"a"},
                                    control::KeyPress{"Enter", true},
                                    control::KeyPress{"Enter", false},
                                    control::PointerButton{1, 2, 0, true},
                                    control::PointerButton{1, 2, 0, false},
                                    control::TextInput{"b"}};
    std::vector<std::size_t> sizes;
    while (!q.empty()) sizes.push_back(control::take_batch(q).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 1, 1, 1}));
}

TEST(ControlHandle, ChannelAndRequestShapeErrors) {
    App a;
    struct Case {
        std::string method;
        std::string params;
        std::string reply;
    };
    const Case cases[] = {
        {"", "{}", R"({"error":"`method` is required","ok":false})"},
        {"nope", "{}", R"({"error":"unknown method `nope`","ok":false})"},
        {"Ping", "{}", R"({"error":"unknown method `Ping`","ok":false})"},
        {"cmdline.input", "[1]", R"({"error":"`params` must be an object","ok":false})"},
        {"cmdline.input", "{}", R"({"error":"`line` is required","ok":false})"},
        {"cmdline.input", R"({"line":null})", R"({"error":"`line` is required","ok":false})"},
        {"cmdline.input", R"({"line":5})", R"({"error":"`line` must be a string","ok":false})"},
        {"cmdline.input", R"({"line":"a\nb"})",
         R"({"error":"`line` must be one line; use cmdline.script","ok":false})"},
        {"cmdline.key", "{}", R"({"error":"give either `key` or `text`","ok":false})"},
        {"cmdline.key", R"({"key":"F5"})",
         R"({"error":"`key` must be one of Enter, Escape, Tab, Up, Down, Backspace, Delete, Space","ok":false})"},
        {"engine.execute", "{}", R"({"error":"`command` is required","ok":false})"},
        {"engine.execute", R"({"command":"frobnicate"})", R"({"error":"unknown command `frobnicate`","ok":false})"},
        {"ui.key", R"({"key":"Hyper"})", R"({"error":"unknown key \"Hyper\"","ok":false})"},
        {"ui.key", R"({"key":"A","modifiers":["meta"]})",
         R"x({"error":"unknown modifier \"meta\" (shift, ctrl, alt or command)","ok":false})x"},
        {"ui.click", R"({"x":1,"y":2,"button":"left"})",
         R"x({"error":"unknown button \"left\" (primary, secondary or middle)","ok":false})x"},
        {"ui.click", R"({"x":"1","y":2})", R"({"error":"`x` and `y` must be numbers","ok":false})"},
        {"ui.drag", R"({"from":[0,0],"to":[1,1],"steps":0})",
         R"({"error":"`steps` must be a whole number from 1 to 1000","ok":false})"},
        {"ui.render", R"({"window":[[0,0]]})",
         R"({"error":"`window` must be two corner points [[x0, y0], [x1, y1]]","ok":false})"},
        {"ui.render", R"({"width":0})", R"({"error":"`width` must be a whole number, 1 or more","ok":false})"},
    };
    for (const Case& c : cases) EXPECT_EQ(a.call(c.method, c.params), c.reply) << c.method << " " << c.params;
}

TEST(ControlHandle, PingAndTheMethodList) {
    App a;
    a.app.version = "TARKO Brenk test";
    EXPECT_EQ(a.call("ping", "[]"),
              R"({"ok":true,"result":{"frame":0,"pendingScreenshots":0,"pong":true,"queuedInput":0,)"
              R"("version":"TARKO Brenk test"}})");
    const json::Value list = a.result("control.methods");
    ASSERT_EQ(list.find("methods")->as_array().size(), 28u);
    EXPECT_EQ(json::print(list.find("methods")->as_array()[0]), R"({"name":"ping","params":"{}","window":false})");
    EXPECT_EQ(list.find("methods")->as_array()[27].find("name")->as_string(), "app.quit");
}

TEST(ControlHandle, CommandLineAndEngineReachTheDrawing) {
    App a;
    const json::Value typed = a.result("cmdline.input", R"({"line":"line"})");
    EXPECT_EQ(json::print(*typed.find("running")), R"("line")");
    EXPECT_EQ(json::print(*typed.find("echo")), R"(["Command: LINE"])");
    EXPECT_TRUE(typed.find("accepts")->find("point")->as_bool());
    a.result("cmdline.input", R"({"line":"0,0"})");
    a.result("cmdline.input", R"({"line":"4,3"})");
    a.result("cmdline.key", R"({"key":"Enter"})");
    EXPECT_EQ(json::print(*a.result("cmdline.state", R"({"history":0})").find("prompt")), R"("Command:")");
    EXPECT_EQ(a.app.session.drawing()->model.len(), 1u);

    // A JSON operation; the name is lower-cased first.
    const json::Value done = a.result("engine.execute", R"({"command":"LINE","params":{"points":[[0,0],[1,1]]}})");
    EXPECT_EQ(done.find("handles")->as_array().size(), 1u);
    EXPECT_EQ(a.app.session.drawing()->model.len(), 2u);

    // A script stops at its first failing line and reports it.
    EXPECT_EQ(a.call("cmdline.script", R"({"script":"frobnicate\n"})"),
              R"({"error":"unknown command `frobnicate`","ok":false})");
}

TEST(ControlHandle, InjectedInputIsQueuedAndCappedAndScreenshotsAreParked) {
    App a;
    EXPECT_EQ(a.call("ui.click", R"({"x":10,"y":20})"),
              R"({"ok":true,"result":{"at":[10.0,20.0],"element":null,"queued":2,"queuedInput":2}})");
    EXPECT_EQ(a.call("ui.drag", R"({"from":[0,0],"to":[10,0],"steps":5})"),
              R"({"ok":true,"result":{"queued":7,"queuedInput":9}})");
    EXPECT_EQ(a.call("ui.key", R"({"key":"Enter","modifiers":["shift"]})"),
              R"({"ok":true,"result":{"queued":2,"queuedInput":11}})");
    EXPECT_EQ(a.call("ui.text", R"({"text":"circle"})"), R"({"ok":true,"result":{"queued":1,"queuedInput":12}})");
    a.app.injected.resize(control::MAX_QUEUED_INPUT);
    EXPECT_EQ(a.call("ui.text", R"({"text":"x"})"),
              R"({"error":"too much input is queued; wait until it is fed","ok":false})");
    EXPECT_EQ(a.call("ui.screenshot"), "<screenshot>");
}

TEST(ControlHandle, RenderIsADarkPngOfTheDrawing) {
    App a;
    a.result("engine.execute", R"({"command":"line","params":{"points":[[0,0],[100,50]]}})");
    const json::Value r = a.result("ui.render", R"({"extents":true,"width":32,"height":20})");
    EXPECT_EQ(r.find("width")->as_uint(), 32u);
    EXPECT_EQ(r.find("height")->as_uint(), 20u);
    EXPECT_FALSE(r.find("truncated")->as_bool());
    // The PNG signature, base64-encoded.
    EXPECT_TRUE(r.find("png")->as_string().starts_with("iVBORw0KGgo"));
    EXPECT_EQ(control::base64({'M', 'a'}), "TWE=");
    EXPECT_EQ(control::base64({'M', 'a', 'n'}), "TWFu");
    EXPECT_EQ(control::base64({'M'}), "TQ==");
}

TEST(ControlHandle, QuitWithForceConfirms) {
    App a;
    EXPECT_EQ(a.call("app.quit", R"({"force":true})"), R"({"ok":true,"result":{"quitting":true,"status":null}})");
    EXPECT_TRUE(a.app.quit_requested);
    EXPECT_TRUE(a.app.quit_confirmed);
}

TEST(ControlHandle, RequestsQueuedAtOnceRunInOneFrameInArrivalOrder) {
    App a;
    auto [tx, rx] = control::channel();
    a.app.control_requests = std::move(rx);
    std::vector<control::PendingReply> waits;
    for (const char* line : {"line 0,0 1,0 ", "line 0,0 0,1 "}) {
        json::Value params = json::Value::object();
        params.set("line", line);
        auto [req, pending] = control::ControlRequest::make("cmdline.input", std::move(params));
        ASSERT_TRUE(tx.send(std::move(req)));
        waits.push_back(std::move(pending));
    }
    auto [late, late_wait] = control::ControlRequest::make("ping", nullptr);
    ASSERT_TRUE(tx.send(std::move(late)));
    // Abandoned before the frame: it must never run.
    EXPECT_EQ(json::print(std::move(late_wait).wait(0ms)), R"({"error":"timeout","ok":false,"state":"not-run"})");
    input::FrameInput frame;
    a.app.logic(frame);
    for (auto& w : waits) EXPECT_TRUE(json::parse(json::print(std::move(w).wait(1s)))->find("ok")->as_bool());
    EXPECT_EQ(a.app.session.drawing()->model.len(), 2u);
    EXPECT_EQ(a.app.frame, 1u);
}

}  // namespace

namespace {

TEST(ControlHandle, ScreenshotWithoutAPresentedFrameAnswersAtItsDeadline) {
    App a;
    auto [tx, rx] = control::channel();
    a.app.control_requests = std::move(rx);
    auto [req, pending] = control::ControlRequest::make("ui.screenshot", json::Value::object());
    ASSERT_TRUE(tx.send(std::move(req)));
    input::FrameInput frame;
    a.app.logic(frame);
    ASSERT_EQ(a.app.parked_screenshots.size(), 1u);
    // Three frames later it would be read back; a hidden window presents none.
    a.app.parked_screenshots[0].deadline_ms = 0;
    a.app.logic(frame);
    EXPECT_TRUE(a.app.parked_screenshots.empty());
    EXPECT_EQ(json::print(std::move(pending).wait(1s)),
              R"({"error":"no frame was presented (screen locked or window hidden); use ui.render","ok":false})");
}

TEST(ControlHandle, DrawingInspectSummarisesTheDrawingAndItsEntities) {
    App a;
    a.result("engine.execute", R"({"command":"line","params":{"points":[[0,0],[4,3]]}})");
    a.result("engine.execute", R"({"command":"line","params":{"points":[[1,1],[2,2]]}})");
    const json::Value v = a.result("drawing.inspect", R"({"limit":1})");
    EXPECT_EQ(v.find("entityCount")->as_uint(), 2u);
    EXPECT_EQ(json::print(*v.find("counts")), R"({"Line":2})");
    EXPECT_EQ(json::print(*v.find("extents")), "[[0.0,0.0],[4.0,3.0]]");
    EXPECT_EQ(json::print(*v.find("space")), R"("Model")");
    EXPECT_EQ(json::print(*v.find("undo")), R"(["Line","Line"])");
    EXPECT_TRUE(v.find("dirty")->as_bool());
    EXPECT_TRUE(v.find("path")->is_null());
    EXPECT_TRUE(v.find("blockEditor")->is_null());
    EXPECT_EQ(json::print(*v.find("skipped")), R"({"count":0,"sections":{}})");
    ASSERT_EQ(v.find("entities")->as_array().size(), 1u);
    const json::Value& e = v.find("entities")->as_array()[0];
    EXPECT_EQ(e.find("type")->as_string(), "Line");
    EXPECT_EQ(e.find("layer")->as_string(), "0");
    EXPECT_EQ(e.find("geometry")->find("type")->as_string(), "line");
    EXPECT_EQ(e.find("handle")->as_string(), a.app.session.drawing()->model.begin().operator*()->handle.hex());
    EXPECT_EQ(v.find("view")->find("center")->as_array().size(), 2u);

    // Only a JSON false leaves the entities out; a limit that is not a
    // whole number gives the default.
    EXPECT_EQ(a.result("drawing.inspect", R"({"entities":false})").find("entities"), nullptr);
    EXPECT_EQ(a.result("drawing.inspect", R"({"entities":"no","limit":1.0})").find("entities")->as_array().size(), 2u);

    CadApp bare{plinwark_engine::Session::empty(), Host{}};
    const auto out = control::handle(bare, "drawing.inspect", json::Value::object());
    EXPECT_EQ(json::print(std::get<control::Reply>(out).value), R"({"error":"no active document","ok":false})");
}

TEST(ControlHandle, SaveRefusalsLeaveTheDocumentAsItWas) {
    App a;
    a.result("engine.execute", R"({"command":"line","params":{"points":[[0,0],[1,1]]}})");
    struct Case {
        std::string params;
        std::string reply;
    };
    const Case cases[] = {
        {"{}",
         R"({"error":"invalid parameters for `qsave`: drawing has no file name yet; use saveas {path}","ok":false})"},
        {R"({"version":2013})", R"({"error":"`version` and `binary` need `path`","ok":false})"},
        {R"({"binary":true})", R"({"error":"`version` and `binary` need `path`","ok":false})"},
        {R"({"path":5})", R"({"error":"invalid parameters for `saveas`: `path` is required","ok":false})"},
        {R"({"path":"a.dxf","version":"2019"})",
         R"x({"error":"invalid parameters for `saveas`: unknown version `2019` (use 2000, 2004, 2007, 2010, 2013, )x"
         R"x(2018)","ok":false})x"},
        {R"({"path":"a.dxf","binary":"yes"})",
         R"({"error":"invalid parameters for `saveas`: `binary` must be true or false","ok":false})"},
        {R"({"path":"a.dwg","binary":true})",
         R"({"error":"invalid parameters for `saveas`: binary applies to DXF files only","ok":false})"},
        {R"({"path":"a.brenk","version":2018})",
         R"({"error":"invalid parameters for `saveas`: DXF/DWG versions do not apply to .brenk native projects",)"
         R"("ok":false})"},
        {R"({"path":"/nonexistent-plinwark-dir/a.dxf"})",
         R"({"error":"invalid parameters for `save`: /nonexistent-plinwark-dir/a.dxf: No such file or directory",)"
         R"("ok":false})"},
    };
    for (const Case& c : cases) EXPECT_EQ(a.call("app.save", c.params), c.reply) << c.params;
    const json::Value doc = a.app.session.summary().find("documents")->as_array()[0];
    EXPECT_TRUE(doc.find("dirty")->as_bool());
    EXPECT_TRUE(doc.find("path")->is_null());

    CadApp bare{plinwark_engine::Session::empty(), Host{}};
    const auto out = control::handle(bare, "app.save", *json::parse(R"({"path":"a.dxf"})"));
    EXPECT_EQ(json::print(std::get<control::Reply>(out).value), R"({"error":"no active document","ok":false})");
}

TEST(ControlHandle, SaveRefusesRecordsOnlyTheNativeProjectHolds) {
    namespace fs = std::filesystem;
    const fs::path path = fs::temp_directory_path() / ("plinwark-control-gate-" + std::to_string(::getpid()) + ".dxf");
    fs::remove(path);
    App a;
    a.result("engine.execute", R"({"command":"line","params":{"points":[[0,0],[1,1]]}})");
    auto state = a.app.session.state_mut();
    ASSERT_TRUE(state);
    (*state)->drawing.make_mut().foreign.make_mut().dictionary.emplace_back("TARKO_PHYSICAL_MATERIALS_V1",
                                                                            plinwark_doc::Handle(0x40));
    EXPECT_EQ(a.call("app.save", R"({"path":")" + path.string() + R"("})"),
              R"({"error":"invalid parameters for `saveas`: This drawing contains exact-cut ownership links. Open or )"
              R"(save the complete .brenk project, or explicitly export a separate 2D copy with those links )"
              R"(removed.","ok":false})");
    EXPECT_FALSE(fs::exists(path));
}

TEST(ControlHandle, SaveWritesDxfAndBindsTheDocument) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("plinwark-control-save-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "plan.dxf").string();
    App a;
    a.result("engine.execute", R"({"command":"line","params":{"points":[[0,0],[1,1]]}})");

    // Save As: the version asked for, written as ASCII DXF, the document
    // clean and named after the file.
    const json::Value saved = a.result("app.save", R"({"path":")" + path + R"(","version":"R2013"})");
    EXPECT_EQ(saved.find("path")->as_string(), path);
    EXPECT_EQ(saved.find("version")->as_string(), "2013");
    EXPECT_FALSE(saved.find("binary")->as_bool());
    EXPECT_EQ(saved.find("bytes")->as_uint(), fs::file_size(path));
    auto text = plinwark_support::fs::read_file(path, 1 << 24);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->starts_with("  0\r\nSECTION\r\n")) << text->substr(0, 40);
    EXPECT_NE(text->find("AC1027"), std::string::npos);
    EXPECT_NE(text->find("LINE"), std::string::npos);
    json::Value doc = a.app.session.summary().find("documents")->as_array()[0];
    EXPECT_FALSE(doc.find("dirty")->as_bool());
    EXPECT_EQ(doc.find("path")->as_string(), path);
    EXPECT_EQ(doc.find("title")->as_string(), "plan.dxf");

    // Save: to the bound path, binary when asked for on Save As before.
    a.result("engine.execute", R"({"command":"line","params":{"points":[[2,2],[3,3]]}})");
    const json::Value binary = a.result("app.save", R"({"path":")" + path + R"(","binary":true})");
    EXPECT_TRUE(binary.find("binary")->as_bool());
    a.result("engine.execute", R"({"command":"line","params":{"points":[[4,4],[5,5]]}})");
    const json::Value again = a.result("app.save");
    EXPECT_EQ(json::print(again),
              R"({"bytes":)" + std::to_string(fs::file_size(path)) + R"(,"path":")" + path + R"("})");
    text = plinwark_support::fs::read_file(path, 1 << 24);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->starts_with("AutoCAD Binary DXF"));
    EXPECT_FALSE(a.app.session.summary().find("documents")->as_array()[0].find("dirty")->as_bool());

    // The saved bytes open again as base64 data, as a new unbound drawing.
    const std::string bytes = *plinwark_support::fs::read_file(path, 1 << 24);
    const json::Value copy = a.result(
        "app.open", R"({"name":"copy.dxf","data":")" + control::base64({bytes.begin(), bytes.end()}) + R"("})");
    EXPECT_EQ(copy.find("index")->as_uint(), 1u);
    const json::Value opened = a.app.session.summary().find("documents")->as_array()[1];
    EXPECT_EQ(opened.find("title")->as_string(), "copy.dxf");
    EXPECT_TRUE(opened.find("path")->is_null());
    EXPECT_EQ(a.app.session.drawing()->model.len(), 3u);
    struct Case {
        std::string params;
        std::string reply;
    };
    const Case open_cases[] = {
        {R"({"data":"@@@@"})", R"({"error":"invalid parameters for `open`: invalid base64","ok":false})"},
        {R"({"data":"","name":"a.dwg"})",
         R"({"error":"invalid parameters for `open`: a.dwg: unsupported file type `.dwg`","ok":false})"},
        {R"({"path":7})",
         R"({"error":"invalid parameters for `open`: `path` or `data` (base64) is required","ok":false})"},
    };
    for (const Case& c : open_cases) EXPECT_EQ(a.call("app.open", c.params), c.reply) << c.params;
    a.app.session.activate(0);

    // A write that fails leaves what was there: a folder of that name.
    const std::string folder = (dir / "folder.dxf").string();
    fs::create_directories(folder);
    const json::Value failed = *json::parse(a.call("app.save", R"({"path":")" + folder + R"("})"));
    EXPECT_FALSE(failed.find("ok")->as_bool());
    EXPECT_TRUE(failed.find("error")->as_string().starts_with("invalid parameters for `save`: " + folder + ": "));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(a.app.session.summary().find("documents")->as_array()[0].find("path")->as_string(), path);
    fs::remove_all(dir);
}

TEST(ControlHandle, SaveAndOpenANativeProject) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("plinwark-control-brenk-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "plan.brenk").string();
    App a;
    a.result("engine.execute", R"({"command":"line","params":{"points":[[0,0],[10,10]]}})");

    const json::Value saved = a.result("app.save", R"({"path":")" + path + R"("})");
    EXPECT_EQ(json::print(saved), R"({"bytes":)" + std::to_string(fs::file_size(path)) + R"(,"path":")" + path + R"("})");
    auto text = plinwark_support::fs::read_file(path, 1 << 26);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->starts_with(R"({"format":"tarko-brenk-project","version":1,)")) << text->substr(0, 60);
    const json::Value doc = a.app.session.summary().find("documents")->as_array()[0];
    EXPECT_FALSE(doc.find("dirty")->as_bool());
    EXPECT_EQ(doc.find("title")->as_string(), "plan.brenk");

    // Opened by path and as base64 data: the same drawing again.
    const plinwark_doc::Drawing drawn = *a.app.session.drawing();
    a.result("app.open", R"({"path":")" + path + R"("})");
    EXPECT_EQ(*a.app.session.drawing(), drawn);
    a.result("app.open",
             R"({"name":"copy.brenk","data":")" + control::base64({text->begin(), text->end()}) + R"("})");
    EXPECT_EQ(*a.app.session.drawing(), drawn);
    EXPECT_EQ(a.app.session.documents().size(), 3u);

    const json::Value broken = *json::parse(a.call("app.open", R"({"name":"bad.brenk","data":"e30="})"));
    EXPECT_EQ(broken.find("error")->as_string(),
              "invalid parameters for `open`: bad.brenk: Brenk project: invalid project header: missing field "
              "`format` at line 1 column 1");
    fs::remove_all(dir);
}

TEST(ControlHandle, ScreenshotIsEncodedOrStored) {
    App a;
    const json::Value v = control::save_screenshot(a.app.session, std::nullopt, 2, 1, {33, 40, 48, 255, 0, 0, 0, 255});
    EXPECT_TRUE(v.find("ok")->as_bool());
    EXPECT_TRUE(v.find("result")->find("png")->as_string().starts_with("iVBORw0KGgo"));
    EXPECT_EQ(v.find("result")->find("width")->as_uint(), 2u);
}

}  // namespace

namespace {

TEST(ControlHandle, ElementsAreFoundByLabelRoleAndIndex) {
    App a;
    auto& reg = a.app.widgets;
    control::record_widget(reg, "File", "menu", 0, 0, 40, 20, true, std::nullopt, 1);
    control::record_widget(reg, "Quit", "menu item", 0, 20, 80, 20, true, std::nullopt, 2);
    control::record_widget(reg, "Quit", "Menu Item", 0, 40, 80, 20, false, std::nullopt, 3);
    control::record_widget(reg, "Empty", "button", 0, 0, 0, 20, true, std::nullopt, 4);
    control::record_widget(reg, std::string(600, 'x'), "button", 0, 0, 1, 1, true, true, 5);
    ASSERT_EQ(reg.size(), 4u);
    EXPECT_EQ(reg[3].label.size(), control::MAX_LABEL_CHARS);

    EXPECT_EQ(
        a.call("ui.elements", R"({"label":"Quit","role":"menuitem"})"),
        R"({"ok":true,"result":{"elements":[)"
        R"({"enabled":true,"id":"00000002","index":1,"label":"Quit","rect":[0.0,20.0,80.0,20.0],"role":"menu item","selected":null,"visible":true},)"
        R"({"enabled":false,"id":"00000003","index":2,"label":"Quit","rect":[0.0,40.0,80.0,20.0],"role":"Menu Item","selected":null,"visible":true}],"frame":0}})");
    EXPECT_EQ(a.result("ui.elements", R"({"contains":"FI"})").find("elements")->as_array().size(), 1u);

    struct Case {
        std::string params;
        std::string reply;
    };
    const Case cases[] = {
        {R"({"label":"File"})",
         R"({"ok":true,"result":{"at":[20.0,10.0],"element":{"enabled":true,"id":"00000001","index":0,"label":"File","rect":[0.0,0.0,40.0,20.0],"role":"menu","selected":null,"visible":true},"queued":2,"queuedInput":2}})"},
        {R"({"label":"Quit","index":1})", R"({"error":"element \"Quit\" is disabled","ok":false})"},
        {R"({"label":"Quit","index":2})", R"({"error":"no element labelled \"Quit\"","ok":false})"},
        {R"({"label":"Open"})", R"({"error":"no element labelled \"Open\"","ok":false})"},
    };
    for (const Case& c : cases) EXPECT_EQ(a.call("ui.click", c.params), c.reply) << c.params;
    // Moving over a disabled element is allowed.
    EXPECT_EQ(a.call("ui.move", R"({"label":"Quit","index":1})"),
              R"({"ok":true,"result":{"at":[40.0,50.0],"queued":1,"queuedInput":3}})");
}

TEST(ControlHandle, MenusAreListedAndInvokedLikeTheMenuBar) {
    App a;
    const json::Value menus = a.result("ui.menu.list");
    ASSERT_EQ(menus.find("menus")->as_array().size(), 3u);
    EXPECT_EQ(
        json::print(menus.find("menus")->as_array()[1]),
        R"({"children":[{"command":"ui.zoom.extents","enabled":true,"label":"Zoom Extents","shortcut":null},)"
        R"({"checked":false,"command":"ui.toggle.history","enabled":true,"label":"Command History","shortcut":"F2"}],"label":"View"})");
    EXPECT_EQ(a.call("ui.menu.invoke", R"({"path":["View","Command History"]})"),
              R"({"ok":true,"result":{"command":"ui.toggle.history","echo":[]}})");
    EXPECT_TRUE(a.app.command_line.history_open);
    a.result("ui.menu.invoke", R"({"command":"ui.toggle.history"})");
    EXPECT_FALSE(a.app.command_line.history_open);
    EXPECT_EQ(a.call("ui.menu.invoke", R"({"path":["View"]})"), R"({"error":"no menu item for View","ok":false})");
    EXPECT_EQ(a.call("ui.menu.invoke", "{}"), R"({"error":"`command` or `path` is required","ok":false})");
    // Without a window there is nothing to resize or focus.
    EXPECT_EQ(a.call("ui.resize", R"({"width":1000,"height":700})"), R"({"error":"there is no window","ok":false})");
}

TEST(ControlHandle, InspectReportsTheSessionAndTheCommandLine) {
    App a;
    const json::Value v = a.result("ui.inspect");
    for (const char* key : {"activeDocument", "busy", "canvas", "cmdline", "drawMs", "elements", "frame", "queuedInput",
                            "session", "status", "window"})
        EXPECT_NE(v.find(key), nullptr) << key;
    EXPECT_EQ(v.find("activeDocument")->find("index")->as_uint(), 0u);
    EXPECT_EQ(json::print(*v.find("window")), "null");
}

}  // namespace

}  // namespace control_test
