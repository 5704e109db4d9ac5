#include "plinwark_engine/ids.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "plinwark_engine/doc_state.hpp"
#include "plinwark_engine/environment.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace ids_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
namespace rec = plinwark_engine::record_access;
using plinwark_support::Shared;
using plinwark_support::make_shared_value;

// ------------------------------------------------------------ mesh frontiers

Shared<pd::mesh::MeshBody> mesh_body(std::uint64_t id, std::uint64_t next_element) {
    pd::mesh::MeshBody b;
    b.id = id;
    b.name = "scan";
    b.geometry = make_shared_value<pd::mesh::MeshGeometry>(pd::mesh::MeshGeometry{{}, {}, next_element});
    return make_shared_value<pd::mesh::MeshBody>(std::move(b));
}

TEST(MeshFrontiers, UndoneImportKeepsItsIds) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    // Import: the body takes id 1 from the frontier.
    auto source = doc.mesh_id_source();
    ASSERT_TRUE(source);
    auto ids = source->reserve(doc.drawing->meshes.next_id, 1);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->first, 1u);
    const Shared<pd::Drawing> before = doc.drawing;
    doc.undo.push_back(pe::Snapshot{"mesh.import", {}, before});
    auto& d = doc.drawing.make_mut();
    d.meshes.bodies.push_back(mesh_body(ids->first, 10));
    d.meshes.next_id = ids->second;
    ASSERT_TRUE(doc.observe_mesh_frontiers());
    EXPECT_EQ(doc.mesh_element_ids.at(1).value(), 10u);

    // Undo, then another command discards the redo step.
    doc.drawing = before;
    doc.undo.clear();
    doc.redo.clear();
    doc.prune_mesh_element_frontiers();
    EXPECT_TRUE(doc.mesh_element_ids.empty());

    auto again = doc.mesh_id_source();
    ASSERT_TRUE(again);
    EXPECT_GE(again->value(), 2u);
    auto fresh = again->reserve(doc.drawing->meshes.next_id, 1);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->first, 2u);
}

TEST(MeshFrontiers, CoverEveryHeldDrawing) {
    pe::Environment env;
    pd::Drawing d = pd::Drawing::bare();
    d.meshes.bodies.push_back(mesh_body(3, 5));
    d.meshes.next_id = 4;
    auto doc = pe::DocState::create(env, d, "d", std::nullopt);
    pd::Drawing older = d;
    older.meshes.bodies[0] = mesh_body(3, 40);
    older.meshes.next_id = 9;
    doc.redo.push_back(pe::Snapshot{"x", {}, make_shared_value<pd::Drawing>(older)});

    auto element = doc.mesh_element_id_source(3);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->value(), 40u);
    EXPECT_TRUE(same_frontier(*element, doc.mesh_element_ids.at(3)));
    EXPECT_EQ(doc.mesh_ids->value(), 9u);

    auto gone = doc.mesh_element_id_source(8);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().message(), "Mesh body no longer exists");
}

TEST(MeshFrontiers, ZeroElementFrontierFails) {
    pe::Environment env;
    pd::Drawing d = pd::Drawing::bare();
    d.meshes.bodies.push_back(mesh_body(1, 0));
    d.meshes.next_id = 2;
    auto doc = pe::DocState::create(env, d, "d", std::nullopt);
    auto r = doc.observe_mesh_frontiers();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "ID frontier cannot be zero");
    EXPECT_FALSE(doc.mesh_id_source());
    EXPECT_EQ(doc.mesh_ids->value(), 2u);  // the body-id raise stays
}

