#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/registry.hpp"
#include "plinwark_engine/finite.hpp"
#include "plinwark_engine/gates.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/session.hpp"
#include "session_fixture.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace gates_test {

namespace {

namespace pd = plinwark_doc;
namespace pe = plinwark_engine;
namespace json = plinwark_support::json;
using plinwark_support::Shared;
using plinwark_support::make_shared_value;

constexpr double INF = std::numeric_limits<double>::infinity();

// The record access of a new environment: it knows no record.
const pe::record_access::RecordAccess& no_records() { return pe::record_access::RecordAccess::none(); }

pd::EntityKind line(double ax, double ay, double bx, double by) {
    return pd::EntityKind{pd::entity::Line{{ax, ay, 0}, {bx, by, 0}}};
}

pd::Handle add(pd::Drawing& d, pd::EntityKind kind, const pd::Space& space = pd::Space::model()) {
    return d.add(space, pd::Common{}, std::move(kind)).value();
}

// A drawing with many lines, so that the store has several chunks.
pd::Drawing many_lines(int n) {
    pd::Drawing d = pd::Drawing::new_metric();
    for (int k = 0; k < n; ++k) add(d, line(k, 0, k, 1));
    return d;
}

TEST(FiniteGate, FindsOnlyNewOrChangedEntities) {
    const pd::Drawing before = many_lines(3000);
    ASSERT_GT(before.model.chunks().size(), 1u);
    EXPECT_FALSE(pe::finite::first_non_finite(before, before));

    pd::Drawing after = before;
    const pd::Handle bad = add(after, line(0, 0, INF, 1));
    EXPECT_EQ(pe::finite::first_non_finite(before, after), bad);
    // The same entity, shared with the drawing before, is not examined again.
    EXPECT_FALSE(pe::finite::first_non_finite(after, after));
    pd::Drawing later = after;
    add(later, line(1, 1, 2, 2));
    EXPECT_FALSE(pe::finite::first_non_finite(after, later));

    pd::Drawing nan = before;
    const pd::Handle target = (*std::next(before.model.begin(), 2500))->handle;
    nan.model.modify(target, [](pd::Entity& e) { e.common.ltscale = std::nan(""); });
    EXPECT_EQ(pe::finite::first_non_finite(before, nan), target);
}

TEST(FiniteGate, ShiftedChunksAreRecognisedByIdentity) {
    pd::Drawing before = many_lines(3000);
    add(before, line(0, 0, INF, 0));
    // A new chunk at the front moves every other chunk to a new position;
    // they are still the same shared chunks, the old value is not reported.
    pd::Drawing front = before;
    front.model.push_front(pd::Entity{pd::Handle{0xF00D}, pd::Common{}, line(0, 0, 1, 1)});
    EXPECT_FALSE(pe::finite::first_non_finite(before, front));
    front.model.push_front(pd::Entity{pd::Handle{0xBAD}, pd::Common{}, line(0, 0, 1, std::nan(""))});
    EXPECT_EQ(pe::finite::first_non_finite(before, front), pd::Handle{0xBAD});
}

TEST(FiniteGate, LayoutsAndBlocks) {
    pd::Drawing before = pd::Drawing::new_metric();
    ASSERT_FALSE(before.layouts.empty());
    const std::string name = before.layouts.front().name;
    add(before, line(0, 0, INF, 0), pd::Space::paper(name));

    // A layout renamed only in letter case is compared with its old content.
    pd::Drawing renamed = before;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, name);
    renamed.layouts.front().name = upper;
    EXPECT_FALSE(pe::finite::first_non_finite(before, renamed));

    pd::Drawing fresh = pd::Drawing::new_metric();
    EXPECT_TRUE(pe::finite::first_non_finite(fresh, before));

    pd::Drawing blocks = pd::Drawing::new_metric();
    pd::tables::Block block;
    block.name = "B";
    block.entities.push(pd::Entity{pd::Handle{0x5AB}, pd::Common{}, line(0, 0, 1, INF)});
    blocks.blocks.emplace("B", make_shared_value<pd::tables::Block>(block));
    EXPECT_EQ(pe::finite::first_non_finite(fresh, blocks), pd::Handle{0x5AB});
    EXPECT_FALSE(pe::finite::first_non_finite(blocks, blocks));
}

