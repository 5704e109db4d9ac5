#include "plinwark_engine/doc_state.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "plinwark_engine/environment.hpp"
#include "plinwark_engine/persistence.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace doc_state_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
using plinwark_support::make_shared_value;

pd::Handle add_viewport(pd::Drawing& d, const std::string& layout, bool locked) {
    pd::entity::Viewport vp;
    vp.center = {100.0, 50.0, 0.0};
    vp.width = 80.0;
    vp.height = 40.0;
    vp.viewCenter = {10.0, 20.0};
    vp.viewHeight = 200.0;
    vp.locked = locked;
    return d.add(pd::Space::paper(layout), pd::Common{}, pd::EntityKind{vp}).value();
}

const pd::entity::Viewport& viewport_of(const pe::DocState& doc, pd::Handle h) {
    return *(*doc.drawing->space(doc.space)->get(h))->kind.get_if<pd::entity::KindId::Viewport>();
}

void expect_view_near(const pe::View& a, const pe::View& b) {
    EXPECT_NEAR(a.center.x, b.center.x, 1e-9);
    EXPECT_NEAR(a.center.y, b.center.y, 1e-9);
    EXPECT_NEAR(a.height, b.height, 1e-9);
}

TEST(DocState, NewDocumentStartsCleanInModelSpace) {
    pe::Environment env;
    pd::Drawing d = pd::Drawing::bare();
    d.solids.next_id = 7;
    auto doc = pe::DocState::create(env, d, "Drawing1", std::nullopt);
    EXPECT_EQ(doc.revision, 1u);
    EXPECT_TRUE(doc.undo.empty());
    EXPECT_TRUE(doc.redo.empty());
    EXPECT_TRUE(doc.view_history.empty());
    EXPECT_EQ(doc.space, pd::Space::model());
    EXPECT_FALSE(doc.active_vp);
    EXPECT_EQ(doc.view(), (pe::View{{6.0, 4.5}, 10.0}));
    EXPECT_TRUE(ptr_eq(doc.drawing, doc.saved));
    EXPECT_EQ(doc.solid_ids.value(), 7u);
    EXPECT_EQ(pe::undoctl_value(doc.undo_ctl), 53);

    auto next = pe::DocState::create(env, pd::Drawing::bare(), "Drawing2", std::nullopt);
    EXPECT_EQ(next.uid, doc.uid + 1);
}

TEST(DocState, MeshFrontiersAtCreation) {
    pe::Environment env;
    pd::Drawing d = pd::Drawing::bare();
    auto body = [](std::uint64_t id, std::uint64_t next) {
        pd::mesh::MeshBody b;
        b.id = id;
        b.name = "m";
        b.geometry = make_shared_value<pd::mesh::MeshGeometry>(pd::mesh::MeshGeometry{{}, {}, next});
        return make_shared_value<pd::mesh::MeshBody>(std::move(b));
    };
    d.meshes.bodies = {body(1, 5), body(2, 0), body(1, 9)};
    d.meshes.next_id = 3;
    auto doc = pe::DocState::create(env, d, "m", std::nullopt);
    ASSERT_TRUE(doc.mesh_ids);
    EXPECT_EQ(doc.mesh_ids->value(), 3u);
    ASSERT_EQ(doc.mesh_element_ids.size(), 1u);         // body 2 has none
    EXPECT_EQ(doc.mesh_element_ids.at(1).value(), 9u);  // equal ids keep the last

    pd::Drawing z = pd::Drawing::bare();
    z.meshes.next_id = 0;
    EXPECT_FALSE(pe::DocState::create(env, z, "z", std::nullopt).mesh_ids);
}

