// Plotter configurations: repairing records, file names, paper lookup, and
// the file text read and written (the written text matches what
// peer/plotter_text_peer.py had Python's json.dumps write into
// data/plotter_text_peer.json).

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plinwark_doc/plotter.hpp"
#include "plinwark_doc/plotter_json.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace plotter_test {

namespace {

namespace json = plinwark_support::json;
using namespace plinwark_doc::plotter;

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

DevicePaper paper(std::string name, double width, double height, std::array<double, 4> margins = {}) {
    return DevicePaper{std::move(name), width, height, margins};
}

PlotterConfig device(std::string name, std::vector<DevicePaper> papers = {}, std::string default_paper = {}) {
    PlotterConfig c;
    c.name = std::move(name);
    c.papers = std::move(papers);
    c.defaultPaper = std::move(default_paper);
    return c;
}

TEST(PlotterFiles, ReadWithDefaultsAndRefusals) {
    auto minimal = PlotterConfig::from_file_text(R"({"plinwarkPlotter": 1, "name": "X"})");
    ASSERT_TRUE(minimal) << minimal.error();
    EXPECT_EQ(*minimal, device("X"));
    EXPECT_EQ(minimal->resolution, 300U);
    EXPECT_EQ(minimal->orientation, Orientation::Landscape);

    auto zero = PlotterConfig::from_file_text(R"({"plinwarkPlotter": 0, "name": "Old", "output": {"png": null}})");
    ASSERT_TRUE(zero) << zero.error();
    EXPECT_EQ(zero->output, PlotOutput::Png);

    const struct {
        std::string text;
        std::string want;
    } refused[] = {
        {R"({"name": "X"})", "not a TARKO Brenk plotter configuration (no `plinwarkPlotter`)"},
        {R"({"plinwarkPlotter": "1", "name": "X"})", "not a TARKO Brenk plotter configuration (no `plinwarkPlotter`)"},
        {R"({"plinwarkPlotter": 1.0, "name": "X"})", "not a TARKO Brenk plotter configuration (no `plinwarkPlotter`)"},
        {R"({"plinwarkPlotter": -1, "name": "X"})", "not a TARKO Brenk plotter configuration (no `plinwarkPlotter`)"},
        {R"([1])", "not a TARKO Brenk plotter configuration (no `plinwarkPlotter`)"},
        {R"({"plinwarkPlotter": 2, "name": "X"})",
         "plotter configuration format version 2 is newer than this TARKO Brenk reads"},
        {R"({"plinwarkPlotter": 1, "name": "  \t "})", "the plotter configuration has no name"},
        {R"({"plinwarkPlotter": 1})", "the plotter configuration has no name"},
        {std::string(MAX_FILE_BYTES + 1, ' '), "the plotter configuration file is too large"},
    };
    for (const auto& c : refused) {
        auto got = PlotterConfig::from_file_text(c.text);
        ASSERT_FALSE(got) << c.text.substr(0, 60);
        EXPECT_EQ(got.error(), c.want);
    }
    for (const char* bad : {R"({"plinwarkPlotter": 1, "name": "X", "resolution": -5})",
                            R"({"plinwarkPlotter": 1, "name": "X", "resolution": 2.5})",
                            R"({"plinwarkPlotter": 1, "name": "X", "output": "PDF"})",
                            R"({"plinwarkPlotter": 1, "name": "X", "papers": [{"width": "210"}]})"}) {
        auto got = PlotterConfig::from_file_text(bad);
        ASSERT_FALSE(got) << bad;
        EXPECT_TRUE(got.error().starts_with("bad plotter configuration: ")) << got.error();
    }
    auto broken = PlotterConfig::from_file_text("{");
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with("not a TARKO Brenk plotter configuration: ")) << broken.error();
}

TEST(PlotterFiles, Resolutions) {
    const struct {
        const char* value;
        std::uint32_t want;
    } cases[] = {{"10", 50}, {"50", 50}, {"600", 600}, {"2400", 2400}, {"10000", 2400}};
    for (const auto& c : cases) {
        auto got = PlotterConfig::from_file_text(std::string(R"({"plinwarkPlotter": 1, "name": "X", "resolution": )") +
                                                 c.value + "}");
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(got->resolution, c.want) << c.value;
    }
}

TEST(PlotterPapers, RepairedInPortraitFormWithRoomForMargins) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        DevicePaper in;
        DevicePaper want;
    } cases[] = {
        {paper("A3", 420, 297), paper("A3", 297, 420)},
        {paper("", 210, 297), paper("User (210.00 x 297.00 MM)", 210, 297)},
        {paper(" \x01 ", 0.5, 6000), paper("User (1.00 x 5080.00 MM)", 1, 5080)},
        {paper("N", inf, std::nan("")), paper("N", 1, 1)},
        {paper("M", 297, 420, {200, 0, 200, 0}), paper("M", 297, 420)},
        {paper("M", 297, 420, {10, 10, 10, 10}), paper("M", 297, 420, {10, 10, 10, 10})},
        {paper("M", 297, 420, {-3, inf, 2000, 5}), paper("M", 297, 420)},
        {paper("M", 2000, 3000, {-3, std::nan(""), 2000, 5}), paper("M", 2000, 3000, {0, 0, 1000, 5})},
    };
    for (const auto& c : cases) EXPECT_EQ(c.in.sanitized(), c.want) << c.in.name;
}

