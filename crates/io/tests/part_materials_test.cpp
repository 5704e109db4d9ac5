// Part materials: the checked document, the record in the drawing (read
// against a stand-in version-4 workspace, since this build reads none) and
// the owned-record door.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_io/owned_records.hpp"
#include "plinwark_io/part_material_record.hpp"
#include "plinwark_io/part_materials.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/sha256.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace part_materials_test {

namespace json = plinwark_support::json;
namespace pm = plinwark_io::part_materials;
namespace pmr = plinwark_io::part_material_record;
namespace mw = plinwark_io::material_workspace;
using plinwark_doc::Drawing;
using plinwark_doc::entity::Handle;

namespace {

const std::string SCOPE = "00000000-0000-4000-8000-000000000000";

json::Value parse(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(json::Value());
}

std::string refusal(std::string_view document) {
    auto r = pm::CheckedPartMaterials::normalize(parse(document));
    return r ? std::string("ok") : r.error().text().substr(pm::PREFIX.size());
}

std::string parts_doc(std::size_t n) {
    std::string s = R"({"schemaVersion":1,"parts":[)";
    for (std::size_t k = 0; k < n; ++k)
        s += (k ? "," : "") + std::string(R"({"componentId":"c)") + std::to_string(k) + "\"}";
    return s + "]}";
}

// The stand-in version-4 workspace: its components are c0 to c3 (outer)
// and h (a handle).
mw::CheckedMaterialSource4 workspace() {
    mw::CheckedMaterialSource4 s;
    s.adoption = parse(R"({"scope":"00000000-0000-4000-8000-000000000000"})");
    for (const char* id : {"c2", "c0", "c1", "c3"})
        s.components.push_back(parse(std::string(R"({"role":"outer","id":")") + id + "\"}"));
    s.components.push_back(parse(R"({"role":"handle","id":"h"})"));
    s.sha256 = std::string(64, 'e');
    return s;
}

// A drawing whose workspace entry ends in B holds the next Source4: c0
// stayed, n1 and n2 are new outer components.
mw::CheckedMaterialSource4 next_workspace() {
    mw::CheckedMaterialSource4 s = workspace();
    s.components.clear();
    for (const char* id : {"n2", "c0", "n1"})
        s.components.push_back(parse(std::string(R"({"role":"outer","id":")") + id + "\"}"));
    return s;
}

std::expected<std::optional<mw::CheckedMaterialSource4>, plinwark_io::IoError> stand_in(const Drawing& d,
                                                                                        std::uint64_t& budget) {
    if (!mw::record::claims(d)) return std::nullopt;
    budget -= 10;
    for (const auto& e : d.foreign->dictionary)
        if (e.first == "TARKO_MATERIAL_WORKSPACE_V4B") return next_workspace();
    return workspace();
}

// A drawing with a named object dictionary and a workspace entry.
Drawing with_workspace() {
    Drawing d;
    auto& f = d.foreign.make_mut();
    f.targets[0x10] = {"NOD", ""};
    f.dictionary.emplace_back("TARKO_MATERIAL_WORKSPACE_V4", Handle(0x11));
    d.handseed = 0x20;
    return d;
}

pm::CheckedPartMaterials materials(std::string_view doc) {
    auto m = pm::CheckedPartMaterials::normalize(parse(doc));
    EXPECT_TRUE(m.has_value()) << (m ? "" : m.error().text());
    return m.value_or(*pm::CheckedPartMaterials::normalize(json::Value()));
}

class StandInWorkspace : public ::testing::Test {
protected:
    void SetUp() override { mw::record4::set_reader(&stand_in); }
    void TearDown() override { mw::record4::set_reader(nullptr); }
};

}  // namespace

TEST(PartMaterials, RecordTypesAreWrittenWithEveryMemberInKeyOrder) {
    pm::PartMaterialSpec bare{"blade", std::nullopt, std::nullopt, ""};
    EXPECT_EQ(json::to_text(pm::to_value(bare)),
              R"({"appearance":null,"componentId":"blade","material":null,"notes":""})");
    pm::MaterialSnapshot s{
        "m1",         3,
        "steel",      "CPM",
        std::nullopt, pm::MaterialDensity{std::numeric_limits<double>::infinity(), "g/cm3", {"measured", "lab"}}};
    EXPECT_EQ(json::to_text(pm::to_value(s)),
              R"({"density":{"provenance":{"kind":"measured","source":"lab"},"unit":"g/cm3","value":null},)"
              R"("family":"steel","grade":null,"id":"m1","name":"CPM","revision":3})");
}