TEST(DocState, SummaryEntry) {
    pe::Environment env;
    pd::Drawing d = pd::Drawing::bare();
    ASSERT_TRUE(d.add(pd::Space::model(), pd::Common{}, pd::EntityKind{pd::entity::Line{}}));
    ASSERT_TRUE(d.add(pd::Space::paper("Layout1"), pd::Common{}, pd::EntityKind{pd::entity::Line{}}));
    auto doc = pe::DocState::create(env, d, "part.dxf", std::filesystem::path("/tmp/part.dxf"));

    auto e = pe::summary_entry(doc, 1, 0);
    ASSERT_TRUE(e.is_object());
    const char* keys[] = {"index", "title", "path", "dirty", "entities", "solids", "active", "revision", "blockEditor"};
    ASSERT_EQ(e.as_object().size(), std::size(keys));
    for (const char* k : keys) EXPECT_NE(e.find(k), nullptr) << k;
    EXPECT_EQ(e.find("index")->as_uint(), 1u);
    EXPECT_EQ(e.find("title")->as_string(), "part.dxf");
    EXPECT_EQ(e.find("path")->as_string(), "/tmp/part.dxf");
    EXPECT_FALSE(e.find("dirty")->as_bool());
    EXPECT_EQ(e.find("entities")->as_uint(), 2u);
    EXPECT_EQ(e.find("solids")->as_uint(), 0u);
    EXPECT_FALSE(e.find("active")->as_bool());
    EXPECT_EQ(e.find("revision")->as_uint(), 1u);
    EXPECT_TRUE(e.find("blockEditor")->is_null());

    // One committed change.
    pe::push_undo(doc, pe::Snapshot{"line", {}, doc.drawing});
    (void)doc.drawing.make_mut();
    doc.revision += 1;
    e = pe::summary_entry(doc, 0, 0);
    EXPECT_TRUE(e.find("dirty")->as_bool());
    EXPECT_TRUE(e.find("active")->as_bool());
    EXPECT_EQ(e.find("revision")->as_uint(), 2u);

    auto plain = pe::DocState::create(env, pd::Drawing::bare(), "Drawing3", std::nullopt);
    EXPECT_TRUE(pe::summary_entry(plain, 0, 0).find("path")->is_null());
}

TEST(DocState, SummaryWithBlockEditor) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    auto outer = std::make_unique<pe::DocState>(doc);
    pe::BlockEdit be;
    be.name = "BOLT";
    be.outer = std::move(outer);
    be.baseline = make_shared_value<pd::Drawing>(pd::Drawing::bare());
    doc.drawing = be.baseline;
    doc.block_edit = std::move(be);

    auto e = pe::summary_entry(doc, 0, 0);
    EXPECT_EQ(e.find("blockEditor")->as_string(), "BOLT");
    EXPECT_FALSE(e.find("dirty")->as_bool());
    (void)doc.drawing.make_mut();
    EXPECT_TRUE(pe::summary_entry(doc, 0, 0).find("dirty")->as_bool());

    // Copying the document copies the outer document and shares its drawing.
    pe::DocState copy = doc;
    ASSERT_TRUE(copy.block_edit && copy.block_edit->outer);
    EXPECT_NE(copy.block_edit->outer.get(), doc.block_edit->outer.get());
    EXPECT_TRUE(ptr_eq(copy.block_edit->outer->drawing, doc.block_edit->outer->drawing));
}

TEST(DocStateView, InvalidViewsAreRefused) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    const pe::View bad[] = {
        {{NAN, 0.0}, 1.0}, {{0.0, INFINITY}, 1.0}, {{0.0, 0.0}, 1e-12}, {{0.0, 0.0}, -1.0}, {{0.0, 0.0}, NAN}};
    for (const auto& v : bad) {
        EXPECT_FALSE(doc.set_view(v));
        doc.set_view_quiet(v);
    }
    EXPECT_TRUE(doc.views.empty());
    EXPECT_TRUE(doc.view_history.empty());
}

