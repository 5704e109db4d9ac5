// The DXF writer: the handle plan, the HEADER, CLASSES and OBJECTS frame of a
// new drawing in every release, the forms of the entity records, and what
// our reader reads back from what the writer wrote.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_write/emit.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/writer.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_write_test {

namespace {

namespace dw = plinwark_io::dxf_write;
namespace ent = plinwark_doc::entity;
using plinwark_doc::Drawing;
using plinwark_dxf::Tag;
using Tags = std::vector<Tag>;

// The value of the first tag with this code after the tag (9, $name).
std::optional<Tag> header_value(const Tags& tags, std::string_view name, int code) {
    for (std::size_t k = 0; k + 1 < tags.size(); ++k) {
        if (tags[k].code == 9 && tags[k].str() == name) {
            for (std::size_t j = k + 1; j < tags.size() && tags[j].code != 9 && tags[j].code != 0; ++j) {
                if (tags[j].code == code) return tags[j];
            }
        }
    }
    return std::nullopt;
}

// The tags of each record of this type, in order.
std::vector<Tags> records_of(const Tags& tags, std::string_view type) {
    std::vector<Tags> out;
    for (std::size_t k = 0; k < tags.size(); ++k) {
        if (tags[k].code != 0 || tags[k].str() != type) continue;
        Tags rec;
        for (std::size_t j = k + 1; j < tags.size() && tags[j].code != 0; ++j) rec.push_back(tags[j]);
        out.push_back(std::move(rec));
    }
    return out;
}

// The values of every tag of this code in a record.
std::vector<std::string> values(const Tags& rec, int code) {
    std::vector<std::string> out;
    for (const auto& t : rec) {
        if (t.code == code) out.push_back(t.str());
    }
    return out;
}

std::string first(const Tags& rec, int code) {
    const auto v = values(rec, code);
    return v.empty() ? std::string("<none>") : v.front();
}

// The first record whose group 2 has this name.
Tags named(const Tags& tags, std::string_view type, std::string_view name) {
    for (auto& r : records_of(tags, type)) {
        if (first(r, 2) == name) return r;
    }
    return {};
}

// Reads back the bytes of a written file.
Drawing read_back(const std::string& bytes) {
    auto d = plinwark_io::dxf::read(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().message());
    return d ? std::move(*d) : Drawing{};
}

Drawing with_entity(ent::EntityKind kind, ent::Common common = {}) {
    Drawing d = Drawing::new_metric();
    EXPECT_TRUE(d.add(plinwark_doc::Space::model(), std::move(common), std::move(kind)).has_value());
    return d;
}

TEST(DxfWriteEmit, CompactTagListKeepsEveryTag) {
    using V = plinwark_dxf::Value;
    const Tags tags{
        Tag{0, V{V::Str{"SECTION"}}},
        Tag{100, V{V::Str{"AcDbPolyline"}}},        // twelve bytes, the most kept in the tag
        Tag{100, V{V::Str{"AcDbBlockReference"}}},  // longer: in the arena
        Tag{1, V{V::Str{""}}},
        Tag{1, V{V::Str{"line\r\nbreak \xC3\xA9t\xC3\xA9 with more than twelve bytes"}}},
        Tag{10, V{V::Real{-0.1}}},
        Tag{40, V{V::Real{std::numeric_limits<double>::infinity()}}},
        Tag{70, V{V::Int{-70000}}},
        Tag{90, V{V::Int{1LL << 40}}},
        Tag{160, V{V::Int{-5}}},
        Tag{290, V{V::Bool{true}}},
        Tag{290, V{V::Int{7}}},
        Tag{310, V{V::Binary{"0A1B2C"}}},
        Tag{310, V{V::Binary{std::string(600, 'F')}}},
        Tag{40, V{V::Str{" 2.5 "}}},  // a text under a real code
        Tag{5, V{V::Int{255}}},       // an integer under a text code
        Tag{70000, V{V::Str{"outside sixteen bits"}}},
        Tag{-1, V{V::Str{"negative"}}},
        Tag{1000, V{V::Str{std::string("nul\0inside", 11)}}},
    };
    const Tags pushed{Tag{70001, V{V::Real{1.5}}}, Tag{41, V{V::Str{"12345678901234567890"}}}};
    dw::TagList list;
    for (const auto& t : tags) list.push_back(t);
    list.push_real(70001, 1.5);
    list.push_text(41, "12345678901234567890");
    Tags all = tags;
    all.insert(all.end(), pushed.begin(), pushed.end());
    EXPECT_EQ(list.to_tags(), all);
    for (const bool utf8 : {false, true}) {
        EXPECT_EQ(list.ascii(utf8), plinwark_dxf::write_ascii_as(all, utf8));
        EXPECT_EQ(list.binary(utf8), plinwark_dxf::write_binary(all, utf8));
    }
    // Replacing and inserting keep the others in place.
    const Tags changes{Tag{100, V{V::Str{"AcDbEntity but longer"}}}, Tag{5, V{V::Str{"1F"}}}};
    list.set(2, changes[0]);
    list.insert(1, changes[1]);
    all[2] = changes[0];
    all.insert(all.begin() + 1, changes[1]);
    EXPECT_EQ(list.to_tags(), all);
    EXPECT_EQ(list.code(17), 70000);
    EXPECT_EQ(list.text(3), "AcDbEntity but longer");
    EXPECT_EQ(list.as_i64(9), 1LL << 40);
}

TEST(DxfWriteEmit, RealsThatAreNotFiniteAreWrittenAsZero) {
    dw::W w;
    w.p(10, plinwark_geom::Vec3{1.0, std::nan(""), std::numeric_limits<double>::infinity()});
    ASSERT_EQ(w.tags.size(), 3u);
    EXPECT_EQ(w.tags[0].value.get_if<plinwark_dxf::Value::Real>()->value, 1.0);
    EXPECT_EQ(w.tags[1].value.get_if<plinwark_dxf::Value::Real>()->value, 0.0);
    EXPECT_EQ(w.tags[2].value.get_if<plinwark_dxf::Value::Real>()->value, 0.0);
    EXPECT_EQ(w.tags[2].code, 30);
}

TEST(DxfWriteEmit, CounterStopsAtItsLargestValue) {
    dw::W w;
    w.next_handle = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(w.new_handle(), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(w.new_handle(), "FFFFFFFFFFFFFFFF");
}

TEST(DxfWriteEmit, NamedFallsBackToTheFirstPairThenZero) {
    const std::vector<dw::Named> list{{"Standard", "2A"}, {"Fancy", "2B"}};
    EXPECT_EQ(dw::Ctx::named(list, "fancy"), "2B");
    EXPECT_EQ(dw::Ctx::named(list, "other"), "2A");
    EXPECT_EQ(dw::Ctx::named({}, "fancy"), "0");
}

TEST(DxfWriteHandles, TheCounterStartsAboveTheSeedAndEveryStoredHandle) {
    struct Case {
        std::uint64_t seed;
        std::string model_space;
    };
    for (const Case& c : {Case{300, "112C"}, Case{5, "1100"}}) {
        Drawing d = Drawing::new_metric();
        d.handseed = c.seed;
        const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
        const Tags rec = named(tags, "BLOCK_RECORD", "*Model_Space");
        EXPECT_EQ(first(rec, 5), c.model_space) << c.seed;
        // $HANDSEED is the first handle not given out.
        std::uint64_t largest = 0;
        for (std::size_t k = 1; k < tags.size(); ++k) {
            const Tag& t = tags[k];
            if (tags[k - 1].str() == "$HANDSEED") continue;
            if (t.code == 5 || t.code == 105)
                largest = std::max<std::uint64_t>(largest, std::stoull(t.str(), nullptr, 16));
        }
        EXPECT_EQ(std::stoull(header_value(tags, "$HANDSEED", 5)->str(), nullptr, 16), largest + 1);
    }
    Drawing d = Drawing::new_metric();
    d.handseed = 300;
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const auto xrecords = records_of(tags, "XRECORD");
    ASSERT_FALSE(xrecords.empty());
    EXPECT_EQ(values(xrecords.front(), 1), std::vector<std::string>{"12C"});
}

TEST(DxfWriteHandles, AStaleSeedBelowStoredHandlesGivesNoDuplicateHandles) {
    Drawing d = Drawing::new_metric();
    for (int k = 0; k < 3; ++k) {
        ent::Polyline3d p;
        p.points = {{0, 0, 0}, {1, 1, 1}};
        d.model.push(ent::Entity{ent::Handle{0x1100u + static_cast<unsigned>(k) * 2}, {}, ent::EntityKind{p}});
    }
    d.handseed = 5;
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    std::set<std::string> seen;
    for (const auto& t : tags) {
        if (t.code == 5 || t.code == 105) {
            EXPECT_TRUE(seen.insert(t.str()).second) << "duplicate handle " << t.str();
        }
    }
}

TEST(DxfWriteFile, ANewDrawingInEveryReleaseHasTheFrameAndReadsBack) {
    for (const bool metric : {true, false}) {
        const Drawing d = metric ? Drawing::new_metric() : Drawing::new_imperial();
        for (std::uint8_t v = dw::R2000; v <= dw::R2018; ++v) {
            const Tags tags = dw::tags_for(d, v, v);
            EXPECT_EQ(header_value(tags, "$ACADVER", 1)->str(), dw::version_text(v));
            EXPECT_EQ(header_value(tags, "$DWGCODEPAGE", 3)->str(), "ANSI_1252");
            EXPECT_FALSE(header_value(tags, "$EXTMIN", 10).has_value());
            std::vector<std::string> classes;
            for (const auto& c : records_of(tags, "CLASS")) classes.push_back(first(c, 1));
            EXPECT_EQ(classes, (std::vector<std::string>{"TABLESTYLE", "MLEADERSTYLE", "ACDBDICTIONARYWDFLT",
                                                         "ACDBPLACEHOLDER", "SCALE"}));
            const Tags root = records_of(tags, "DICTIONARY").front();
            // The new drawing's header names a current multileader style,
            // which travels in a record of its own.
            ASSERT_NE(d.header.get("CMLEADERSTYLE"), nullptr);
            EXPECT_EQ(values(root, 3),
                      (std::vector<std::string>{"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLEADERSTYLE", "ACAD_MLINESTYLE",
                                                "ACAD_PLOTSTYLENAME", "ACAD_TABLESTYLE", "PLINWARK_HANDSEED",
                                                "PLINWARK_MLEADERSTYLE", "ACAD_SCALELIST"}));
            EXPECT_EQ(tags.back().str(), "EOF");
            for (const bool binary : {false, true}) {
                const std::string bytes = binary ? plinwark_dxf::write_binary(tags, v >= dw::R2007)
                                                 : plinwark_dxf::write_ascii_as(tags, v >= dw::R2007);
                const Drawing back = read_back(bytes);
                EXPECT_EQ(back.layers, d.layers);
                EXPECT_EQ(back.text_styles, d.text_styles);
                EXPECT_EQ(back.dim_styles, d.dim_styles);
                EXPECT_EQ(back.handseed, d.handseed);
                ASSERT_EQ(back.layouts.size(), d.layouts.size());
                for (std::size_t k = 0; k < d.layouts.size(); ++k) EXPECT_EQ(back.layouts[k].name, d.layouts[k].name);
            }
        }
    }
}

TEST(DxfWriteHeader, CodePageFollowsTheHeaderVersion) {
    Drawing d = Drawing::new_metric();
    d.header.set_str("DWGCODEPAGE", " ANSI_1251 ");
    EXPECT_EQ(header_value(dw::tags_for(d, dw::R2004, dw::R2004), "$DWGCODEPAGE", 3)->str(), "ANSI_1251");
    EXPECT_EQ(header_value(dw::tags_for(d, dw::R2007, dw::R2007), "$DWGCODEPAGE", 3)->str(), "ANSI_1252");
    d.header.set_str("DWGCODEPAGE", "NO_SUCH_PAGE");
    EXPECT_EQ(header_value(dw::tags_for(d, dw::R2000, dw::R2000), "$DWGCODEPAGE", 3)->str(), "ANSI_1252");
}

TEST(DxfWriteHeader, VariablesAreWrittenByTheirCode) {
    Drawing d = Drawing::new_metric();
    d.header.set("CECOLOR", plinwark_doc::header::HVal::real(3.6));
    d.header.set_str("LTSCALE", " 2.5");
    d.header.set("LIMMAX", plinwark_doc::header::HVal::point({4, 5, 6}));
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    EXPECT_EQ(header_value(tags, "$CECOLOR", 62)->value.as_i64(), 4);
    EXPECT_EQ(header_value(tags, "$LTSCALE", 40)->f64(), 2.5);
    EXPECT_FALSE(header_value(tags, "$LIMMAX", 30).has_value());
    d.header.set("CECOLOR", plinwark_doc::header::HVal::point({1, 2, 3}));
    EXPECT_FALSE(header_value(dw::tags_for(d, dw::R2018, dw::R2018), "$CECOLOR", 62).has_value());
}

TEST(DxfWriteTables, LayerColourTransparencyAndFlags) {
    Drawing d = Drawing::new_metric();
    auto layer = plinwark_doc::tables::Layer::make("Orange");
    layer.color = plinwark_color::Color::true_color({255, 128, 0});
    layer.transparency = 50;
    layer.on = false;
    layer.frozen = true;
    layer.locked = true;
    d.layers.push_back(layer);
    const Tags rec = named(dw::tags_for(d, dw::R2018, dw::R2018), "LAYER", "Orange");
    EXPECT_EQ(first(rec, 420), "16744448");
    EXPECT_EQ(first(rec, 1071), "33554559");
    EXPECT_EQ(first(rec, 70), "5");
    EXPECT_LT(std::stoi(first(rec, 62)), 0);
}

TEST(DxfWriteEntities, RecordForms) {
    {
        ent::LwPolyline p;
        p.vertices = {{{0, 0}}, {{1, 0}}, {{1, 1}}};
        p.closed = true;
        p.plinegen = true;
        const auto recs = records_of(dw::tags_for(with_entity(ent::EntityKind{p}), dw::R2018, dw::R2018), "LWPOLYLINE");
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(first(recs[0], 70), "129");
    }
    {
        ent::MText m;
        m.contents = std::string(251, 'x');
        const auto recs = records_of(dw::tags_for(with_entity(ent::EntityKind{m}), dw::R2018, dw::R2018), "MTEXT");
        ASSERT_EQ(recs.size(), 1u);
        const auto threes = values(recs[0], 3);
        ASSERT_EQ(threes.size(), 1u);
        EXPECT_EQ(threes[0].size(), 250u);
        EXPECT_EQ(values(recs[0], 1), std::vector<std::string>{"x"});
    }
    {
        ent::Insert ins;
        ins.block = "B";
        ent::Attrib a;
        a.tag = "T1";
        ins.attribs = {a, a};
        Drawing d = with_entity(ent::EntityKind{ins});
        const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
        std::vector<std::string> seq;
        bool in = false;
        for (const auto& t : tags) {
            if (t.code != 0) continue;
            if (t.str() == "INSERT") in = true;
            if (in) seq.push_back(t.str());
            if (t.str() == "SEQEND") break;
        }
        EXPECT_EQ(seq, (std::vector<std::string>{"INSERT", "ATTRIB", "ATTRIB", "SEQEND"}));
        EXPECT_EQ(first(records_of(tags, "INSERT").front(), 66), "1");
    }
}

TEST(DxfWriteEntities, WrittenKindsReadBackAndTheOthersAreCounted) {
    Drawing d = Drawing::new_metric();
    const auto add = [&d](ent::EntityKind k) { ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, std::move(k))); };
    add(ent::EntityKind{ent::Line{{0, 0, 0}, {10, 10, 0}}});
    add(ent::EntityKind::make<ent::KindId::Ray>(ent::RayLine{{1, 2, 0}, {1, 0, 0}}));
    add(ent::EntityKind{ent::Circle{{5, 5, 0}, 2.0}});
    add(ent::EntityKind{ent::Arc{{5, 5, 0}, 2.0, 0.0, 1.0}});
    add(ent::EntityKind{ent::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0.0, 6.0}});
    ent::Text t;
    t.value = "hello";
    t.height = 2.5;
    add(ent::EntityKind{t});
    add(ent::EntityKind::make<ent::KindId::Solid>(ent::Solid{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}}));
    add(ent::EntityKind{ent::Face3d{{{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}}, 3}});
    add(ent::EntityKind{ent::Tolerance{}});
    add(ent::EntityKind{ent::Table{}});
    // Every modelled kind is written now; only entities of unknown types go
    // another way (the merge of preserved content).
    EXPECT_EQ(dw::left_out(d), std::vector<dw::LeftOut>{});
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const Drawing back = read_back(plinwark_dxf::write_ascii_as(tags, true));
    std::vector<ent::Entity> written;
    for (const auto& e : d.model) written.push_back(*e);
    std::vector<ent::Entity> read;
    for (const auto& e : back.model) read.push_back(*e);
    EXPECT_EQ(read, written);
}

}  // namespace

