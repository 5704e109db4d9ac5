// The Block Editor's document operations driven through the session: open,
// edit with ordinary commands, save as one outer undo step, close; the
// refusals; composing; and the persistence gate composing the block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/blockedit.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/shared.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace blockedit_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
using pe::testing::session_with_drawing;
using plinwark_support::make_shared_value;
using plinwark_support::Shared;

pd::EntityKind insert_of(std::string block) {
    pd::entity::Insert insert;
    insert.block = std::move(block);
    return pd::EntityKind{std::move(insert)};
}

pd::Entity line_entity(std::uint64_t handle, plinwark_geom::Vec3 a, plinwark_geom::Vec3 b) {
    pd::Entity e;
    e.handle = pd::Handle{handle};
    e.kind = pd::EntityKind{pd::entity::Line{a, b}};
    return e;
}

// A session whose drawing holds block "B" with base (5, 5) and the given
// entities, and a reference to it in model space.
pe::Session session_with_block(std::vector<pd::Entity> entities, double bx = 5.0, double by = 5.0) {
    auto s = session_with_drawing();
    auto* d = s.doc_mut().value();
    pd::tables::Block block = pd::tables::Block::make("B");
    block.base = {bx, by, 1.5};
    for (auto& e : entities) {
        d->handseed = std::max(d->handseed, e.handle.value + 1);
        block.entities.push(std::move(e));
    }
    d->blocks.insert_or_assign("B", make_shared_value<pd::tables::Block>(std::move(block)));
    return s;
}

const pe::record_access::RecordAccess& records(pe::Session& s) { return s.environment().records(); }

pe::DocState& doc(pe::Session& s) { return *s.state_mut().value(); }

const pd::tables::Block& block_of(const pd::Drawing& d, std::string_view name) {
    const auto* b = d.block(name);
    EXPECT_NE(b, nullptr) << name;
    return **b;
}

TEST(BlockEditor, ALineTypedInTheEditorIsSavedIntoTheBlockAsOneOuterStep) {
    auto s = session_with_block({});
    const Shared<pd::Drawing> original = s.active_doc()->drawing;
    const std::uint64_t revision = s.active_doc()->revision;
    ASSERT_TRUE(doc(s).open_block_editor(records(s), "b", false));
    EXPECT_EQ(s.active_doc()->revision, revision + 1);
    EXPECT_EQ(s.active_doc()->block_edit->name, "B");
    EXPECT_TRUE(s.active_doc()->undo.empty());

    ASSERT_TRUE(s.cmdline("line 0,0 10,0 \r\n"));
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_EQ(s.drawing()->model.len(), 1U);
    // The line is undone in the editor's own history.
    EXPECT_EQ(s.active_doc()->undo.size(), 1U);

    ASSERT_TRUE(doc(s).save_block_editor(records(s)));
    const pe::DocState& outer = *s.active_doc()->block_edit->outer;
    ASSERT_EQ(outer.undo.size(), 1U);
    EXPECT_EQ(outer.undo.back().label, "Block Editor");
    EXPECT_TRUE(ptr_eq(outer.undo.back().drawing, original));
    const pd::tables::Block& b = block_of(*outer.drawing, "B");
    ASSERT_EQ(b.entities.len(), 1U);
    const auto* line = (*b.entities.begin())->kind.get_if<pd::entity::KindId::Line>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->a, (plinwark_geom::Vec3{5.0, 5.0, 0.0}));
    EXPECT_EQ(line->b, (plinwark_geom::Vec3{15.0, 5.0, 0.0}));
    EXPECT_EQ(b.base, (plinwark_geom::Vec3{5.0, 5.0, 1.5}));
    // The block the original drawing had is untouched.
    EXPECT_EQ(block_of(*original, "B").entities.len(), 0U);

    ASSERT_TRUE(doc(s).close_block_editor(records(s), false));
    EXPECT_FALSE(s.active_doc()->block_edit.has_value());
    EXPECT_EQ(block_of(*s.drawing(), "B").entities.len(), 1U);
    ASSERT_EQ(s.active_doc()->undo.size(), 1U);
    ASSERT_TRUE(s.undo());
    EXPECT_TRUE(ptr_eq(s.active_doc()->drawing, original));
}