TEST(DocStateView, HistoryKeepsFiftyDistinctChanges) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    ASSERT_TRUE(doc.store_view({{0.0, 0.0}, 1.0}));
    EXPECT_TRUE(doc.set_view({{0.0, 0.0}, 1.0}));  // same view: no history
    EXPECT_TRUE(doc.view_history.empty());
    for (int i = 1; i <= 51; ++i) ASSERT_TRUE(doc.set_view({{static_cast<double>(i), 0.0}, 1.0}));
    ASSERT_EQ(doc.view_history.size(), pe::VIEW_HISTORY_LIMIT);
    EXPECT_EQ(doc.view_history.front().center.x, 1.0);  // the view 0 is gone
    EXPECT_EQ(doc.view_history.back().center.x, 50.0);
    EXPECT_EQ(doc.view().center.x, 51.0);

    doc.set_view_quiet({{99.0, 0.0}, 2.0});
    EXPECT_EQ(doc.view_history.size(), pe::VIEW_HISTORY_LIMIT);
    EXPECT_EQ(doc.view(), (pe::View{{99.0, 0.0}, 2.0}));
}

TEST(DocStateView, ViewsArePerSpace) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    ASSERT_TRUE(doc.set_view({{1.0, 2.0}, 3.0}));
    doc.space = pd::Space::paper("Layout1");
    EXPECT_EQ(doc.view(), pe::DEFAULT_VIEW);
    doc.space = pd::Space::paper("layout1");  // names match exactly
    EXPECT_EQ(doc.view(), pe::DEFAULT_VIEW);
    doc.space = pd::Space::model();
    EXPECT_EQ(doc.view(), (pe::View{{1.0, 2.0}, 3.0}));
}

TEST(DocStateView, UnlockedViewportTakesTheView) {
    pe::Environment env;
    pd::Drawing d = pd::Drawing::bare();
    const pd::Handle h = add_viewport(d, "Layout1", false);
    auto doc = pe::DocState::create(env, d, "d", std::nullopt);
    doc.space = pd::Space::paper("Layout1");
    doc.put_paper_view({{120.0, 60.0}, 100.0});
    doc.active_vp = h;
    auto before = doc.drawing;

    // Mapping through the viewport: e = 200 / 40 = 5.
    expect_view_near(doc.view(), {{10.0 + 5 * 20.0, 20.0 + 5 * 10.0}, 500.0});
    EXPECT_EQ(doc.edit_space(), std::nullopt);

    const pe::View v{{-3.0, 7.5}, 42.0};
    ASSERT_TRUE(doc.set_view(v));
    expect_view_near(doc.view(), v);
    EXPECT_FALSE(ptr_eq(before, doc.drawing));
    const auto& vp = viewport_of(doc, h);
    EXPECT_NE(vp.viewHeight, 200.0);
    EXPECT_EQ(doc.views.size(), 1u);
    EXPECT_EQ(doc.views[0].second, (pe::View{{120.0, 60.0}, 100.0}));  // paper view untouched
    // The earlier snapshot still shows the old viewport.
    EXPECT_EQ((*before->space(doc.space)->get(h))->kind.get_if<pd::entity::KindId::Viewport>()->viewHeight, 200.0);

    EXPECT_DOUBLE_EQ(doc.zoom_aspect(1.5), 2.0);
    expect_view_near(doc.zoom_frame(), {vp.viewCenter, vp.viewHeight});
    ASSERT_TRUE(doc.set_zoom_frame({{1.0, 1.0}, 10.0}));
    expect_view_near(doc.zoom_frame(), {{1.0, 1.0}, 10.0});
}

TEST(DocStateView, LockedViewportMovesThePaper) {
    pe::Environment env;
    pd::Drawing d = pd::Drawing::bare();
    const pd::Handle h = add_viewport(d, "Layout1", true);
    auto doc = pe::DocState::create(env, d, "d", std::nullopt);
    doc.space = pd::Space::paper("Layout1");
    doc.active_vp = h;
    auto before = doc.drawing;

    const pe::View v{{30.0, 40.0}, 50.0};
    ASSERT_TRUE(doc.set_view(v));
    EXPECT_TRUE(ptr_eq(before, doc.drawing));  // the viewport is unchanged
    ASSERT_EQ(doc.views.size(), 1u);
    EXPECT_EQ(doc.views[0].first, pd::Space::paper("Layout1"));
    // f = 5: paper centre Vc + (Wc - Mc) / f, height Wh / f.
    expect_view_near(doc.views[0].second, {{100.0 + 20.0 / 5, 50.0 + 20.0 / 5}, 10.0});
    expect_view_near(doc.view(), v);
    EXPECT_DOUBLE_EQ(doc.zoom_aspect(1.5), 1.5);
}

