// The session's documents, selection, new entities, settings, undo and redo,
// and the command history.

#include "plinwark_engine/session.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "heavy.hpp"
#include "plinwark_doc/anno_draw.hpp"
#include "plinwark_engine/undoctl.hpp"
#include "plinwark_support/log.hpp"

namespace plinwark_engine {

namespace {

using plinwark_doc::Drawing;
using plinwark_support::Shared;
namespace json = plinwark_support::json;

constexpr std::string_view CAPTURE_COMMAND = "capture.delivery";
constexpr std::string_view CAPTURE_REASON = "Adding scan\u2026 Please wait before editing, saving or closing.";
constexpr std::string_view CAPTURE_NEW = "Adding scan\u2026 Please wait before changing drawings.";
constexpr std::string_view CAPTURE_OPEN = "Adding scan\u2026 Please wait before opening another drawing.";

// The first model view of a new drawing: an A3 sheet in millimetres, or the
// default view in inches.
constexpr View METRIC_START_VIEW{{210.0, 148.5}, 297.0};
constexpr View IMPERIAL_START_VIEW{{6.0, 4.5}, 10.0};

}  // namespace

Session::Session() = default;
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
Session::~Session() = default;

Session Session::empty() {
    Session session = empty(std::make_shared<Environment>());
    session.env_->share_font_preferences();
    return session;
}

Session Session::empty(std::shared_ptr<Environment> env) {
    Session session;
    session.env_ = std::move(env);
    return session;
}

EngineError Session::capture_refusal() {
    return EngineError::not_available(std::string(CAPTURE_COMMAND), std::string(CAPTURE_REASON));
}

// ---------------------------------------------------------------- documents

std::size_t Session::new_drawing(bool metric) {
    if (capture_gate_closed()) {
        echo(CAPTURE_NEW);
        return active_;
    }
    ++drawing_counter_;
    Drawing drawing = metric ? Drawing::new_metric() : Drawing::new_imperial();
    DocState doc =
        DocState::create(*env_, std::move(drawing), fmt::format("Drawing{}", drawing_counter_), std::nullopt);
    doc.store_view(metric ? METRIC_START_VIEW : IMPERIAL_START_VIEW);
    if (running_) cancel();
    text_admission_.reset();
    documents_.push_back(std::move(doc));
    active_ = documents_.size() - 1;
    return active_;
}

std::size_t Session::open_drawing(Drawing drawing, std::string title, std::optional<std::filesystem::path> path) {
    if (capture_gate_closed()) {
        echo(CAPTURE_OPEN);
        return active_;
    }
    std::optional<View> view = opening_view(drawing);
    DocState doc = DocState::create(*env_, std::move(drawing), std::move(title), std::move(path));
    if (view) doc.store_view(*view);
    if (running_) cancel();
    text_admission_.reset();
    documents_.push_back(std::move(doc));
    active_ = documents_.size() - 1;
    return active_;
}

Session::OpenResult Session::finish_open(const std::function<OpenResult(Session&)>& opener) {
    if (capture_gate_closed()) return std::unexpected(capture_refusal());
    std::size_t before = documents_.size();
    try {
        return opener(*this);
    } catch (...) {
        // The opener failed halfway: the tabs it added would show a drawing
        // nobody finished reading.
        if (documents_.size() > before)
            documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(before), documents_.end());
        active_ = documents_.empty() ? 0 : std::min(active_, documents_.size() - 1);
        return std::unexpected(EngineError::internal("open", "panic"));
    }
}

std::expected<bool, EngineError> Session::close(std::size_t index) {
    if (capture_gate_closed()) return std::unexpected(capture_refusal());
    if (index >= documents_.size()) return false;
    if (running_) cancel();
    documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < active_) --active_;
    if (!documents_.empty())
        active_ = std::min(active_, documents_.size() - 1);
    else
        active_ = 0;
    return true;
}

bool Session::activate(std::size_t index) {
    if (index >= documents_.size()) return false;
    if (index != active_ && running_) cancel();
    active_ = index;
    return true;
}

