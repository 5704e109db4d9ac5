#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/shared.hpp"
#include "plinwark_support/json.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace session_docs_test {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace json = plinwark_support::json;
using pe::testing::add_line;
using pe::testing::session_with_drawing;
using plinwark_doc::header::HVal;
using plinwark_geom::Vec2;

namespace {

const pe::EngineError CAPTURE_REFUSAL = pe::EngineError::not_available(
    "capture.delivery", "Adding scan\u2026 Please wait before editing, saving or closing.");

pd::Drawing drawing_with_line(Vec2 a, Vec2 b) {
    pd::Drawing d = pd::Drawing::new_metric();
    auto h =
        d.add(pd::Space::model(), pd::Common{}, pd::EntityKind{pd::entity::Line{{a.x, a.y, 0.0}, {b.x, b.y, 0.0}}});
    EXPECT_TRUE(h.has_value());
    return d;
}

// A layout "Layout1" whose paper space holds one usable viewport; answers
// the viewport's handle.
pd::Handle add_layout_with_viewport(pe::Session& s, bool locked = false) {
    auto d = s.doc_mut();
    EXPECT_TRUE(d.has_value());
    (*d)->layouts.push_back(pd::tables::Layout::make("Layout1", 1));
    pd::entity::Viewport vp;
    vp.center = {5.0, 5.0, 0.0};
    vp.width = 10.0;
    vp.height = 5.0;
    vp.viewCenter = {100.0, 100.0};
    vp.viewHeight = 50.0;
    vp.locked = locked;
    auto h = (*d)->add(pd::Space::paper("Layout1"), pd::Common{}, pd::EntityKind{vp});
    EXPECT_TRUE(h.has_value());
    return h.value_or(pd::Handle{});
}

std::size_t model_count(const pe::Session& s) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : s.drawing()->model) ++n;
    return n;
}

}  // namespace

// ---------------------------------------------------------------- documents

TEST(SessionDocuments, ANewSessionHasNoDocumentAndSaysSoInItsSummary) {
    auto s = pe::Session::empty();
    EXPECT_TRUE(s.documents().empty());
    EXPECT_EQ(s.active_doc(), nullptr);
    json::Value sum = s.summary();
    ASSERT_TRUE(sum.is_object());
    EXPECT_EQ(sum.as_object().size(), 5U);
    EXPECT_TRUE(sum.find("documents")->as_array().empty());
    EXPECT_TRUE(sum.find("selection")->as_array().empty());
    EXPECT_TRUE(sum.find("running")->is_null());
    EXPECT_EQ(sum.find("prompt")->as_string(), "Command:");
    EXPECT_EQ(*sum.find("settings"), pe::Settings{}.to_json());
}

TEST(SessionDocuments, NewDrawingsAreNumberedAndOpenedFilesDoNotCount) {
    auto s = pe::Session::empty();
    EXPECT_EQ(s.new_drawing(true), 0U);
    EXPECT_EQ(s.new_drawing(false), 1U);
    ASSERT_TRUE(s.close(0).value());
    ASSERT_TRUE(s.close(0).value());
    EXPECT_EQ(s.open_drawing(pd::Drawing::new_metric(), "part.dxf", std::filesystem::path("/tmp/part.dxf")), 0U);
    EXPECT_EQ(s.new_drawing(true), 1U);
    ASSERT_EQ(s.documents().size(), 2U);
    EXPECT_EQ(s.documents()[0].name, "part.dxf");
    EXPECT_EQ(s.documents()[0].path, std::filesystem::path("/tmp/part.dxf"));
    EXPECT_EQ(s.documents()[1].name, "Drawing3");
    EXPECT_FALSE(s.documents()[1].path.has_value());
    EXPECT_EQ(s.active_index(), 1U);
}

TEST(SessionDocuments, NewDrawingsStartWithTheirSheetView) {
    auto s = pe::Session::empty();
    s.new_drawing(true);
    EXPECT_EQ(s.active_doc()->view(), (pe::View{{210.0, 148.5}, 297.0}));
    EXPECT_EQ(s.drawing()->header, pd::Drawing::new_metric().header);
    s.new_drawing(false);
    EXPECT_EQ(s.active_doc()->view(), (pe::View{{6.0, 4.5}, 10.0}));
    EXPECT_EQ(s.active_doc()->views.size(), 1U);
    EXPECT_EQ(s.drawing()->header, pd::header::Header::imperial());
}

