// Sketch and text tools in web-linked (identified) drawings, with a
// scripted identity lifecycle standing in for the companion service's, and
// the refusals that leave such a drawing untouched.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cmd/draw/text.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/sketch.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace linked_sketch_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace ent = plinwark_doc::entity;
namespace ra = plinwark_engine::record_access;
using pe::SketchElement;
using pe::SketchRole;
using pe::identity::CreatedRole;
using pe::identity::Lifecycle;
using pe::identity::LifecycleError;

// A lifecycle that adds what it is asked to add, as the session predicts:
// the next handle of the seed, the current properties, ring holes on their
// own layer. It records what it created.
class ScriptedLifecycle final : public Lifecycle {
public:
    struct Log {
        std::vector<std::string> identities;
        std::vector<std::string> names;
    };

    ScriptedLifecycle(pd::Drawing drawing, pd::Common current, std::shared_ptr<Log> log)
        : drawing_(std::move(drawing)), current_(std::move(current)), log_(std::move(log)) {}

    std::expected<std::vector<std::string>, LifecycleError> issued_ids() const override {
        return std::vector<std::string>{};
    }
    std::expected<std::string, LifecycleError> text_creation(const ent::Text&) const override { return "0"; }
    std::expected<pd::Drawing, LifecycleError> create_text(const ent::Text& text, pd::Handle h,
                                                           const std::string& identity) const override {
        pd::Drawing out = drawing_;
        out.handseed = h.value + 1;
        out.model.push(pd::Entity{h, current_, ent::EntityKind::make<ent::KindId::Text>(text)});
        log_->identities.push_back(identity);
        return out;
    }
    std::expected<std::string, LifecycleError> creation_layer(int role) const override {
        return role == 0 ? "0" : "Holes";
    }
    std::expected<pd::Drawing, LifecycleError> create(const std::vector<CreatedRole>& roles) const override {
        pd::Drawing out = drawing_;
        for (const CreatedRole& r : roles) {
            pd::Common props = current_;
            if (r.role.kind == SketchRole::Kind::RingHole) props.layer = "Holes";
            out.model.push(pd::Entity{pd::Handle{out.handseed++}, props, r.kind});
            log_->identities.push_back(r.identity);
            log_->names.push_back(r.name);
        }
        return out;
    }

private:
    pd::Drawing drawing_;
    pd::Common current_;
    std::shared_ptr<Log> log_;
};

// The record access of a web-linked build: a readable identified record
// and the scripted lifecycle.
class LinkedRecords final : public ra::RecordAccess {
public:
    std::shared_ptr<ScriptedLifecycle::Log> log = std::make_shared<ScriptedLifecycle::Log>();

    std::expected<std::optional<ra::IdentifiedRecord>, std::string> read_identified(const pd::Drawing& d,
                                                                                    std::uint64_t) const override {
        if (!ra::is_identified(d)) return std::optional<ra::IdentifiedRecord>{};
        return std::optional<ra::IdentifiedRecord>(ra::IdentifiedRecord{2, ra::IssuedIds{}, std::string(64, 'a')});
    }
    std::expected<std::unique_ptr<Lifecycle>, LifecycleError> begin_lifecycle(const pd::Drawing& d) const override {
        pd::Common current;
        current.layer = d.header.str("CLAYER", "0");
        return std::make_unique<ScriptedLifecycle>(d, current, log);
    }
};

void make_identified(pe::Session& s) {
    auto d = s.doc_mut();
    ASSERT_TRUE(d);
    (*d)->foreign.make_mut().dictionary.emplace_back(std::string(ra::IDENTIFIED_2D_ENTRY), pd::Handle{0x7F});
}

class LinkedSketch : public ::testing::Test {
protected:
    void SetUp() override {
        session.environment().set_record_access(&records);
        session.new_drawing(true);
        make_identified(session);
    }
    void TearDown() override { session.environment().set_record_access(nullptr); }

    std::size_t count() const { return session.drawing()->model.len(); }

    LinkedRecords records;
    pe::Session session = pe::testing::isolated_session();
};

ent::EntityKind circle(double r) { return ent::EntityKind{ent::Circle{{0, 0, 0}, r}}; }

