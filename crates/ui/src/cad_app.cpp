#include "plinwark_ui/cad_app.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "plinwark_engine/sample.hpp"
#include "plinwark_support/log.hpp"
#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/cmdline/cmdline.hpp"
#include "plinwark_ui/plain.hpp"

namespace plinwark_ui {

namespace json = plinwark_support::json;
namespace uni = plinwark_support::unicode;
namespace lg = plinwark_support::log;
using plinwark_engine::EngineError;

namespace {

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Echoes a message to the history line by line.
void echo_lines(plinwark_engine::Session& session, std::string_view text) {
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (line.ends_with('\r')) line.remove_suffix(1);
        session.echo(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

}  // namespace

std::string not_available(std::string_view what) { return fmt::format("{} is not available in this build yet.", what); }

CadApp::CadApp(plinwark_engine::Session s, Host h) : session(std::move(s)), host(std::move(h)) {
    canvas.rebuilder = std::make_unique<canvas::Rebuilder>(host.repaint);
}

CadApp::~CadApp() = default;

std::string CadApp::prefs_json() const { return plinwark_ui::prefs_json(ui, mouse); }

void CadApp::load_prefs(std::string_view text) { plinwark_ui::load_prefs(text, ui, mouse); }

void CadApp::set_status(std::string_view message) { status = std::make_pair(plain::message(message), now_ms()); }

UiResult CadApp::run_ui_command(std::string_view name, const json::Value& params) {
    if (name == "ui.toggle.history") {
        command_line.history_open = !command_line.history_open;
        if (command_line.history_open) command_line.console = true;
        return json::Value(nullptr);
    }
    if (name == "ui.cmdline.lines") {
        const json::Value* lines = params.find("lines");
        if (lines == nullptr || !lines->is_integer() || lines->type() == json::Value::Type::Int)
            return std::string("lines must be a non-negative whole number");
        ui.history_lines = static_cast<std::uint32_t>(std::min<std::uint64_t>(lines->as_uint(), 12));
        return json::Value(nullptr);
    }
    if (name == "ui.zoom.extents") {
        canvas.pending_fit = true;
        return json::Value(nullptr);
    }
    if (name == "ui.sample") {
        (void)session.open_drawing(plinwark_engine::sample::bracket(), "Bracket", std::nullopt);
        return json::Value(nullptr);
    }
    if (name == "ui.quit") {
        if (!request_quit_with_mode(false)) quit_requested = true;
        return json::Value(nullptr);
    }
    if (name == "ui.language") {
        const json::Value* lang = params.is_object() ? params.find("lang") : nullptr;
        if (lang == nullptr || !lang->is_string() || !i18n::is_preference(lang->as_string()))
            return std::string("language must be auto, en, uk, pt-BR, de, es, cs, ru, fr, zh, it, ko, sv or ar");
        ui.interface_language = lang->as_string();
        // The interface shows English in this build, whatever the preference.
        json::Value v = json::Value::object();
        v.set("interfaceLanguage", ui.interface_language);
        v.set("shown", "en");
        return v;
    }
    if (auto r = options::route(*this, name, params)) {
        if (auto* v = std::get_if<json::Value>(&*r)) return std::move(*v);
        return std::get<std::string>(*r);
    }
    // Interface commands of parts this build does not have yet.
    if (name.starts_with("ui.")) {
        std::string text = not_available(fmt::format("The interface command \"{}\"", name));
        set_status(text);
        return text;
    }
    return NotInterface{};
}

void CadApp::start(std::string_view name) {
    if (!std::holds_alternative<NotInterface>(run_ui_command(name, json::Value(nullptr)))) return;
    if (auto r = session.start(name); !r) session.echo(r.error().message());
}

std::optional<std::string> CadApp::cmdline(std::string_view line) {
    const std::string_view trimmed = uni::trim(line);
    if (!command_running() && !trimmed.empty()) {
        const auto space = trimmed.find_first_of(" \t");
        const std::string_view name = trimmed.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : uni::trim(trimmed.substr(space));
        if (!rest.starts_with('{')) {
            const UiResult r = run_ui_command(uni::ascii_lower(name), json::Value(nullptr));
            if (!std::holds_alternative<NotInterface>(r)) return std::nullopt;
        }
    }
    if (auto r = session.cmdline(line); !r) {
        std::string text = r.error().message();
        session.echo(text);
        return text;
    }
    return std::nullopt;
}

std::expected<json::Value, std::string> CadApp::run_with_error_style(std::string_view name, const json::Value& params,
                                                                     bool plain_form) {
    UiResult r = run_ui_command(name, params);
    if (auto* v = std::get_if<json::Value>(&r)) return *v;
    if (auto* e = std::get_if<std::string>(&r)) return std::unexpected(*e);
    auto done = session.execute(name, params);
    if (!done) {
        std::string text = done.error().message();
        session.echo(text);
        return std::unexpected(plain_form ? plain::message(text) : text);
    }
    if (const json::Value* m = done->find("message"); m != nullptr && m->is_string())
        echo_lines(session, m->as_string());
    return *done;
}

void CadApp::choose_menu(const control::MenuEntry& entry) {
    if (entry.command == "new") {
        (void)session.new_drawing(false);
    } else if (entry.command == "open") {
        set_status(not_available("The file dialog"));
    } else if (entry.command == "about") {
        set_status(not_available("The About window"));
    } else if (!entry.command.empty()) {
        (void)run_with_error_style(entry.command, json::Value::object(), true);
    }
}

std::optional<bool> CadApp::menu_checked(const control::MenuEntry& entry) const {
    if (entry.command == "ui.toggle.history") return command_line.history_open;
    return std::nullopt;
}

void CadApp::open_path(const std::string& path) { opening.start(path, host.repaint); }

void CadApp::finish_opening() {
    for (Opening::Finished& f : opening.take_finished()) opened(adopt_opened(f.path, std::move(f.result)));
}

std::expected<json::Value, std::string> CadApp::adopt_opened(const std::string& path_text,
                                                             std::expected<plinwark_doc::Drawing, std::string> read) {
    return adopt_read(path_text, std::filesystem::path(path_text), std::move(read));
}

std::expected<json::Value, std::string> CadApp::adopt_read(const std::string& name,
                                                           std::optional<std::filesystem::path> bound,
                                                           std::expected<plinwark_doc::Drawing, std::string> read) {
    if (!read) {
        session.echo(read.error());
        return std::unexpected(read.error());
    }
    const std::filesystem::path path(name);
    auto drawing = std::make_shared<plinwark_doc::Drawing>(std::move(*read));
    // What the reader noted about the file (one that ended early, say) is
    // shown on the command line and as the status once the drawing is open.
    const std::vector<std::string> notes = drawing->read_notes;
    auto reply = session.finish_open([&](plinwark_engine::Session& s) -> plinwark_engine::Session::OpenResult {
        const std::size_t index = s.open_drawing(std::move(*drawing), path.filename().string(), bound);
        json::Value v = json::Value::object();
        v.set("index", json::Value(static_cast<std::uint64_t>(index)));
        if (!notes.empty()) {
            json::Value::Array warnings;
            for (const auto& n : notes) warnings.emplace_back(path.filename().string() + ": " + n);
            v.set("warnings", json::Value(std::move(warnings)));
        }
        return v;
    });
    if (!reply) {
        std::string text = reply.error().message();
        session.echo(text);
        return std::unexpected(text);
    }
    for (const auto& n : notes) session.echo(path.filename().string() + ": " + n);
    return *reply;
}

void CadApp::opened(const std::expected<json::Value, std::string>& result) {
    if (!result) {
        set_status(result.error());
        return;
    }
    ui.start_tab = false;
    canvas.pending_fit = true;
    if (const json::Value* index = result->find("index"); index != nullptr && index->is_integer()) {
        const auto& docs = session.documents();
        if (index->type() == json::Value::Type::UInt && index->as_uint() < docs.size() && docs[index->as_uint()].path)
            remember_recent(ui.recent_files, docs[index->as_uint()].path->string());
    }
    if (const json::Value* w = result->find("warnings");
        w != nullptr && w->is_array() && !w->as_array().empty() && w->as_array().front().is_string())
        set_status(w->as_array().front().as_string());
}

std::vector<control::Injected> CadApp::raw_input_hook() {
    if (frame_cap) frame_cap->wait();
    return control::take_batch(injected);
}

void CadApp::feed_command_line(const std::vector<input::Event>& events) { cmdline::keyboard(*this, events); }

void CadApp::take_control_requests() {
    if (!control_requests) return;
    std::optional<control::RequestReceiver> receiver = std::exchange(control_requests, std::nullopt);
    while (auto request = receiver->try_recv()) {
        if (!request->claim()) continue;
        control::Outcome outcome = control::Reply{control::error("internal error")};
        try {
            outcome = control::handle(*this, request->method, request->params);
        } catch (const std::exception& e) {
            outcome =
                control::Reply{control::error(fmt::format("internal error in `{}`: {}", request->method, e.what()))};
        }
        if (auto* reply = std::get_if<control::Reply>(&outcome)) {
            request->reply.send(std::move(reply->value));
        } else {
            const double now = now_ms();
            ParkedScreenshot parked;
            parked.sequence = ++screenshot_sequence;
            parked.path = std::get<control::Screenshot>(outcome).path;
            parked.reply = std::move(request->reply);
            parked.not_before_ms = now + 120;
            parked.deadline_ms = now + 8000;
            parked_screenshots.push_back(std::move(parked));
        }
        if (host.repaint) host.repaint();
    }
    control_requests = std::move(receiver);
}

std::optional<std::uint64_t> CadApp::screenshot_due() {
    const double now = now_ms();
    for (ParkedScreenshot& p : parked_screenshots) {
        if (p.frames_waited > 2 && now >= p.not_before_ms &&
            (!canvas.rebuild_in_flight() || now >= p.not_before_ms + 6000))
            return p.sequence;
    }
    return std::nullopt;
}

void CadApp::deliver_screenshot(std::uint64_t sequence, std::uint32_t width, std::uint32_t height,
                                std::vector<std::uint8_t> rgba) {
    auto it =
        std::ranges::find_if(parked_screenshots, [&](const ParkedScreenshot& p) { return p.sequence == sequence; });
    if (it == parked_screenshots.end()) return;
    ParkedScreenshot parked = std::move(*it);
    parked_screenshots.erase(it);
    parked.reply.send(control::save_screenshot(session, parked.path, width, height, std::move(rgba)));
}

void CadApp::settle_screenshots() {
    if (parked_screenshots.empty()) return;
    const double now = now_ms();
    std::erase_if(parked_screenshots, [&](ParkedScreenshot& p) {
        ++p.frames_waited;
        if (p.deadline_ms > now) return false;
        p.reply.send(control::error("no frame was presented (screen locked or window hidden); use ui.render"));
        return true;
    });
    if (!parked_screenshots.empty() && host.repaint_after) host.repaint_after(std::chrono::milliseconds(16));
}

void CadApp::logic(input::FrameInput& input) {
    ++frame;
    if (input.close_requested) {
        lg::log(lg::Level::Info, "plinwark_ui",
                fmt::format("Window close gate (confirmed={}, requested={})", quit_confirmed, quit_requested));
        // The window closes once every drawing consents; otherwise the
        // close flow has taken the request over.
        if (!request_quit_with_mode(false)) quit_requested = true;
    }
    take_control_requests();
    finish_opening();
    // The overlay's seconds advance, and finished readings are collected,
    // even while nothing else happens.
    if (opening.pending() && host.repaint_after) host.repaint_after(std::chrono::milliseconds(50));
    if (!injected.empty() && host.repaint) host.repaint();
    settle_screenshots();
    gpu_fault_tick();
    autosave_tick();
    for (const std::string& path : input.dropped)
        if (!path.empty()) open_path(path);
}

bool CadApp::busy() const { return opening.pending() || canvas.rebuild_in_flight() || canvas.pending_fit; }

}  // namespace plinwark_ui