TEST(SessionDocuments, OpeningFitsTheModelViewToTheExtents) {
    auto s = pe::Session::empty();
    s.open_drawing(drawing_with_line({0.0, 0.0}, {100.0, 10.0}), "wide", std::nullopt);
    pe::View v = s.active_doc()->view();
    EXPECT_DOUBLE_EQ(v.center.x, 50.0);
    EXPECT_DOUBLE_EQ(v.center.y, 5.0);
    EXPECT_NEAR(v.height, 100.0 * 800.0 / 1200.0 * 1.1, 1e-9);

    s.open_drawing(drawing_with_line({-4.0, 0.0}, {6.0, 20.0}), "tall", std::nullopt);
    v = s.active_doc()->view();
    EXPECT_DOUBLE_EQ(v.center.x, 1.0);
    EXPECT_DOUBLE_EQ(v.center.y, 10.0);
    EXPECT_NEAR(v.height, 22.0, 1e-12);

    // A single point: the height is kept at its minimum.
    s.open_drawing(drawing_with_line({3.0, 3.0}, {3.0, 3.0}), "dot", std::nullopt);
    EXPECT_EQ(s.active_doc()->view(), (pe::View{{3.0, 3.0}, 1e-6}));

    s.open_drawing(pd::Drawing::new_metric(), "empty", std::nullopt);
    EXPECT_TRUE(s.active_doc()->views.empty());
    EXPECT_EQ(s.active_doc()->revision, 1U);
}

TEST(SessionDocuments, CloseAndActivateKeepTheActiveIndexOnTheSameDocument) {
    auto s = pe::Session::empty();
    s.new_drawing(true);
    s.new_drawing(true);
    s.new_drawing(true);
    EXPECT_TRUE(s.activate(1));
    EXPECT_FALSE(s.activate(3));
    EXPECT_EQ(s.active_index(), 1U);
    ASSERT_TRUE(s.close(0).value());
    EXPECT_EQ(s.active_doc()->name, "Drawing2");
    EXPECT_FALSE(s.close(5).value());
    ASSERT_TRUE(s.close(0).value());
    EXPECT_EQ(s.active_doc()->name, "Drawing3");
    ASSERT_TRUE(s.close(0).value());
    EXPECT_EQ(s.active_doc(), nullptr);
    EXPECT_EQ(s.active_index(), 0U);
}

TEST(SessionDocuments, WithoutADocumentEveryDocumentOperationSaysSo) {
    auto s = pe::Session::empty();
    EXPECT_EQ(s.state_mut().error(), pe::EngineError::no_document());
    EXPECT_EQ(s.doc_mut().error(), pe::EngineError::no_document());
    EXPECT_EQ(s.add_entity(pd::EntityKind{pd::entity::Point{}}).error(), pe::EngineError::no_document());
    EXPECT_EQ(s.undo().error(), pe::EngineError::no_document());
    EXPECT_EQ(s.redo().error(), pe::EngineError::no_document());
    EXPECT_EQ(s.zoom_extents().error(), pe::EngineError::no_document());
    EXPECT_EQ(s.zoom_limits().error(), pe::EngineError::no_document());
    EXPECT_EQ(s.zoom_about({0.0, 0.0}, 2.0).error(), pe::EngineError::no_document());
    EXPECT_FALSE(s.space().has_value());
    EXPECT_FALSE(s.layout_space().has_value());
    EXPECT_TRUE(s.selection().empty());
    s.set_selection({pd::Handle{1}});
    s.remember_selection({pd::Handle{1}});
    s.touch();
    EXPECT_EQ(s.angle_settings(), pe::units::AngleSettings{});
    EXPECT_EQ(s.current_common(), pd::Common{});
    EXPECT_DOUBLE_EQ(s.pixel_size(), 0.0125);
}

TEST(SessionDocuments, TouchRaisesTheRevision) {
    auto s = session_with_drawing();
    EXPECT_EQ(s.active_doc()->revision, 1U);
    s.touch();
    EXPECT_EQ(s.active_doc()->revision, 2U);
}

