#pragma once
// The engine session: the one object that owns every open drawing and every
// piece of state a command, the command line, the canvas, the control
// channel or the agents need between two calls.
//
// There is exactly one per process, made with Session::empty at start-up.
// It owns the environment it runs in (command table, user aliases,
// preferences, document uids, record access; environment.hpp) and hands it
// to what needs it. Each open drawing is a DocState in the session's document list; the
// active one receives commands. Every change to a drawing goes through
// doc_mut or state_mut (copy-on-write), and everything here runs on the
// interface's main thread.
//
// The implementation is split by role: documents, undo, views, settings and
// new entities in session.cpp and zoom.cpp; the command line and the life of
// commands in session_commands.cpp; typed and pointer input, selection
// prompts and the prompt queries in session_input.cpp; the saveability gates
// in gates.cpp.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/clipboard.hpp"
#include "plinwark_engine/doc_state.hpp"
#include "plinwark_engine/environment.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/gates.hpp"
#include "plinwark_engine/persistence.hpp"
#include "plinwark_engine/prompt.hpp"
#include "plinwark_engine/settings.hpp"
#include "plinwark_engine/snap/cursor.hpp"
#include "plinwark_engine/snap/pointmod.hpp"
#include "plinwark_engine/snap/select.hpp"
#include "plinwark_engine/snap/tracking.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_engine/view.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_engine {

namespace snap {
struct CursorQuery;
struct CursorSnap;
}  // namespace snap

using plinwark_doc::Handle;

// sketch.hpp
struct SketchRole;
struct SketchElement;

namespace mesh::capture_delivery {
class Runtime;
struct Source;
struct AgentContext;
struct Settlement;
struct SettlementFailure;
enum class Admission : std::uint8_t;
}  // namespace mesh::capture_delivery

// The captured-scan delivery operation in progress: the document it works on
// (uid, revision, drawing instance) and its operation number.
struct CaptureOperation {
    std::uint64_t uid = 0;
    std::uint64_t revision = 0;
    plinwark_support::Shared<plinwark_doc::Drawing> drawing;
    std::uint64_t number = 0;
};

// A reserved delivery: the delivery record as encoded, the reserved
// document's drawing instance, the gate number, and the document's revision
// and uid then.
struct CaptureReservation {
    std::string record;
    plinwark_support::Shared<plinwark_doc::Drawing> drawing;
    std::uint64_t gate = 0;
    std::uint64_t revision = 0;
    std::uint64_t uid = 0;
};

// What the capture gate observes of the delivery runtime: an operation, a
// reservation, and the flag a failed runtime call leaves until what it left
// is ended. Any of them closes the gate, each for a bounded time only
// (session_capture.cpp): the times count from when the session first saw
// them.
struct CaptureRuntime {
    using Instant = std::chrono::steady_clock::time_point;
    std::optional<CaptureOperation> operation;
    std::optional<CaptureReservation> reservation;
    bool interrupted = false;
    std::optional<Instant> operation_since;
    std::optional<Instant> reservation_since;
    std::optional<Instant> interrupted_since;

    [[nodiscard]] bool idle() const { return !operation && !reservation && !interrupted; }
};

// ---- types of the command block (session_commands.cpp)

// The running interactive command. The session holds at most one running
// and one suspended command.
struct Running {
    // The active document's viewport, space and revision at the start; a
    // refused edit puts them back.
    persistence::EditContext context;
    // The command table name, lower case.
    std::string name;
    // The selection at the start; it becomes the selection of the undo step.
    std::vector<Handle> selection;
    // The machine, wrapped in Guarded.
    std::unique_ptr<Interactive> machine;
    // The drawing at the start: the undo step keeps it and a failed command
    // returns to it.
    plinwark_support::Shared<plinwark_doc::Drawing> drawing;
};

// The single-line text creation being committed text by text: the drawing
// the text command started from, the document's uid, and whether its undo
// step was already pushed.
struct TextAdmission {
    plinwark_support::Shared<plinwark_doc::Drawing> drawing;
    std::uint64_t uid = 0;
    bool pushed = false;
};