namespace {

// Writes the drawing as 2018 ASCII and reads it back.
Drawing round_trip(const Drawing& d) {
    return read_back(plinwark_dxf::write_ascii_as(dw::tags_for(d, dw::R2018, dw::R2018), true));
}

std::string xrecord_json(const Tags& tags, std::string_view name) {
    const Tags root = records_of(tags, "DICTIONARY").front();
    const auto names = values(root, 3);
    const auto handles = values(root, 350);
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k] != name) continue;
        for (const auto& x : records_of(tags, "XRECORD")) {
            if (first(x, 5) != handles[k]) continue;
            std::string text;
            for (const auto& v : values(x, 1)) text += v;
            return text;
        }
    }
    return "<none>";
}

TEST(DxfWriteRecords, AnnotationRecordOnlyWhenItHoldsSomething) {
    Drawing d = Drawing::new_metric();
    d.header.set_str("CANNOSCALE", "1:1");
    d.header.set("ANNOALLVISIBLE", plinwark_doc::header::HVal::integer(1));
    EXPECT_EQ(xrecord_json(dw::tags_for(d, dw::R2018, dw::R2018), "PLINWARK_ANNOTATION"), "<none>");
    d.header.set("ANNOALLVISIBLE", plinwark_doc::header::HVal::integer(0));
    EXPECT_EQ(xrecord_json(dw::tags_for(d, dw::R2018, dw::R2018), "PLINWARK_ANNOTATION"),
              R"({"version":1,"cannoscale":"1:1","annoallvisible":0,"blocks":[],"objects":[]})");
    EXPECT_EQ(round_trip(d).header.get("ANNOALLVISIBLE")->as_i64(), 0);
}

