#include "plinwark_doc/refedit_ops.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "plinwark_doc/drawing.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace refedit_ops_test {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::Space;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Insert;
using plinwark_doc::entity::Line;
using plinwark_doc::refedit::RefEdit;
using plinwark_doc::refedit::RemovedEntry;
using plinwark_doc::refedit::WorkingEntry;
using plinwark_geom::Vec3;
namespace tables = plinwark_doc::tables;

Handle add_line(Drawing& d, const Space& s) {
    return d.add(s, Common{}, EntityKind{Line{Vec3{}, Vec3{1.0, 0.0, 0.0}}}).value();
}

// A drawing with an open edit of a reference to DOOR in `space`: two
// working copies of block objects, one object drawn during the edit, one
// placeholder, and the reference hidden.
struct Fixture {
    Drawing d = Drawing::bare();
    Handle reference, copy1, copy2, drawn, placeholder, unrelated;

    explicit Fixture(const Space& space, bool was_visible = true) {
        tables::Block door = tables::Block::make("DOOR");
        door.entities.push(plinwark_doc::entity::Entity{Handle{0x10}, Common{}, EntityKind{Line{}}});
        door.entities.push(plinwark_doc::entity::Entity{Handle{0x11}, Common{}, EntityKind{Line{}}});
        door.entities.push(plinwark_doc::entity::Entity{Handle{0x12}, Common{}, EntityKind{Line{}}});
        d.blocks.emplace("DOOR", plinwark_support::make_shared_value<tables::Block>(door));

        Insert ins;
        ins.block = "DOOR";
        Common hidden;
        hidden.visible = false;
        reference = d.add(space, hidden, EntityKind{ins}).value();
        unrelated = add_line(d, Space::model());
        copy1 = add_line(d, space);
        copy2 = add_line(d, space);
        drawn = add_line(d, space);
        placeholder = add_line(d, space);

        RefEdit e;
        e.block = "DOOR";
        e.reference = reference;
        if (space.kind == Space::Kind::Paper) e.space = space.layout;
        e.working = {WorkingEntry{Handle{0x10}, copy1}, WorkingEntry{std::nullopt, drawn},
                     WorkingEntry{Handle{0x11}, copy2}};
        e.removed = {RemovedEntry{placeholder, Handle{0x12}}};
        e.was_visible = was_visible;
        d.refedit = e;
    }
};

TEST(Committed, WithoutAnOpenEditIsTheDrawingItself) {
    const Drawing d = Drawing::bare();
    const plinwark_doc::Committed c = plinwark_doc::committed(d);
    EXPECT_TRUE(c.is_borrowed());
    EXPECT_EQ(&c.get(), &d);
}

TEST(Committed, DiscardsTheOpenEditOnACopy) {
    for (const Space& space : {Space::model(), Space::paper("Layout2")}) {
        const Fixture f(space);
        const Drawing before = f.d;
        const plinwark_doc::Committed c = plinwark_doc::committed(f.d);
        ASSERT_FALSE(c.is_borrowed());
        const Drawing& saved = *c;

        EXPECT_EQ(saved.entity(f.copy1), nullptr);
        EXPECT_EQ(saved.entity(f.copy2), nullptr);
        EXPECT_EQ(saved.entity(f.placeholder), nullptr);
        ASSERT_NE(saved.entity(f.drawn), nullptr);
        ASSERT_NE(saved.entity(f.unrelated), nullptr);
        ASSERT_NE(saved.entity(f.reference), nullptr);
        EXPECT_TRUE((*saved.entity(f.reference))->common.visible);
        EXPECT_EQ(saved.space_of(f.reference), space);
        EXPECT_FALSE(saved.refedit.has_value());
        EXPECT_EQ(saved.blocks, before.blocks);

        // The drawing it was called on still has its edit open.
        EXPECT_EQ(f.d, before);
        EXPECT_TRUE(f.d.refedit.has_value());
        EXPECT_FALSE((*f.d.entity(f.reference))->common.visible);
        EXPECT_NE(f.d.entity(f.copy1), nullptr);
    }
}

TEST(EndRefeditDiscard, SkipsWhatIsGoneAndKeepsAnInvisibleReferenceInvisible) {
    Fixture f(Space::model(), /*was_visible=*/false);
    // The user erased a working copy during the edit.
    ASSERT_TRUE(f.d.remove_entity(f.copy2).has_value());
    const RefEdit edit = *f.d.refedit;
    plinwark_doc::end_refedit_discard(f.d, edit);
    EXPECT_EQ(f.d.entity(f.copy1), nullptr);
    EXPECT_NE(f.d.entity(f.drawn), nullptr);
    EXPECT_FALSE((*f.d.entity(f.reference))->common.visible);
    EXPECT_FALSE(f.d.refedit.has_value());
}

TEST(EndRefeditDiscard, ReadsOnlyThePassedRecord) {
    Fixture f(Space::model());
    // Passing the drawing's own record is safe even though it is cleared.
    plinwark_doc::end_refedit_discard(f.d, *f.d.refedit);
    EXPECT_FALSE(f.d.refedit.has_value());
    EXPECT_EQ(f.d.entity(f.placeholder), nullptr);

    // Another record, with a reference that no longer exists: its entries
    // are removed and nothing else happens.
    Fixture g(Space::model());
    RefEdit other;
    other.reference = Handle{0xFFFFF};
    other.working = {WorkingEntry{Handle{0x10}, g.copy1}};
    const std::uint64_t count = g.d.model.len();
    plinwark_doc::end_refedit_discard(g.d, other);
    EXPECT_EQ(g.d.model.len(), count - 1);
    EXPECT_EQ(g.d.entity(g.copy1), nullptr);
    EXPECT_NE(g.d.entity(g.placeholder), nullptr);
    EXPECT_FALSE((*g.d.entity(g.reference))->common.visible);
    EXPECT_FALSE(g.d.refedit.has_value());
}

}  // namespace

}  // namespace refedit_ops_test