TEST(DocStateView, StaleViewportActsAsNone) {
    pe::Environment env;
    pd::Drawing d = pd::Drawing::bare();
    const pd::Handle line =
        d.add(pd::Space::paper("Layout1"), pd::Common{}, pd::EntityKind{pd::entity::Line{}}).value();
    pd::entity::Viewport flat;
    flat.height = 0.0;
    flat.viewHeight = 1.0;
    const pd::Handle degenerate = d.add(pd::Space::paper("Layout1"), pd::Common{}, pd::EntityKind{flat}).value();
    auto doc = pe::DocState::create(env, d, "d", std::nullopt);
    doc.space = pd::Space::paper("Layout1");
    for (pd::Handle h : {line, degenerate, pd::Handle(0xFFFF)}) {
        doc.active_vp = h;
        EXPECT_FALSE(doc.active_viewport());
        EXPECT_EQ(doc.edit_space(), "Layout1");
        EXPECT_EQ(doc.zoom_aspect(0.75), 0.75);
    }
    doc.space = pd::Space::paper("NoSuchLayout");
    EXPECT_FALSE(doc.active_viewport());
}

TEST(DocState, FollowLayout) {
    pe::Environment env;
    pd::Drawing renamed = pd::Drawing::bare();
    ASSERT_GE(renamed.layouts.size(), 1u);
    const pd::Drawing original = renamed;
    renamed.layouts[0].name = "Front";

    // Undoing a rename: the current layout "Front" disappears, "Layout1"
    // with the same tab order comes back.
    auto doc = pe::DocState::create(env, renamed, "d", std::nullopt);
    doc.space = pd::Space::paper("Front");
    ASSERT_TRUE(doc.set_view({{5.0, 5.0}, 7.0}));
    const auto previous = doc.drawing->layouts;
    doc.drawing = make_shared_value<pd::Drawing>(original);
    doc.follow_layout(previous);
    EXPECT_EQ(doc.space, pd::Space::paper(original.layouts[0].name));
    EXPECT_EQ(doc.view(), (pe::View{{5.0, 5.0}, 7.0}));

    // Undoing a layout creation returns to model space.
    pd::Drawing created = original;
    created.layouts.push_back(pd::tables::Layout::make("Extra", 99));
    auto doc2 = pe::DocState::create(env, created, "d", std::nullopt);
    doc2.space = pd::Space::paper("Extra");
    doc2.active_vp = pd::Handle(0x40);
    const auto previous2 = doc2.drawing->layouts;
    doc2.drawing = make_shared_value<pd::Drawing>(original);
    doc2.follow_layout(previous2);
    EXPECT_EQ(doc2.space, pd::Space::model());
    EXPECT_FALSE(doc2.active_vp);

    // A layout that still exists keeps the space.
    auto doc3 = pe::DocState::create(env, original, "d", std::nullopt);
    doc3.space = pd::Space::paper(original.layouts[0].name);
    doc3.follow_layout({});
    EXPECT_EQ(doc3.space, pd::Space::paper(original.layouts[0].name));
}

TEST(DocState, EditContextCopiesThreeMembers) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    doc.space = pd::Space::paper("Layout2");
    doc.active_vp = pd::Handle(0x2A);
    doc.revision = 9;
    const auto ctx = pe::persistence::EditContext::from(doc);
    EXPECT_EQ(ctx.space, pd::Space::paper("Layout2"));
    EXPECT_EQ(ctx.active_vp, pd::Handle(0x2A));
    EXPECT_EQ(ctx.revision, 9u);
}

}  // namespace

}  // namespace doc_state_test