TEST(FiniteGate, ProjectNumberCheck) {
    pd::Drawing d = pd::Drawing::new_metric();
    EXPECT_FALSE(pe::finite::check(d));
    add(d, line(0, 0, 2e12, 0));
    EXPECT_EQ(pe::finite::check(d), std::string(pe::finite::TOO_LARGE));
    add(d, line(0, 0, INF, 0));
    EXPECT_EQ(pe::finite::check(d), "native project numeric magnitude exceeds 1e12 drawing units");
    pd::Drawing n = pd::Drawing::new_metric();
    add(n, line(0, 0, INF, 0));
    EXPECT_EQ(pe::finite::check(n), "non-finite number");
}

TEST(FiniteGate, HeaderRuleComesFirstAndSparesTheExtents) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double value;
        bool far_line;  // a line beyond 1e12 in the model as well
        std::optional<std::string> refusal;
    };
    const std::string too_large(pe::finite::TOO_LARGE);
    const Case cases[] = {
        {"EXTMIN", 1e20, false, std::nullopt},
        {"EXTMAX", -1e20, false, std::nullopt},
        {"PEXTMAX", 1e20, false, std::nullopt},
        {"LIMMAX", 1e20, false, too_large},
        {"EXTMIN", NaN, false, "non-finite number"},
        {"EXTMIN", INF, true, "non-finite number"},
        {"EXTMIN", 1e20, true, too_large},
    };
    for (const Case& c : cases) {
        pd::Drawing d = pd::Drawing::new_metric();
        d.header.set(c.name, pd::header::HVal::point({c.value, c.value, c.value}));
        if (c.far_line) add(d, line(0, 0, 2e12, 0));
        EXPECT_EQ(pe::finite::check(d), c.refusal) << c.name << " " << c.value;
    }
}

TEST(DrawingUnits, ReadAsNumbers) {
    pd::Drawing a = pd::Drawing::new_metric();
    pd::Drawing b = a;
    a.header.set("INSUNITS", pd::header::HVal::integer(4));
    b.header.set("INSUNITS", pd::header::HVal::str(" 4.0 "));
    EXPECT_TRUE(pe::gates::same_units(a, b));
    // A point counts as absent, as does a text that is not a number.
    pd::Drawing c = a;
    c.header.set("INSUNITS", pd::header::HVal::point({4, 0, 0}));
    EXPECT_FALSE(pe::gates::same_units(a, c));
    pd::Drawing e = a;
    e.header.set("INSUNITS", pd::header::HVal::str("mm"));
    EXPECT_TRUE(pe::gates::same_units(c, e));
}

// ---- the session's gates

class GatesTest : public ::testing::Test {
protected:
    void SetUp() override { session.open_drawing(many_lines(10), "T", std::nullopt); }
    pe::DocState& doc() { return *session.state_mut().value(); }

    pe::Session session = pe::Session::empty();
};

TEST_F(GatesTest, UnchangedDrawingPassesBoth) {
    const Shared<pd::Drawing> before = doc().drawing;
    EXPECT_TRUE(session.refuse_non_finite(false, 0, before, {}, "x"));
    EXPECT_TRUE(session.refuse_unpersistable_mixed(false, 0, before, {}, std::nullopt, "x"));
    EXPECT_TRUE(session.refuse_non_finite(true, 987654, Shared<pd::Drawing>(before), {}, "x"));
}

TEST_F(GatesTest, NonFiniteResultIsRefusedAndUndone) {
    const Shared<pd::Drawing> before = doc().drawing;
    const std::vector<pd::Handle> selection{pd::Handle{0x101}};
    (*session.doc_mut())->handseed = 0x1AB;
    const pd::Handle bad = add(**session.doc_mut(), line(0, 0, INF, 0));
    ASSERT_EQ(bad, pd::Handle{0x1AB});
    doc().selection = {bad};

    auto r = session.refuse_non_finite(false, 0, before, selection, "scale");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "invalid parameters for `scale`: the result is too large: object 1AB would get infinite or undefined "
              "coordinates. Nothing was changed");
    EXPECT_TRUE(ptr_eq(doc().drawing, before));
    EXPECT_EQ(doc().selection, selection);
}