TEST(PartMaterials, NormalisationRules) {
    const struct {
        std::string doc;
        const char* result;
    } cases[] = {
        {"null", "ok"},
        {"{}", "unsupported schema version"},
        {R"({"schemaVersion":1.0,"parts":[]})", "ok"},
        {R"({"schemaVersion":1})", "parts must be an array"},
        {parts_doc(512), "ok"},
        {parts_doc(513), "parts exceeds bounded list"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"-a"}]})", "component id is not a stable identifier"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a b"}]})", "component id is not a stable identifier"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"A9-./:_z"}]})", "ok"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","x":1}]})", "part has unsupported fields"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a"},{"componentId":"a"}]})", "duplicate component assignment"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","notes":"one\ntwo"}]})", "ok"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","notes":"\u0007"}]})",
         "part notes exceeds code-unit/control bounds"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","notes":null}]})", "part notes must be text"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","appearance":{"color":"#ABC"}}]})",
         "six-digit hex color required"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":9007199254740991,"family":"steel","name":"S"}}]})",
         "ok"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":9007199254740992,"family":"steel","name":"S"}}]})",
         "positive safe integer revision required"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":1.5,"family":"steel","name":"S"}}]})",
         "positive safe integer revision required"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":1,"family":"iron","name":"S"}}]})",
         "unknown material family"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":1,"family":"steel","name":"   "}}]})",
         "material name is empty"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":1,"family":"steel","name":"\u3000"}}]})",
         "material name is empty"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":1,"family":"steel","name":"S","grade":"a\tb"}}]})",
         "material grade exceeds code-unit/control bounds"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":1,"family":"steel","name":"S","density":{"value":0,"unit":"g/cm3","provenance":{"kind":"measured","source":"x"}}}}]})",
         "positive finite density required"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":1,"family":"steel","name":"S"}},)"
         R"({"componentId":"b","material":{"id":"m","revision":1,"family":"steel","name":"T"}}]})",
         "conflicting material snapshots; increment revision"},
        {R"({"schemaVersion":1,"parts":[{"componentId":"a","material":{"id":"m","revision":1,"family":"steel","name":"S"}},)"
         R"({"componentId":"b","material":{"id":"m","revision":2,"family":"steel","name":"T"}}]})",
         "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.doc), c.result) << c.doc.substr(0, 120);
}

TEST(PartMaterials, CanonicalWireFormAndDigest) {
    const auto empty = materials("null");
    EXPECT_EQ(empty.canonical(), R"({"parts":[],"schemaVersion":1})");
    EXPECT_EQ(empty.sha256(), plinwark_support::sha256_hex({empty.canonical()}));
    const auto m = materials(
        R"({"parts":[{"componentId":"a","appearance":{"color":"#ABCDEF","finish":"  satin "},)"
        R"("material":{"id":"m","revision":3.0,"family":"steel","name":" S ","density":{"value":7.850,"unit":"g/cm3","provenance":{"kind":"reference","source":"book"}}}}],"schemaVersion":1})");
    EXPECT_EQ(m.canonical(),
              R"({"parts":[{"appearance":{"color":"#abcdef","finish":"satin"},"componentId":"a","material":{"density":)"
              R"({"provenance":{"kind":"reference","source":"book"},"unit":"g/cm3","value":7.85},"family":"steel",)"
              R"("grade":null,"id":"m","name":"S","revision":3},"notes":""}],"schemaVersion":1})");
    EXPECT_TRUE(pm::CheckedPartMaterials::read_wire(m.canonical()));
    // The wire form admits nothing else: an omitted null, 1.0, white space.
    std::string omitted = m.canonical();
    omitted.replace(omitted.find(R"("grade":null,)"), 13, "");
    for (const std::string& text : {omitted, std::string(R"({"parts":[],"schemaVersion":1.0})"), m.canonical() + " "}) {
        auto r = pm::CheckedPartMaterials::read_wire(text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error().text(), "Part materials: exact canonical normalized JCS bytes required");
    }
    EXPECT_EQ(pm::CheckedPartMaterials::read_wire("{").error().text(), "Part materials: malformed/scalar-invalid JSON");
}

TEST(PartMaterials, BindsToTheSource4) {
    const auto src = workspace();
    EXPECT_TRUE(materials("null").bind_source4(src, SCOPE, src.sha256));
    EXPECT_EQ(materials(parts_doc(2)).bind_source4(src, SCOPE, src.sha256)->component_ids,
              (std::vector<std::string>{"c0", "c1"}));
    EXPECT_EQ(materials(R"({"schemaVersion":1,"parts":[{"componentId":"h"}]})")
                  .bind_source4(src, SCOPE, src.sha256)
                  .error()
                  .text(),
              "Part materials: material assignment must name a current outer component in this scope");
    EXPECT_EQ(materials("null").bind_source4(src, SCOPE, std::string(64, 'f')).error().text(),
              "Part materials: project scope or source basis changed");
}