TEST(DxfWriteRecords, TableStylesComeBackFromOurRead) {
    Drawing d = Drawing::new_metric();
    plinwark_doc::tables::TableStyle plain;
    plain.name = "Standard";
    plinwark_doc::tables::TableStyle plan;
    plan.name = "Plan";
    plan.textHeight = 0.35;
    plan.margin = 0.1;
    plan.header = false;
    auto title = *plan.base_cell_style("Title");
    title.fill = plinwark_color::Color::index(2);
    title.align = 2;
    plan.set_cell_style(title);
    plinwark_doc::tables::CellStyle note;
    note.name = "Note";
    note.textHeight = 0.5;
    plan.set_cell_style(note);
    d.table_styles = {plain, plan};
    for (const auto v : {dw::R2000, dw::R2018}) {
        const Drawing back = read_back(plinwark_dxf::write_ascii_as(dw::tags_for(d, v, v), v >= dw::R2007));
        EXPECT_EQ(back.table_styles, d.table_styles) << int(v);
    }
}

TEST(DxfWriteRecords, DrawingWideRecordsComeBackFromOurRead) {
    Drawing d = Drawing::new_metric();
    plinwark_doc::tables::LayerState state;
    state.name = "Saved";
    state.layers = d.layers;
    d.layer_states = {state};
    plinwark_doc::plotstyle::PlotStyleTable table;
    table.name = "mono";
    d.plot_style_tables = {table.sanitized()};
    d.parametric.settings.distance_tolerance = 0.25;
    d.header.set_str("CMLEADERSTYLE", "  Arrows  ");
    ent::Text t;
    t.value = "scaled";
    auto h = d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{t});
    ASSERT_TRUE(h);
    d.model.modify(*h, [](ent::Entity& e) {
        e.common.set_annoScales(
            {plinwark_doc::anno::make_scale("1:1", 1, 1), plinwark_doc::anno::make_scale("1:2", 1, 2)});
    });
    const Drawing back = round_trip(d);
    EXPECT_EQ(back.layer_states, d.layer_states);
    EXPECT_EQ(back.plot_style_tables, d.plot_style_tables);
    EXPECT_EQ(back.parametric, d.parametric);
    EXPECT_EQ(back.constraints, d.constraints);
    EXPECT_EQ(back.header.get("CMLEADERSTYLE")->if_str() != nullptr, true);
    EXPECT_EQ(*back.header.get("CMLEADERSTYLE")->if_str(), "  Arrows  ");
    EXPECT_EQ((*back.model.get(*h))->common.annoScales(), (*d.model.get(*h))->common.annoScales());
}