TEST(BlockEditor, TheWholeDrawingSharesTheDocumentsDrawing) {
    auto s = session_with_block({});
    const Shared<pd::Drawing> original = s.active_doc()->drawing;
    ASSERT_TRUE(doc(s).open_block_editor(records(s), " <current drawing> ", false));
    EXPECT_TRUE(ptr_eq(s.active_doc()->drawing, original));
    EXPECT_TRUE(s.active_doc()->block_edit->current_drawing);
    EXPECT_EQ(s.active_doc()->block_edit->name, "<Current Drawing>");
    EXPECT_TRUE(ptr_eq(s.active_doc()->recovery_drawing(), original));

    ASSERT_TRUE(s.cmdline("line 0,0 1,1 \r\n"));
    EXPECT_EQ(doc(s).save_block_editor(records(s), "Other").error().message(),
              "The current drawing can't be saved as a block from the Block Editor; use WBLOCK or BLOCK.");
    ASSERT_TRUE(doc(s).close_block_editor(records(s), true));
    EXPECT_EQ(s.drawing()->model.len(), 1U);
}

TEST(BlockEditor, RefusalsChangeNothing) {
    auto s = session_with_block({});
    {
        auto* d = s.doc_mut().value();
        pd::tables::Block x = pd::tables::Block::make("X");
        x.xrefPath = "other.dwg";
        d->blocks.insert_or_assign("X", make_shared_value<pd::tables::Block>(std::move(x)));
        d->blocks.insert_or_assign("*U1", make_shared_value<pd::tables::Block>(pd::tables::Block::make("*U1")));
    }
    const Shared<pd::Drawing> before = s.active_doc()->drawing;
    const std::uint64_t revision = s.active_doc()->revision;
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"Missing", "Block \"Missing\" not found."},
        {"x", "\"X\" is an external reference; open its drawing (XOPEN) to edit it."},
        {"*U1", "\"*U1\" is an anonymous block made by another object; it can't be edited in the Block Editor."},
    };
    for (const auto& c : cases) {
        auto r = doc(s).open_block_editor(records(s), c.name, false);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message(), c.message);
    }
    EXPECT_EQ(doc(s).save_block_editor(records(s)).error().message(), "The Block Editor is not open.");
    EXPECT_EQ(doc(s).close_block_editor(records(s), true).error().message(), "The Block Editor is not open.");
    EXPECT_TRUE(ptr_eq(s.active_doc()->drawing, before));
    EXPECT_EQ(s.active_doc()->revision, revision);

    // A missing block is created on request.
    ASSERT_TRUE(doc(s).open_block_editor(records(s), "New", true));
    EXPECT_EQ(doc(s).open_block_editor(records(s), "B", false).error().message(),
              "The Block Editor is already open on \"New\"; close it first (BCLOSE).");
    ASSERT_TRUE(s.cmdline("line 0,0 1,0 \r\n"));
    ASSERT_TRUE(doc(s).close_block_editor(records(s), true));
    EXPECT_EQ(block_of(*s.drawing(), "New").entities.len(), 1U);
}

TEST(BlockEditor, ASelfReferenceIsRefusedAtAnyDepth) {
    auto s = session_with_block({});
    {
        auto* d = s.doc_mut().value();
        pd::tables::Block c = pd::tables::Block::make("C");
        pd::Entity ref;
        ref.handle = pd::Handle{d->handseed++};
        ref.kind = insert_of("b");
        c.entities.push(std::move(ref));
        d->blocks.insert_or_assign("C", make_shared_value<pd::tables::Block>(std::move(c)));
    }
    for (const char* inserted : {"B", "C"}) {
        ASSERT_TRUE(doc(s).open_block_editor(records(s), "B", false));
        ASSERT_TRUE(s.add_entity(insert_of(inserted)));
        const Shared<pd::Drawing> outer_before = s.active_doc()->block_edit->outer->drawing;
        auto r = doc(s).save_block_editor(records(s));
        ASSERT_FALSE(r) << inserted;
        EXPECT_EQ(r.error().message(), "Block \"B\" can't contain a reference to itself.");
        EXPECT_TRUE(ptr_eq(s.active_doc()->block_edit->outer->drawing, outer_before));
        EXPECT_TRUE(s.active_doc()->block_edit->outer->undo.empty());
        ASSERT_TRUE(doc(s).close_block_editor(records(s), false));
    }
}