TEST(PartMaterialRecord, WireReaderIsStrict) {
    const std::string good =
        R"({"format":"tarko-physical-materials","version":1,"scope":"s","componentIds":[],"materialsJson":"{}","materialsSha256":"x"})";
    EXPECT_TRUE(pmr::read_wire(good));
    auto text_of = [](std::string_view t) {
        auto r = pmr::read_wire(t);
        return r ? std::string("ok") : r.error().text();
    };
    std::string seventh = good;
    seventh.insert(1, R"("extra":0,)");
    EXPECT_EQ(text_of(seventh),
              "unknown field `extra`, expected one of `format`, `version`, `scope`, `componentIds`, `materialsJson`, "
              "`materialsSha256`");
    std::string v256 = good;
    v256.replace(v256.find("\"version\":1"), 11, "\"version\":256");
    EXPECT_NE(text_of(v256), "ok");
    std::string ids = good;
    ids.replace(ids.find("\"componentIds\":[]"), 17, "\"componentIds\":[1]");
    EXPECT_NE(text_of(ids).find("expected a string"), std::string::npos) << text_of(ids);
    EXPECT_EQ(text_of(R"(["tarko-physical-materials",1,"s",[],"{}"])"),
              "invalid length 5, expected struct Wire with 6 elements");
}

TEST(PartMaterialRecord, RowSelectionAndOrder) {
    std::vector<json::Value> rows = {parse(R"({"componentId":"b","n":1})"), parse(R"({"componentId":7})"),
                                     parse(R"({"componentId":"B"})"),       parse(R"({"componentId":"b","n":2})"),
                                     parse(R"({"componentId":"ba"})"),      parse("[]")};
    auto kept = pmr::select_rows(rows, {"b", "ba", "B", "7"});
    ASSERT_EQ(kept.size(), 4u);
    pmr::sort_rows(kept);
    std::string order;
    for (const auto& r : kept) order += json::to_text(r);
    EXPECT_EQ(order, R"({"componentId":"B"}{"componentId":"b","n":1}{"componentId":"b","n":2}{"componentId":"ba"})");
    std::vector<json::Value> mixed = {parse(R"({"componentId":"a"})"), parse("{}")};
    pmr::sort_rows(mixed);
    EXPECT_EQ(json::to_text(mixed[0]), "{}");
    EXPECT_TRUE(pmr::select_rows(rows, {}).empty());
}