TEST(DxfWriteRecords, OverLimitPlotStyleRecordsAreIgnored) {
    Drawing d = Drawing::new_metric();
    plinwark_doc::plotstyle::PlotStyleTable table;
    table.name = "t";
    for (const std::size_t n : {std::size_t{1000}, std::size_t{1001}}) {
        d.plot_style_tables.assign(n, table.sanitized());
        EXPECT_EQ(round_trip(d).plot_style_tables.size(), n == 1000 ? 1000u : 0u) << n;
    }
}

}  // namespace

namespace {

TEST(DxfWriteFile, DwgBridgeIsA2000TextWhateverTheTarget) {
    const std::string text = dw::dwg_bridge(Drawing::new_metric(), dw::R2018);
    EXPECT_NE(text.find("$ACADVER\r\n  1\r\nAC1015\r\n"), std::string::npos);
}

TEST(DxfWriteBlocks, AnonymousDimensionBlocksAreKeptOnlyWhenNamed) {
    struct Case {
        bool raw_reference;
        bool written;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        Drawing d = Drawing::new_metric();
        d.blocks.emplace("*D1", plinwark_support::make_shared_value<plinwark_doc::tables::Block>(
                                    plinwark_doc::tables::Block::make("*D1")));
        if (c.raw_reference) {
            // A dimension the model keeps raw still names its block.
            ent::Unknown raw{"DIMENSION", {{2, "*D1"}}};
            ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{raw}));
        }
        const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
        EXPECT_EQ(named(tags, "BLOCK", "*D1").empty(), !c.written) << c.raw_reference;
    }
}

