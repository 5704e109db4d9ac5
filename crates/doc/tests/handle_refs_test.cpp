#include "plinwark_doc/handle_refs.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The file's own helpers and tests, apart from the other test files built with it.
namespace handle_refs_test {

namespace {

using plinwark_doc::Drawing;
using plinwark_doc::entity::AssocSnap;
using plinwark_doc::entity::Common;
using plinwark_doc::entity::DimAssoc;
using plinwark_doc::entity::Dimension;
using plinwark_doc::entity::Entity;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::Handle;
using plinwark_doc::entity::Hatch;
using plinwark_doc::entity::HatchLoop;
using plinwark_doc::entity::Insert;
using plinwark_doc::entity::Line;
using plinwark_doc::entity::RawTag;
using plinwark_doc::entity::Region;
using plinwark_doc::entity::Unknown;
using plinwark_doc::entity::Viewport;
using plinwark_doc::foreign::Foreign;
using plinwark_doc::foreign::ForeignExtra;
using plinwark_doc::foreign::ForeignObject;
using plinwark_doc::store::EntityStore;
namespace hr = plinwark_doc::handle_refs;
using hr::Query;

Query q(std::uint64_t h) { return Query::single(Handle{h}); }

Entity with_kind(std::uint64_t handle, EntityKind kind, std::vector<RawTag> xdata = {}) {
    Entity e{Handle{handle}, Common{}, std::move(kind)};
    e.common.set_xdata(std::move(xdata));
    return e;
}

TEST(HandleRefs, HandleBearingCodes) {
    struct Case {
        std::int32_t code;
        bool carries;
    };
    const std::vector<Case> cases = {
        {320, true},   {330, true},  {369, true},   {390, true},   {399, true},   {480, true},
        {481, true},   {1005, true}, {319, false},  {370, false},  {389, false},  {400, false},
        {479, false},  {482, false}, {1004, false}, {1006, false}, {1000, false}, {1001, false},
        {1071, false}, {5, false},   {105, false},  {0, false},    {-330, false}, {-1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hr::is_handle_code(c.code), c.carries) << c.code;
        EXPECT_EQ(hr::tag_handle(RawTag{c.code, "1A"}).has_value(), c.carries) << c.code;
    }
}

TEST(HandleRefs, TagValuesReadAsHexadecimalHandles) {
    struct Case {
        std::string_view value;
        std::optional<std::uint64_t> handle;
    };
    const std::vector<Case> cases = {
        {" 1a ", 0x1A},
        {"+2F", 0x2F},
        {"2f", 0x2F},
        {"0", 0},
        {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFULL},
        {"0000000000000000001", 1},  // leading zeros do not count against 64 bits
        {"-2F", std::nullopt},
        {"0x2F", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"1FFFFFFFFFFFFFFFF", std::nullopt},  // 17 digits, above 64 bits
        {"2 F", std::nullopt},
        {"G", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto h = hr::tag_handle(RawTag{330, std::string(c.value)});
        if (c.handle) {
            ASSERT_TRUE(h.has_value()) << c.value;
            EXPECT_EQ(h->value, *c.handle) << c.value;
        } else {
            EXPECT_FALSE(h.has_value()) << c.value;
        }
    }
    // A value that does not read is skipped and the scan goes on.
    const std::vector<RawTag> tags = {{330, "zz"}, {1000, "1A"}, {330, " 1a "}};
    EXPECT_TRUE(hr::tags_refer(tags, q(0x1A)));
    EXPECT_FALSE(hr::tags_refer(std::vector<RawTag>{{1000, "1A"}, {1071, "1A"}}, q(0x1A)));
    // Handle 0 matches only a query for handle 0.
    const std::vector<RawTag> zero = {{330, "0"}};
    EXPECT_TRUE(hr::tags_refer(zero, q(0)));
    EXPECT_FALSE(hr::tags_refer(zero, q(1)));
}

TEST(HandleRefs, QueryForms) {
    const std::vector<Handle> list = {Handle{5}, Handle{3}, Handle{5}};
    const Query set = Query::any_of(list);
    EXPECT_TRUE(set.matches(Handle{3}));
    EXPECT_TRUE(set.matches(Handle{5}));
    EXPECT_FALSE(set.matches(Handle{4}));
    EXPECT_FALSE(set.empty());
    EXPECT_TRUE(Query::any_of({}).empty());
    EXPECT_FALSE(Query::any_of({}).matches(Handle{0}));
    EXPECT_FALSE(q(0).empty());
    EXPECT_TRUE(q(0).matches(Handle{0}));

    const Entity e = with_kind(1, EntityKind{Line{}}, {{330, "3"}});
    EXPECT_TRUE(hr::raw_refers(e, set));
    EXPECT_FALSE(hr::raw_refers(e, Query::any_of(std::vector<Handle>{Handle{4}, Handle{4}})));
}

TEST(HandleRefs, RawReferencesAreExtendedDataAndUnknownTags) {
    // Extended data of any kind counts.
    const Entity line = with_kind(1, EntityKind{Line{}}, {{1001, "APP"}, {1005, "A"}});
    EXPECT_TRUE(hr::raw_refers(line, q(0xA)));
    // An entity's own handle is no reference to itself.
    EXPECT_FALSE(hr::raw_refers(line, q(1)));

    // The tags of an unknown kind count; names and typed fields do not.
    const Entity unknown = with_kind(2, EntityKind{Unknown{"PROXY", {{330, "B"}, {1000, "C"}}}});
    EXPECT_TRUE(hr::raw_refers(unknown, q(0xB)));
    EXPECT_FALSE(hr::raw_refers(unknown, q(0xC)));

    Viewport vp;
    vp.clip = Handle{0xD};
    const Entity viewport = with_kind(3, EntityKind{vp});
    EXPECT_FALSE(hr::raw_refers(viewport, q(0xD)));
    EXPECT_TRUE(hr::typed_refers(viewport, q(0xD), false));

    Insert ins;
    ins.block = "E";
    EXPECT_FALSE(hr::entity_refers(with_kind(4, EntityKind{ins}), q(0xE)));
}

TEST(HandleRefs, TypedReferencesByKind) {
    Dimension dim;
    dim.assoc = {DimAssoc{"defpt", Handle{10}, AssocSnap::plain(AssocSnap::Kind::End)},
                 DimAssoc{"p13", Handle{11}, AssocSnap::intersection(12)}};
    const Entity d = with_kind(1, EntityKind{dim});
    EXPECT_TRUE(hr::typed_refers(d, q(10), false));
    EXPECT_TRUE(hr::typed_refers(d, q(11), false));
    // The second entity of an intersection snap counts only when asked for.
    EXPECT_FALSE(hr::typed_refers(d, q(12), false));
    EXPECT_TRUE(hr::typed_refers(d, q(12), true));
    EXPECT_TRUE(hr::entity_refers(d, q(12)));
    // Another snap's payload is no handle.
    Dimension vertex;
    vertex.assoc = {DimAssoc{"defpt", Handle{10}, AssocSnap::vertex(13)}};
    EXPECT_FALSE(hr::typed_refers(with_kind(1, EntityKind{vertex}), q(13), true));

    Hatch hatch;
    hatch.loops = {HatchLoop{{}, true, {}}, HatchLoop{{}, false, {Handle{20}, Handle{21}}}};
    EXPECT_TRUE(hr::typed_refers(with_kind(2, EntityKind{hatch}), q(21), false));
    EXPECT_FALSE(hr::typed_refers(with_kind(2, EntityKind{hatch}), q(22), true));
    Hatch bare;
    bare.loops = {HatchLoop{}};
    EXPECT_FALSE(hr::typed_refers(with_kind(2, EntityKind{bare}), q(0), true));

    // A region's loops are not hatch loops for this purpose.
    Region region;
    region.loops = {HatchLoop{{}, true, {Handle{30}}}};
    EXPECT_FALSE(hr::typed_refers(with_kind(3, EntityKind{region}), q(30), true));

    // A viewport without clip refers to nothing through it, not even handle 0.
    EXPECT_FALSE(hr::typed_refers(with_kind(4, EntityKind{Viewport{}}), q(0), true));
}

TEST(HandleRefs, PreservedRecords) {
    ForeignExtra extra;
    extra.xdict = Handle{1};
    extra.reactors = {Handle{2}};
    extra.props = {{330, "3"}, {62, "4"}};
    extra.xdata = {{1005, "5"}};
    extra.color_book = {{"6", "7"}};
    for (const std::uint64_t h : {1, 2, 3, 5}) EXPECT_TRUE(hr::extra_refers(extra, q(h))) << h;
    // The colour book never matches; nor a non-handle code.
    for (const std::uint64_t h : {4, 6, 7}) EXPECT_FALSE(hr::extra_refers(extra, q(h))) << h;
    EXPECT_FALSE(hr::extra_refers(ForeignExtra{}, q(0)));

    const ForeignObject object{Handle{0x40}, "XRECORD", {{360, "41"}, {1, "42"}}};
    EXPECT_TRUE(hr::object_refers(object, q(0x40), true));
    EXPECT_FALSE(hr::object_refers(object, q(0x40), false));
    EXPECT_TRUE(hr::object_refers(object, q(0x41), false));
    EXPECT_FALSE(hr::object_refers(object, q(0x42), true));
}

TEST(HandleRefs, PreservedDataAsAWhole) {
    Foreign f;
    f.dictionary = {{"ACAD_GROUP", Handle{1}}};
    f.targets[2] = {"NOD", ""};
    f.entities[3] = ForeignExtra{};
    f.objects = {ForeignObject{Handle{4}, "X", {{340, "5"}}}};
    f.data_store = {{0, "ACDSRECORD"}, {320, "6"}};
    f.classes = {{{1, "7"}}, {{330, "8"}}};
    ForeignExtra by_record;
    by_record.reactors = {Handle{9}};
    f.records[{"LAYER", "0"}] = by_record;

    for (const std::uint64_t h : {1, 2, 3, 4, 5, 6, 8, 9}) EXPECT_TRUE(hr::preserved_refers(f, q(h))) << h;
    for (const std::uint64_t h : {0, 7, 10}) EXPECT_FALSE(hr::preserved_refers(f, q(h))) << h;

    EXPECT_TRUE(hr::dictionary_refers(f, q(1)));
    EXPECT_FALSE(hr::dictionary_refers(f, q(4)));
    // Extras are those of entities and of records; keys are not references.
    EXPECT_TRUE(hr::extras_refer(f, q(9)));
    EXPECT_FALSE(hr::extras_refer(f, q(3)));

    EXPECT_FALSE(hr::preserved_refers(Foreign{}, Query::any_of(std::vector<Handle>{Handle{0}})));
}

TEST(HandleRefs, DataStoreHandlesAreThoseOfCode320) {
    Foreign f;
    f.data_store = {{320, " 2b "}, {320, "2B"}, {321, "3"}, {330, "4"}, {320, "x"}, {320, "+1"}};
    EXPECT_EQ(hr::data_store_handles(f), (std::set<Handle>{Handle{1}, Handle{0x2B}}));
    EXPECT_TRUE(hr::data_store_handles(Foreign{}).empty());
}

TEST(HandleRefs, StoresAreScannedInDrawOrder) {
    EntityStore s;
    s.push(with_kind(1, EntityKind{Line{}}, {{1005, "A"}}));
    Viewport vp;
    vp.clip = Handle{0xB};
    s.push(with_kind(2, EntityKind{vp}));
    s.push(with_kind(3, EntityKind{Unknown{"X", {{330, "C"}}}}));

    EXPECT_TRUE(hr::store_raw_refers(s, q(0xA)));
    EXPECT_TRUE(hr::store_raw_refers(s, q(0xC)));
    EXPECT_FALSE(hr::store_raw_refers(s, q(0xB)));
    EXPECT_TRUE(hr::store_typed_refers(s, q(0xB), false));
    EXPECT_FALSE(hr::store_typed_refers(s, q(0xA), true));
    for (const std::uint64_t h : {0xA, 0xB, 0xC}) EXPECT_TRUE(hr::store_refers(s, q(h))) << h;
    EXPECT_FALSE(hr::store_refers(s, q(1)));
    EXPECT_FALSE(hr::store_refers(EntityStore{}, q(0)));
}

TEST(HandleRefs, OrderedBoundEntities) {
    const std::vector<Entity> entities = {with_kind(10, EntityKind{Line{}}), with_kind(20, EntityKind{Line{}}),
                                          with_kind(30, EntityKind{Line{}}),
                                          with_kind(10, EntityKind{Unknown{"SECOND", {}}})};
    const auto handles = [](const std::vector<Entity>& es) {
        std::vector<std::uint64_t> out;
        for (const Entity& e : es) out.push_back(e.handle.value);
        return out;
    };

    const auto ordered = hr::ordered_bound_entities(std::vector<Handle>{Handle{30}, Handle{10}, Handle{20}}, entities);
    ASSERT_TRUE(ordered.has_value()) << ordered.error();
    EXPECT_EQ(handles(*ordered), (std::vector<std::uint64_t>{30, 10, 20}));
    // The first entity of a handle is taken.
    EXPECT_EQ((*ordered)[1], entities[0]);

    const auto twice = hr::ordered_bound_entities(std::vector<Handle>{Handle{20}, Handle{20}}, entities);
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(handles(*twice), (std::vector<std::uint64_t>{20, 20}));

    const auto none = hr::ordered_bound_entities({}, entities);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());

    const auto missing = hr::ordered_bound_entities(std::vector<Handle>{Handle{30}, Handle{40}}, entities);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "Identified2D: ordered bound entity missing");
}

// ---------------------------------------------------------------- whole drawing

constexpr std::uint64_t H = 0x50;

// One place of a drawing that may hold handle H, and which checks count it.
struct Source {
    const char* name;
    std::function<void(Drawing&)> put;
    bool engine;      // drawing_handles_are_referenced
    bool raw_bound;   // raw_references_bound
    bool detached;    // detached_record_referenced
    bool owned;       // owned_record_referenced
    bool continuity;  // continuity_object_referenced
    bool typed;       // !no_foreign_entity_reference
};

Foreign& foreign_of(Drawing& d) { return d.foreign.make_mut(); }

void put_block(Drawing& d, Entity e) {
    auto block = plinwark_doc::tables::Block::make("B");
    block.entities.push(std::move(e));
    d.blocks["B"] = plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(block));
}