// The draft of a running sketch or text tool: the command and the
// document's uid, revision and drawing when it started (or, for text, at
// its last line). A change of any of them makes the draft stale. The
// drawing is only compared by identity.
struct SketchDraft {
    std::string command;
    std::uint64_t uid = 0;
    std::uint64_t revision = 0;
    plinwark_support::Shared<plinwark_doc::Drawing> drawing;
};

// What one text line in an identified drawing left: the drawings before
// and after it, and the document's uid and revision of the draft it was
// added under.
struct TextStepOutput {
    plinwark_support::Shared<plinwark_doc::Drawing> before;
    plinwark_support::Shared<plinwark_doc::Drawing> after;
    std::uint64_t uid = 0;
    std::uint64_t revision = 0;
};

// ---- types of the input block (session_input.cpp, gates.cpp)

// One pending point modifier of the typed-input stack.
using PointModifier = snap::pointmod::PointModifier;
// The object-snap tracking state: the acquired tracking points, each marked
// when the temporary-track-point modifier made it.
using Tracker = snap::tracking::Tracker;

class Session {
    // First, so that it outlives everything below that may refer to it.
    std::shared_ptr<Environment> env_;

public:
    // The history keeps at most HISTORY_LIMIT lines: the line that would make
    // it longer drops the oldest HISTORY_TRIM lines first.
    static constexpr std::size_t HISTORY_LIMIT = 5000;
    static constexpr std::size_t HISTORY_TRIM = 1000;
    // Canvas size until the interface reports its own, in pixels.
    static constexpr double DEFAULT_CANVAS_WIDTH = 1200.0;
    static constexpr double DEFAULT_CANVAS_HEIGHT = 800.0;

    // A new session: no document, nothing running, default settings, in an
    // environment of its own that is bound to the font database.
    static Session empty();
    // A new session in the given environment (not null), which the caller
    // may share with others.
    static Session empty(std::shared_ptr<Environment> env);

    // Defined in session.cpp, where releasing the documents and the running
    // command is compiled once.
    Session(Session&&) noexcept;
    Session& operator=(Session&&) noexcept;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // ---- environment

    [[nodiscard]] Environment& environment() { return *env_; }
    [[nodiscard]] const Environment& environment() const { return *env_; }
    // The command table and the name resolution of this session.
    [[nodiscard]] const cmd::Registry& commands() const { return env_->commands(); }

    // ---- documents (session.cpp)

    // Creates a new drawing ("Drawing1", "Drawing2", ...), metric or
    // imperial, makes it active and answers the active index. While a scan
    // is being added only a line is echoed and the index is unchanged.
    std::size_t new_drawing(bool metric);
    // Adds a drawing read from a file as a new active document, with the
    // model view fitted to its extents, and answers the active index. While
    // a scan is being added the drawing is dropped and the index unchanged.
    std::size_t open_drawing(plinwark_doc::Drawing drawing, std::string title,
                             std::optional<std::filesystem::path> path);

    // What the file opener answers when it completes an opening.
    using OpenResult = std::expected<plinwark_support::json::Value, EngineError>;
    // Completes an opening that was read on a background thread: runs the
    // opener, which adds the document through open_drawing. When the opener
    // fails by throwing, the documents it added are closed again and the
    // internal error of "open" with "panic" is answered.
    OpenResult finish_open(const std::function<OpenResult(Session&)>& opener);

    // Closes the document at `index` (false when there is none), cancelling
    // the running command. Refused while a scan is being added.
    std::expected<bool, EngineError> close(std::size_t index);
    // Makes the document at `index` active, cancelling a running command
    // when the active document changes. False for an index out of range.
    bool activate(std::size_t index);

