// The workspace file: restored at start, written only when its content
// changes, refusals told once and never overwriting a refused file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "plinwark_engine/session.hpp"
#include "plinwark_ui/cad_app.hpp"
#include "workspace.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace workspace_test {

namespace fs = std::filesystem;
namespace json = plinwark_support::json;
using plinwark::workspace::Workspace;
using plinwark_ui::CadApp;
using plinwark_ui::Host;

struct Folder {
    fs::path dir;
    explicit Folder(std::string_view name)
        : dir(fs::temp_directory_path() / fmt::format("plinwark-ws-{}-{}", name, ::getpid())) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
    [[nodiscard]] fs::path file() const { return dir / "workspace.json"; }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::optional<std::string> status(const CadApp& app) {
    return app.status ? std::optional<std::string>(app.status->first) : std::nullopt;
}

TEST(Workspace, NoFileStartsWithDefaultsAndWritesOnlyAfterAChange) {
    Folder f("nofile");
    CadApp app{plinwark_engine::Session::empty(), Host{}};
    Workspace w = Workspace::start(f.file(), app);
    EXPECT_FALSE(status(app));
    w.persist(app, false);
    w.persist(app, true);
    EXPECT_FALSE(fs::exists(f.file()));

    app.ui.history_lines = 7;
    app.ui.show_toolbar = false;
    w.persist(app, false);
    ASSERT_TRUE(fs::exists(f.file()));
    const std::string text = slurp(f.file());
    EXPECT_TRUE(text.starts_with("{\n  \"version\": 1,\n  \"workspace\": {\n    \"collapsedGroups\": []")) << text;
    EXPECT_FALSE(text.ends_with("\n"));
    // Only the file itself is left in the folder: the temporary is renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 1);

    // The next start restores it, but never an open dialog or the start tab.
    app.ui.dialog = "about";
    app.ui.start_tab = true;
    auto back = plinwark::workspace::read(f.file());
    ASSERT_TRUE(back);
    const auto& ui = std::get<plinwark_ui::UiState>(*back);
    EXPECT_EQ(ui.history_lines, 7u);
    EXPECT_FALSE(ui.show_toolbar);
    EXPECT_FALSE(ui.dialog);
    EXPECT_FALSE(ui.start_tab);

    // Unchanged content is not written again.
    fs::remove(f.file());
    w.persist(app, false);
    EXPECT_FALSE(fs::exists(f.file()));
}

TEST(Workspace, RefusedFilesAreReportedAndLeftAlone) {
    Folder f("refused");
    const std::string p = f.file().string();
    struct Case {
        std::string text;
        std::string failure;
    };
    const Case cases[] = {
        {std::string(65'537, ' '), p + ": workspace file exceeds 64 KiB"},
        {R"({"version":2,"workspace":{}})", p + ": unsupported workspace version"},
        {R"({"version":"1","workspace":{}})", p + ": unsupported workspace version"},
        {R"({"version":1.0,"workspace":{}})", p + ": unsupported workspace version"},
        {R"({"workspace":{}})", p + ": unsupported workspace version"},
        {R"({"version":1,"workspace":[]})", p + ": missing workspace object"},
        {R"({"version":1,"workspace":{"historyLines":13}})", p + ": historyLines must be between 0 and 12"},
        {R"({"version":1,"workspace":{"showToolbar":"yes"}})",
         p + ": invalid workspace: invalid type: string \"yes\", expected a boolean"},
        {R"({"version":1,"workspace":{"toolsetTab":"Mesh"}})",
         p + ": toolsetTab must be Drafting, Modeling, or Precision Sketch"},
    };
    for (const Case& c : cases) {
        put(f.file(), c.text);
        CadApp app{plinwark_engine::Session::empty(), Host{}};
        Workspace w = Workspace::start(f.file(), app);
        EXPECT_TRUE(w.restore_failed());
        EXPECT_EQ(status(app), "Workspace could not be restored; its file was left unchanged. " + c.failure);
        app.ui.history_lines = 5;
        w.persist(app, false);
        w.persist(app, true);
        EXPECT_EQ(slurp(f.file()), c.text);
    }
    put(f.file(), "{]");
    CadApp app{plinwark_engine::Session::empty(), Host{}};
    (void)Workspace::start(f.file(), app);
    ASSERT_TRUE(status(app));
    EXPECT_TRUE(status(app)->starts_with("Workspace could not be restored; its file was left unchanged. " + p +
                                         ": invalid workspace JSON: "))
        << *status(app);
}

TEST(Workspace, BadDockingFallsBackToTheDefaultWithoutAMessage) {
    Folder f("docking");
    put(f.file(), R"({"version":1,"workspace":{"historyLines":9,"docking":{"layout":{"root":null,"floating":[]}}}})");
    CadApp app{plinwark_engine::Session::empty(), Host{}};
    Workspace w = Workspace::start(f.file(), app);
    EXPECT_FALSE(status(app));
    EXPECT_EQ(app.ui.history_lines, 9u);
    EXPECT_EQ(app.ui.docking, plinwark_ui::docking::Workspace::defaults());
    // The file keeps its old content until the next change.
    w.persist(app, false);
    EXPECT_TRUE(slurp(f.file()).find("\"root\":null") != std::string::npos);
    app.ui.history_lines = 2;
    w.persist(app, false);
    EXPECT_TRUE(slurp(f.file()).find("FixedFirst") != std::string::npos);
}

TEST(Workspace, ASaveFailureIsReportedOncePerFailure) {
    Folder f("unwritable");
    const fs::path file = f.file();
    CadApp app{plinwark_engine::Session::empty(), Host{}};
    Workspace w = Workspace::start(file, app);
    // A folder in the file's place that cannot be replaced.
    fs::create_directories(file / "inside");
    app.ui.history_lines = 4;
    w.persist(app, false);
    ASSERT_TRUE(status(app));
    EXPECT_TRUE(
        status(app)->starts_with("Workspace could not be saved: " + file.string() + ": could not save workspace: "))
        << *status(app);
    ASSERT_TRUE(w.reported_failure());
    app.status.reset();
    w.persist(app, false);
    w.persist(app, true);
    EXPECT_FALSE(status(app));
    // The temporary file was removed each time.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 1);
    // Once the place is free, the next change is written and the failure
    // is forgotten.
    fs::remove_all(file);
    app.ui.history_lines = 5;
    w.persist(app, false);
    EXPECT_FALSE(w.reported_failure());
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(Workspace, SnapshotLimits) {
    struct Case {
        std::function<void(plinwark_ui::UiState&)> change;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {[](auto& ui) { ui.history_lines = 12; }, std::nullopt},
        {[](auto& ui) { ui.history_lines = 13; }, "historyLines must be between 0 and 12"},
        {[](auto& ui) { ui.toolset_tab = "Drafting"; }, std::nullopt},
        {[](auto& ui) { ui.toolset_tab = "drafting"; }, "toolsetTab must be Drafting, Modeling, or Precision Sketch"},
        {[](auto& ui) { ui.collapsed_groups.assign(64, std::string(256, 'g')); }, std::nullopt},
        {[](auto& ui) { ui.collapsed_groups.assign(65, "g"); }, "collapsedGroups exceeds the workspace size limit"},
        {[](auto& ui) { ui.collapsed_groups = {std::string(257, 'g')}; },
         "collapsedGroups exceeds the workspace size limit"},
        {[](auto& ui) { ui.docking.layout = json::Value::object(); }, "invalid docking layout"},
    };
    for (const Case& c : cases) {
        plinwark_ui::UiState ui;
        c.change(ui);
        auto s = plinwark::workspace::snapshot(ui);
        if (c.failure) {
            ASSERT_FALSE(s);
            EXPECT_EQ(s.error(), *c.failure);
        } else {
            ASSERT_TRUE(s) << s.error();
            EXPECT_EQ(s->as_object().size(), 15u);
        }
    }
}

}  // namespace workspace_test