TEST(DxfWriteObjects, GroupsLayoutsAndScales) {
    Drawing d = Drawing::new_metric();
    auto h = d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{ent::Line{{0, 0, 0}, {1, 1, 0}}});
    ASSERT_TRUE(h);
    d.groups = {plinwark_doc::tables::Group{"*A1", "", true, {*h, ent::Handle{0xDEAD}}},
                plinwark_doc::tables::Group{"", "", false, {*h}}, plinwark_doc::tables::Group{"A1", "d", false, {}}};
    d.layouts[0].tabOrder = 2;
    d.layouts[1].tabOrder = 1;
    const Tags tags = dw::tags_for(d, dw::R2018, dw::R2018);
    const auto groups = records_of(tags, "GROUP");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(first(groups[0], 70), "1");
    EXPECT_EQ(values(groups[0], 340), std::vector<std::string>{h->hex()});
    EXPECT_EQ(first(groups[1], 70), "0");
    std::vector<std::string> layouts;
    for (const auto& l : records_of(tags, "LAYOUT")) layouts.push_back(values(l, 1).back());
    EXPECT_EQ(layouts, (std::vector<std::string>{"Model", "Layout2", "Layout1"}));
    EXPECT_EQ(records_of(tags, "SCALE").size(), d.scales.size());
    const Drawing back = read_back(plinwark_dxf::write_ascii_as(tags, true));
    ASSERT_EQ(back.groups.size(), 2u);
    EXPECT_EQ(back.groups[0].members, std::vector<ent::Handle>{*h});
    EXPECT_EQ(back.scales, d.scales);
}