    // The open documents in tab order.
    [[nodiscard]] const std::vector<DocState>& documents() const { return documents_; }
    // Index of the active document; meaningful only below documents().size().
    [[nodiscard]] std::size_t active_index() const { return active_; }
    // The active document, or nullptr.
    [[nodiscard]] const DocState* active_doc() const;
    // The active drawing for reading, or nullptr.
    [[nodiscard]] const plinwark_doc::Drawing* drawing() const;
    // The active document for change, or "no active document".
    std::expected<DocState*, EngineError> state_mut();
    // The active drawing for change, copied first when shared. Refused while
    // a scan is being added, and without a document.
    std::expected<plinwark_doc::Drawing*, EngineError> doc_mut();
    // The layout whose paper space receives new entities; none for model
    // space, also while a paper-space viewport is active or without a
    // document.
    [[nodiscard]] std::optional<std::string> space() const;
    // The current layout regardless of an active viewport; none for the
    // Model tab or without a document.
    [[nodiscard]] std::optional<std::string> layout_space() const;
    // Raises the active document's revision by one.
    void touch();

    // The session as the control channel inspects it: "documents",
    // "prompt", "running", "selection" and "settings".
    [[nodiscard]] plinwark_support::json::Value summary();

    // ---- capture-delivery gate (session_capture.cpp)

    // True while a captured scan is being added: no drawing may change.
    // Consulting the gate through a changeable session first ends a
    // reservation or delivery that outlived its bound.
    [[nodiscard]] bool capture_gate_closed() const { return !capture_.idle(); }
    [[nodiscard]] bool capture_gate_closed();
    // Fails with the not-available error of "capture.delivery" while a scan
    // is being added.
    std::expected<void, EngineError> require_capture_delivery_idle() const;
    std::expected<void, EngineError> require_capture_delivery_idle();
    // As above, and refuses while any tool, script, Lisp routine, Block
    // Editor or reference edit is in progress.
    std::expected<void, EngineError> require_capture_delivery_source_idle();
    // Reserves the delivery against the active document's exact state; the
    // gate number.
    std::expected<std::uint64_t, EngineError> reserve_capture_delivery(const mesh::capture_delivery::Source& source);
    // Begins the reserved delivery when nothing changed since reserving; the
    // operation number.
    std::expected<std::uint64_t, EngineError> begin_reserved_capture_delivery(
        std::uint64_t gate, const mesh::capture_delivery::Source& source,
        const mesh::capture_delivery::AgentContext& context);
    // Settles the running delivery against the document it began on.
    std::expected<mesh::capture_delivery::Admission, mesh::capture_delivery::SettlementFailure>
    settle_capture_delivery(mesh::capture_delivery::Settlement settlement,
                            const mesh::capture_delivery::AgentContext& context);
    // Stops what is reserved or running; the scan is kept.
    std::expected<void, EngineError> interrupt_capture_delivery(const mesh::capture_delivery::AgentContext& context);
    [[nodiscard]] const CaptureRuntime& capture_runtime() const { return capture_; }
    [[nodiscard]] CaptureRuntime& capture_runtime_mut() { return capture_; }
    // Replaces the delivery runtime (a session starts with the one of this
    // build, which has no capture agent) and the monotonic clock the bounds
    // are measured with.
    void set_capture_delivery_runtime(std::unique_ptr<mesh::capture_delivery::Runtime> runtime);
    void set_capture_clock(std::function<std::chrono::steady_clock::time_point()> clock) {
        capture_clock_ = std::move(clock);
    }

    // ---- selection (session.cpp)

    // A copy of the active document's selection; empty without a document.
    [[nodiscard]] std::vector<Handle> selection() const;
    // Replaces the active document's selection, duplicates dropped (first
    // occurrence kept). Nothing happens without a document.
    void set_selection(std::vector<Handle> handles);
    // Stores a copy as the active document's previous selection.
    void remember_selection(const std::vector<Handle>& handles);

    // ---- new entities (session.cpp)

    // The properties a new object receives, from the active drawing's
    // header: CLAYER, CECOLOR, CELTYPE, CELWEIGHT, CELTSCALE, CPLOTSTYLE.
    [[nodiscard]] plinwark_doc::Common current_common() const;
    // Adds the kind with the current properties (and the true colour of
    // CECOLOR_RGB) to the space for edits and answers the new handle. Neither
    // records an undo step nor raises the revision.
    std::expected<Handle, EngineError> add_entity(plinwark_doc::EntityKind kind);

    // ---- sketch and text tools (session_sketch.cpp)