const std::vector<Source>& sources() {
    static const std::vector<Source> table = {
        {"group member",
         [](Drawing& d) {
             d.groups.push_back({"G", "", true, {Handle{1}, Handle{H}}});
         },
         true, false, false, false, false, false},
        {"constraint geometry",
         [](Drawing& d) {
             plinwark_doc::constraint::Constraint c;
             c.refs = {{Handle{1}, {}}, {Handle{H}, {}}};
             d.constraints.push_back(c);
         },
         true, false, false, false, false, false},
        {"bar exception", [](Drawing& d) { d.parametric.settings.bar_exceptions = {Handle{H}}; }, true, false, false,
         false, false, false},
        {"dimension exception", [](Drawing& d) { d.parametric.settings.dim_exceptions = {Handle{H}}; }, true, false,
         false, false, false, false},
        {"hidden object", [](Drawing& d) { d.hidden_objects.insert(Handle{H}); }, true, false, false, false, false,
         false},
        {"dictionary entry",
         [](Drawing& d) {
             foreign_of(d).dictionary = {{"REC", Handle{H}}};
         },
         true, true, false, false, false, false},
        {"targets key",
         [](Drawing& d) {
             foreign_of(d).targets[H] = {"NOD", ""};
         },
         true, false, false, false, false, false},
        {"entities key", [](Drawing& d) { foreign_of(d).entities[H] = ForeignExtra{}; }, true, false, true, true, false,
         true},
        {"object's own handle",
         [](Drawing& d) {
             foreign_of(d).objects = {ForeignObject{Handle{H}, "X", {}}};
         },
         true, false, false, false, false, false},
        {"object's own tags naming itself",
         [](Drawing& d) {
             foreign_of(d).objects = {ForeignObject{Handle{H}, "X", {{330, "50"}}}};
         },
         true, true, false, false, true, true},
        {"another object's tags",
         [](Drawing& d) {
             foreign_of(d).objects = {ForeignObject{Handle{H}, "X", {}},
                                      ForeignObject{Handle{0x60}, "Y", {{360, "50"}}}};
         },
         true, true, true, true, true, true},
        {"data store",
         [](Drawing& d) {
             foreign_of(d).data_store = {{0, "ACDSRECORD"}, {320, "50"}};
         },
         true, true, true, true, true, true},
        {"class tags",
         [](Drawing& d) {
             foreign_of(d).classes = {{{1, "X"}}, {{330, "50"}}};
         },
         true, true, true, true, true, true},
        {"extras of a table record",
         [](Drawing& d) {
             ForeignExtra extra;
             extra.reactors = {Handle{H}};
             foreign_of(d).records[{"LAYER", "0"}] = extra;
         },
         true, true, true, true, true, true},
        {"extras of another entity",
         [](Drawing& d) {
             ForeignExtra extra;
             extra.xdict = Handle{H};
             foreign_of(d).entities[0x61] = extra;
         },
         true, true, true, true, true, true},
        {"colour book",
         [](Drawing& d) {
             ForeignExtra extra;
             extra.color_book = {{"50", "50"}};
             foreign_of(d).entities[0x61] = extra;
         },
         false, false, false, false, false, false},
        {"model-space extended data",
         [](Drawing& d) {
             d.model.push(with_kind(0x70, EntityKind{Line{}}, {{1001, "APP"}, {1005, "50"}}));
         },
         true, true, true, true, true, false},
        {"non-handle extended data",
         [](Drawing& d) {
             d.model.push(with_kind(0x70, EntityKind{Line{}}, {{1000, "50"}, {1071, "50"}}));
         },
         false, false, false, false, false, false},
        {"hatch source in model space",
         [](Drawing& d) {
             Hatch hatch;
             hatch.loops = {HatchLoop{{}, false, {Handle{H}}}};
             d.model.push(with_kind(0x70, EntityKind{hatch}));
         },
         true, false, false, false, false, true},
        {"dimension association",
         [](Drawing& d) {
             Dimension dim;
             dim.assoc = {DimAssoc{"defpt", Handle{H}, AssocSnap::plain(AssocSnap::Kind::End)}};
             d.model.push(with_kind(0x70, EntityKind{dim}));
         },
         true, false, false, false, false, true},
        {"second entity of an intersection snap",
         [](Drawing& d) {
             Dimension dim;
             dim.assoc = {DimAssoc{"defpt", Handle{0x71}, AssocSnap::intersection(H)}};
             d.model.push(with_kind(0x70, EntityKind{dim}));
         },
         true, false, false, false, false, false},
        {"viewport clip in a layout",
         [](Drawing& d) {
             Viewport vp;
             vp.clip = Handle{H};
             d.layouts.back().entities.push(with_kind(0x70, EntityKind{vp}));
         },
         true, false, false, false, false, true},
        {"extended data in a layout",
         [](Drawing& d) {
             d.layouts.front().entities.push(with_kind(0x70, EntityKind{Line{}}, {{330, "50"}}));
         },
         true, true, true, true, true, false},
        {"unknown kind's tags in a block",
         [](Drawing& d) {
             put_block(d, with_kind(0x70, EntityKind{Unknown{"PROXY", {{340, " 50 "}}}}));
         },
         true, true, true, true, true, false},
        {"intersection snap in a block",
         [](Drawing& d) {
             Dimension dim;
             dim.assoc = {DimAssoc{"defpt", Handle{0x71}, AssocSnap::intersection(H)}};
             put_block(d, with_kind(0x70, EntityKind{dim}));
         },
         true, false, false, false, false, false},
        {"the entity's own handle and a block name",
         [](Drawing& d) {
             Insert ins;
             ins.block = "50";
             d.model.push(with_kind(H, EntityKind{ins}));
         },
         false, false, false, false, false, false},
    };
    return table;
}