TEST(SessionDocuments, DocMutCopiesASharedDrawingAndMakesTheDocumentDirty) {
    auto s = session_with_drawing();
    plinwark_support::Shared<pd::Drawing> held = s.active_doc()->drawing;
    EXPECT_TRUE(ptr_eq(s.active_doc()->drawing, s.active_doc()->saved));
    EXPECT_FALSE(s.summary().find("documents")->as_array()[0].find("dirty")->as_bool());
    auto d = s.doc_mut();
    ASSERT_TRUE(d.has_value());
    (*d)->header.set_str("CLAYER", "Walls");
    EXPECT_NE(held->header.str("CLAYER", ""), "Walls");
    EXPECT_EQ(s.drawing()->header.str("CLAYER", ""), "Walls");
    EXPECT_FALSE(ptr_eq(s.active_doc()->drawing, s.active_doc()->saved));
    EXPECT_TRUE(s.summary().find("documents")->as_array()[0].find("dirty")->as_bool());
    // A drawing nobody else holds is written in place.
    const pd::Drawing* first = s.drawing();
    held = s.active_doc()->saved;  // drop the old copy, keep only the saved one
    ASSERT_TRUE(s.doc_mut().has_value());
    EXPECT_EQ(s.drawing(), first);
}

TEST(SessionDocuments, SpaceFollowsTheLayoutUnlessAViewportIsActive) {
    auto s = session_with_drawing();
    pd::Handle vp = add_layout_with_viewport(s);
    pe::DocState* doc = s.state_mut().value();
    doc->space = pd::Space::paper("Layout1");
    EXPECT_EQ(s.space(), "Layout1");
    EXPECT_EQ(s.layout_space(), "Layout1");

    doc->active_vp = vp;
    EXPECT_FALSE(s.space().has_value());
    EXPECT_EQ(s.layout_space(), "Layout1");
    // New entities go through the viewport into model space.
    std::size_t before = model_count(s);
    pd::Handle h = add_line(s, {0.0, 0.0}, {1.0, 1.0});
    EXPECT_EQ(model_count(s), before + 1);
    EXPECT_EQ(s.drawing()->space_of(h), pd::Space::model());

    doc = s.state_mut().value();
    doc->active_vp.reset();
    h = add_line(s, {0.0, 0.0}, {1.0, 1.0});
    EXPECT_EQ(s.drawing()->space_of(h), pd::Space::paper("Layout1"));
}

TEST(SessionDocuments, AFailedOpenClosesTheTabsItAdded) {
    auto s = session_with_drawing();
    auto r = s.finish_open([](pe::Session& session) -> pe::Session::OpenResult {
        session.open_drawing(pd::Drawing::new_metric(), "half", std::nullopt);
        throw std::runtime_error("reader broke");
    });
    EXPECT_EQ(r.error(), pe::EngineError::internal("open", "panic"));
    EXPECT_EQ(s.documents().size(), 1U);
    EXPECT_EQ(s.active_index(), 0U);

    // An opener that answers an error keeps what it did.
    r = s.finish_open([](pe::Session& session) -> pe::Session::OpenResult {
        session.open_drawing(pd::Drawing::new_metric(), "kept", std::nullopt);
        return std::unexpected(pe::EngineError::message("notes"));
    });
    EXPECT_EQ(r.error(), pe::EngineError::message("notes"));
    EXPECT_EQ(s.documents().size(), 2U);

    r = s.finish_open([](pe::Session&) -> pe::Session::OpenResult { return json::Value("done"); });
    EXPECT_EQ(r.value(), json::Value("done"));
}