ent::EntityKind draw_text() {
    ent::Text t;
    t.value = "a";
    t.height = 1.0;
    return ent::EntityKind::make<ent::KindId::Text>(t);
}

TEST_F(LinkedSketch, ElementsReceiveIdentitiesAndRingHolesTheirLayer) {
    auto ring = session.add_sketch_ring(circle(2), circle(1));
    ASSERT_TRUE(ring) << ring.error().message();
    ASSERT_EQ(ring->size(), 2U);
    EXPECT_EQ((*session.drawing()->model.get((*ring)[0]))->common.layer.view(), "0");
    EXPECT_EQ((*session.drawing()->model.get((*ring)[1]))->common.layer.view(), "Holes");
    EXPECT_EQ(records.log->names, (std::vector<std::string>{"Ring", "Ring hole"}));
    ASSERT_EQ(records.log->identities.size(), 2U);
    EXPECT_NE(records.log->identities[0], records.log->identities[1]);
}

TEST_F(LinkedSketch, RefusalsLeaveTheDrawingUntouched) {
    struct Case {
        std::vector<SketchElement> elements;
        std::string_view reason;
    };
    std::vector<Case> cases;
    cases.push_back({{{circle(1), SketchRole::profile(), "Circle"},
                      {circle(2), SketchRole::profile(), "Circle"},
                      {circle(3), SketchRole::profile(), "Circle"}},
                     "use one sketch or one explicit ring pair"});
    cases.push_back({{}, "use one sketch or one explicit ring pair"});
    cases.push_back(
        {{{circle(1), SketchRole::ring_hole(0), "Ring hole"}}, "ring inner needs its actual preceding outer"});
    const auto before = session.drawing()->handseed;
    for (Case& c : cases) {
        auto r = session.add_sketch_roles(std::move(c.elements));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), fmt::format("Sketch completion refused: {}. Nothing was added.", c.reason));
        EXPECT_EQ(count(), 0U);
        EXPECT_EQ(session.drawing()->handseed, before);
    }
    // A current true colour refuses as well; ordinary drawings take any list.
    (*session.doc_mut())->header.set("CECOLOR_RGB", pd::header::HVal::integer(0xFF0000));
    auto red = session.add_sketch_entity(circle(1), SketchRole::profile(), "Circle");
    ASSERT_FALSE(red);
    EXPECT_EQ(red.error().message(),
              "Sketch completion refused: web-linked sketch tools require the primary current layer and ByLayer "
              "default object properties. Nothing was added.");
}

TEST_F(LinkedSketch, TextRefusals) {
    (*session.doc_mut())->header.set("CECOLOR", pd::header::HVal::integer(1));
    auto red = session.add_text_entity(draw_text());
    ASSERT_FALSE(red);
    EXPECT_EQ(red.error().message(), "Linked text refused: use ByLayer text color. Nothing was added.");
    (*session.doc_mut())->header.set("CECOLOR", pd::header::HVal::integer(256));
    auto line = session.add_text_entity(circle(1));
    ASSERT_FALSE(line);
    EXPECT_EQ(line.error().message(), "Linked text refused: one single-line TEXT is required. Nothing was added.");
    EXPECT_EQ(count(), 0U);
}

TEST_F(LinkedSketch, PenKeepsAtMost64Anchors) {
    ASSERT_TRUE(session.cmdline("sketch.pen"));
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(session.input(pe::Input::point(i, i % 2)));
    ASSERT_TRUE(session.input(pe::Input::point(100, 0)));
    EXPECT_EQ(session.history().back(),
              "invalid parameters for `pline`: 64 exact Pen anchors reached; finish this stroke or Undo a point");
    ASSERT_TRUE(session.cmdline(""));
    EXPECT_EQ(session.running(), nullptr);
    ASSERT_EQ(count(), 1U);
    const auto* pl = (*session.drawing()->model.begin())->kind.get_if<ent::KindId::LwPolyline>();
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->vertices.size(), 64U);
    EXPECT_EQ(records.log->names, (std::vector<std::string>{"Pen"}));

    std::string many = "[";
    for (int i = 0; i < 65; ++i) many += fmt::format("{}[{},0]", i ? "," : "", i);
    auto json = session.execute("pline", *plinwark_support::json::parse(fmt::format(R"({{"points":{}]}})", many)));
    ASSERT_FALSE(json);
    EXPECT_EQ(json.error().message(),
              "invalid parameters for `pline`: Web-linked Pen supports at most 64 exact anchors; finish this stroke "
              "sooner");
}