TEST(HandleRefs, WholeDrawingChecksConsultTheirOwnSources) {
    const std::vector<Handle> just_h = {Handle{H}};
    const std::vector<Handle> others = {Handle{0x51}, Handle{0}};
    for (const Source& s : sources()) {
        Drawing d = Drawing::new_metric();
        ASSERT_GE(d.layouts.size(), 1u);
        s.put(d);
        EXPECT_EQ(hr::drawing_handles_are_referenced(d, just_h), s.engine) << s.name;
        EXPECT_EQ(hr::raw_references_bound(d, just_h), s.raw_bound) << s.name;
        EXPECT_EQ(hr::detached_record_referenced(d, Handle{H}), s.detached) << s.name;
        EXPECT_EQ(hr::owned_record_referenced(d, Handle{H}), s.owned) << s.name;
        EXPECT_EQ(hr::continuity_object_referenced(d, Handle{H}), s.continuity) << s.name;
        EXPECT_EQ(hr::no_foreign_entity_reference(d, Handle{H}), !s.typed) << s.name;

        // A reference to H is none to another handle.
        EXPECT_FALSE(hr::drawing_handles_are_referenced(d, others)) << s.name;
        EXPECT_FALSE(hr::raw_references_bound(d, others)) << s.name;
        EXPECT_FALSE(hr::detached_record_referenced(d, Handle{0x51})) << s.name;
        EXPECT_TRUE(hr::no_foreign_entity_reference(d, Handle{0x51})) << s.name;
    }
}