TEST(DxfWriteTables, DimensionVariablesOf2007GoToExtendedDataIn2000) {
    Drawing d = Drawing::new_metric();
    d.dim_styles.front().jogAngle = 30.0;
    const auto group50 = [](const Tags& rec) { return values(rec, 50); };
    const Tags r2018 = named(dw::tags_for(d, dw::R2018, dw::R2018), "DIMSTYLE", "Standard");
    ASSERT_EQ(group50(r2018).size(), 1u);
    EXPECT_NEAR(std::stod(group50(r2018)[0]), 30.0 * 3.141592653589793 / 180.0, 1e-12);
    const Tags r2000 = named(dw::tags_for(d, dw::R2000, dw::R2000), "DIMSTYLE", "Standard");
    EXPECT_TRUE(group50(r2000).empty());
    EXPECT_EQ(first(r2000, 1000), "DIMVARS");
    // Read back, the 2000 file keeps the angle.
    const Drawing back = read_back(plinwark_dxf::write_ascii_as(dw::tags_for(d, dw::R2000, dw::R2000), false));
    EXPECT_EQ(back.dim_styles.front().jogAngle, 30.0);
}

TEST(DxfWriteBlocks, ExternalReferenceBlocksGetTheirPathAndFlags) {
    Drawing d = Drawing::new_metric();
    auto b = plinwark_doc::tables::Block::make("PART");
    b.xrefPath = "part.dwg";
    b.xrefOverlay = true;
    d.blocks.emplace("PART", plinwark_support::make_shared_value<plinwark_doc::tables::Block>(std::move(b)));
    const Tags rec = named(dw::tags_for(d, dw::R2018, dw::R2018), "BLOCK", "PART");
    EXPECT_EQ(first(rec, 70), "12");
    EXPECT_EQ(first(rec, 1), "part.dwg");
}

}  // namespace