TEST(SessionDocuments, WhileAScanIsBeingAddedNothingChanges) {
    auto s = session_with_drawing();
    pd::Handle h = add_line(s, {0.0, 0.0}, {1.0, 0.0});
    auto* doc = s.state_mut().value();
    pe::push_undo(*doc, pe::Snapshot{"Line", {}, doc->drawing});
    s.capture_runtime_mut().reservation = pe::CaptureReservation{};
    plinwark_support::Shared<pd::Drawing> before = s.active_doc()->drawing;

    EXPECT_EQ(s.new_drawing(true), 0U);
    EXPECT_EQ(s.history().back(), "Adding scan\u2026 Please wait before changing drawings.");
    EXPECT_EQ(s.open_drawing(pd::Drawing::new_metric(), "x", std::nullopt), 0U);
    EXPECT_EQ(s.history().back(), "Adding scan\u2026 Please wait before opening another drawing.");
    EXPECT_EQ(s.documents().size(), 1U);

    EXPECT_EQ(s.doc_mut().error(), CAPTURE_REFUSAL);
    EXPECT_EQ(s.add_entity(pd::EntityKind{pd::entity::Point{}}).error(), CAPTURE_REFUSAL);
    EXPECT_EQ(s.undo().error(), CAPTURE_REFUSAL);
    EXPECT_EQ(s.redo().error(), CAPTURE_REFUSAL);
    EXPECT_EQ(s.close(0).error(), CAPTURE_REFUSAL);
    EXPECT_EQ(s.require_capture_delivery_idle().error(), CAPTURE_REFUSAL);
    bool ran = false;
    auto r = s.finish_open([&](pe::Session&) -> pe::Session::OpenResult {
        ran = true;
        return json::Value();
    });
    EXPECT_EQ(r.error(), CAPTURE_REFUSAL);
    EXPECT_FALSE(ran);

    EXPECT_TRUE(ptr_eq(s.active_doc()->drawing, before));
    EXPECT_EQ(s.active_doc()->undo.size(), 1U);
    EXPECT_TRUE(s.drawing()->entity(h) != nullptr);

    s.capture_runtime_mut() = pe::CaptureRuntime{};
    EXPECT_TRUE(s.require_capture_delivery_idle().has_value());
    EXPECT_EQ(s.new_drawing(true), 1U);
}

// ---------------------------------------------------------------- selection

TEST(SessionSelection, SetSelectionDropsRepeatsAndKeepsTheOrder) {
    auto s = session_with_drawing();
    s.set_selection({pd::Handle{5}, pd::Handle{3}, pd::Handle{5}, pd::Handle{9}, pd::Handle{3}});
    EXPECT_EQ(s.selection(), (std::vector<pd::Handle>{pd::Handle{5}, pd::Handle{3}, pd::Handle{9}}));
    EXPECT_TRUE(s.active_doc()->previous.empty());
    s.remember_selection({pd::Handle{7}});
    EXPECT_EQ(s.active_doc()->previous, (std::vector<pd::Handle>{pd::Handle{7}}));
    EXPECT_EQ(s.selection().size(), 3U);

    json::Value sum = s.summary();
    const auto& sel = sum.find("selection")->as_array();
    ASSERT_EQ(sel.size(), 3U);
    EXPECT_EQ(sel[0].as_string(), "5");
    EXPECT_EQ(sel[2].as_string(), "9");
    const auto& docs = sum.find("documents")->as_array();
    ASSERT_EQ(docs.size(), 1U);
    EXPECT_EQ(docs[0].find("title")->as_string(), "Drawing1");
    EXPECT_TRUE(docs[0].find("active")->as_bool());
}

// ------------------------------------------------------------- new entities

namespace {

struct CommonCase {
    const char* what;
    std::vector<std::pair<const char*, HVal>> vars;
    pd::Common want;
};

pd::Common common_with(void (*edit)(pd::Common&)) {
    pd::Common c;
    edit(c);
    return c;
}

}  // namespace