TEST_F(GatesTest, PlainDrawingIsAcceptedQuickly) {
    const Shared<pd::Drawing> before = doc().drawing;
    add(**session.doc_mut(), line(0, 0, 3e12, 0));
    // Without solids, meshes, photos or records the envelope is not checked.
    EXPECT_TRUE(session.refuse_unpersistable_mixed(false, 0, before, {}, std::nullopt, "line"));
    EXPECT_TRUE(pe::gates::quick_accept(no_records(), *doc().drawing, *before, nullptr));
}

TEST_F(GatesTest, RecordsSendTheEditToTheFullCheck) {
    pd::Drawing* d = *session.doc_mut();
    Shared<pd::foreign::Foreign>& foreign = d->foreign;
    foreign.make_mut().dictionary.emplace_back("tarko_exact_cut_profiles_v1", pd::Handle{0x999});
    const Shared<pd::Drawing> before = doc().drawing;
    EXPECT_FALSE(pe::gates::quick_accept(no_records(), *before, *before, nullptr));

    const auto context = pe::persistence::EditContext::from(doc());
    add(**session.doc_mut(), line(0, 0, 1, 1));
    doc().revision += 5;
    EXPECT_TRUE(session.refuse_unpersistable_mixed(false, 0, before, {}, context, "line"));
    EXPECT_FALSE(ptr_eq(doc().drawing, before));
}

TEST_F(GatesTest, SolidBodiesAlwaysRunTheFullCheck) {
    pd::Drawing with_solid = *doc().drawing;
    with_solid.solids.bodies.push_back(make_shared_value<plinwark_solid::Body>(plinwark_solid::Body{1, "b", {}}));
    with_solid.solids.next_id = 2;
    EXPECT_FALSE(pe::gates::quick_accept(no_records(), with_solid, *doc().drawing, nullptr));
    EXPECT_FALSE(pe::gates::quick_accept(no_records(), *doc().drawing, with_solid, nullptr));
    // Either side of a block editor's host with owned records counts too.
    pd::Drawing host = *doc().drawing;
    host.foreign.make_mut().dictionary.emplace_back(std::string(pe::gates::EXACT_CUT_ENTRY), pd::Handle{1});
    EXPECT_FALSE(pe::gates::quick_accept(no_records(), *doc().drawing, *doc().drawing, &host));
    EXPECT_TRUE(pe::gates::quick_accept(no_records(), *doc().drawing, *doc().drawing, nullptr));
}

TEST_F(GatesTest, EnvelopeRefusalRestoresTheContext) {
    pd::Drawing* d = *session.doc_mut();
    d->foreign.make_mut().dictionary.emplace_back("TARKO_EXACT_CUT_PROFILES_V1", pd::Handle{0x999});
    const Shared<pd::Drawing> before = doc().drawing;
    const auto context = pe::persistence::EditContext::from(doc());
    const std::vector<pd::Handle> selection{pd::Handle{0x100}};

    add(**session.doc_mut(), line(0, 0, 3e12, 0));
    doc().revision = context.revision + 7;
    doc().space = pd::Space::paper(doc().drawing->layouts.front().name);
    doc().selection.clear();

    auto r = session.refuse_unpersistable_mixed(false, 0, before, selection, context, "line");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "invalid parameters for `line`: This edit cannot be saved as a complete native .brenk project: Brenk "
              "project: native project numeric magnitude exceeds 1e12 drawing units. The previous drawing was "
              "preserved.");
    EXPECT_TRUE(ptr_eq(doc().drawing, before));
    EXPECT_EQ(doc().revision, context.revision);
    EXPECT_EQ(doc().space, context.space);
    EXPECT_EQ(doc().selection, selection);
}

// ---- admission checks