namespace {

TEST(DxfWriteTables, TableRecordsAndStylesComeBackFromOurRead) {
    Drawing d = Drawing::new_metric();
    plinwark_doc::tables::DashElement dash;
    dash.length = 0.5;
    plinwark_doc::tables::DashElement text;
    text.text = "GAS";
    text.style = "Standard";
    text.scale = 0.1;
    text.offset = {-0.1, -0.05};
    plinwark_doc::tables::DashElement gap;
    gap.length = -0.25;
    d.linetypes.push_back(plinwark_doc::tables::Linetype{"GASLINE", "Gas", {dash, text, gap}});
    auto layer = plinwark_doc::tables::Layer::make("Walls");
    layer.color = plinwark_color::Color::true_color({255, 128, 0});
    layer.transparency = 50;
    layer.description = "outer walls";
    layer.linetype = "GASLINE";
    layer.plot = false;
    d.layers.push_back(layer);
    d.views.push_back(
        plinwark_doc::tables::NamedView{"Front", {5, 5}, 10, 16, std::string("state"), 0.0, std::string("Layout1")});
    d.ucss.push_back(plinwark_doc::tables::Ucs{"Tilted", {1, 2, 0}, {1, 0, 0}, {0, 1, 0}});
    d.dim_styles.front().arrowBlock = "_Dot";
    plinwark_doc::entity::MLineStyle wall;
    wall.name = "Wall";
    wall.fill = plinwark_color::Color::index(3);
    wall.joints = true;
    d.mline_styles.push_back(wall.sanitized());
    for (std::uint8_t v : {dw::R2000, dw::R2018}) {
        const Drawing back = read_back(plinwark_dxf::write_ascii_as(dw::tags_for(d, v, v), v >= dw::R2007));
        EXPECT_EQ(back.linetypes, d.linetypes);
        EXPECT_EQ(back.layers, d.layers);
        EXPECT_EQ(back.views, d.views);
        EXPECT_EQ(back.ucss, d.ucss);
        EXPECT_EQ(back.dim_styles, d.dim_styles);
        EXPECT_EQ(back.mline_styles, d.mline_styles);
    }
}

}  // namespace