TEST(HandleRefs, WholeDrawingSetQueries) {
    Drawing d = Drawing::new_metric();
    d.model.push(with_kind(0x70, EntityKind{Line{}}, {{1005, "50"}}));
    // Any member of the set matches; duplicates behave like one.
    const std::vector<Handle> set = {Handle{0x51}, Handle{H}, Handle{0x51}, Handle{H}};
    EXPECT_TRUE(hr::drawing_handles_are_referenced(d, set));
    EXPECT_TRUE(hr::raw_references_bound(d, set));
    const std::vector<Handle> missing = {Handle{0x51}, Handle{0x51}};
    EXPECT_FALSE(hr::drawing_handles_are_referenced(d, missing));
    EXPECT_FALSE(hr::raw_references_bound(d, missing));
    EXPECT_FALSE(hr::raw_references_bound(d, {}));
}

TEST(HandleRefs, OpenReferenceEditRefersToEverything) {
    Drawing d = Drawing::new_metric();
    d.hidden_objects.insert(Handle{0});  // would match handle 0, but an empty list visits nothing
    EXPECT_FALSE(hr::drawing_handles_are_referenced(d, {}));
    EXPECT_FALSE(hr::drawing_handles_are_referenced(d, std::vector<Handle>{Handle{H}}));

    d.refedit = plinwark_doc::refedit::RefEdit{};
    EXPECT_TRUE(hr::drawing_handles_are_referenced(d, {}));
    EXPECT_TRUE(hr::drawing_handles_are_referenced(d, std::vector<Handle>{Handle{H}}));
    // Only the engine check looks at the reference edit.
    EXPECT_FALSE(hr::raw_references_bound(d, std::vector<Handle>{Handle{H}}));
    EXPECT_TRUE(hr::no_foreign_entity_reference(d, Handle{H}));
}