    // Adds the elements of a sketch tool in one piece: plain entities in an
    // ordinary drawing, the material workspace's role records in a drawing
    // that holds one, identified elements through the identity lifecycle in
    // a web-linked drawing. Answers the new handles in element order.
    std::expected<std::vector<Handle>, EngineError> add_sketch_roles(std::vector<SketchElement> elements);
    // One element; its handle.
    std::expected<Handle, EngineError> add_sketch_entity(plinwark_doc::EntityKind kind, SketchRole role,
                                                         std::string name);
    // A ring: the outer ("Ring") and its hole ("Ring hole").
    std::expected<std::vector<Handle>, EngineError> add_sketch_ring(plinwark_doc::EntityKind outer,
                                                                    plinwark_doc::EntityKind inner);
    // Whether the draft of that command went stale because the drawing
    // changed under it.
    [[nodiscard]] bool stale_sketch_draft(std::string_view command) const;
    // Adds a single-line text; in a web-linked drawing it receives a fresh
    // identity through the lifecycle.
    std::expected<Handle, EngineError> add_text_entity(plinwark_doc::EntityKind kind);
    // One finished line of the TEXT command: as add_text_entity, checked
    // against the command's draft in a web-linked drawing, where it also
    // writes TEXTSIZE and leaves the step for the command feeder.
    std::expected<Handle, EngineError> complete_text_entity(plinwark_doc::EntityKind kind);
    // The text admission when it applies to that running command.
    [[nodiscard]] std::optional<TextAdmission> text_admission(const Running& running) const;
    [[nodiscard]] const std::optional<SketchDraft>& sketch_draft() const { return sketch_draft_; }

    // Whether the last polygon was circumscribed (for the whole session).
    [[nodiscard]] bool polygon_circumscribed() const { return polygon_circumscribed_; }
    void set_polygon_circumscribed(bool on) { polygon_circumscribed_ = on; }
    // The last scale factor (1 in a new session) and rotation angle in
    // radians (0) entered: the defaults of the scale and rotate prompts.
    [[nodiscard]] double last_scale() const { return last_scale_; }
    void set_last_scale(double factor) { last_scale_ = factor; }
    [[nodiscard]] double last_rotation() const { return last_rotation_; }
    void set_last_rotation(double angle) { last_rotation_ = angle; }
    // The engine clipboard (cmd/clipboard.hpp): absent and empty, with the
    // base (0, 0), in a new session.
    std::optional<cmd::clipboard::Clip> clip;
    std::vector<plinwark_doc::Entity> clip_entities;
    Vec2 clip_base{};

    // True while a Lisp routine runs (the interpreter sets it).
    [[nodiscard]] bool lisp_running() const { return lisp_running_; }
    void set_lisp_running(bool on) { lisp_running_ = on; }

    // ---- settings (session.cpp)

    // The angle conventions of the active drawing; all zero without one.
    [[nodiscard]] units::AngleSettings angle_settings() const;
    // The stored settings with the snap and grid spacing of the active
    // drawing.
    [[nodiscard]] Settings drafting_settings() const;
    // The stored settings, as the system variables read and write them.
    [[nodiscard]] const Settings& settings() const { return settings_; }
    [[nodiscard]] Settings& settings_mut() { return settings_; }

    // ---- undo and redo (session.cpp)

    // Moves the active document one step back; answers the step's label, or
    // none when there is nothing to undo.
    std::expected<std::optional<std::string>, EngineError> undo();
    // Moves the active document one step forward.
    std::expected<std::optional<std::string>, EngineError> redo();

    // ---- views (zoom.cpp)

    // Fits the content of the current space into the view.
    std::expected<void, EngineError> zoom_extents();
    // Scales the view about a point, keeping it in place on screen; a factor
    // above 1 zooms in. An unusable factor changes nothing and succeeds.
    std::expected<void, EngineError> zoom_about(plinwark_geom::Vec2 point, double factor);
    // The drawing limits of the current space.
    [[nodiscard]] std::expected<plinwark_geom::Bounds2, EngineError> zoom_limits() const;
    // The size of one canvas pixel in drawing units.
    [[nodiscard]] double pixel_size() const;
    // The canvas size in pixels as last reported by the interface.
    void set_canvas_size(double width, double height) {
        canvas_width_ = width;
        canvas_height_ = height;
    }
    [[nodiscard]] double canvas_width() const { return canvas_width_; }
    [[nodiscard]] double canvas_height() const { return canvas_height_; }

