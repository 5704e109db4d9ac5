#include "plinwark_ui/recovery.hpp"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "plinwark_dxf/version.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_ui/cad_app.hpp"

namespace plinwark_ui {

namespace json = plinwark_support::json;
namespace as = plinwark_engine::autosave;

namespace autosave {

// The most minutes the interval can be set to.
constexpr std::uint32_t MAX_SAVETIME = 600;

void load_prefs(plinwark_engine::Preferences& prefs, std::string_view text) {
    auto v = json::parse(text);
    if (!v || !v->is_object()) return;
    if (const json::Value* t = v->find("savetime"); t != nullptr && t->type() == json::Value::Type::UInt)
        prefs.set_savetime(static_cast<std::uint32_t>(std::min<std::uint64_t>(t->as_uint(), MAX_SAVETIME)));
    if (const json::Value* p = v->find("saveFilePath"); p != nullptr && p->is_string())
        prefs.set_savefilepath(p->as_string());
}

std::string prefs_json(const plinwark_engine::Preferences& prefs) {
    // Written in this member order: the stored record's own.
    json::Value::Object o;
    o.emplace_back("saveFilePath", prefs.savefilepath());
    o.emplace_back("savetime", static_cast<std::uint64_t>(prefs.savetime()));
    return json::print(json::Value(std::move(o)));
}

std::string time_and_size(const as::Recoverable& entry) {
    const std::time_t t = static_cast<std::time_t>(
        std::min<std::uint64_t>(entry.modified, static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max())));
    std::tm tm{};
    gmtime_r(&t, &tm);
    const std::uint64_t kb = entry.bytes / 1024 + (entry.bytes % 1024 != 0 ? 1 : 0);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02} UTC \xC2\xB7 {} KB", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, kb);
}

as::WriteHook dxf_writer() {
    return [](const plinwark_doc::Drawing& drawing, std::string_view) -> std::expected<std::string, std::string> {
        return plinwark_io::dxf_write::write_ascii(drawing, static_cast<std::uint8_t>(plinwark_dxf::Version::R2018));
    };
}

std::string notice_fault_text(const GpuNotice& n) {
    if (n.device_lost)
        return "The graphics device stopped working (a driver reset or a GPU that stopped responding). TARKO Brenk "
               "can't draw again until it restarts.";
    return fmt::format(
        "The graphics driver reported an error{}. TARKO Brenk kept running, but the drawing may not display correctly.",
        n.reports <= 1 ? std::string() : fmt::format(" ({} times)", n.reports));
}

std::string notice_writes_text(const GpuNotice& n) {
    if (n.requested == 0) return "No new recovery write was requested. A recovery copy is not confirmed.";
    if (n.requested == 1)
        return "A recovery write was requested for the drawing with unsaved changes. Completion is not confirmed.";
    return fmt::format("{} recovery write requests were made for unsaved changes. Completion is not confirmed.",
                       n.requested);
}

}  // namespace autosave

namespace {

std::uint64_t epoch_millis() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return ms.count() > 0 ? static_cast<std::uint64_t>(ms.count()) : 0;
}

// Opens a recovery file as an unsaved copy without a file name, titled as
// the drawing it was saved from; answers the new document's uid.
std::expected<std::uint64_t, std::string> open_recovery_copy(CadApp& app, const std::string& path,
                                                             const std::string& title) {
    auto bytes = plinwark_support::fs::read_file(path, MAX_OPEN_BYTES);
    if (!bytes) return std::unexpected(fmt::format("invalid parameters for `recover`: {}", bytes.error().message()));
    auto drawing = plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!drawing)
        return std::unexpected(
            fmt::format("invalid parameters for `recover`: {} can't be read: {}", path, drawing.error().message()));
    const std::size_t before = app.session.documents().size();
    const std::size_t index = app.session.open_drawing(std::move(*drawing), title, std::nullopt);
    if (app.session.documents().size() == before) return std::unexpected(std::string("Adding scan…"));
    auto state = app.session.state_mut();
    if (!state) return std::unexpected(state.error().message());
    // A separate saved snapshot: the copy counts as changed until it is
    // saved under a name.
    (*state)->saved = plinwark_support::make_shared_value<plinwark_doc::Drawing>(*(*state)->drawing);
    return app.session.documents()[index].uid;
}

}  // namespace

void CadApp::enable_autosave(const std::filesystem::path& default_folder) {
    auto& prefs = session.environment().preferences();
    if (prefs.savefilepath().empty()) prefs.set_savefilepath(lossy_utf8(default_folder.string()));
    const std::string tag = as::session_tag(static_cast<std::uint64_t>(::getpid()), epoch_millis());
    auto saver = std::make_unique<as::Autosaver>(tag, autosave::dxf_writer());
    const std::string folder = prefs.savefilepath();
    as::native::prune_locks(folder);
    recovery = as::native::recoverable(folder, tag);
    autosaver = std::move(saver);
}

std::optional<std::string> CadApp::recover_item(std::size_t index) {
    if (index >= recovery.size()) return std::string("no such recovery file");
    const as::Recoverable entry = recovery[index];
    std::optional<std::uint64_t> uid;
    if (session.commands().find_command("recover") != nullptr) {
        json::Value params = json::Value::object();
        params.set("copy", true);
        params.set("path", entry.path);
        params.set("title", entry.drawing);
        auto r = run_with_error_style("recover", params, true);
        if (!r) return r.error();
        if (const json::Value* u = r->find("uid"); u != nullptr && u->type() == json::Value::Type::UInt)
            uid = u->as_uint();
    } else {
        auto r = open_recovery_copy(*this, entry.path, entry.drawing);
        if (!r) {
            session.echo(r.error());
            return r.error();
        }
        uid = *r;
    }
    recovery.erase(recovery.begin() + static_cast<std::ptrdiff_t>(index));
    if (uid && autosaver) autosaver->adopt(session, *uid, entry.path);
    ui.start_tab = false;
    canvas.pending_fit = true;
    return std::nullopt;
}

void CadApp::discard_item(std::size_t index) {
    if (index >= recovery.size()) return;
    const std::string path = recovery[index].path;
    recovery.erase(recovery.begin() + static_cast<std::ptrdiff_t>(index));
    as::native::discard(path);
}

void CadApp::gpu_fault_tick() {
    auto fault = gpu_faults->take();
    if (!fault) return;
    set_status("Graphics error: " + fault->text);
    autosave::GpuNotice notice{fault->text, fault->reports, fault->device_lost, 0};
    if (autosaver) notice.requested = autosaver->save_now(session);
    if (gpu_notice) {
        const std::uint64_t before = gpu_notice->requested;
        notice.requested = notice.requested > UINT64_MAX - before ? UINT64_MAX : notice.requested + before;
    }
    gpu_notice = std::move(notice);
    if (host.repaint) host.repaint();
}

void CadApp::autosave_tick() {
    if (!autosaver) return;
    if (autosave_every_frame) (void)autosaver->save_now(session);
    if (auto next = autosaver->tick(session); next && host.repaint_after)
        host.repaint_after(std::chrono::duration_cast<std::chrono::milliseconds>(*next) + std::chrono::milliseconds(1));
}

void CadApp::shutdown_autosave() {
    if (!autosaver) return;
    autosaver->shutdown(session.environment().preferences().savefilepath());
    autosaver.reset();
}

}  // namespace plinwark_ui