pd::Entity photo(pd::Handle h, std::vector<pd::entity::RawTag> xdata) {
    pd::entity::Image image;
    image.path = std::string(pe::gates::PHOTO_PATH);
    image.size = {10, 10};
    image.u = {1, 0, 0};
    image.v = {0, 1, 0};
    pd::Common c;
    c.set_xdata(std::move(xdata));
    return pd::Entity{h, c, pd::EntityKind::make<pd::entity::KindId::Image>(image)};
}

std::vector<pd::entity::RawTag> photo_tags(const char* calibrated) {
    std::vector<pd::entity::RawTag> tags{{1001, std::string(pe::gates::PHOTO_APP)}};
    for (int k = 1; k < 7; ++k) tags.push_back({1000, "v" + std::to_string(k)});
    tags.push_back({1070, calibrated});
    tags.push_back({1000, "tail"});
    return tags;
}

TEST(PhotoAdmission, RetainedPhotosAreImmutable) {
    pd::Drawing before = pd::Drawing::new_metric();
    before.model.push(photo(pd::Handle{0x300}, photo_tags("0")));
    EXPECT_TRUE(pe::gates::has_photos(before));
    EXPECT_FALSE(pe::gates::quick_accept(no_records(), before, before, nullptr));

    auto check = [&](const pd::Drawing& after, const char* command) {
        return pe::photo_persistence::check_with_admission(before, after, command, false);
    };
    // Moving keeps the extended data.
    pd::Drawing moved = before;
    moved.model.modify(pd::Handle{0x300}, [](pd::Entity& e) {
        e.kind.get_if<pd::entity::KindId::Image>()->insert = {5, 5, 0};
    });
    EXPECT_TRUE(check(moved, "move"));

    pd::Drawing calibrated = before;
    calibrated.model.modify(pd::Handle{0x300}, [](pd::Entity& e) { e.common.xdata_mut()[7].value = "1"; });
    EXPECT_TRUE(check(calibrated, "photo.calibrate"));
    auto r = check(calibrated, "move");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "invalid parameters for `move`: Embedded original photo bytes and metadata are immutable. Use the photo "
              "calibration controls, or remove and attach a new reference.");
    EXPECT_TRUE(check(calibrated, "undo"));
    EXPECT_TRUE(pe::photo_persistence::check_with_admission(before, calibrated, "move", true));

    pd::Drawing detached = before;
    detached.model.modify(pd::Handle{0x300},
                          [](pd::Entity& e) { e.kind.get_if<pd::entity::KindId::Image>()->path = "other.png"; });
    auto d = check(detached, "x");
    ASSERT_FALSE(d);
    EXPECT_NE(d.error().message().find("cannot be detached or replaced"), std::string::npos);

    pd::Drawing units = moved;
    units.header.set("INSUNITS", pd::header::HVal::integer(1));
    pd::Drawing other = before;
    other.header.set("INSUNITS", pd::header::HVal::integer(4));
    EXPECT_FALSE(pe::photo_persistence::check_with_admission(other, units, "x", false));
    EXPECT_TRUE(pe::photo_persistence::check_with_admission(other, units, "mredo", false));
}

TEST(PhotoMemo, AnswersLikeAFullScan) {
    pd::Drawing before = many_lines(3000);
    pe::gates::PhotoMemo memo;
    EXPECT_FALSE(memo.has_photos(before));
    pd::Drawing after = before;
    after.model.push(photo(pd::Handle{0x9000}, {}));
    EXPECT_TRUE(memo.has_photos(after));
    EXPECT_FALSE(memo.has_photos(before));
    // Many rounds of edits drop what is no longer asked about, never what is.
    for (int k = 0; k < 300; ++k) {
        memo.begin(after.model.chunks().size());
        pd::Drawing next = after;
        next.model.modify((*after.model.begin())->handle, [](pd::Entity& e) { e.common.ltscale += 1.0; });
        EXPECT_TRUE(memo.has_photos(next));
        after = std::move(next);
    }
    after.model.remove(pd::Handle{0x9000});
    EXPECT_FALSE(memo.has_photos(after));
    EXPECT_EQ(memo.has_photos(after), pe::gates::has_photos(after));
}