const DocState* Session::active_doc() const { return active_ < documents_.size() ? &documents_[active_] : nullptr; }

const Drawing* Session::drawing() const {
    const DocState* doc = active_doc();
    return doc != nullptr ? doc->drawing.get() : nullptr;
}

std::expected<DocState*, EngineError> Session::state_mut() {
    if (active_ >= documents_.size()) return std::unexpected(EngineError::no_document());
    return &documents_[active_];
}

std::expected<Drawing*, EngineError> Session::doc_mut() {
    if (capture_gate_closed()) return std::unexpected(capture_refusal());
    if (active_ >= documents_.size()) return std::unexpected(EngineError::no_document());
    return &documents_[active_].drawing.make_mut();
}

std::optional<std::string> Session::space() const {
    const DocState* doc = active_doc();
    return doc != nullptr ? doc->edit_space() : std::nullopt;
}

std::optional<std::string> Session::layout_space() const {
    const DocState* doc = active_doc();
    if (doc == nullptr || doc->space.kind != plinwark_doc::Space::Kind::Paper) return std::nullopt;
    return doc->space.layout;
}

void Session::touch() {
    if (active_ < documents_.size()) ++documents_[active_].revision;
}

json::Value Session::summary() {
    json::Value documents = json::Value::array();
    for (std::size_t i = 0; i < documents_.size(); ++i) documents.push(summary_entry(documents_[i], i, active_));
    json::Value selected = json::Value::array();
    for (Handle h : selection()) selected.push(h.hex());

    json::Value out = json::Value::object();
    out.set("documents", std::move(documents));
    out.set("prompt", prompt_text());
    out.set("running", running_ ? json::Value(running_->name) : json::Value());
    out.set("selection", std::move(selected));
    out.set("settings", drafting_settings().to_json());
    return out;
}

// ---------------------------------------------------------------- selection

std::vector<Handle> Session::selection() const {
    const DocState* doc = active_doc();
    return doc != nullptr ? doc->selection : std::vector<Handle>{};
}

void Session::set_selection(std::vector<Handle> handles) {
    if (active_ >= documents_.size()) return;
    DocState& doc = documents_[active_];
    std::unordered_set<Handle> seen;
    std::vector<Handle> unique;
    unique.reserve(handles.size());
    for (Handle h : handles)
        if (seen.insert(h).second) unique.push_back(h);
    doc.selection = std::move(unique);
}

void Session::remember_selection(const std::vector<Handle>& handles) {
    if (active_ < documents_.size()) documents_[active_].previous = handles;
}

// ------------------------------------------------------------- new entities

plinwark_doc::Common Session::current_common() const {
    plinwark_doc::Common c;
    const Drawing* d = drawing();
    if (d == nullptr) return c;
    const auto& h = d->header;

    c.layer = h.str("CLAYER", "0");

    // The colour number is read as an unsigned 16-bit number: 0 by block,
    // 1 to 255 an index, anything above by layer.
    c.color = plinwark_color::color_from_number(static_cast<std::uint16_t>(h.i64("CECOLOR", 256)));

    c.linetype = h.str("CELTYPE", "ByLayer");

    // Lineweight codes are read as signed 16-bit: -3 default, -2 by block,
    // 0 to 211 hundredths of a millimetre, anything else by layer.
    c.lineweight = plinwark_doc::entity::Lineweight::by_layer();
    if (const auto* v = h.get("CELWEIGHT")) {
        if (auto n = v->as_i64()) c.lineweight = plinwark_doc::entity::Lineweight::from_code(*n);
    }

    c.ltscale = h.f64("CELTSCALE", 1.0);
    c.plotStyle = h.str("CPLOTSTYLE", "ByLayer");
    return c;
}