TEST(SessionNewEntities, CurrentPropertiesComeFromTheHeader) {
    using pd::entity::Lineweight;
    using plinwark_color::Color;
    const std::vector<CommonCase> cases = {
        {"nothing set", {}, pd::Common{}},
        {"CECOLOR 0", {{"CECOLOR", HVal::integer(0)}}, common_with([](pd::Common& c) { c.color = Color::by_block(); })},
        {"CECOLOR 7", {{"CECOLOR", HVal::integer(7)}}, common_with([](pd::Common& c) { c.color = Color::index(7); })},
        {"CECOLOR 256", {{"CECOLOR", HVal::integer(256)}}, pd::Common{}},
        {"CECOLOR 300", {{"CECOLOR", HVal::integer(300)}}, pd::Common{}},
        {"CECOLOR as text", {{"CECOLOR", HVal::str(" 3 ")}}, common_with([](pd::Common& c) {
             c.color = Color::index(3);
         })},
        {"CECOLOR 65537 wraps to 1", {{"CECOLOR", HVal::integer(65537)}}, common_with([](pd::Common& c) {
             c.color = Color::index(1);
         })},
        {"CECOLOR unreadable", {{"CECOLOR", HVal::str("red")}}, pd::Common{}},
        {"CELWEIGHT -3", {{"CELWEIGHT", HVal::integer(-3)}}, common_with([](pd::Common& c) {
             c.lineweight = Lineweight::default_width();
         })},
        {"CELWEIGHT -2", {{"CELWEIGHT", HVal::integer(-2)}}, common_with([](pd::Common& c) {
             c.lineweight = Lineweight::by_block();
         })},
        {"CELWEIGHT -1", {{"CELWEIGHT", HVal::integer(-1)}}, pd::Common{}},
        {"CELWEIGHT 0", {{"CELWEIGHT", HVal::integer(0)}}, common_with([](pd::Common& c) {
             c.lineweight = Lineweight::width(0);
         })},
        {"CELWEIGHT 211", {{"CELWEIGHT", HVal::integer(211)}}, common_with([](pd::Common& c) {
             c.lineweight = Lineweight::width(211);
         })},
        {"CELWEIGHT 212", {{"CELWEIGHT", HVal::integer(212)}}, pd::Common{}},
        {"CELTSCALE text", {{"CELTSCALE", HVal::str(" 2.5 ")}}, common_with([](pd::Common& c) { c.ltscale = 2.5; })},
        {"CELTSCALE integer", {{"CELTSCALE", HVal::integer(3)}}, common_with([](pd::Common& c) { c.ltscale = 3.0; })},
        {"CELTSCALE garbage", {{"CELTSCALE", HVal::str("abc")}}, pd::Common{}},
        {"CELTSCALE infinite", {{"CELTSCALE", HVal::str("inf")}}, pd::Common{}},
        {"names",
         {{"CLAYER", HVal::str("Walls")}, {"CELTYPE", HVal::str("DASHED")}, {"CPLOTSTYLE", HVal::str("Thin")}},
         common_with([](pd::Common& c) {
             c.layer = "Walls";
             c.linetype = "DASHED";
             c.plotStyle = "Thin";
         })},
        {"names that are not text", {{"CLAYER", HVal::integer(5)}, {"CELTYPE", HVal::real(1.0)}}, pd::Common{}},
        // The true colour is only for stored entities.
        {"CECOLOR_RGB ignored", {{"CECOLOR_RGB", HVal::integer(0xFF0000)}}, pd::Common{}},
    };
    for (const auto& c : cases) {
        auto s = session_with_drawing();
        auto d = s.doc_mut().value();
        for (const char* name : {"CLAYER", "CECOLOR", "CELTYPE", "CELWEIGHT", "CELTSCALE", "CPLOTSTYLE"})
            d->header.vars.erase(name);
        for (const auto& [name, value] : c.vars) d->header.set(name, value);
        EXPECT_EQ(s.current_common(), c.want) << c.what;
    }
}

TEST(SessionNewEntities, AddEntityStoresTheCurrentPropertiesAndTheTrueColour) {
    auto s = session_with_drawing();
    auto d = s.doc_mut().value();
    d->header.set("CECOLOR", HVal::integer(7));
    d->header.set("CECOLOR_RGB", HVal::integer(16711680));
    d->header.set_str("CLAYER", "Fresh");
    std::uint64_t seed = d->handseed;
    std::uint64_t revision = s.active_doc()->revision;

    auto h = s.add_entity(pd::EntityKind{pd::entity::Point{}});
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->value, seed);
    const auto* e = s.drawing()->entity(*h);
    ASSERT_TRUE(e != nullptr);
    EXPECT_EQ((*e)->common.color, plinwark_color::Color::true_color({255, 0, 0}));
    EXPECT_EQ((*e)->common.layer, "Fresh");
    EXPECT_TRUE(s.doc_mut().value()->layer_mut("Fresh") != nullptr);
    // Adding records no undo step and leaves the revision to the command.
    EXPECT_TRUE(s.active_doc()->undo.empty());
    EXPECT_EQ(s.active_doc()->revision, revision);

    // A true colour only when the variable holds an integer.
    s.doc_mut().value()->header.set("CECOLOR_RGB", HVal::str("16711680"));
    auto h2 = s.add_entity(pd::EntityKind{pd::entity::Point{}});
    EXPECT_EQ((*s.drawing()->entity(*h2))->common.color, plinwark_color::Color::index(7));
}