TEST_F(LinkedSketch, TextLinesEachReceiveAnIdentity) {
    for (std::string_view l : {"text", "0,0", "2", "0", "first", "second", ""}) {
        ASSERT_TRUE(session.cmdline(l)) << l;
    }
    EXPECT_EQ(session.running(), nullptr);
    EXPECT_EQ(count(), 2U);
    EXPECT_EQ(records.log->identities.size(), 2U);
    EXPECT_EQ(session.drawing()->header.get("TEXTSIZE")->as_f64(), 2.0);
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(count(), 0U);
}

TEST(LinkedDrawings, WithoutALifecycleTheBuildRefuses) {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    make_identified(s);
    auto text = s.execute("text", *plinwark_support::json::parse(R"({"at":[0,0],"text":"a"})"));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message(),
              "Linked text refused: identified drawings are not supported by this build. Nothing was added.");
    auto circle_json = s.execute("circle", *plinwark_support::json::parse(R"({"center":[0,0],"radius":1})"));
    ASSERT_FALSE(circle_json);
    EXPECT_EQ(circle_json.error().message(),
              "Sketch completion refused: identified drawings are not supported by this build. Nothing was added.");
}

TEST(SketchDrafts, StaleWhenTheDrawingMovesOn) {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    EXPECT_FALSE(s.stale_sketch_draft("sketch.pen"));
    ASSERT_TRUE(s.cmdline("sketch.pen"));
    ASSERT_TRUE(s.sketch_draft().has_value());
    EXPECT_FALSE(s.stale_sketch_draft("sketch.pen"));
    EXPECT_FALSE(s.stale_sketch_draft("circle"));
    s.touch();
    EXPECT_TRUE(s.stale_sketch_draft("sketch.pen"));
    auto fed = s.cmdline("1,1");
    const std::string said = fed ? s.history().back() : fed.error().message();
    EXPECT_EQ(said, "Sketch draft is stale because the drawing changed; start this tool again. Nothing was added.");
    EXPECT_EQ(s.running(), nullptr);
}

}  // namespace

namespace {

// A build whose drawings hold a material workspace: the workspace makes its
// own records of the elements.
class MaterialRecords final : public ra::RecordAccess {
public:
    mutable std::vector<std::string> names;

    bool material_claims(const pd::Drawing&) const override { return true; }
    std::expected<std::pair<pd::Drawing, std::vector<pd::Handle>>, std::string> create_material_roles(
        const pd::Drawing& d, const std::vector<SketchElement>& elements, const pd::Common& current) const override {
        pd::Drawing out = d;
        std::vector<pd::Handle> handles;
        for (const SketchElement& e : elements) {
            names.push_back(e.name);
            auto h = out.add(pd::Space::model(), current, e.kind);
            if (!h) return std::unexpected(h.error().message());
            handles.push_back(*h);
        }
        return std::pair{std::move(out), std::move(handles)};
    }
};

TEST(SketchElements, OrdinaryAndMaterialDrawings) {
    pe::Session s = pe::testing::isolated_session();
    s.new_drawing(true);
    auto ring = s.add_sketch_ring(circle(2), circle(1));
    ASSERT_TRUE(ring);
    ASSERT_EQ(ring->size(), 2U);
    EXPECT_EQ((*s.drawing()->model.begin())->kind, circle(2));
    std::vector<SketchElement> three;
    for (double r : {1.0, 2.0, 3.0}) three.push_back({circle(r), SketchRole::profile(), "Circle"});
    auto many = s.add_sketch_roles(std::move(three));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->size(), 3U);

    MaterialRecords material;
    s.environment().set_record_access(&material);
    auto made = s.execute("circle", *plinwark_support::json::parse(R"({"center":[0,0],"radius":4})"));
    s.environment().set_record_access(nullptr);
    ASSERT_TRUE(made) << made.error().message();
    EXPECT_EQ(material.names, (std::vector<std::string>{"Circle"}));
    EXPECT_EQ(s.drawing()->model.len(), 6U);
}

}  // namespace

}  // namespace linked_sketch_test
