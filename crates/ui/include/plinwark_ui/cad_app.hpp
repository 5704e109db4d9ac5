#pragma once
// CadApp: the interface object. It owns the engine session and every piece
// of interface state (preferences, canvas, command line, status line,
// files being opened), routes typed lines, started commands and JSON
// operations to the interface's own commands or to the engine, and runs
// the per-frame logic. Drawing the interface with Dear ImGui is in
// frame.cpp; nothing here needs a GPU.

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plinwark_engine/session.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_ui/canvas/state.hpp"
#include "plinwark_ui/closing.hpp"
#include "plinwark_ui/cmdline/cmdline.hpp"
#include "plinwark_ui/control.hpp"
#include "plinwark_ui/gpu/frame.hpp"
#include "plinwark_ui/grip_dyn.hpp"
#include "plinwark_ui/input.hpp"
#include "plinwark_ui/opening.hpp"
#include "plinwark_ui/options.hpp"
#include "plinwark_ui/prefs.hpp"
#include "plinwark_ui/recovery.hpp"

namespace plinwark_ui {

// What the host offers the interface: repaint requests, which any thread
// may make, and the native file dialogs (none in this build).
struct Host {
    std::function<void()> repaint;
    std::function<void(std::chrono::milliseconds)> repaint_after;
    // The window, for the control channel; empty without one.
    struct Window {
        float width = 0, height = 0;  // content size in points
        float pixels_per_point = 1;
        bool focused = false;
        bool minimized = false;
    };
    std::function<Window()> window;
    // Asks the window system for a content size in points.
    std::function<void(float, float)> resize;
    // Un-minimises, shows and focuses the window.
    std::function<void()> focus;
};

// The answer of an interface command: not one (the name goes to the
// engine), a JSON value, or an error text.
struct NotInterface {};
using UiResult = std::variant<NotInterface, plinwark_support::json::Value, std::string>;

// The sentence of a feature this build does not have yet.
[[nodiscard]] std::string not_available(std::string_view what);

class CadApp {
public:
    CadApp(plinwark_engine::Session session, Host host);
    ~CadApp();
    CadApp(const CadApp&) = delete;
    CadApp& operator=(const CadApp&) = delete;

    plinwark_engine::Session session;
    UiState ui = UiState::defaults();
    // Display colours, snap marker size and right-click timing.
    options::Display display;
    spacemouse::Settings mouse;
    canvas::CanvasState canvas;
    cmdline::CmdLine command_line;
    // The values typed into the dimensions of a dragged grip.
    grip_dyn::GripDyn grip_dyn;
    // The status message and when it was set (ms since the epoch).
    std::optional<std::pair<std::string, double>> status;
    Opening opening;
    std::optional<gpu::FrameCap> frame_cap;
    std::shared_ptr<gpu::GpuFaults> gpu_faults = std::make_shared<gpu::GpuFaults>();
    // The close gate: a quit is asked for; consent to close was given.
    bool quit_requested = false;
    bool quit_confirmed = false;
    // The close or quit under way.
    std::optional<Closing> closing;
    // What the close prompt's Save answer saves with.
    std::shared_ptr<SaveService> saver = drawing_file_saver();
    // ---- autosave (recovery.cpp)
    std::unique_ptr<plinwark_engine::autosave::Autosaver> autosaver;
    // The drawings an earlier run left behind, offered until each is opened
    // or discarded or the user chooses Later.
    std::vector<plinwark_engine::autosave::Recoverable> recovery;
    std::optional<autosave::GpuNotice> gpu_notice;
    // Tests of the whole program: every change is autosaved in its frame.
    bool autosave_every_frame = false;
    double last_draw_ms = 0;
    // ---- control channel
    // Requests from the control server, when it runs.
    std::optional<control::RequestReceiver> control_requests;
    // Input queued by the channel, fed a batch per frame.
    std::deque<control::Injected> injected;
    // Screenshot requests waiting for a presented frame.
    struct ParkedScreenshot {
        std::uint64_t sequence = 0;
        std::optional<std::string> path;
        control::ReplySender reply;
        double not_before_ms = 0;
        double deadline_ms = 0;
        unsigned frames_waited = 0;
    };
    std::vector<ParkedScreenshot> parked_screenshots;
    std::uint64_t screenshot_sequence = 0;
    // Raised once per frame logic.
    std::uint64_t frame = 0;
    // The widgets laid out by the last drawn frame, in drawing order, for
    // the channel's inspection and clicks by label; and that frame.
    std::vector<control::Widget> widgets;
    std::uint64_t widgets_frame = 0;
    // The version line, reported by the channel's ping.
    std::string version;
    // The document whose tab the tab bar last showed selected.
    std::optional<std::uint64_t> shown_tab;
    Host host;

    // ---- preferences
    [[nodiscard]] std::string prefs_json() const;
    void load_prefs(std::string_view text);
    // The options profile stored under "plinwark.profile".
    [[nodiscard]] std::string profile_json() const { return options::profile_json(*this); }
    void load_profile(std::string_view text) { options::load_profile(*this, text); }

    // ---- status line
    // Stores the plain form of the message.
    void set_status(std::string_view message);