TEST(PartMaterialRecord, ChunksNeverSplitACharacter) {
    EXPECT_EQ(pmr::chunk_ends(std::string(200'000, 'a')),
              (std::vector<std::size_t>{65'536, 131'072, 196'608, 200'000}));
    std::string utf8(65'535, 'a');
    utf8 += "\xC3\xA9";
    utf8 += "b";
    EXPECT_EQ(pmr::chunk_ends(utf8), (std::vector<std::size_t>{65'535, 65'538}));
}

TEST_F(StandInWorkspace, InstallReadAndReinstall) {
    Drawing d = with_workspace();
    const auto m = materials(parts_doc(2));
    const auto ids = pmr::outer_ids(workspace().components);
    EXPECT_EQ(ids, (std::vector<std::string>{"c0", "c1", "c2", "c3"}));
    ASSERT_TRUE(pmr::install(d, m, SCOPE, ids));
    auto located = pmr::object(d);
    ASSERT_TRUE(located && *located);
    const std::uint64_t h = (*located)->handle;
    EXPECT_EQ(h, 0x20u);
    EXPECT_EQ((*located)->owner, 0x10u);
    auto record = pmr::read(d);
    ASSERT_TRUE(record && *record) << (record ? "" : record.error().text());
    EXPECT_EQ((*record)->materials, m);
    EXPECT_EQ((*record)->bytes.substr(0, 40), R"({"componentIds":["c0","c1","c2","c3"],"f)");
    // The same materials again: the same handle, one entry.
    ASSERT_TRUE(pmr::install(d, m, SCOPE, ids));
    EXPECT_EQ((*pmr::object(d))->handle, h);
    EXPECT_EQ(d.foreign->dictionary.size(), 2u);
    EXPECT_TRUE(plinwark_io::owned_records::any(d));
    EXPECT_TRUE(plinwark_io::owned_records::validate(d));
    // Without the workspace the record cannot be read.
    mw::record4::set_reader(nullptr);
    EXPECT_EQ(pmr::read(d).error().text(), "Material workspace record is not supported by this build");
}

TEST_F(StandInWorkspace, StoredPayloadMustBeCanonical) {
    Drawing d = with_workspace();
    ASSERT_TRUE(pmr::install(d, materials(parts_doc(1)), SCOPE, pmr::outer_ids(workspace().components)));
    auto edit_payload = [&](auto edit) {
        Drawing x = d;
        auto& tags = x.foreign.make_mut().objects.back().tags;
        edit(tags.back().value);
        auto r = pmr::read(x);
        return r ? std::string("ok") : r.error().text().substr(pmr::PREFIX.size());
    };
    EXPECT_EQ(edit_payload([](std::string&) {}), "ok");
    EXPECT_EQ(edit_payload([](std::string& p) { p += " "; }), "Canonical record bytes required");
    EXPECT_EQ(edit_payload([](std::string& p) { p.replace(p.find("\"version\":1"), 11, "\"version\":2"); }),
              "This project has part materials saved by a newer Brenk (record version). Open it in a newer Brenk; "
              "nothing was changed.");
    EXPECT_EQ(edit_payload([](std::string& p) { p.replace(p.find("\"c0\",\"c1\""), 9, "\"c1\",\"c0\""); }),
              "Component topology changed; material reconciliation required");
    Drawing lower = d;
    lower.foreign.make_mut().dictionary.back().first = "tarko_physical_materials_v1";
    EXPECT_EQ(pmr::read(lower).error().text(), "Physical materials record: Unknown, duplicate or aliased record");
    Drawing owner = d;
    owner.foreign.make_mut().objects.back().tags[1].value = "010";
    EXPECT_EQ(pmr::read(owner).error().text(), "Physical materials record: Canonical bounded handle required");
}

TEST_F(StandInWorkspace, VectorOnlyCopyStripsOwnedRecords) {
    Drawing d = with_workspace();
    ASSERT_TRUE(pmr::install(d, materials(parts_doc(1)), SCOPE, pmr::outer_ids(workspace().components)));
    auto copy = plinwark_io::owned_records::vector_only_copy(d);
    ASSERT_TRUE(copy) << copy.error().text();
    EXPECT_FALSE(plinwark_io::owned_records::any(*copy));
    EXPECT_TRUE(copy->foreign->objects.empty());
    // A preserved object that points at the record blocks the stripping;
    // the same handle text under a plain text code does not.
    const std::string h = Handle((*pmr::object(d))->handle).hex();
    Drawing blocked = d;
    blocked.foreign.make_mut().objects.push_back({Handle(0x99), "DICTIONARY", {{330, h}}});
    EXPECT_EQ(plinwark_io::owned_records::vector_only_copy(blocked).error().text(),
              "Physical materials record: Foreign reference prevents metadata stripping");
    Drawing text_only = d;
    text_only.foreign.make_mut().objects.push_back({Handle(0x99), "DICTIONARY", {{1, h}}});
    EXPECT_TRUE(plinwark_io::owned_records::vector_only_copy(text_only));
}

TEST(OwnedRecords, PresenceTests) {
    auto any_with = [](std::string name) {
        Drawing d;
        d.foreign.make_mut().dictionary.emplace_back(std::move(name), Handle(5));
        return plinwark_io::owned_records::any(d);
    };
    EXPECT_FALSE(plinwark_io::owned_records::any(Drawing{}));
    EXPECT_TRUE(plinwark_io::owned_records::validate(Drawing{}));
    EXPECT_TRUE(any_with("Tarko_Exact_Cut_Profiles_V1"));
    EXPECT_FALSE(any_with("TARKO_EXACT_CUT_PROFILES_V1X"));
    EXPECT_TRUE(any_with("TARKO_PHYSICAL_MATERIALS_"));
    EXPECT_TRUE(any_with("tarko_native_2d_associations_v9"));
    EXPECT_TRUE(any_with("TARKO_IDENTIFIED_2D_V2"));
    EXPECT_FALSE(any_with("TARKO_IDENTIFIED_2"));
    // The part-materials prefix alone is claimed and refused by the reader.
    Drawing prefix;
    prefix.foreign.make_mut().dictionary.emplace_back("TARKO_PHYSICAL_MATERIALS_", Handle(5));
    EXPECT_EQ(plinwark_io::owned_records::validate(prefix).error().text(),
              "Physical materials record: Unknown, duplicate or aliased record");
    // Records this build cannot read are refused, never taken as absent.
    Drawing identified;
    identified.foreign.make_mut().dictionary.emplace_back("TARKO_IDENTIFIED_2D_V1", Handle(5));
    EXPECT_FALSE(plinwark_io::owned_records::validate(identified));
}

TEST_F(StandInWorkspace, ApplyReconcileAndRemove) {
    const Drawing empty = with_workspace();
    const auto src = workspace();
    const auto m = materials(R"({"schemaVersion":1,"parts":[{"componentId":"c0","notes":"a"},{"componentId":"c1"},)"
                             R"({"componentId":"c2","notes":"two"}]})");
    EXPECT_EQ(pmr::prepare_apply(empty, m, SCOPE, src.sha256, std::string("x")).error().text(),
              "Physical materials record: Material metadata changed; nothing applied");
    auto applied = pmr::prepare_apply(empty, m, SCOPE, src.sha256, std::nullopt);
    ASSERT_TRUE(applied) << applied.error().text();
    EXPECT_FALSE(pmr::object(empty).value().has_value());
    EXPECT_EQ(pmr::prepare_apply(*applied, m, SCOPE, src.sha256, std::nullopt).error().text(),
              "Physical materials record: Material metadata changed; nothing applied");
    auto again = pmr::prepare_apply(*applied, m, SCOPE, src.sha256, m.sha256());
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == *applied);
    EXPECT_EQ(pmr::prepare_apply(empty, materials(R"({"schemaVersion":1,"parts":[{"componentId":"h"}]})"), SCOPE,
                                 src.sha256, std::nullopt)
                  .error()
                  .text(),
              "Part materials: material assignment must name a current outer component in this scope");

    // The workspace moves on: c1 and c2 leave, n1 and n2 continue c2.
    Drawing next = *applied;
    next.foreign.make_mut().dictionary[0].first = "TARKO_MATERIAL_WORKSPACE_V4B";
    ASSERT_TRUE(pmr::reconcile(*applied, next, {{"n1", "c2"}, {"n2", "c2"}, {"c0", "c1"}}));
    auto record = pmr::read(next);
    ASSERT_TRUE(record && *record) << (record ? "" : record.error().text());
    std::string rows;
    for (const auto& p : (*record)->materials.parts()) rows += p.componentId + "=" + p.notes + " ";
    EXPECT_EQ(rows, "c0=a n1=two n2=two ");
    EXPECT_EQ((*record)->wire.componentIds, (std::vector<std::string>{"c0", "n1", "n2"}));

    EXPECT_EQ(pmr::remove_when_empty(*applied).error().text(),
              "Physical materials record: Clear every part's material, finish and notes first; nothing was changed.");
    EXPECT_EQ(pmr::remove_when_empty(empty).error().text(),
              "Physical materials record: This project has no part materials");
    auto cleared = pmr::prepare_apply(*applied, materials("null"), SCOPE, src.sha256, m.sha256());
    ASSERT_TRUE(cleared);
    auto removed = pmr::remove_when_empty(*cleared);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(pmr::claims(*removed));
    EXPECT_TRUE(removed->foreign->objects.empty());
}

TEST_F(StandInWorkspace, ApplyAndRemoveLeaveADrawingTheProjectCanHold) {
    const std::string too_large = "Brenk project: native project numeric magnitude exceeds 1e12 drawing units";
    const auto src = workspace();
    const auto m = materials(R"({"schemaVersion":1,"parts":[{"componentId":"c0","notes":"a"}]})");
    Drawing far = with_workspace();
    far.header.set("LIMMAX", plinwark_doc::header::HVal::point({1e20, 1e20, 0}));
    EXPECT_EQ(pmr::prepare_apply(far, m, SCOPE, src.sha256, std::nullopt).error().message(), too_large);

    auto applied = pmr::prepare_apply(with_workspace(), m, SCOPE, src.sha256, std::nullopt);
    ASSERT_TRUE(applied);
    auto cleared = pmr::prepare_apply(*applied, materials("null"), SCOPE, src.sha256, m.sha256());
    ASSERT_TRUE(cleared);
    Drawing far_cleared = *cleared;
    far_cleared.header.set("LIMMAX", plinwark_doc::header::HVal::point({1e20, 1e20, 0}));
    EXPECT_EQ(pmr::remove_when_empty(far_cleared).error().message(), too_large);
    EXPECT_TRUE(pmr::remove_when_empty(*cleared));
}

}  // namespace part_materials_test