TEST(PlotterConfigs, PapersAreKeptOncePerKey) {
    PlotterConfig c =
        device("  Dev\x02ice  ", {paper("ISO A4", 210, 297), paper("iso_a4", 100, 100), paper("Letter", 216, 279)});
    c.description = "a\tb\nc\x7f";
    c.resolution = 7;
    c.defaultPaper = "iso-a4";
    PlotterConfig s = c.sanitized();
    EXPECT_EQ(s.name, "Device");
    EXPECT_EQ(s.description, "ab\nc");
    EXPECT_EQ(s.resolution, 50U);
    ASSERT_EQ(s.papers.size(), 2U);
    EXPECT_EQ(s.papers[0].name, "ISO A4");
    EXPECT_EQ(s.defaultPaper, "ISO A4");
    EXPECT_EQ(s.sanitized(), s) << "repairing twice changes nothing";

    c.defaultPaper = "unknown";
    EXPECT_EQ(c.sanitized().defaultPaper, "ISO A4");
    c.papers.clear();
    EXPECT_EQ(c.sanitized().defaultPaper, "");

    std::vector<DevicePaper> many;
    for (int k = 0; k < 600; ++k) many.push_back(paper("P" + std::to_string(k), 100, 100));
    EXPECT_EQ(device("X", many).sanitized().papers.size(), MAX_PAPERS);

    PlotterConfig lookup = device("L", {paper("A", 1, 1), paper("B b", 1, 1)}, "b");
    EXPECT_EQ(lookup.paper("b_B")->name, "B b");
    EXPECT_EQ(lookup.paper(" - "), nullptr);
    EXPECT_EQ(lookup.paper("c"), nullptr);
    EXPECT_EQ(lookup.default_paper()->name, "A");
    lookup.defaultPaper = "bb";
    EXPECT_EQ(lookup.default_paper()->name, "B b");
}

TEST(PlotterNames, KeysCleanNamesAndFileNames) {
    EXPECT_EQ(key("ISO A4"), "isoa4");
    EXPECT_EQ(key("iso_a4"), "isoa4");
    EXPECT_EQ(key("ISO-A4\t\xE2\x80\x83"), "isoa4");
    EXPECT_EQ(clean_name("  a\x01"
                         "b " +
                         std::string(120, 'c')),
              "ab " + std::string(97, 'c'));

    const struct {
        const char* name;
        std::optional<std::string> want;
    } cases[] = {
        {"  My/Plotter:1  ", "My_Plotter_1.plotter.json"},
        {"A.B", "A_B.plotter.json"},
        {"   ", std::nullopt},
        {"Caf\xC3\xA9 (A+B), x-y_z \xE2\x85\xA0", "Caf\xC3\xA9 (A+B), x-y_z \xE2\x85\xA0.plotter.json"},
        {"a\\b*c?\"", "a_b_c__.plotter.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(plotter_file_name(c.name), c.want) << c.name;

    EXPECT_EQ(parse_output(" PDF "), PlotOutput::Pdf);
    EXPECT_EQ(parse_output("Svg"), PlotOutput::Svg);
    EXPECT_EQ(parse_output("jpg"), std::nullopt);
}

TEST(PlotterFiles, TheWrittenTextMatchesPython) {
    const std::string iso_a4 = R"text({
  "defaultPaper": "ISO A4 (210.00 x 297.00 MM)",
  "description": "",
  "name": "ISO A4",
  "orientation": "landscape",
  "output": "pdf",
  "papers": [
    {
      "height": 297.0,
      "margins": [
        0.0,
        0.0,
        0.0,
        0.0
      ],
      "name": "ISO A4 (210.00 x 297.00 MM)",
      "width": 210.0
    }
  ],
  "plinwarkPlotter": 1,
  "resolution": 300
})text";
    const PlotterConfig a4 = device("ISO A4", {paper("ISO A4 (210.00 x 297.00 MM)", 210, 297)});
    EXPECT_EQ(a4.to_file_text(), iso_a4);
    EXPECT_EQ(PlotterConfig::from_file_text(iso_a4), a4.sanitized());

    auto cases = json::parse(read_file("data/plotter_text_peer.json"));
    ASSERT_TRUE(cases) << cases.error().message();
    ASSERT_FALSE(cases->as_array().empty());
    for (const json::Value& c : cases->as_array()) {
        auto config = json::from_value<PlotterConfig>(*c.find("config"));
        ASSERT_TRUE(config) << config.error().message();
        const std::string& want = c.find("text")->as_string();
        EXPECT_EQ(config->to_file_text(), want);
        auto back = PlotterConfig::from_file_text(want);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(*back, *config) << "a written file reads back to the same configuration";
    }
}

}  // namespace

}  // namespace plotter_test