    // ---- history (session.cpp)

    // Appends one line to the command history and logs it at debug level
    // under the target "plinwark_engine". All forms behave alike.
    void echo(std::string line);
    void echo(std::string_view line);
    void echo(const char* line) { echo(std::string_view(line)); }

    // The command history: every echoed line, oldest first.
    [[nodiscard]] const std::vector<std::string>& history() const { return history_; }

    // ---- command line, starting, running and finishing commands, JSON operations, recent commands
    // (session_commands.cpp)

    // One line as typed.
    std::expected<void, EngineError> cmdline(std::string_view line);
    // A whole script.
    std::expected<void, EngineError> script(std::string_view script);
    // Cuts a line into tokens and hands each on.
    std::expected<void, EngineError> input_line(std::string_view line, bool from_script);
    // Starts the command a word names.
    std::expected<void, EngineError> start(std::string_view word);
    // Runs a JSON operation by its command table name.
    std::expected<plinwark_support::json::Value, EngineError> execute(std::string_view name,
                                                                      const plinwark_support::json::Value& params);
    // Gives one input (none: the first step) to the running command.
    std::expected<void, EngineError> feed(std::optional<Input> input);
    // Ends a command: gates, one undo step.
    std::expected<void, EngineError> finish(Running running, bool cancelled);
    // Ends what is running.
    void cancel();
    // Gives control back to the command a transparent command interrupted.
    void resume_suspended();
    // Recently run command names, newest first, at most `max`.
    [[nodiscard]] std::vector<std::string> recent_commands(std::size_t max) const;

    [[nodiscard]] const Running* running() const { return running_ ? &*running_ : nullptr; }
    // The command a transparent command interrupted, or nullptr.
    [[nodiscard]] const Running* suspended() const { return suspended_ ? &*suspended_ : nullptr; }
    [[nodiscard]] const std::optional<std::string>& last_command() const { return last_command_; }
    // True while a script feeds the command line.
    [[nodiscard]] bool script_running() const { return script_running_; }

    // Whether a command belongs to the drawing, sketch, text and photo tools
    // that identified drawings track specially (names compared exactly).
    [[nodiscard]] static bool identified_sketch_command(std::string_view name);

    // The value of the system variable with this upper-case name, or none
    // when no variable has that name. A command word that is not a command
    // but names a variable starts setvar with it.
    using SysvarLookup = std::function<std::optional<plinwark_support::json::Value>(const Session&, std::string_view)>;
    // Replaces the lookup; a new session looks names up among the system
    // variables.
    void set_sysvar_lookup(SysvarLookup lookup) { sysvar_lookup_ = std::move(lookup); }
    [[nodiscard]] static SysvarLookup system_variables();

private:
    std::optional<Running> running_;
    std::optional<Running> suspended_;
    std::optional<std::string> last_command_;
    std::optional<TextAdmission> text_admission_;
    std::optional<SketchDraft> sketch_draft_;
    std::optional<TextStepOutput> text_step_;
    bool script_running_ = false;
    bool polygon_circumscribed_ = false;
    bool lisp_running_ = false;
    double last_scale_ = 1.0;
    double last_rotation_ = 0.0;
    SysvarLookup sysvar_lookup_ = system_variables();
    // ---- end of the command block

public:
    // ---- typed and pointer input, selection, prompt/preview/drag queries, saveability and finite gates
    // (session_input.cpp, gates.cpp)