TEST(HandleRefs, RecordHeldOnlyByItsOwnEntryAndObjectMayBeStripped) {
    Drawing d = Drawing::new_metric();
    {
        Foreign& f = foreign_of(d);
        f.dictionary = {{"PLINWARK_RECORD", Handle{H}}};
        f.objects = {ForeignObject{Handle{H}, "XRECORD", {{330, "C"}, {360, "50"}}},
                     ForeignObject{Handle{0xC}, "DICTIONARY", {{3, "PLINWARK_RECORD"}, {350, "50"}}}};
        f.targets[H] = {"NOD", "PLINWARK_RECORD"};
    }
    // The dictionary object's entry (code 350) is one more reference.
    EXPECT_TRUE(hr::detached_record_referenced(d, Handle{H}));
    foreign_of(d).objects.pop_back();
    EXPECT_FALSE(hr::detached_record_referenced(d, Handle{H}));
    EXPECT_FALSE(hr::owned_record_referenced(d, Handle{H}));
    // The engine check still sees the entry, the object and the target.
    EXPECT_TRUE(hr::drawing_handles_are_referenced(d, std::vector<Handle>{Handle{H}}));

    // One more reference anywhere refuses the stripping.
    d.model.push(with_kind(0x70, EntityKind{Line{}}, {{1005, "50"}}));
    EXPECT_TRUE(hr::detached_record_referenced(d, Handle{H}));
    EXPECT_TRUE(hr::owned_record_referenced(d, Handle{H}));
}

TEST(HandleRefs, RefusalTexts) {
    EXPECT_EQ(hr::NATIVE_DEPENDENCIES_NEED_REVIEW,
              "retiring or pending role has native dependencies requiring explicit review");
    EXPECT_EQ(hr::DETACHED_RECORD_REFERENCED, "foreign reference to detached record");
    EXPECT_EQ(hr::DETACHED_MATERIAL_RECORD_REFERENCED, "foreign reference to detached material record");
    EXPECT_EQ(hr::METADATA_STRIPPING_PREVENTED, "Foreign reference prevents metadata stripping");
    EXPECT_EQ(hr::CONTINUITY_OBJECT_REFERENCED, "unowned reference to continuity object");
}

}  // namespace

}  // namespace handle_refs_test
