#include "dxf_entity.hpp"
#include "tag_builders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.hpp"
#include "dxf_entities.hpp"
#include "dxf_text.hpp"
#include "mtext_dxf.hpp"
#include "plinwark_dxf/reader.hpp"
#include "plinwark_support/fs.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_entity_test {

namespace {

using io_test::i;
using io_test::r;
using io_test::s;

using plinwark_doc::entity::Attrib;
using plinwark_doc::entity::EntityKind;
using plinwark_doc::entity::KindId;
using plinwark_doc::entity::RawTag;
using plinwark_doc::entity::Unknown;
using plinwark_dxf::Tag;
using plinwark_dxf::Value;
using plinwark_io::dxf_entity::entity;
using Tags = std::vector<Tag>;
namespace de = plinwark_io::dxf_entities;

// A record most kind readers find something in, seen from below so that the
// readers which mirror show whether they got the record's extrusion.
const Tags SAMPLE{s(8, "Walls"), i(62, 3),        r(10, 2.0), r(20, 3.0),  r(30, 0.0),  r(11, 5.0),   r(21, 7.0),
                  r(31, 0.0),    r(12, 1.0),      r(22, 9.0), r(13, 4.0),  r(23, 4.0),  r(14, 0.0),   r(24, 0.0),
                  r(14, 1.0),    r(24, 1.0),      r(40, 2.5), r(41, 0.5),  r(50, 30.0), r(51, 120.0), s(1, "hello"),
                  s(2, "TAG"),   s(3, "Prompt?"), i(70, 1),   r(210, 0.0), r(220, 0.0), r(230, -1.0)};

const Unknown& as_unknown(const EntityKind& k) {
    const auto* u = k.get_if<KindId::Unknown>();
    static const Unknown none;
    EXPECT_NE(u, nullptr) << "kind " << static_cast<int>(k.id());
    return u != nullptr ? *u : none;
}

TEST(EntityDispatch, EveryReadTypeNameGivesItsKindFromItsReader) {
    const Tags& t = SAMPLE;
    const auto e = de::common(t).extrusion();
    struct Case {
        std::string_view name;
        KindId kind;
        std::function<EntityKind()> expected;
    };
    const std::vector<Case> cases{
        {"LINE", KindId::Line, [&] { return EntityKind{de::line(t)}; }},
        {"POINT", KindId::Point, [&] { return EntityKind{de::point(t)}; }},
        {"CIRCLE", KindId::Circle, [&] { return EntityKind{de::circle(t, e)}; }},
        {"ARC", KindId::Arc, [&] { return EntityKind{de::arc(t, e)}; }},
        {"ELLIPSE", KindId::Ellipse, [&] { return EntityKind{de::ellipse(t, e)}; }},
        {"RAY", KindId::Ray, [&] { return EntityKind::make<KindId::Ray>(de::ray_line(t)); }},
        {"XLINE", KindId::XLine, [&] { return EntityKind::make<KindId::XLine>(de::ray_line(t)); }},
        {"SOLID", KindId::Solid, [&] { return EntityKind::make<KindId::Solid>(de::solid(t, e)); }},
        {"TRACE", KindId::Trace, [&] { return EntityKind::make<KindId::Trace>(de::solid(t, e)); }},
        {"3DFACE", KindId::Face3d, [&] { return EntityKind{de::face3d(t)}; }},
        {"WIPEOUT", KindId::Wipeout, [&] { return EntityKind{de::wipeout(t)}; }},
        {"LWPOLYLINE", KindId::LwPolyline, [&] { return *de::lw_polyline(t, e); }},
        {"SPLINE", KindId::Spline, [&] { return EntityKind{de::spline(t)}; }},
        {"TEXT", KindId::Text, [&] { return EntityKind{plinwark_io::dxf_text::text_from(t)}; }},
        {"MTEXT", KindId::MText, [&] { return EntityKind{plinwark_io::mtext_dxf::mtext_from(t, -1.0)}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const auto got = entity(c.name, t);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->first, de::common(t));
        EXPECT_EQ(got->second.id(), c.kind);
        EXPECT_EQ(got->second, c.expected());
    }

    const auto a = entity("ATTDEF", t);
    ASSERT_TRUE(a.has_value());
    const Attrib* def = a->second.get_if<KindId::AttDef>();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->tag, "TAG");
    EXPECT_EQ(def->prompt, "Prompt?");
    EXPECT_EQ(def->text, plinwark_io::dxf_text::text_from(t));
    EXPECT_EQ(def->modes, plinwark_io::dxf_text::attrib_modes(t));
    EXPECT_TRUE(def->invisible);
    EXPECT_FALSE(def->constant);
    EXPECT_FALSE(def->multiline.has_value());
    EXPECT_TRUE(def->props.empty());
}

TEST(EntityDispatch, UnreadTypesAreKeptWholeAsUnknown) {
    const Tags t{s(8, "L1"), r(10, 1.5), i(70, 7), s(1, "x"), s(1001, "ACAD"), s(1000, "kept")};
    const std::vector<RawTag> raw{{8, "L1"}, {10, "1.5"}, {70, "7"}, {1, "x"}, {1001, "ACAD"}, {1000, "kept"}};
    // Names in another letter case are not recognised, nor are the kinds that
    // arrive here without a reader of their own.
    for (std::string_view name :
         {"line", "Line", "Circle", "mtext", "REGION", "3DSOLID", "BODY", "OLEFRAME", "POLYLINE", "VERTEX", "ATTRIB",
          "SEQEND", "dimension", "Insert", "hatch", "LIGHT", " LINE", "LINE ", ""}) {
        SCOPED_TRACE(std::string(name));
        const auto got = entity(name, t);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->first.layer, "L1");
        const Unknown& u = as_unknown(got->second);
        EXPECT_EQ(u.dxf_type, name);
        EXPECT_EQ(u.tags, raw);
    }
    const auto empty = entity("ZZZ", Tags{});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(as_unknown(empty->second).tags.empty());
    EXPECT_EQ(empty->first, plinwark_doc::entity::Common{});
}