    // Turns a typed line into the input the prompt expects.
    std::expected<void, EngineError> typed(std::string_view text);
    // The single door through which one input reaches whatever prompts.
    std::expected<void, EngineError> input(const Input& input);
    // Pointer input snapped by the canvas: its input, with a plain point
    // replaced by the effective point, and its snap source while the input
    // is handled.
    std::expected<void, EngineError> input_snapped(const snap::Snapped& snapped);
    // The effective point of a cursor position during a point prompt:
    // object snap first, then grid snap, tracking and the ortho constraint
    // (snap/snap_cursor.hpp).
    snap::CursorSnap snap_cursor(const snap::CursorQuery& query, plinwark_geom::Vec2 cursor);
    // A click on the canvas while no command runs.
    std::expected<void, EngineError> idle_click(bool shift, plinwark_geom::Vec2 point);
    // The prompt in force, or none.
    [[nodiscard]] std::optional<Prompt> current_prompt();
    // The grip points of the entity with this handle in the active drawing
    // (model space first, then each paper space); "no such object" when no
    // entity has it (grips.cpp).
    [[nodiscard]] std::expected<std::vector<plinwark_geom::Vec2>, EngineError> grips_of(Handle handle) const;
    // The command's prompt as the pending point modifiers show it (the top
    // entry decides the text); unchanged with none pending.
    [[nodiscard]] Prompt overlay_prompt(const Prompt& command) const;
    // The text of the command-line prompt ("Command:" when idle).
    [[nodiscard]] std::string prompt_text();
    // The rubber band for the cursor.
    [[nodiscard]] std::vector<plinwark_doc::Entity> preview(plinwark_geom::Vec2 cursor);
    // The running command's drag image with its preview entities.
    [[nodiscard]] std::optional<std::pair<Drag, std::vector<plinwark_doc::Entity>>> drag(plinwark_geom::Vec2 cursor);
    // Whether hovering should highlight the object under the cursor.
    [[nodiscard]] bool previews_selection();
    // Starts a selection window at the point.
    bool begin_window(plinwark_geom::Vec2 point);
    // Refuses a command result with non-finite coordinates, restoring the
    // drawing and selection from before it.
    std::expected<void, EngineError> refuse_non_finite(bool by_uid, std::uint64_t uid,
                                                       const plinwark_support::Shared<plinwark_doc::Drawing>& before,
                                                       const std::vector<Handle>& before_selection,
                                                       std::string_view command);
    // Refuses an edit after which the drawing can no longer be saved as a
    // complete native project.
    std::expected<void, EngineError> refuse_unpersistable_mixed(
        bool by_uid, std::uint64_t uid, const plinwark_support::Shared<plinwark_doc::Drawing>& before,
        const std::vector<Handle>& before_selection, std::optional<persistence::EditContext> context,
        std::string_view command);

    // The last point: the base of relative typed input.
    [[nodiscard]] std::optional<plinwark_geom::Vec2> last_point() const { return last_point_; }
    // Direct entry: a typed length and angle that go with the next point.
    // Dynamic input sets them; the machine receiving that point takes them,
    // which clears them.
    struct DirectEntry {
        double length = 0.0;
        double angle = 0.0;
    };
    void set_direct_entry(double length, double angle) { direct_entry_ = DirectEntry{length, angle}; }
    std::optional<DirectEntry> take_direct_entry() { return std::exchange(direct_entry_, std::nullopt); }
    void set_last_point(plinwark_geom::Vec2 p) { last_point_ = p; }
    // The last pointer position in drawing coordinates, kept up to date by
    // the canvas.
    [[nodiscard]] plinwark_geom::Vec2 cursor() const { return cursor_; }
    void set_cursor(plinwark_geom::Vec2 p) { cursor_ = p; }
    // The tracking path the cursor is drawn to, if any.
    [[nodiscard]] const std::optional<snap::tracking::Track>& track() const { return track_; }
    void set_track(std::optional<snap::tracking::Track> track) { track_ = std::move(track); }
    [[nodiscard]] const Tracker& tracker() const { return tracker_; }
    // Forgets the acquired tracking points (the canvas calls it while no
    // point is asked).
    void reset_tracker() { tracker_.reset(); }
    // The pending point modifiers, top last.
    [[nodiscard]] const std::vector<PointModifier>& point_modifiers() const { return point_modifiers_; }
    // The selection mode in progress at an object-selection prompt.
    [[nodiscard]] const std::optional<snap::select::SelectMode>& select_mode() const { return select_mode_; }
    // The pending window corner and whether it was set at the idle command
    // line.
    [[nodiscard]] const std::optional<std::pair<plinwark_geom::Vec2, bool>>& window_corner() const {
        return window_corner_;
    }
    // The last polar entry typed: distance and angle in radians.
    [[nodiscard]] const std::optional<std::pair<double, double>>& last_polar() const { return last_polar_; }
    // The object snap behind the input being handled, if any.
    [[nodiscard]] const std::optional<snap::SnapSource>& snap_source() const { return snap_source_; }

private:
    // A point given while point modifiers are pending.
    std::expected<void, EngineError> modifier_point(plinwark_geom::Vec2 p);
    // Steps of typed() after the point-modifier words.
    std::expected<void, EngineError> typed_input(const Prompt& prompt, std::string_view text);
    // Prepares one input at a prompt that accepts a selection; none when it
    // was consumed.
    std::expected<std::optional<Input>, EngineError> selection_input(const Prompt& prompt, Input input);
    // The radius of a pick at a selection prompt, in drawing units.
    [[nodiscard]] double pick_radius() const;

