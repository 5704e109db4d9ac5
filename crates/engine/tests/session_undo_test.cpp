#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/undoctl.hpp"
#include "plinwark_support/shared.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace session_undo_test {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
using pe::testing::add_line;
using pe::testing::session_with_drawing;

namespace {

// Does what a finished command does: keeps the drawing from before, lets
// `change` edit the document, pushes the step and raises the revision.
template <class F>
void command(pe::Session& s, const std::string& label, F change) {
    pe::DocState* doc = s.state_mut().value();
    pe::Snapshot step{label, doc->selection, doc->drawing};
    change(s);
    doc = s.state_mut().value();
    pe::push_undo(*doc, std::move(step));
    ++doc->revision;
}

std::size_t model_count(const pe::Session& s) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : s.drawing()->model) ++n;
    return n;
}

}  // namespace

TEST(SessionUndo, NothingToUndoOrRedoAnswersNone) {
    auto s = session_with_drawing();
    auto u = s.undo();
    ASSERT_TRUE(u.has_value());
    EXPECT_FALSE(u->has_value());
    auto r = s.redo();
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->has_value());
    EXPECT_EQ(s.active_doc()->revision, 1U);
}

TEST(SessionUndo, UndoThenRedoExchangesTheWholeDrawing) {
    auto s = session_with_drawing();
    command(s, "Line", [](pe::Session& t) { add_line(t, {0.0, 0.0}, {1.0, 1.0}); });
    command(s, "Circle", [](pe::Session& t) { add_line(t, {0.0, 0.0}, {2.0, 2.0}); });
    plinwark_support::Shared<pd::Drawing> after = s.active_doc()->drawing;
    std::uint64_t revision = s.active_doc()->revision;
    s.set_selection({pd::Handle{0x100}});

    auto u = s.undo();
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->value_or(""), "Circle");
    EXPECT_EQ(model_count(s), 1U);
    EXPECT_TRUE(s.selection().empty());
    EXPECT_EQ(s.active_doc()->revision, revision + 1);
    ASSERT_EQ(s.active_doc()->redo.size(), 1U);
    EXPECT_EQ(s.active_doc()->redo.back().label, "Circle");
    EXPECT_EQ(s.active_doc()->redo.back().selection, (std::vector<pd::Handle>{pd::Handle{0x100}}));

    EXPECT_EQ(s.undo().value().value_or(""), "Line");
    EXPECT_EQ(model_count(s), 0U);
    EXPECT_FALSE(s.undo().value().has_value());

    EXPECT_EQ(s.redo().value().value_or(""), "Line");
    EXPECT_EQ(s.redo().value().value_or(""), "Circle");
    // The very drawing that was current comes back: nothing was copied.
    EXPECT_TRUE(ptr_eq(s.active_doc()->drawing, after));
    EXPECT_EQ(s.active_doc()->revision, revision + 4);
    EXPECT_EQ(s.active_doc()->undo.size(), 2U);
    EXPECT_TRUE(s.active_doc()->redo.empty());
}

TEST(SessionUndo, TheLargestRevisionRefusesAndTakesNothing) {
    auto s = session_with_drawing();
    command(s, "Line", [](pe::Session& t) { add_line(t, {0.0, 0.0}, {1.0, 1.0}); });
    s.state_mut().value()->revision = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(s.undo().error(), pe::EngineError::message("document revision exhausted"));
    EXPECT_EQ(s.active_doc()->undo.size(), 1U);
    EXPECT_EQ(model_count(s), 1U);
}

TEST(SessionUndo, ABrokenHistoryLockRefusesAndTakesNothing) {
    auto s = session_with_drawing();
    command(s, "Line", [](pe::Session& t) { add_line(t, {0.0, 0.0}, {1.0, 1.0}); });
    s.state_mut().value()->committed->break_lock();
    std::uint64_t revision = s.active_doc()->revision;
    // The frontier checks before the exchange already find the broken lock.
    auto u = s.undo();
    ASSERT_FALSE(u.has_value());
    EXPECT_NE(u.error().get<pe::EngineError::Message>(), nullptr);
    EXPECT_EQ(s.active_doc()->undo.size(), 1U);
    EXPECT_EQ(s.active_doc()->revision, revision);
}

TEST(SessionUndo, AScanBeingAddedRefusesBothDirections) {
    auto s = session_with_drawing();
    command(s, "Line", [](pe::Session& t) { add_line(t, {0.0, 0.0}, {1.0, 1.0}); });
    command(s, "Line", [](pe::Session& t) { add_line(t, {0.0, 0.0}, {1.0, 2.0}); });
    ASSERT_TRUE(s.undo().has_value());
    s.capture_runtime_mut().operation = pe::CaptureOperation{};
    EXPECT_NE(s.undo().error().get<pe::EngineError::NotAvailable>(), nullptr);
    EXPECT_NE(s.redo().error().get<pe::EngineError::NotAvailable>(), nullptr);
    EXPECT_EQ(s.active_doc()->undo.size(), 1U);
    EXPECT_EQ(s.active_doc()->redo.size(), 1U);
}

TEST(SessionUndo, UndoingALayoutRenameKeepsTheTabUnderItsOldName) {
    auto s = session_with_drawing();
    command(s, "Layout",
            [](pe::Session& t) { t.doc_mut().value()->layouts.push_back(pd::tables::Layout::make("Sheet", 7)); });
    pe::DocState* doc = s.state_mut().value();
    doc->space = pd::Space::paper("Sheet");
    doc->store_view(pe::View{{1.0, 2.0}, 30.0});

    command(s, "Rename", [](pe::Session& t) {
        for (auto& l : t.doc_mut().value()->layouts)
            if (l.name == "Sheet") l.name = "Plan";
        pe::DocState* d = t.state_mut().value();
        d->space = pd::Space::paper("Plan");
        for (auto& [space, view] : d->views)
            if (space == pd::Space::paper("Sheet")) space = pd::Space::paper("Plan");
    });
    ASSERT_EQ(s.layout_space(), "Plan");

    EXPECT_EQ(s.undo().value().value_or(""), "Rename");
    EXPECT_EQ(s.layout_space(), "Sheet");
    EXPECT_EQ(s.active_doc()->view(), (pe::View{{1.0, 2.0}, 30.0}));

    // Undoing the layout's creation returns to model space.
    EXPECT_EQ(s.undo().value().value_or(""), "Layout");
    EXPECT_FALSE(s.layout_space().has_value());
}

}  // namespace session_undo_test