TEST(SessionNewEntities, AnUnknownLayoutIsTheDocumentsError) {
    auto s = session_with_drawing();
    s.state_mut().value()->space = pd::Space::paper("Gone");
    auto h = s.add_entity(pd::EntityKind{pd::entity::Point{}});
    ASSERT_FALSE(h.has_value());
    EXPECT_NE(h.error().get<pe::EngineError::Message>(), nullptr);
}

TEST(SessionNewEntities, AngleSettingsComeFromTheHeader) {
    auto s = session_with_drawing();
    auto d = s.doc_mut().value();
    d->header.set("AUNITS", HVal::integer(3));
    d->header.set("ANGDIR", HVal::integer(1));
    d->header.set("ANGBASE", HVal::real(0.5));
    EXPECT_EQ(s.angle_settings(), (pe::units::AngleSettings{3, 0.5, true}));
}

// -------------------------------------------------------------------- zoom

TEST(SessionZoom, ExtentsOfAnEmptySpaceUseTheLimits) {
    auto s = session_with_drawing();
    auto d = s.doc_mut().value();
    d->header.vars.erase("LIMMIN");
    d->header.vars.erase("LIMMAX");
    ASSERT_TRUE(s.zoom_extents().has_value());
    pe::View v = s.active_doc()->view();
    EXPECT_DOUBLE_EQ(v.center.x, 6.0);
    EXPECT_DOUBLE_EQ(v.center.y, 4.5);
    EXPECT_DOUBLE_EQ(v.height, 9.45);
}

TEST(SessionZoom, ExtentsFitTheContent) {
    auto s = session_with_drawing();
    add_line(s, {0.0, 0.0}, {300.0, 10.0});
    ASSERT_TRUE(s.zoom_extents().has_value());
    pe::View v = s.active_doc()->view();
    EXPECT_DOUBLE_EQ(v.center.x, 150.0);
    EXPECT_DOUBLE_EQ(v.center.y, 5.0);
    EXPECT_DOUBLE_EQ(v.height, 200.0 * 1.05);
    // ZOOM Extents is a view change that ZOOM Previous can go back from.
    EXPECT_EQ(s.active_doc()->view_history.size(), 1U);

    // Content of no size: the least height about that point.
    auto t = session_with_drawing();
    add_line(t, {7.0, -2.0}, {7.0, -2.0});
    ASSERT_TRUE(t.zoom_extents().has_value());
    EXPECT_EQ(t.active_doc()->view(), (pe::View{{7.0, -2.0}, 1e-6 * 1.05}));
}

TEST(SessionZoom, ZoomAboutScalesTheViewAroundThePoint) {
    auto s = session_with_drawing();
    s.state_mut().value()->store_view(pe::View{{0.0, 0.0}, 100.0});
    ASSERT_TRUE(s.zoom_about({10.0, 0.0}, 2.0).has_value());
    EXPECT_EQ(s.active_doc()->view(), (pe::View{{5.0, 0.0}, 50.0}));
    EXPECT_TRUE(s.active_doc()->view_history.empty());

    ASSERT_TRUE(s.zoom_about({0.0, 0.0}, 1e-20).has_value());
    EXPECT_DOUBLE_EQ(s.active_doc()->view().height, 1e12);
    ASSERT_TRUE(s.zoom_about({0.0, 0.0}, 1e30).has_value());
    EXPECT_DOUBLE_EQ(s.active_doc()->view().height, 1e-9);

    pe::View before = s.active_doc()->view();
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_TRUE(s.zoom_about({1.0, 1.0}, bad).has_value());
        EXPECT_EQ(s.active_doc()->view(), before);
    }
    auto empty = pe::Session::empty();
    EXPECT_TRUE(empty.zoom_about({0.0, 0.0}, 0.0).has_value());

    // A centre that would leave the number range is not stored.
    ASSERT_TRUE(s.zoom_about({1e308, 0.0}, 1e-30).has_value());
    EXPECT_EQ(s.active_doc()->view(), before);
}