    // The point-modifier stack, top last, at most POINT_MODIFIER_LIMIT.
    static constexpr std::size_t POINT_MODIFIER_LIMIT = snap::pointmod::MAX_POINT_MODIFIERS;
    std::vector<PointModifier> point_modifiers_;
    std::optional<snap::select::SelectMode> select_mode_;
    std::optional<snap::tracking::Track> track_;
    std::optional<snap::SnapSource> snap_source_;
    std::optional<plinwark_geom::Vec2> last_point_;
    // The last rubber-band segment: base and end.
    std::optional<std::pair<plinwark_geom::Vec2, plinwark_geom::Vec2>> last_segment_;
    // The last polar entry: distance and angle in radians.
    std::optional<std::pair<double, double>> last_polar_;
    std::optional<DirectEntry> direct_entry_;
    // The pending window corner and whether it was set at the idle command
    // line.
    std::optional<std::pair<plinwark_geom::Vec2, bool>> window_corner_;
    // Photo presence remembered per open document (by uid) between edits, so
    // that the quick acceptance of an edit looks only at the chunks it
    // changed.
    std::unordered_map<std::uint64_t, gates::PhotoMemo> photo_memos_;
    // The drawing the full persistence check accepted last, by document uid;
    // replaced on every acceptance, never cleared.
    struct LastAccepted {
        std::uint64_t uid = 0;
        plinwark_support::WeakShared<plinwark_doc::Drawing> drawing;
    };
    std::optional<LastAccepted> last_accepted_;
    bool single_selection_ = false;
    plinwark_geom::Vec2 cursor_;
    Tracker tracker_;
    // ---- end of the input block

private:
    Session();

    // The capture refusal: not available for "capture.delivery".
    [[nodiscard]] static EngineError capture_refusal();
    // Undo (true) or redo (false) on the active document.
    std::expected<std::optional<std::string>, EngineError> step_history(bool undo);
    // The model view a drawing opens with: its extents fitted to the canvas;
    // none for empty or unusable extents (zoom.cpp).
    [[nodiscard]] std::optional<View> opening_view(const plinwark_doc::Drawing& drawing) const;

    std::vector<DocState> documents_;
    std::size_t active_ = 0;
    Settings settings_;
    std::vector<std::string> history_;
    std::uint32_t drawing_counter_ = 0;
    double canvas_width_ = DEFAULT_CANVAS_WIDTH;
    double canvas_height_ = DEFAULT_CANVAS_HEIGHT;
    CaptureRuntime capture_;
    std::shared_ptr<mesh::capture_delivery::Runtime> capture_delivery_;
    std::function<std::chrono::steady_clock::time_point()> capture_clock_ = [] {
        return std::chrono::steady_clock::now();
    };
    // Ends what outlived its bound and answers whether the gate is closed.
    bool release_stale_capture();
    // After a runtime call failed by unwinding: ends what is left through the
    // runtime's interrupt and clears the flag once nothing is pending.
    void recover_capture(std::string_view what);
};

}  // namespace plinwark_engine
