#pragma once
// Closing drawings and quitting: one flow for a tab's close button, closing
// several tabs, quitting and a restart for an update. Unchanged drawings
// close at once; each changed one is asked about in a modal prompt (Save,
// Don't Save, Cancel), in tab order. A drawing that could not be saved is
// never closed: the flow ends and the drawing stays open.

#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/doc_state.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/shared.hpp"

namespace plinwark_ui {

class CadApp;

// What the Save answer of the prompt saves with. The application's own
// writes the drawing file; tests put a fake in its place.
class SaveService {
public:
    virtual ~SaveService() = default;
    // Saves the active drawing to its own file; the reply, whose `path` is
    // the file written, or the error text.
    virtual std::expected<plinwark_support::json::Value, std::string> quick_save(CadApp& app) = 0;
    // Saves the block open in the block editor into its drawing; nothing or
    // the error text.
    virtual std::expected<void, std::string> block_save(CadApp& app) = 0;
};

// The save of this build: the drawing file written as the control
// channel's save writes it.
[[nodiscard]] std::shared_ptr<SaveService> drawing_file_saver();

// A drawing whose consent to a restart was recorded: it counts only while
// the drawing is exactly as it was then.
struct RetainedDocument {
    plinwark_support::Shared<plinwark_doc::Drawing> drawing;
    std::uint64_t uid = 0;
    std::uint64_t revision = 0;
    std::size_t undo_depth = 0;
    std::size_t redo_depth = 0;
};

// A running close or quit.
struct Closing {
    // The drawing asked about; none while advancing.
    std::optional<std::uint64_t> asking;
    // The drawings still to handle, front first.
    std::deque<std::uint64_t> queue;
    std::vector<RetainedDocument> retained;
    bool quit = false;
    bool restart = false;

    // Whether the recorded restart consent still covers every open drawing.
    [[nodiscard]] bool retained_consent_matches(const CadApp& app) const;
};

// Whether a document has changes since it was last saved or opened (and,
// in the block editor, since the block was opened or last saved).
[[nodiscard]] bool has_changes(const plinwark_engine::DocState& doc);

// The prompt's answers.
enum class CloseAnswer : std::uint8_t { Save = 0, DontSave = 1, Cancel = 2 };

// The texts of the prompt.
namespace closing {
inline constexpr std::string_view TITLE = "TARKO Brenk";
inline constexpr std::string_view BODY = "Your changes will be lost if you don't save them.";
inline constexpr std::string_view RESTART_BODY =
    "If the update cannot start, your drawings and unsaved changes stay open.";
}  // namespace closing

}  // namespace plinwark_ui
