// The close and quit flow of CadApp (declared in cad_app.hpp) and the save
// service the prompt's Save answer uses.

#include "plinwark_ui/closing.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "plinwark_support/log.hpp"
#include "plinwark_ui/cad_app.hpp"
#include "plinwark_ui/control.hpp"

namespace plinwark_ui {

namespace json = plinwark_support::json;
namespace lg = plinwark_support::log;

namespace {

constexpr std::string_view RESTART_TOOL =
    "Finish or cancel the current drawing tool before restarting for an update. Your work stays open.";

// The drawing file written as the control channel's save writes it: the
// active drawing to its own path.
class DrawingFileSaver final : public SaveService {
public:
    std::expected<json::Value, std::string> quick_save(CadApp& app) override {
        const json::Value reply = control::reply_of(app, "app.save", json::Value::object());
        const json::Value* ok = reply.find("ok");
        if (ok != nullptr && ok->is_bool() && ok->as_bool()) {
            const json::Value* result = reply.find("result");
            return result != nullptr ? *result : json::Value(nullptr);
        }
        const json::Value* error = reply.find("error");
        return std::unexpected(error != nullptr && error->is_string() ? error->as_string()
                                                                      : std::string("the drawing could not be saved"));
    }

    std::expected<void, std::string> block_save(CadApp& app) override {
        auto state = app.session.state_mut();
        if (!state) return std::unexpected(state.error().message());
        if (auto r = (*state)->save_block_editor(app.session.environment().records()); !r)
            return std::unexpected(r.error().message());
        app.session.touch();
        return {};
    }
};

bool block_changes(const plinwark_engine::DocState& doc) {
    return doc.block_edit && !ptr_eq(doc.drawing, doc.block_edit->baseline);
}

}  // namespace

std::shared_ptr<SaveService> drawing_file_saver() { return std::make_shared<DrawingFileSaver>(); }

bool has_changes(const plinwark_engine::DocState& doc) {
    if (!doc.block_edit) return !ptr_eq(doc.drawing, doc.saved);
    const auto& outer = doc.block_edit->outer;
    return (outer != nullptr && !ptr_eq(outer->drawing, doc.saved)) || block_changes(doc);
}

bool Closing::retained_consent_matches(const CadApp& app) const {
    const auto& docs = app.session.documents();
    if (!restart || !queue.empty() || retained.size() != docs.size()) return false;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const RetainedDocument& r = retained[i];
        const auto& d = docs[i];
        if (r.uid != d.uid || r.revision != d.revision || !ptr_eq(r.drawing, d.drawing) ||
            r.undo_depth != d.undo.size() || r.redo_depth != d.redo.size())
            return false;
    }
    return true;
}

std::optional<std::size_t> CadApp::document_index(std::uint64_t uid) const {
    const auto& docs = session.documents();
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (docs[i].uid == uid) return i;
    return std::nullopt;
}

bool CadApp::drawing_tool_active() const { return session.running() != nullptr || session.lisp_running(); }

bool CadApp::scan_being_added() const { return !session.require_capture_delivery_idle(); }

bool CadApp::defer_close_for_document_work() {
    if (closing && closing->restart && drawing_tool_active()) {
        quit_requested = false;
        quit_confirmed = false;
        set_status(RESTART_TOOL);
        return true;
    }
    if (scan_being_added()) {
        session.echo("Adding scan… Please wait before closing.");
        set_status("Adding scan…");
        return true;
    }
    return false;
}

void CadApp::begin_close(std::vector<std::uint64_t> ids) {
    if (defer_close_for_document_work() || closing) return;
    closing = Closing{};
    closing->queue.assign(ids.begin(), ids.end());
    advance_close();
}

void CadApp::request_close(std::optional<std::size_t> index) {
    const std::size_t i = index.value_or(session.active_index());
    if (i >= session.documents().size()) {
        session.echo("Close: no drawing to close");
        return;
    }
    begin_close({session.documents()[i].uid});
}

void CadApp::request_close_all() {
    std::vector<std::uint64_t> ids;
    for (const auto& d : session.documents()) ids.push_back(d.uid);
    begin_close(std::move(ids));
}

void CadApp::request_close_others(std::size_t keep) {
    std::vector<std::uint64_t> ids;
    const auto& docs = session.documents();
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (i != keep) ids.push_back(docs[i].uid);
    begin_close(std::move(ids));
}