TEST(EntityDispatch, OverallPaperViewportGivesNothing) {
    const Tags base{s(8, "0"), r(10, 1.0), r(20, 1.0)};
    auto with = [&](Tags extra) {
        Tags t = base;
        t.insert(t.end(), extra.begin(), extra.end());
        return t;
    };
    const Tags marked = with({s(1001, "PLINWARK"), s(1000, "  PaperVIEW "), i(1070, 1)});
    EXPECT_FALSE(entity("VIEWPORT", marked).has_value());
    // The application name is matched as the extension data lookup matches it.
    EXPECT_FALSE(entity("VIEWPORT", with({s(1001, "plinwark"), s(1000, "paperview")})).has_value());

    struct Case {
        std::string_view label;
        std::string_view name;
        Tags tags;
    };
    const std::vector<Case> kept{
        {"marker after another first value", "VIEWPORT",
         with({s(1001, "PLINWARK"), s(1000, "VPFROZEN"), s(1000, "paperview")})},
        {"marker of another application", "VIEWPORT", with({s(1001, "OTHER"), s(1000, "paperview")})},
        {"marker outside any extension data", "VIEWPORT", with({s(1000, "paperview")})},
        {"marker misspelt", "VIEWPORT", with({s(1001, "PLINWARK"), s(1000, "paper view")})},
        {"type name in lower case", "viewport", marked},
        {"another type", "INSERT", marked},
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(std::string(c.label));
        const auto got = entity(c.name, c.tags);
        ASSERT_TRUE(got.has_value());
        if (c.name == "VIEWPORT") {
            EXPECT_EQ(got->second.id(), plinwark_doc::entity::KindId::Viewport);
        } else if (c.name == "INSERT") {
            EXPECT_EQ(got->second.id(), plinwark_doc::entity::KindId::Insert);
        } else {
            EXPECT_EQ(as_unknown(got->second).dxf_type, c.name);
            EXPECT_EQ(as_unknown(got->second).tags.size(), c.tags.size());
        }
    }
}

TEST(EntityDispatch, KindReaderGivingNothingGivesNothing) {
    const Tags part{
        r(10, 0), r(20, 0), r(10, 4), r(20, 0), r(10, 4), r(20, 4), s(1001, "PLINWARK"), s(1000, "REGIONPART")};
    EXPECT_FALSE(entity("LWPOLYLINE", part).has_value());

    Tags region = part;
    region.back() = s(1000, "REGION");
    const auto got = entity("LWPOLYLINE", region);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->second.id(), KindId::Region);
}

TEST(EntityDispatch, CommonPropertiesTravelWithTheKind) {
    const auto got = entity("LINE", Tags{i(62, 3), i(420, 16744448), i(370, 211), r(48, -2.0), i(60, 2),
                                         i(440, 0x02000000), r(230, -1.0), r(10, 1.0), r(11, 2.0)});
    ASSERT_TRUE(got.has_value());
    const auto& c = got->first;
    EXPECT_EQ(c.color, plinwark_color::Color::true_color(plinwark_color::Rgb{255, 128, 0}));
    EXPECT_EQ(c.lineweight, plinwark_doc::entity::Lineweight::width(211));
    EXPECT_EQ(c.ltscale, 1.0);
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(c.transparency, plinwark_doc::entity::Transparency::percentage(90));
    EXPECT_EQ(c.extrusion(), (plinwark_geom::Vec3{0.0, 0.0, -1.0}));
    EXPECT_EQ(c.layer, "0");
    EXPECT_EQ(c.linetype, "ByLayer");
    EXPECT_EQ(c.plotStyle, "ByLayer");
    EXPECT_TRUE(c.xdata().empty());
}