    // ---- command routing
    // Starts a command by name; failures are echoed.
    void start(std::string_view name);
    // Runs a typed line; answers the error text, already echoed.
    std::optional<std::string> cmdline(std::string_view line);
    // Runs a JSON operation, or an interface command of that name.
    std::expected<plinwark_support::json::Value, std::string> run_with_error_style(
        std::string_view name, const plinwark_support::json::Value& params, bool plain);
    // The interface's own commands ("ui." names); NotInterface for others.
    UiResult run_ui_command(std::string_view name, const plinwark_support::json::Value& params);

    // ---- files
    // Opens a drawing in the background (a Lisp file is not loaded: there is
    // no Lisp in this build).
    void open_path(const std::string& path);
    // Takes the drawings whose reading has ended.
    void finish_opening();
    // After an open: fit the new drawing, remember it, or show the error.
    void opened(const std::expected<plinwark_support::json::Value, std::string>& result);
    // Makes a drawing read from `path` a document of the session; answers
    // the open reply ({"index": n}) or the error text, already echoed.
    std::expected<plinwark_support::json::Value, std::string> adopt_opened(
        const std::string& path, std::expected<plinwark_doc::Drawing, std::string> read);
    // The same for a drawing read from bytes named `name` (its title is the
    // name's last component), bound to `path` when it has one.
    std::expected<plinwark_support::json::Value, std::string> adopt_read(
        const std::string& name, std::optional<std::filesystem::path> path,
        std::expected<plinwark_doc::Drawing, std::string> read);

    // ---- closing and quitting (closing.cpp)
    // Closes the drawings of these ids, asking about changed ones; ignored
    // while a flow runs or work must finish first.
    void begin_close(std::vector<std::uint64_t> ids);
    // Closes one drawing (the active one without an index).
    void request_close(std::optional<std::size_t> index);
    void request_close_all();
    // Closes every drawing but the one at `keep`.
    void request_close_others(std::size_t keep);
    // Asks to quit (or to restart for an update): true while the quit is
    // not allowed yet (refused, deferred or being asked about), false when
    // the window may close now.
    bool request_quit_with_mode(bool restart);
    // True when a close or quit must wait for running work; the user has
    // been told why.
    bool defer_close_for_document_work();
    // Takes as many steps of the flow as can be taken now.
    void advance_close();
    // The prompt's answer about the drawing asked about.
    void answer_close(CloseAnswer answer);
    void close_front(std::size_t index);
    void close_or_withdraw(std::size_t index);
    [[nodiscard]] std::optional<std::size_t> document_index(std::uint64_t uid) const;
    [[nodiscard]] bool drawing_tool_active() const;
    [[nodiscard]] bool scan_being_added() const;

    // ---- autosave and recovery (recovery.cpp)
    // Switches autosave on (the folder when none is set), removes stale
    // locks and lists what earlier runs left behind.
    void enable_autosave(const std::filesystem::path& default_folder);
    // Opens a recovery entry as an unsaved copy; the error text.
    std::optional<std::string> recover_item(std::size_t index);
    // Deletes a recovery entry's file.
    void discard_item(std::size_t index);
    // Once a frame: collect, plan and start recovery writes.
    void autosave_tick();
    // Turns a reported graphics fault into the notice, asking for recovery
    // writes first.
    void gpu_fault_tick();
    // At exit: waits for the writes and removes this run's files.
    void shutdown_autosave();

    // ---- menu bar
    // Runs a chosen menu item.
    void choose_menu(const control::MenuEntry& entry);
    // The check mark of an item that shows one.
    [[nodiscard]] std::optional<bool> menu_checked(const control::MenuEntry& entry) const;

    // ---- control channel
    // Runs the command line's keyboard handling on synthetic events, as if
    // the line had focus.
    void feed_command_line(const std::vector<input::Event>& events);
    // The screenshot a parked request waits for, if the next presented
    // frame should be read back: its sequence number.
    [[nodiscard]] std::optional<std::uint64_t> screenshot_due();
    // Delivers the pixels of a presented frame (8-bit RGBA, top row first).
    void deliver_screenshot(std::uint64_t sequence, std::uint32_t width, std::uint32_t height,
                            std::vector<std::uint8_t> rgba);

    // ---- frame
    // Before the frame: pacing; answers the batch of injected input for
    // this frame.
    std::vector<control::Injected> raw_input_hook();
    // The per-frame logic (close gate, finished openings, dropped files,
    // the command line's keyboard is read while drawing).
    void logic(input::FrameInput& input);
    // Lays out the whole interface with Dear ImGui (frame.cpp). Needs a
    // current ImGui frame.
    void draw(const input::FrameInput& input);
    // Runs the control requests that are waiting; parks screenshots.
    void take_control_requests();
    // Counts frames for the parked screenshots and answers those whose
    // deadline has passed.
    void settle_screenshots();
    // True while something is pending that needs further frames.
    [[nodiscard]] bool busy() const;

    // ---- asked by the command line
    [[nodiscard]] bool command_running() const { return session.running() != nullptr; }
};

}  // namespace plinwark_ui