bool CadApp::request_quit_with_mode(bool restart) {
    if (scan_being_added()) {
        quit_confirmed = false;
        session.echo("Adding scan… Please wait before quitting.");
        set_status("Adding scan…");
        return true;
    }
    if (quit_confirmed && !restart) return false;
    if (restart) {
        if (drawing_tool_active()) {
            quit_requested = false;
            quit_confirmed = false;
            set_status(RESTART_TOOL);
            return true;
        }
        if (defer_close_for_document_work()) return true;
        if (closing && closing->retained_consent_matches(*this)) return false;
        if (closing && closing->restart && closing->queue.empty()) closing.reset();
        quit_requested = false;
        quit_confirmed = false;
    } else if (defer_close_for_document_work()) {
        return true;
    }
    if (std::ranges::none_of(session.documents(), [](const auto& d) { return has_changes(d); })) return false;
    if (closing) return true;
    closing = Closing{};
    for (const auto& d : session.documents()) closing->queue.push_back(d.uid);
    closing->quit = true;
    closing->restart = restart;
    advance_close();
    return true;
}

void CadApp::advance_close() {
    if (defer_close_for_document_work()) {
        closing.reset();
        return;
    }
    while (closing) {
        if (closing->queue.empty()) {
            if (!closing->quit) {
                closing.reset();
                return;
            }
            if (!closing->restart) closing.reset();
            lg::log(lg::Level::Info, "plinwark_ui::closing", "Quit approved after document consent");
            quit_requested = true;
            quit_confirmed = true;
            return;
        }
        const std::uint64_t id = closing->queue.front();
        const auto index = document_index(id);
        if (!index) {
            closing->queue.pop_front();
            continue;
        }
        if (!has_changes(session.documents()[*index])) {
            close_front(*index);
            continue;
        }
        if (*index != session.active_index()) session.activate(*index);
        ui.start_tab = false;
        closing->asking = id;
        return;
    }
}

void CadApp::close_front(std::size_t index) {
    if (closing) {
        if (!closing->queue.empty()) closing->queue.pop_front();
        closing->asking.reset();
        if (closing->restart) {
            const auto& d = session.documents()[index];
            closing->retained.push_back({d.drawing, d.uid, d.revision, d.undo.size(), d.redo.size()});
            return;
        }
    }
    if (auto r = session.close(index); !r) {
        const std::string text = r.error().message();
        session.echo(text);
        set_status(text);
    }
}

void CadApp::close_or_withdraw(std::size_t index) {
    // No drawing is shared with an AI workflow in this build: nothing to
    // withdraw first.
    close_front(index);
}

void CadApp::answer_close(CloseAnswer answer) {
    if (answer == CloseAnswer::Cancel) {
        closing.reset();
        return;
    }
    if (defer_close_for_document_work()) {
        closing.reset();
        return;
    }
    if (!closing || !closing->asking) return;
    const std::uint64_t id = *closing->asking;
    auto index = document_index(id);
    if (!index) {
        advance_close();
        return;
    }
    if (answer == CloseAnswer::DontSave) {
        close_or_withdraw(*index);
        advance_close();
        return;
    }
    if (*index != session.active_index()) session.activate(*index);
    std::expected<json::Value, std::string> saved = std::unexpected(std::string());
    try {
        const auto& doc = session.documents()[*index];
        if (block_changes(doc)) {
            if (auto b = saver->block_save(*this); !b)
                saved = std::unexpected(b.error());
            else
                saved = saver->quick_save(*this);
        } else {
            saved = saver->quick_save(*this);
        }
    } catch (const std::exception& e) {
        saved = std::unexpected(fmt::format("the save stopped unexpectedly: {}", e.what()));
    } catch (...) {
        saved = std::unexpected(std::string("the save stopped unexpectedly"));
    }
    index = document_index(id);
    bool took_effect = false;
    if (saved && index) {
        const auto& doc = session.documents()[*index];
        const json::Value* path = saved->find("path");
        took_effect = path != nullptr && path->is_string() && doc.path && path->as_string() == doc.path->string() &&
                      !has_changes(doc);
    }
    if (took_effect) {
        close_or_withdraw(*index);
        advance_close();
        return;
    }
    const std::string name = index ? session.documents()[*index].name : std::string();
    closing.reset();
    const std::string message = saved ? fmt::format("{} was not saved; it stays open.", name)
                                      : fmt::format("{} was not saved ({}); it stays open.", name, saved.error());
    session.echo(message);
    set_status(message);
}

}  // namespace plinwark_ui