namespace {

TEST(DxfWriteEmit, GroupsAndDimensionValuesInBothForms) {
    dw::W w;
    w.group("ACAD_REACTORS", 330, {});
    ASSERT_EQ(w.tags.size(), 2u);
    EXPECT_EQ(w.tags[0].str(), "{ACAD_REACTORS");
    EXPECT_EQ(w.tags[1].str(), "}");
    struct Case {
        plinwark_io::dxf_dimvars::Encoded value;
        bool as_xdata;
        std::vector<std::pair<int, std::string>> tags;
    };
    const std::vector<Case> cases{
        {std::string(), false, {}},
        {std::string(), true, {{1000, ""}}},
        {plinwark_io::dxf_dimvars::HandleText{"0"}, false, {}},
        {plinwark_io::dxf_dimvars::HandleText{"0"}, true, {{1005, "0"}}},
        {std::int64_t{3}, true, {{1070, "3"}}},
        {2.5, false, {{40, "2.5"}}},
    };
    for (const auto& c : cases) {
        dw::W one;
        one.dimval(40, c.value, c.as_xdata);
        std::vector<std::pair<int, std::string>> got;
        for (const auto& t : one.tags.to_tags()) got.emplace_back(t.code, t.str());
        EXPECT_EQ(got, c.tags);
    }
}

TEST(DxfWriteEmit, DimensionIntegersOutsideSixteenBitsAreLeftOut) {
    const dw::Ctx ctx;
    EXPECT_FALSE(ctx.encode(plinwark_io::dxf_dimvars::DimKind::Integer, plinwark_support::json::Value(40000)));
    EXPECT_TRUE(ctx.encode(plinwark_io::dxf_dimvars::DimKind::Integer, plinwark_support::json::Value(300)));
}

TEST(DxfWriteEntities, EntityGroupsAreTheRecordsOwnGroupsWithoutOwners) {
    ent::Insert ins;
    ins.block = "B";
    ent::Attrib a;
    a.tag = "T";
    ins.attribs = {a};
    Drawing d = Drawing::new_metric();
    const auto h = d.add(plinwark_doc::Space::paper("Layout1"), {}, ent::EntityKind{ins});
    ASSERT_TRUE(h);
    const auto [type, groups] = dw::entity_groups(d, **d.entity(*h));
    EXPECT_EQ(type, "INSERT");
    std::vector<int> codes;
    for (const auto& t : groups) codes.push_back(t.code);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 330), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 67), 1);
    EXPECT_EQ(codes.back(), 50);
}

}  // namespace

namespace {

TEST(DxfWriteTables, AnnotativeStylesCarryTheAnnotativeData) {
    Tags tags;
    dw::annotative_xdata(tags);
    std::vector<std::pair<int, std::string>> got;
    for (const auto& t : tags) got.emplace_back(t.code, t.str());
    EXPECT_EQ(
        got,
        (std::vector<std::pair<int, std::string>>{
            {1001, "AcadAnnotative"}, {1000, "AnnotativeData"}, {1002, "{"}, {1070, "1"}, {1070, "1"}, {1002, "}"}}));
    Drawing d = Drawing::new_metric();
    d.text_styles.front().annotative = true;
    d.dim_styles.front().annotative = true;
    const Drawing back = read_back(plinwark_dxf::write_ascii_as(dw::tags_for(d, dw::R2018, dw::R2018), true));
    EXPECT_EQ(back.text_styles, d.text_styles);
    EXPECT_EQ(back.dim_styles, d.dim_styles);
}

}  // namespace

}  // namespace dxf_write_test