// A coordinate that does not survive going into the working frame and back:
// (x - 5) + 5 differs from x in its last bits.
double round_trip_loser() {
    double x = 0.001;
    for (int i = 0; i < 1000 && (x - 5.0) + 5.0 == x; ++i) x = std::nextafter(x, 1.0);
    EXPECT_NE((x - 5.0) + 5.0, x);
    return x;
}

TEST(BlockEditor, AnEntityMovedAndMovedBackIsSavedBitForBit) {
    const double x = round_trip_loser();
    auto s = session_with_block({line_entity(0x400, {x, x, 0.0}, {x + 1.0, x, 0.0})});
    const Shared<pd::Entity> stored = *block_of(*s.drawing(), "B").entities.get(pd::Handle{0x400});
    ASSERT_TRUE(doc(s).open_block_editor(records(s), "B", false));
    auto shift = [&](double dx) {
        auto* d = s.doc_mut().value();
        d->model.modify(pd::Handle{0x400}, [&](pd::Entity& e) {
            plinwark_geom::Mat3 m;
            m.e = dx;
            pd::entity::transform(e.kind, m);
        });
    };
    shift(2.0);
    shift(-2.0);
    ASSERT_FALSE(ptr_eq(s.active_doc()->drawing, s.active_doc()->block_edit->baseline));
    ASSERT_TRUE(doc(s).save_block_editor(records(s)));
    const auto& saved = *block_of(*s.active_doc()->block_edit->outer->drawing, "B").entities.get(pd::Handle{0x400});
    EXPECT_TRUE(ptr_eq(saved, stored));
    const auto* line = saved->kind.get_if<pd::entity::KindId::Line>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::memcmp(&line->a.x, &x, sizeof x), 0);
}

TEST(BlockEditor, RecoveryDrawingStandsForTheWholeDocument) {
    auto s = session_with_block({});
    ASSERT_TRUE(doc(s).open_block_editor(records(s), "B", false));
    EXPECT_TRUE(ptr_eq(s.active_doc()->recovery_drawing(), s.active_doc()->block_edit->outer->drawing));
    ASSERT_TRUE(s.cmdline("line 0,0 10,0 \r\n"));
    const Shared<pd::Drawing> recovered = s.active_doc()->recovery_drawing();
    EXPECT_EQ(block_of(*recovered, "B").entities.len(), 1U);
    EXPECT_EQ(recovered->model.len(), s.active_doc()->block_edit->outer->drawing->model.len());
}

TEST(BlockEditor, ThePersistenceGateChecksTheBlockPutBackIntoItsHost) {
    auto s = session_with_block({});
    // A mesh counter past 1 keeps the gate from accepting by presence tests.
    s.doc_mut().value()->meshes.next_id = 2;
    ASSERT_TRUE(doc(s).open_block_editor(records(s), "B", false));
    const Shared<pd::Drawing> before = s.active_doc()->drawing;
    ASSERT_TRUE(s.add_entity(insert_of("B")));
    auto refused = s.refuse_unpersistable_mixed(false, 0, before, {}, std::nullopt, "insert");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "invalid parameters for `insert`: This edit cannot be saved as a complete native .brenk project: Block "
              "\"B\" can't contain a reference to itself.. The previous drawing was preserved.");
    EXPECT_TRUE(ptr_eq(s.active_doc()->drawing, before));

    ASSERT_TRUE(s.add_entity(pd::EntityKind{pd::entity::Point{}}));
    EXPECT_TRUE(s.refuse_unpersistable_mixed(false, 0, before, {}, std::nullopt, "point"));
}

TEST(BlockEditor, ClosingBringsBackTheOuterSelectionAsPrevious) {
    auto s = session_with_block({});
    s.set_selection({pd::Handle{0x999}});
    ASSERT_TRUE(doc(s).open_block_editor(records(s), "B", false));
    EXPECT_TRUE(s.selection().empty());
    ASSERT_TRUE(doc(s).close_block_editor(records(s), false));
    EXPECT_TRUE(s.selection().empty());
    EXPECT_EQ(s.active_doc()->previous, (std::vector<pd::Handle>{pd::Handle{0x999}}));
}

}  // namespace

}  // namespace blockedit_test
