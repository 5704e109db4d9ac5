// The renderer installed as the DXF writer's source of table geometry: a
// saved table carries the cells its merged cells cover, and its "*T" block
// the table as drawn, placed relative to the table's insertion point.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/dxf_write.hpp"
#include "plinwark_ui/writer_sources.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace writer_sources_test {

namespace ent = plinwark_doc::entity;
namespace dw = plinwark_io::dxf_write;
using plinwark_dxf::Tag;

namespace {

struct Record {
    std::string type;
    std::vector<Tag> tags;
};

std::vector<Record> records(const std::vector<Tag>& tags) {
    std::vector<Record> out;
    for (const auto& t : tags) {
        if (t.code == 0) {
            out.push_back(Record{t.str(), {}});
        } else if (!out.empty()) {
            out.back().tags.push_back(t);
        }
    }
    return out;
}

std::string first(const std::vector<Tag>& rec, int code) {
    for (const auto& t : rec) {
        if (t.code == code) return t.str();
    }
    return {};
}

}  // namespace

TEST(WriterSources, TablesSavedWithTheRenderersGeometry) {
    plinwark_ui::install_dxf_writer_sources();
    plinwark_doc::Drawing d = plinwark_doc::Drawing::new_metric();
    // 3 rows by 2 columns; the first cell spans both columns.
    ent::Table t;
    t.insert = {100, 50, 0};
    t.rowHeights = {1.0, 1.0, 1.0};
    t.colWidths = {4.0, 3.0};
    t.cells.assign(3, std::vector<ent::TableCell>(2));
    t.cells[0][0].text = "Title";
    t.cells[0][0].merged = std::pair<std::uint32_t, std::uint32_t>{1, 2};
    t.cells[1][0].text = "a";
    t.cells[2][1].text = "b";
    ASSERT_TRUE(d.add(plinwark_doc::Space::model(), {}, ent::EntityKind::make<ent::KindId::Table>(t)));
    const auto recs = records(dw::tags_for(d, dw::R2018, dw::R2018));

    std::vector<std::vector<std::string>> spans;
    std::vector<std::pair<double, double>> points;
    std::size_t texts = 0;
    std::string block;
    for (const auto& r : recs) {
        if (r.type == "ACAD_TABLE") {
            for (const auto& tag : r.tags) {
                if (tag.code == 171) spans.emplace_back();
                if (!spans.empty() && (tag.code == 173 || tag.code == 175 || tag.code == 176))
                    spans.back().push_back(tag.str());
            }
        }
        if (r.type == "BLOCK") block = first(r.tags, 2);
        if (block != "*T1") continue;
        if (r.type == "LINE") {
            points.emplace_back(std::stod(first(r.tags, 10)), std::stod(first(r.tags, 20)));
            points.emplace_back(std::stod(first(r.tags, 11)), std::stod(first(r.tags, 21)));
        }
        if (r.type == "MTEXT") ++texts;
    }
    EXPECT_EQ(
        spans,
        (std::vector<std::vector<std::string>>{
            {"1", "2", "1"}, {"1", "0", "0"}, {"0", "1", "1"}, {"0", "1", "1"}, {"0", "1", "1"}, {"0", "1", "1"}}));
    // Borders within the 7 by 3 grid that hangs down from the origin.
    ASSERT_FALSE(points.empty());
    for (const auto& [x, y] : points) {
        EXPECT_GE(x, -1e-9);
        EXPECT_LE(x, 7.0 + 1e-9);
        EXPECT_LE(y, 1e-9);
        EXPECT_GE(y, -3.0 - 1e-9);
    }
    EXPECT_EQ(texts, 3u);
}

}  // namespace writer_sources_test
