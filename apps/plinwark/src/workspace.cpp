#include "workspace.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "plinwark_ui/cad_app.hpp"

namespace plinwark::workspace {

namespace json = plinwark_support::json;
using plinwark_ui::UiState;

namespace {

std::atomic<std::uint64_t> g_temp_sequence{0};

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

}  // namespace

std::expected<std::variant<NoFile, UiState>, std::string> read(const std::filesystem::path& path) {
    const std::string shown = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int e = errno;
        if (e == ENOENT) return NoFile{};
        return std::unexpected(fmt::format("{}: {}", shown, errno_text(e)));
    }
    std::string bytes(MAX_BYTES + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return std::unexpected(fmt::format("{}: {}", shown, errno_text(errno)));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > MAX_BYTES) return std::unexpected(fmt::format("{}: workspace file exceeds 64 KiB", shown));
    auto doc = json::parse(bytes);
    if (!doc) return std::unexpected(fmt::format("{}: invalid workspace JSON: {}", shown, doc.error().message()));
    const json::Value* version = doc->is_object() ? doc->find("version") : nullptr;
    if (version == nullptr || version->type() != json::Value::Type::UInt || version->as_uint() != 1)
        return std::unexpected(fmt::format("{}: unsupported workspace version", shown));
    const json::Value* members = doc->find("workspace");
    if (members == nullptr || !members->is_object())
        return std::unexpected(fmt::format("{}: missing workspace object", shown));
    json::Value rest = *members;
    std::erase_if(rest.as_object(), [](const json::Value::Member& m) { return m.first == "docking"; });
    auto state = UiState::read(rest);
    if (!state) return std::unexpected(fmt::format("{}: invalid workspace: {}", shown, state.error()));
    if (const json::Value* d = members->find("docking")) {
        // A docking layout that does not read or check out is replaced by
        // the default one, without a message.
        if (auto w = plinwark_ui::docking::Workspace::read(*d); w && !w->validate()) state->docking = std::move(*w);
    }
    state->dialog.reset();
    state->start_tab = false;
    if (auto s = snapshot(*state); !s) return std::unexpected(fmt::format("{}: {}", shown, s.error()));
    return std::move(*state);
}

std::expected<json::Value, std::string> snapshot(const UiState& ui) {
    if (auto e = ui.docking.validate()) return std::unexpected(*e);
    if (ui.toolset_tab != "Drafting" && ui.toolset_tab != "Modeling" && ui.toolset_tab != "Precision Sketch")
        return std::unexpected("toolsetTab must be Drafting, Modeling, or Precision Sketch");
    if (ui.collapsed_groups.size() > 64 ||
        std::ranges::any_of(ui.collapsed_groups, [](const std::string& g) { return g.size() > 256; }))
        return std::unexpected("collapsedGroups exceeds the workspace size limit");
    if (ui.history_lines > 12) return std::unexpected("historyLines must be between 0 and 12");
    json::Value v = json::Value::object();
    json::Value groups = json::Value::array();
    for (const auto& g : ui.collapsed_groups) groups.push(g);
    v.set("collapsedGroups", std::move(groups));
    v.set("docking", ui.docking.to_json());
    v.set("historyLines", static_cast<std::uint64_t>(ui.history_lines));
    v.set("inWindowMenu", ui.in_window_menu);
    v.set("propertiesAll", ui.properties_all);
    v.set("showCommandLine", ui.show_command_line);
    v.set("showFileTabs", ui.show_file_tabs);
    v.set("showLayerList", ui.show_layer_list);
    v.set("showPalettes", ui.show_palettes);
    v.set("showStatusBar", ui.show_status_bar);
    v.set("showToolbar", ui.show_toolbar);
    v.set("showToolsets", ui.show_toolsets);
    v.set("showUcsIcon", ui.show_ucs_icon);
    v.set("showViewcube", ui.show_viewcube);
    v.set("toolsetTab", ui.toolset_tab);
    return v;
}

std::string document(const json::Value& snapshot) {
    json::Value doc = json::Value::object();
    doc.set("version", std::uint64_t{1});
    doc.set("workspace", snapshot);
    std::string text = json::print(doc, json::Layout::Pretty);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::optional<std::string> write_file(const std::filesystem::path& path, const std::string& text) {
    if (text.size() > MAX_BYTES) return "workspace exceeds 64 KiB";
    const std::filesystem::path folder = path.parent_path();
    if (folder.empty()) return "workspace path has no parent";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fmt::format("{}: {}", folder.string(), ec.message());
    const std::filesystem::path temp =
        folder / fmt::format(".workspace-{}-{}.tmp", ::getpid(), g_temp_sequence.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fmt::format("{}: {}", temp.string(), errno_text(errno));
    auto fail = [&](int e) {
        ::unlink(temp.c_str());
        return fmt::format("{}: could not save workspace: {}", path.string(), errno_text(e));
    };
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(e);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    if (::close(fd) != 0) return fail(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
    return std::nullopt;
}

Workspace Workspace::start(std::optional<std::filesystem::path> path, plinwark_ui::CadApp& app) {
    Workspace w;
    w.path_ = std::move(path);
    if (!w.path_) return w;
    auto state = read(*w.path_);
    if (!state) {
        const std::string message =
            fmt::format("Workspace could not be restored; its file was left unchanged. {}", state.error());
        std::fprintf(stderr, "TARKO Brenk workspace: %s\n", message.c_str());
        app.set_status(message);
        w.restore_failed_ = true;
        return w;
    }
    if (auto* ui = std::get_if<UiState>(&*state)) app.ui = std::move(*ui);
    if (auto s = snapshot(app.ui)) w.last_snapshot_ = std::move(*s);
    return w;
}

void Workspace::persist(plinwark_ui::CadApp& app, bool force) {
    if (force && last_failure_) last_snapshot_.reset();
    if (!path_ || restore_failed_) {
        reported_.reset();
        return;
    }
    std::optional<std::string> outcome;
    auto snap = snapshot(app.ui);
    if (!snap) {
        outcome = snap.error();
    } else if (last_snapshot_ && *snap == *last_snapshot_) {
        outcome = last_failure_;
    } else {
        last_snapshot_ = *snap;
        outcome = write_file(*path_, document(*snap));
        last_failure_ = outcome;
    }
    if (!outcome) {
        reported_.reset();
        return;
    }
    if (outcome == reported_) return;
    std::fprintf(stderr, "TARKO Brenk workspace: %s\n", outcome->c_str());
    app.set_status(fmt::format("Workspace could not be saved: {}", *outcome));
    reported_ = outcome;
}

}  // namespace plinwark::workspace
