#include "plinwark_engine/undoctl.hpp"

#include <gtest/gtest.h>

#include "plinwark_engine/doc_state.hpp"
#include "plinwark_engine/environment.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace undoctl_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
using plinwark_support::Shared;
using plinwark_support::make_shared_value;

// A command: the drawing before it becomes the undo step, then the drawing
// changes (here only its handle seed, to tell drawings apart).
void command(pe::DocState& doc, const std::string& label) {
    pe::push_undo(doc, pe::Snapshot{label, doc.selection, doc.drawing});
    doc.drawing.make_mut().handseed += 1;
    doc.revision += 1;
}

// Undo as the session does it: the newest step's drawing becomes current and
// the replaced one goes to redo.
void undo(pe::DocState& doc) {
    if (doc.undo.empty()) return;
    pe::Snapshot s = std::move(doc.undo.back());
    doc.undo.pop_back();
    std::swap(s.drawing, doc.drawing);
    doc.redo.push_back(std::move(s));
}

pe::DocState new_doc(pe::Environment& env) { return pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt); }

TEST(UndoCtl, ModesLimitTheHistory) {
    pe::Environment env;
    struct Case {
        pe::UndoControl mode;
        std::size_t undo_len;
        std::int64_t undoctl;
    } cases[] = {
        {pe::UndoControl::All, 3, 53},
        {pe::UndoControl::None, 0, 52},
        {pe::UndoControl::One, 1, 55},
    };
    for (const auto& c : cases) {
        auto doc = new_doc(env);
        pe::set_undo_control(doc, c.mode);
        command(doc, "a");
        command(doc, "b");
        undo(doc);
        command(doc, "c");
        command(doc, "d");
        EXPECT_EQ(doc.undo.size(), c.undo_len);
        EXPECT_TRUE(doc.redo.empty());
        EXPECT_EQ(pe::undoctl_value(doc.undo_ctl), c.undoctl);
        if (c.undo_len == 1) {
            EXPECT_EQ(doc.undo.back().label, "d");
        }
    }
}

TEST(UndoCtl, SwitchingModeCutsTheHistory) {
    pe::Environment env;
    auto doc = new_doc(env);
    for (int i = 0; i < 4; ++i) command(doc, "s" + std::to_string(i));
    pe::undo_mark(doc);
    undo(doc);
    pe::begin_undo_group(doc);
    pe::set_undo_control(doc, pe::UndoControl::One);
    ASSERT_EQ(doc.undo.size(), 1u);
    EXPECT_EQ(doc.undo[0].label, "s2");
    EXPECT_TRUE(doc.redo.empty());
    EXPECT_TRUE(doc.undo_ctl.marks.empty());
    EXPECT_FALSE(doc.undo_ctl.group);

    pe::set_undo_control(doc, pe::UndoControl::All);
    EXPECT_EQ(doc.undo.size(), 1u);
    pe::set_undo_control(doc, pe::UndoControl::None);
    EXPECT_TRUE(doc.undo.empty());
}

TEST(UndoCtl, GroupCollapsesToOneStep) {
    pe::Environment env;
    auto doc = new_doc(env);
    for (int i = 0; i < 3; ++i) command(doc, "before");
    const Shared<pd::Drawing> at_start = doc.drawing;
    pe::begin_undo_group(doc);
    EXPECT_EQ(pe::undoctl_value(doc.undo_ctl), 53 + 8);
    command(doc, "one");
    pe::undo_mark(doc);
    command(doc, "two");
    command(doc, "three");
    EXPECT_EQ(pe::undomarks(doc), 1u);
    EXPECT_TRUE(pe::end_undo_group(doc));
    ASSERT_EQ(doc.undo.size(), 4u);
    EXPECT_EQ(doc.undo[3].label, "Group");
    EXPECT_TRUE(ptr_eq(doc.undo[3].drawing, at_start));
    EXPECT_TRUE(doc.undo_ctl.marks.empty());  // the mark inside is gone
    EXPECT_EQ(pe::undoctl_value(doc.undo_ctl), 53);

    // An empty group changes no step; no open group reports false.
    pe::begin_undo_group(doc);
    EXPECT_TRUE(pe::end_undo_group(doc));
    EXPECT_EQ(doc.undo.size(), 4u);
    EXPECT_EQ(doc.undo[3].label, "Group");
    EXPECT_FALSE(pe::end_undo_group(doc));
}

TEST(UndoCtl, GroupStartFollowsUndo) {
    pe::Environment env;
    auto doc = new_doc(env);
    command(doc, "a");
    pe::begin_undo_group(doc);  // at 1
    command(doc, "b");
    undo(doc);
    undo(doc);
    command(doc, "c");  // the group now starts at 0
    EXPECT_EQ(doc.undo_ctl.group, 0u);
    EXPECT_TRUE(pe::end_undo_group(doc));
    ASSERT_EQ(doc.undo.size(), 1u);
    EXPECT_EQ(doc.undo[0].label, "Group");
}

TEST(UndoCtl, Marks) {
    pe::Environment env;
    auto doc = new_doc(env);
    for (int i = 0; i < 1001; ++i) pe::undo_mark(doc);
    EXPECT_EQ(doc.undo_ctl.marks.size(), pe::MAX_UNDO_MARKS);

    auto doc2 = new_doc(env);
    command(doc2, "a");
    command(doc2, "b");
    EXPECT_EQ(pe::undo_mark(doc2), 1u);
    undo(doc2);
    EXPECT_EQ(pe::undomarks(doc2), 0u);  // the mark lies above the undo length
    command(doc2, "c");                  // pushing drops it
    EXPECT_TRUE(doc2.undo_ctl.marks.empty());
}

TEST(UndoCtl, StepLimit) {
    pe::Environment env;
    auto doc = new_doc(env);
    for (int i = 0; i < 2500; ++i) command(doc, "edit");
    EXPECT_EQ(doc.undo.size(), 2000u);
}

}  // namespace

}  // namespace undoctl_test
