#include "plinwark_doc/refedit.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

// The file's own helpers and tests, apart from the other test files built with it.
namespace refedit_test {

namespace {

using plinwark_doc::entity::Common;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_doc::refedit::RefEdit;
using plinwark_doc::refedit::RemovedEntry;
using plinwark_doc::refedit::WorkingEntry;
using plinwark_geom::Mat3;
using plinwark_geom::Vec3;

RefEdit open_edit() {
    RefEdit e;
    e.block = "DOOR";
    e.reference = Handle{0x40};
    e.space = "Layout1";
    e.transform = Mat3{2.0, 0.0, 0.0, 2.0, 10.0, 20.0};
    e.working = {WorkingEntry{Handle{0x11}, Handle{0x50}}, WorkingEntry{std::nullopt, Handle{0x51}}};
    e.removed = {RemovedEntry{Handle{0x52}, Handle{0x12}}};
    e.removed_copies = {Entity{Handle{0x13}, Common{}, EntityKind{Line{Vec3{0, 0, 0}, Vec3{1, 1, 0}}}}};
    e.was_visible = true;
    return e;
}

TEST(RefEdit, CopiesCompareEqualUntilAMemberChanges) {
    const RefEdit a = open_edit();
    EXPECT_EQ(a, RefEdit(a));

    RefEdit b = a;
    b.transform.e = 10.5;
    EXPECT_NE(a, b);

    RefEdit nan = a;
    nan.transform.f = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, RefEdit(nan));  // a NaN makes a record unequal to its copy

    RefEdit model = a;
    model.space.reset();
    EXPECT_NE(a, model);

    RefEdit origin = a;
    origin.working[1].origin = Handle{0};  // present zero differs from none
    EXPECT_NE(a, origin);

    RefEdit copies = a;
    copies.removed_copies[0].common.layer = "X";
    EXPECT_NE(a, copies);

    RefEdit visible = a;
    visible.was_visible = false;
    EXPECT_NE(a, visible);
}

TEST(RefEdit, CopiesAreIndependent) {
    const RefEdit a = open_edit();
    RefEdit b = a;
    b.working.push_back(WorkingEntry{std::nullopt, Handle{0x60}});
    b.removed_copies.clear();
    EXPECT_EQ(a.working.size(), 2U);
    EXPECT_EQ(a.removed_copies.size(), 1U);
    EXPECT_EQ(a, open_edit());
}

}  // namespace

}  // namespace refedit_test