TEST(IdFrontier, ReserveAndObserve) {
    pe::IdFrontier f(5);
    EXPECT_EQ(f.reserve(3, 2).value(), (std::pair<std::uint64_t, std::uint64_t>{5, 7}));
    EXPECT_EQ(f.reserve(10, 1).value(), (std::pair<std::uint64_t, std::uint64_t>{10, 11}));
    EXPECT_EQ(f.reserve(0, 1).error(), "invalid or excessive ID reservation");
    EXPECT_EQ(f.reserve(1, 200'002).error(), "invalid or excessive ID reservation");
    EXPECT_EQ(f.reserve(UINT64_MAX, 1).error(), "mesh IDs exhausted");
    EXPECT_EQ(f.value(), 11u);
    EXPECT_TRUE(f.observe(3));
    EXPECT_EQ(f.value(), 11u);
    EXPECT_EQ(f.observe(0).error(), "ID frontier cannot be zero");
}

// ------------------------------------------------------------ lifecycle ids

TEST(LifecycleIds, ReserveGrowsTheIssuedSet) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    const std::vector<std::string> existing = {"n0123456789abcdef0123456789abcdef",
                                               "nfedcba9876543210fedcba9876543210"};
    auto ids = doc.reserve_identified_ids(env.records(), existing, 3);
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 3u);
    const std::regex shape("n[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
    for (const auto& id : *ids) {
        EXPECT_EQ(id.size(), 33u);
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
    }
    EXPECT_EQ((*doc.issued_ids->lock())->size(), 5u);

    // The cap counts what is already issued.
    auto over = doc.reserve_identified_ids(env.records(), {}, pe::MAX_ISSUED_IDS - 5 + 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(),
              "Identified lifecycle ID frontier is unavailable or exhausted; no drawing changed");
    EXPECT_EQ((*doc.issued_ids->lock())->size(), 5u);
    std::vector<std::string> many(pe::MAX_ISSUED_IDS + 1, "nx");
    EXPECT_FALSE(doc.reserve_identified_ids(env.records(), many, 0));

    auto fill = doc.reserve_identified_ids(env.records(), existing, pe::MAX_ISSUED_IDS - 5);
    ASSERT_TRUE(fill);
    EXPECT_EQ((*doc.issued_ids->lock())->size(), pe::MAX_ISSUED_IDS);
    EXPECT_FALSE(doc.reserve_identified_ids(env.records(), {}, 1));
}

TEST(LifecycleIds, OperationIdentityIsAUuid) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    auto op = doc.reserve_identified_operation_id(env.records(), {});
    ASSERT_TRUE(op);
    EXPECT_TRUE(
        std::regex_match(*op, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << *op;
}

TEST(LifecycleIds, BrokenLocksRefuse) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    pe::DocState clone = doc;  // shares the locks
    clone.issued_ids->break_lock();
    auto r = doc.reserve_identified_ids(env.records(), {}, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "Identified lifecycle ID frontier is unavailable or exhausted; no drawing changed");

    clone.committed->break_lock();
    auto p = doc.prepare_identified_frontier(env.records(), doc.drawing);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().message(), "Identified committed frontier: frontier lock unavailable");

    auto other = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    other.continuity->break_lock();
    auto q = other.prepare_identified_frontier(env.records(), other.drawing);
    ASSERT_FALSE(q);
    EXPECT_EQ(q.error().message(), "Native save continuity: runtime lock unavailable");
}

// ------------------------------------------------------------ committed frontier

// A record store for the tests: the identified record lives in the preserved
// dictionary, entries "domain:<d>" and "id:<id>".
class FakeRecords : public rec::RecordAccess {
public:
    std::expected<std::optional<rec::IdentifiedRecord>, std::string> read_identified(const pd::Drawing& d,
                                                                                     std::uint64_t) const override {
        if (!rec::is_identified(d)) return std::optional<rec::IdentifiedRecord>{};
        rec::IdentifiedRecord r;
        r.domain_sha256 = std::unexpected(std::string("no domain"));
        rec::IssuedIds issued;
        for (const auto& [name, h] : d.foreign->dictionary) {
            if (name.starts_with("domain:")) r.domain_sha256 = name.substr(7);
            if (name.starts_with("id:")) issued.ids.insert(name.substr(3));
        }
        r.issued = issued;
        return std::optional<rec::IdentifiedRecord>{r};
    }
    std::expected<pd::Drawing, std::string> extend_issued(const pd::Drawing& d,
                                                          const rec::IssuedIds& ids) const override {
        pd::Drawing out = d;
        auto& dict = out.foreign.make_mut().dictionary;
        for (const auto& id : ids.ids) {
            const std::string entry = "id:" + id;
            if (std::none_of(dict.begin(), dict.end(), [&](const auto& e) { return e.first == entry; })) {
                dict.emplace_back(entry, pd::Handle(1));
            }
        }
        return out;
    }
};

class CommittedFrontier : public ::testing::Test {
protected:
    void SetUp() override { env.set_record_access(&fake_); }

    static Shared<pd::Drawing> identified(const std::string& domain, std::vector<std::string> ids, std::uint64_t seed) {
        pd::Drawing d = pd::Drawing::bare();
        auto& dict = d.foreign.make_mut().dictionary;
        dict.emplace_back(std::string(rec::IDENTIFIED_2D_ENTRY), pd::Handle(0x30));
        dict.emplace_back("domain:" + domain, pd::Handle(1));
        for (const auto& id : ids) dict.emplace_back("id:" + id, pd::Handle(1));
        d.handseed = seed;
        return make_shared_value<pd::Drawing>(std::move(d));
    }