TEST(EntityDispatch, AttributeDefinitionWithEmbeddedMultilinePart) {
    const Tags head{s(1, "single"), r(40, 2.0), s(3, "Prompt"), s(2, "NAME"), i(70, 3)};
    const Tags tail{s(1, "two\\Plines"), r(10, 1.0), r(20, 2.0), r(40, 2.0), s(2, "INNER"), s(3, "inner"), i(70, 0)};
    Tags t = head;
    t.push_back(s(101, "Embedded Object"));
    t.insert(t.end(), tail.begin(), tail.end());

    const auto got = entity("ATTDEF", t);
    ASSERT_TRUE(got.has_value());
    const Attrib* def = got->second.get_if<KindId::AttDef>();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->tag, "NAME");
    EXPECT_EQ(def->prompt, "Prompt");
    EXPECT_TRUE(def->invisible);
    EXPECT_TRUE(def->constant);
    ASSERT_TRUE(def->multiline.has_value());
    EXPECT_EQ(def->multiline, plinwark_io::mtext_dxf::multiline_attrib(tail, 1.0));
    EXPECT_EQ(def->text.value, def->multiline->readAs);
    EXPECT_NE(def->text.value, "single");
    auto single = plinwark_io::dxf_text::text_from(head);
    single.value = def->multiline->readAs;
    EXPECT_EQ(def->text, single);
}

// ------------------------------------------------------- real files

const std::string& CORPUS = CORPUS_DIR;

std::vector<plinwark_dxf::Section> entity_records(const std::string& file) {
    const auto bytes = plinwark_support::fs::read_file(CORPUS + file, 64u << 20);
    EXPECT_TRUE(bytes.has_value()) << file;
    if (!bytes) return {};
    const auto tags = plinwark_dxf::parse_with_limit(*bytes, 50'000'000);
    EXPECT_TRUE(tags.has_value()) << file;
    if (!tags) return {};
    for (const auto& sec : plinwark_dxf::sections(*tags)) {
        if (sec.name == "ENTITIES") return plinwark_dxf::records(sec.tags);
    }
    ADD_FAILURE() << "no entities in " << file;
    return {};
}

std::string handle_of(const plinwark_dxf::Section& rec) {
    for (const Tag& t : rec.tags) {
        if (t.code == 5) return t.str();
    }
    return {};
}

TEST(EntityRealFile, EveryRecordOfTheEntitiesSection) {
    SKIP_WITHOUT_CORPUS();
    const auto recs = entity_records("example_2000.dxf");
    ASSERT_FALSE(recs.empty());
    std::size_t read = 0;
    std::size_t unknown = 0;
    for (const auto& rec : recs) {
        SCOPED_TRACE(rec.name + " " + handle_of(rec));
        const auto got = entity(rec.name, rec.tags);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->first, de::common(rec.tags));
        if (got->second.id() == KindId::Unknown) {
            const Unknown& u = as_unknown(got->second);
            EXPECT_EQ(u.dxf_type, rec.name);
            ASSERT_EQ(u.tags.size(), rec.tags.size());
            for (std::size_t k = 0; k < rec.tags.size(); ++k) {
                EXPECT_EQ(u.tags[k], (RawTag{rec.tags[k].code, rec.tags[k].str()}));
            }
            ++unknown;
        } else {
            ++read;
        }
    }
    EXPECT_GT(read, 0u);
    EXPECT_GT(unknown, 0u);
}

TEST(EntityRealFile, SelectedRecords) {
    SKIP_WITHOUT_CORPUS();
    const auto recs = entity_records("example_2000.dxf");
    auto find = [&](std::string_view type, std::string_view handle) -> const plinwark_dxf::Section* {
        for (const auto& rec : recs) {
            if (rec.name == type && handle_of(rec) == handle) return &rec;
        }
        ADD_FAILURE() << type << " " << handle << " not found";
        return nullptr;
    };

    const auto* arc_rec = find("ARC", "90");
    ASSERT_NE(arc_rec, nullptr);
    const auto arc_ = entity(arc_rec->name, arc_rec->tags);
    ASSERT_TRUE(arc_.has_value());
    const auto* arc = arc_->second.get_if<KindId::Arc>();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->radius, 830.6389483702103, 1e-9);
    EXPECT_NEAR(arc->start, 4.623770471193484, 1e-9);

    const auto* def_rec = find("ATTDEF", "185");
    ASSERT_NE(def_rec, nullptr);
    const auto def_ = entity(def_rec->name, def_rec->tags);
    ASSERT_TRUE(def_.has_value());
    EXPECT_EQ(def_->first.layer, "Tavolo 3");
    const Attrib* def = def_->second.get_if<KindId::AttDef>();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->tag, "ETIKEDO");
    EXPECT_EQ(def->prompt, "invitilo");
    EXPECT_EQ(def->text.value, "valoro");
    EXPECT_NEAR(def->text.height, 100.0, 1e-12);
    EXPECT_FALSE(def->invisible);
    EXPECT_FALSE(def->constant);

    for (std::string_view type : {"REGION", "3DSOLID", "POLYLINE"}) {
        SCOPED_TRACE(std::string(type));
        const plinwark_dxf::Section* rec = nullptr;
        for (const auto& r_ : recs) {
            if (r_.name == type) {
                rec = &r_;
                break;
            }
        }
        ASSERT_NE(rec, nullptr);
        const auto got = entity(rec->name, rec->tags);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(as_unknown(got->second).tags.size(), rec->tags.size());
    }
}

}  // namespace

}  // namespace dxf_entity_test
