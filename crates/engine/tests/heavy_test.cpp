#include "heavy.hpp"

#include <gtest/gtest.h>

#include "plinwark_engine/doc_state.hpp"
#include "plinwark_engine/environment.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace heavy_test {

namespace {

namespace pe = plinwark_engine;
namespace pd = plinwark_doc;
using plinwark_support::Shared;
using plinwark_support::make_shared_value;

constexpr std::uint64_t MIB = 1024 * 1024;

Shared<plinwark_solid::Body> solid_body(std::uint64_t id) {
    plinwark_solid::Body b;
    b.id = id;
    b.name = "part";
    return make_shared_value<plinwark_solid::Body>(std::move(b));
}

Shared<pd::Drawing> with_solid(std::uint64_t id) {
    pd::Drawing d = pd::Drawing::bare();
    d.solids.bodies.push_back(solid_body(id));
    return make_shared_value<pd::Drawing>(std::move(d));
}

pe::solid::UndoMemoryCache fixed_estimate(std::uint64_t bytes) {
    return pe::solid::UndoMemoryCache([bytes](const plinwark_solid::Body&) { return bytes; });
}

Shared<pd::mesh::MeshBody> mesh_body(std::uint64_t id, Shared<pd::mesh::MeshGeometry> g) {
    pd::mesh::MeshBody b;
    b.id = id;
    b.name = "scan";
    b.geometry = std::move(g);
    return make_shared_value<pd::mesh::MeshBody>(std::move(b));
}

TEST(Heavy, SolidsOverBudgetKeepOneStep) {
    pe::Environment env;
    auto doc = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    doc.drawing = with_solid(100);
    doc.saved = doc.drawing;
    doc.undo_ctl.memory = fixed_estimate(50 * MIB);
    for (std::uint64_t i = 1; i <= 4; ++i) doc.undo.push_back(pe::Snapshot{"step", {}, with_solid(i)});
    doc.undo_ctl.marks = {1, 2, 3, 4};
    doc.undo_ctl.group = 2;
    doc.redo.push_back(pe::Snapshot{"redo", {}, with_solid(50)});

    pe::heavy::trim(doc);
    ASSERT_EQ(doc.undo.size(), 1u);
    EXPECT_EQ(doc.undo[0].drawing->solids.bodies[0]->id, 4u);  // the newest stays
    EXPECT_EQ(doc.undo_ctl.marks, (std::vector<std::size_t>{0, 0, 0, 1}));
    EXPECT_EQ(doc.undo_ctl.group, 0u);
    EXPECT_EQ(doc.redo.size(), 1u);  // the newest redo step always stays

    // A shared solid costs once: steps holding the live body all stay.
    auto shared = pe::DocState::create(env, pd::Drawing::bare(), "d", std::nullopt);
    shared.undo_ctl.memory = fixed_estimate(50 * MIB);
    shared.drawing = with_solid(1);
    for (int i = 0; i < 10; ++i) {
        pd::Drawing d = *shared.drawing;
        d.handseed += static_cast<std::uint64_t>(i);
        shared.undo.push_back(pe::Snapshot{"edit", {}, make_shared_value<pd::Drawing>(std::move(d))});
    }
    pe::heavy::trim(shared);
    EXPECT_EQ(shared.undo.size(), 10u);
}

TEST(Heavy, MeterCountsSharedContentOnce) {
    auto geometry = make_shared_value<pd::mesh::MeshGeometry>();
    geometry.make_mut().vertices.resize(10);
    geometry.make_mut().faces.resize(4);
    const auto& g = *geometry;

    pd::Drawing a = pd::Drawing::bare();
    a.meshes.bodies.push_back(mesh_body(1, geometry));
    pd::Drawing b = a;
    b.meshes.bodies[0] = mesh_body(1, geometry);  // new record, same geometry

    pe::heavy::Meter m;
    const auto first = m.add(a);
    EXPECT_TRUE(first.grew);
    const std::uint64_t record = pe::heavy::MESH_RECORD_BYTES + a.meshes.bodies[0]->name.capacity();
    const std::uint64_t geom = pe::heavy::MESH_GEOMETRY_BYTES + 32 * (g.vertices.capacity() + g.faces.capacity());
    EXPECT_EQ(m.total(), record + geom);

    EXPECT_FALSE(m.add(a).grew);  // nothing new
    const auto second = m.add(b);
    EXPECT_TRUE(second.grew);
    EXPECT_EQ(m.total(), 2 * record + geom);

    m.revert(second);
    EXPECT_EQ(m.total(), record + geom);
    EXPECT_TRUE(m.add(b).grew);  // reverted identities count again
}

TEST(Heavy, MeshOriginalCountsItsBytes) {
    auto source =
        pd::mesh::OriginalSource::create("part.stl", pd::mesh::SourceUnits::Mm, std::vector<std::uint8_t>(1000, 7));
    ASSERT_TRUE(source);
    pd::mesh::MeshBody body;
    body.id = 1;
    body.name = "part";
    body.original = make_shared_value<pd::mesh::OriginalSource>(std::move(*source));
    pd::Drawing d = pd::Drawing::bare();
    d.meshes.bodies.push_back(make_shared_value<pd::mesh::MeshBody>(body));

    pe::heavy::Meter m;
    m.add(d);
    EXPECT_EQ(m.total(), pd::mesh::storage_size(body).value());
}

TEST(Heavy, ForeignBlockCountsOnceWhenNotEmpty) {
    pd::Drawing d = pd::Drawing::bare();
    pe::heavy::Meter empty;
    EXPECT_FALSE(empty.add(d).grew);
    EXPECT_EQ(empty.total(), 0u);

    auto& f = d.foreign.make_mut();
    f.dictionary.emplace_back("ACAD_GROUP", pd::Handle(0xD));
    f.targets.emplace(0x20, pd::foreign::TextPair{"LAYER", "A"});
    const std::uint64_t bytes = pe::heavy::foreign_bytes(*d.foreign);
    EXPECT_GE(bytes, 32u + 1024u + 200u);

    pe::heavy::Meter m;
    pd::Drawing copy = d;  // shares the foreign block
    EXPECT_TRUE(m.add(d).grew);
    EXPECT_FALSE(m.add(copy).grew);
    EXPECT_EQ(m.total(), bytes + pe::heavy::FOREIGN_BLOCK_BYTES);
}

TEST(Heavy, CacheForgetsReleasedBodies) {
    auto cache = fixed_estimate(10);
    {
        auto body = solid_body(1);
        EXPECT_EQ(cache.body_memory(body), 10u);
        EXPECT_EQ(cache.size(), 1u);
        cache.drop_released();
        EXPECT_EQ(cache.size(), 1u);  // still held here
    }
    cache.drop_released();
    EXPECT_EQ(cache.size(), 0u);

    pe::solid::UndoMemoryCache none;
    EXPECT_EQ(none.body_memory(solid_body(2)), 0u);
    EXPECT_EQ(none.size(), 0u);
}

}  // namespace

}  // namespace heavy_test