    static std::set<std::string> ids_of(const pd::Drawing& d) {
        std::set<std::string> out;
        for (const auto& [name, h] : d.foreign->dictionary) {
            if (name.starts_with("id:")) out.insert(name.substr(3));
        }
        return out;
    }

    FakeRecords fake_;
    pe::Environment env;
};

TEST_F(CommittedFrontier, UndoTargetGetsLaterIds) {
    const auto old = identified("D", {"a"}, 300);
    auto doc = pe::DocState::create(env, *old, "d", std::nullopt);
    ASSERT_TRUE(doc.observe_identified_roots(env.records(), *doc.drawing));
    doc.drawing = identified("D", {"a", "b"}, 400);
    ASSERT_TRUE(doc.observe_identified_roots(env.records(), *doc.drawing));

    auto prepared = doc.prepare_identified_frontier(env.records(), old);
    ASSERT_TRUE(prepared) << prepared.error().message();
    EXPECT_EQ(ids_of(**prepared), (std::set<std::string>{"a", "b"}));
    EXPECT_GE((*prepared)->handseed, 400u);
    EXPECT_EQ(ids_of(*old), (std::set<std::string>{"a"}));  // the snapshot itself is unchanged

    // All ids present but a lower seed: only the seed is raised.
    const auto low = identified("D", {"a", "b"}, 350);
    auto raised = doc.prepare_identified_frontier(env.records(), low);
    ASSERT_TRUE(raised);
    EXPECT_EQ((*raised)->handseed, 400u);
    EXPECT_FALSE(ptr_eq(*raised, low));

    // Nothing to do: the same shared drawing comes back.
    const auto current = identified("D", {"a", "b"}, 500);
    auto same = doc.prepare_identified_frontier(env.records(), current);
    ASSERT_TRUE(same);
    EXPECT_TRUE(ptr_eq(*same, current));
}

TEST_F(CommittedFrontier, Refusals) {
    auto doc = pe::DocState::create(env, *identified("D", {"a"}, 300), "d", std::nullopt);
    ASSERT_TRUE(doc.observe_identified_roots(env.records(), *doc.drawing));
    struct Case {
        Shared<pd::Drawing> target;
        const char* text;
    } cases[] = {
        {make_shared_value<pd::Drawing>(pd::Drawing::bare()),
         "Identified committed frontier: qualified history record missing"},
        {identified("E", {"a"}, 300), "Identified committed frontier: historical identity domain differs"},
    };
    for (const auto& c : cases) {
        auto r = doc.prepare_identified_frontier(env.records(), c.target);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.text);
    }
    // Observing a drawing of another domain or without the record is refused.
    for (const auto& d : {identified("E", {}, 1), make_shared_value<pd::Drawing>(pd::Drawing::bare())}) {
        auto r = doc.observe_identified_before(env.records(), *d);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(),
                  "Identified committed frontier: record/frontier identity domain changed or disappeared");
    }
}

TEST_F(CommittedFrontier, UnidentifiedStaysUnidentified) {
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    ASSERT_TRUE(doc.observe_identified_roots(env.records(), *doc.drawing));
    auto r = doc.prepare_identified_frontier(env.records(), identified("D", {"a"}, 1));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "Identified committed frontier: V1/unqualified state cannot become V2 through an implicit replacement");
    const auto plain = make_shared_value<pd::Drawing>(pd::Drawing::bare());
    auto ok = doc.prepare_identified_frontier(env.records(), plain);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ptr_eq(*ok, plain));

    auto later = doc.observe_identified_before(env.records(), *identified("D", {"a"}, 1));
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error().message(),
              "Identified committed frontier: record/frontier identity domain changed or disappeared");
}

TEST(CommittedFrontierDefault, IdentifiedDrawingWithoutReaderIsRefused) {
    pe::Environment env;
    // Without the record reader installed, an identified drawing has no
    // readable record.
    pd::Drawing d = pd::Drawing::bare();
    d.foreign.make_mut().dictionary.emplace_back(std::string(rec::IDENTIFIED_2D_ENTRY), pd::Handle(0x30));
    auto doc = pe::DocState::create(env, d, "d", std::nullopt);
    auto r = doc.observe_identified_roots(env.records(), *doc.drawing);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "Identified committed frontier: V2 record absent");
}

}  // namespace

}  // namespace ids_test