TEST(SessionZoom, LimitsComeFromTheHeaderInEitherOrder) {
    const double nan = std::nan("");
    struct Case {
        std::optional<HVal> lo;
        std::optional<HVal> hi;
        Vec2 min;
        Vec2 max;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {0.0, 0.0}, {12.0, 9.0}},
        {HVal::point({0.0, 0.0, 0.0}), HVal::point({-5.0, 20.0, 0.0}), {-5.0, 0.0}, {0.0, 20.0}},
        {HVal::point({1.0, 2.0, 0.0}), HVal::str("3,4"), {1.0, 2.0}, {12.0, 9.0}},
        {HVal::point({nan, 1.0, 0.0}), HVal::point({4.0, 3.0, 0.0}), {4.0, 1.0}, {4.0, 3.0}},
    };
    for (const auto& c : cases) {
        auto s = session_with_drawing();
        auto d = s.doc_mut().value();
        d->header.vars.erase("LIMMIN");
        d->header.vars.erase("LIMMAX");
        if (c.lo) d->header.set("LIMMIN", *c.lo);
        if (c.hi) d->header.set("LIMMAX", *c.hi);
        auto r = s.zoom_limits();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->min, c.min);
        EXPECT_EQ(r->max, c.max);
    }
}

TEST(SessionZoom, PixelSizeFollowsTheViewAndTheCanvas) {
    auto s = session_with_drawing();
    s.state_mut().value()->store_view(pe::View{{0.0, 0.0}, 400.0});
    EXPECT_DOUBLE_EQ(s.pixel_size(), 0.5);
    s.set_canvas_size(640.0, 0.0);
    EXPECT_DOUBLE_EQ(s.pixel_size(), 400.0);
}

TEST(SessionZoom, ExtentsThroughAnUnlockedViewportUseItsShape) {
    auto s = session_with_drawing();
    pd::Handle vp = add_layout_with_viewport(s);
    add_line(s, {0.0, 0.0}, {100.0, 10.0});
    pe::DocState* doc = s.state_mut().value();
    doc->space = pd::Space::paper("Layout1");
    doc->active_vp = vp;
    ASSERT_TRUE(s.zoom_extents().has_value());
    // The viewport is 10 by 5: the content's width decides over its height.
    const auto* e = s.drawing()->entity(vp);
    ASSERT_TRUE(e != nullptr);
    const auto* v = (*e)->kind.get_if<pd::entity::KindId::Viewport>();
    ASSERT_TRUE(v != nullptr);
    EXPECT_NEAR(v->viewHeight, 50.0 * 1.05, 1e-9);
    EXPECT_NEAR(v->viewCenter.x, 50.0, 1e-9);
    EXPECT_NEAR(v->viewCenter.y, 5.0, 1e-9);
}

TEST(SessionDocuments, ChangingDocumentsEndsTheRunningCommand) {
    auto s = session_with_drawing();
    pe::testing::ScopedCommands table(s, pe::testing::test_commands());
    s.new_drawing(false);

    ASSERT_TRUE(s.start("testline").has_value());
    EXPECT_EQ(s.summary().find("running")->as_string(), "testline");
    EXPECT_TRUE(s.activate(1));
    EXPECT_NE(s.running(), nullptr);
    EXPECT_TRUE(s.activate(0));
    EXPECT_EQ(s.running(), nullptr);
    EXPECT_TRUE(s.summary().find("running")->is_null());

    ASSERT_TRUE(s.start("testline").has_value());
    s.new_drawing(true);
    EXPECT_EQ(s.running(), nullptr);

    ASSERT_TRUE(s.start("testline").has_value());
    s.open_drawing(pd::Drawing::new_metric(), "other", std::nullopt);
    EXPECT_EQ(s.running(), nullptr);

    ASSERT_TRUE(s.start("testline").has_value());
    ASSERT_TRUE(s.close(0).value());
    EXPECT_EQ(s.running(), nullptr);
}

}  // namespace session_docs_test