pd::Drawing with_mesh(std::vector<std::uint8_t> bytes, pd::mesh::SourceUnits units = pd::mesh::SourceUnits::Mm) {
    pd::Drawing d = pd::Drawing::new_metric();
    pd::mesh::MeshBody body;
    body.id = 1;
    body.name = "part";
    body.geometry = make_shared_value<pd::mesh::MeshGeometry>();
    body.original = make_shared_value<pd::mesh::OriginalSource>(
        pd::mesh::OriginalSource::create("part.stl", units, std::move(bytes)).value());
    d.meshes.bodies.push_back(make_shared_value<pd::mesh::MeshBody>(std::move(body)));
    d.meshes.next_id = 2;
    return d;
}

TEST(MeshAdmission, OriginalsAreImmutable) {
    const pd::Drawing before = with_mesh({1, 2, 3});
    EXPECT_FALSE(pe::gates::quick_accept(no_records(), before, before, nullptr));

    pd::Drawing swapped = with_mesh({1, 2, 4});
    auto r = pe::mesh_persistence::check(before, swapped, "mesh.transform", false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "invalid parameters for `mesh.transform`: A retained mesh's original STL bytes, filename and declared "
              "import units are immutable. Remove the mesh and import a new one instead.");
    EXPECT_TRUE(pe::mesh_persistence::check(before, swapped, "redo", false));
    EXPECT_TRUE(pe::mesh_persistence::check(before, with_mesh({1, 2, 3}), "x", false));

    pd::Drawing gone = before;
    gone.meshes.bodies.clear();
    EXPECT_TRUE(pe::mesh_persistence::check(before, gone, "mesh.delete", false));

    pd::Drawing inches = before;
    inches.header.set("INSUNITS", pd::header::HVal::integer(1));
    auto u = pe::mesh_persistence::check(before, inches, "units", false);
    ASSERT_FALSE(u);
    EXPECT_NE(u.error().message().find("Drawing units cannot be reinterpreted while owned meshes remain."),
              std::string::npos);
}

// ---- through the session

json::Value object_with(double x) {
    json::Value v = json::Value::object();
    v.as_object().emplace_back("x", json::Value(x));
    return v;
}

std::expected<json::Value, pe::EngineError> run_far_line(pe::Session& s, const json::Value& params) {
    const double x = params.find("x") != nullptr ? params.find("x")->as_double() : INF;
    auto h = s.add_entity(line(0, 0, x, 0));
    if (!h) return std::unexpected(h.error());
    return json::Value(h->hex());
}

TEST(GatesInSession, NonFiniteOperationLeavesNoUndoStep) {
    std::vector<pe::cmd::CommandSpec> specs;
    specs.push_back({.name = "far", .title = "Far Line", .run = &run_far_line, .modifies = true});
    {
        pe::Session s = pe::Session::empty();
        const pe::testing::ScopedCommands commands(s, std::move(specs));
        s.new_drawing(true);
        (*s.doc_mut())->handseed = 0xABC;
        const Shared<pd::Drawing> before = s.active_doc()->drawing;
        const std::size_t undo = s.active_doc()->undo.size();
        const std::uint64_t revision = s.active_doc()->revision;

        json::Value params = json::Value::object();
        auto r = s.execute("far", params);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(),
                  "invalid parameters for `far`: the result is too large: object ABC would get infinite or undefined "
                  "coordinates. Nothing was changed");
        EXPECT_TRUE(ptr_eq(s.active_doc()->drawing, before));
        EXPECT_EQ(s.active_doc()->undo.size(), undo);
        EXPECT_EQ(s.active_doc()->revision, revision);

        ASSERT_TRUE(s.execute("far", object_with(5.0)));
        EXPECT_EQ(s.active_doc()->undo.size(), undo + 1);
        EXPECT_EQ(s.active_doc()->drawing->model.len(), before->model.len() + 1);
    }
}

}  // namespace

}  // namespace gates_test
