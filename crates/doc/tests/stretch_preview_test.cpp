#include <gtest/gtest.h>

#include "plinwark_doc/stretch_preview.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace stretch_preview_test {

using plinwark_doc::Drawing;
using plinwark_doc::Space;
using plinwark_doc::stretch_preview;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Line;
using plinwark_geom::Bounds2;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;

TEST(StretchPreview, MovesWholeStretchesTheRestAndLeavesTheDrawing) {
    Drawing d = Drawing::bare();
    const Handle a = *d.add(Space::model(), Common{}, EntityKind{Line{Vec3{0, 0, 0}, Vec3{1, 0, 0}}});
    const Handle b = *d.add(Space::paper("Layout1"), Common{}, EntityKind{Line{Vec3{5, 5, 0}, Vec3{6, 5, 0}}});
    const Drawing before = d;

    // A stand-in stretch routine that moves a line's end point by the
    // displacement when it lies in the window.
    auto stretch = [](EntityKind& k, const Bounds2& w, Vec2 delta) {
        Line* l = std::get_if<Line>(&static_cast<plinwark_doc::entity::KindVariant&>(k));
        if (l != nullptr && l->b.x >= w.min.x && l->b.x <= w.max.x && l->b.y >= w.min.y && l->b.y <= w.max.y) {
            l->b.x += delta.x;
            l->b.y += delta.y;
        }
    };
    const Handle selected[] = {a, Handle{999}, b};
    const auto out = stretch_preview(d, selected, {a}, Bounds2{{5.5, 4}, {7, 6}}, Vec2{1, 1}, Vec2{3, 2}, stretch);
    ASSERT_EQ(out.size(), 2u);  // the unknown handle is skipped
    EXPECT_EQ(out[0], (EntityKind{Line{Vec3{2, 1, 0}, Vec3{3, 1, 0}}}));
    EXPECT_EQ(out[1], (EntityKind{Line{Vec3{5, 5, 0}, Vec3{8, 6, 0}}}));
    EXPECT_EQ(d, before);

    // At most 500 handles are previewed.
    std::vector<Handle> many(600, a);
    EXPECT_EQ(stretch_preview(d, many, {a}, Bounds2{}, Vec2{}, Vec2{}, stretch).size(), 500u);
}

}  // namespace stretch_preview_test