std::expected<Handle, EngineError> Session::add_entity(plinwark_doc::EntityKind kind) {
    plinwark_doc::Common common = current_common();
    std::optional<std::string> layout = space();
    if (active_ >= documents_.size()) return std::unexpected(EngineError::no_document());
    DocState& doc = documents_[active_];
    const Drawing& current = *doc.drawing;

    if (const auto* v = current.header.get("CECOLOR_RGB"); v != nullptr && v->if_int() != nullptr) {
        std::int64_t rgb = *v->if_int();
        common.color = plinwark_color::Color::true_color({static_cast<std::uint8_t>((rgb >> 16) & 255),
                                                          static_cast<std::uint8_t>((rgb >> 8) & 255),
                                                          static_cast<std::uint8_t>(rgb & 255)});
    }
    if (plinwark_doc::annotative_by_style(current, kind))
        common.set_annoScales({plinwark_doc::current_anno_scale(current)});

    if (capture_gate_closed()) return std::unexpected(capture_refusal());
    auto handle = doc.drawing.make_mut().add(
        layout ? plinwark_doc::Space::paper(std::move(*layout)) : plinwark_doc::Space::model(), std::move(common),
        std::move(kind));
    if (!handle) return std::unexpected(EngineError(handle.error()));
    return *handle;
}

// ----------------------------------------------------------------- settings

units::AngleSettings Session::angle_settings() const {
    const Drawing* d = drawing();
    return d != nullptr ? units::AngleSettings::from_header(d->header) : units::AngleSettings{};
}

Settings Session::drafting_settings() const {
    Settings s = settings_;
    const Drawing* d = drawing();
    if (d == nullptr) return s;
    // The drawing's spacing wins; an unusable one falls back to 0.5, never
    // to the stored value.
    auto [sx, sy] = d->header.snap_unit();
    auto [gx, gy] = d->header.grid_unit();
    s.snapunit = {sx, sy};
    s.gridunit = {gx, gy};
    return s;
}

// ------------------------------------------------------------ undo and redo

std::expected<std::optional<std::string>, EngineError> Session::undo() { return step_history(true); }

std::expected<std::optional<std::string>, EngineError> Session::redo() { return step_history(false); }

std::expected<std::optional<std::string>, EngineError> Session::step_history(bool undo) {
    if (capture_gate_closed()) return std::unexpected(capture_refusal());
    if (active_ >= documents_.size()) return std::unexpected(EngineError::no_document());
    DocState& doc = documents_[active_];

    if (auto r = doc.observe_mesh_frontiers(); !r) return std::unexpected(r.error());
    if (auto r = doc.observe_identified_roots(env_->records(), *doc.drawing); !r) return std::unexpected(r.error());

    std::vector<Snapshot>& from = undo ? doc.undo : doc.redo;
    std::vector<Snapshot>& to = undo ? doc.redo : doc.undo;
    if (from.empty()) return std::nullopt;

    auto target = doc.prepare_identified_frontier(env_->records(), from.back().drawing);
    if (!target) return std::unexpected(target.error());
    if (doc.revision == std::numeric_limits<std::uint64_t>::max())
        return std::unexpected(EngineError::message("document revision exhausted"));

    auto lock = doc.committed ? doc.committed->lock() : std::nullopt;
    if (!lock) return std::unexpected(EngineError::message("native history runtime unavailable"));

    Snapshot taken = std::move(from.back());
    from.pop_back();
    Snapshot reverse{taken.label, doc.selection, doc.drawing};
    Shared<Drawing> replaced = std::exchange(doc.drawing, std::move(*target));
    doc.follow_layout(replaced->layouts);
    doc.selection.clear();
    to.push_back(std::move(reverse));
    heavy::trim(doc);
    ++doc.revision;
    // The prepared history step would be recorded here, under the lock, as
    // the document's pending history intent; without web-bound documents
    // there is none.
    lock.reset();
    return std::move(taken.label);
}

// ------------------------------------------------------------------ history

void Session::echo(std::string line) {
    // The facade refuses the record cheaply when debug records are off.
    plinwark_support::log::log(plinwark_support::log::Level::Debug, "plinwark_engine", line);
    history_.push_back(std::move(line));
    if (history_.size() > HISTORY_LIMIT) {
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(HISTORY_TRIM));
    }
}

void Session::echo(std::string_view line) { echo(std::string(line)); }

}  // namespace plinwark_engine
