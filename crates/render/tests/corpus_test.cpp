#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "corpus.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_render/raster.hpp"
#include "plinwark_render/space.hpp"
#include "raster_support.hpp"

using namespace plinwark_render;
using namespace plinwark_render::testing;

namespace {

std::optional<plinwark_doc::Drawing> read_dxf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto d = plinwark_io::dxf::read(bytes);
    if (!d) return std::nullopt;
    return std::move(*d);
}

struct Rendered {
    DisplayList list;
    raster::View view;
    std::optional<std::vector<std::uint8_t>> png;
};

Rendered render_model(const plinwark_doc::Drawing& d, std::uint32_t w, std::uint32_t h,
                      const raster::RasterStyle& style) {
    Options o;
    const plinwark_geom::Bounds2 ext = d.extents(plinwark_doc::Space::model());
    const raster::View view = raster::View::fit(ext, w, h, 0.05);
    o.tolerance = 0.5 / view.scale;
    o.pixel_size = 1.0 / view.scale;
    o.view_height = h / view.scale;
    Rendered r{build_space(d, std::nullopt, o, false), view, std::nullopt};
    r.png = raster::render_png(r.list, view, style);
    return r;
}

}  // namespace

TEST(Corpus, EveryDxfRendersToPng) {
    SKIP_WITHOUT_CORPUS();
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus_dir())) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".dxf") continue;
        ++files;
        const auto d = read_dxf(entry.path());
        ASSERT_TRUE(d) << entry.path();
        const Rendered r = render_model(*d, 640, 480, raster::RasterStyle::dark());
        ASSERT_TRUE(r.png) << entry.path();
        const auto img = decode_png(*r.png);
        ASSERT_TRUE(img) << entry.path();
        EXPECT_EQ(img->width, 640u);
        EXPECT_FALSE(r.list.truncated) << entry.path();
    }
    EXPECT_GT(files, 0u);
}

// A few corpus drawings against rsvg-convert's rendering of the same
// display content (tests/data/make_references.sh regenerates them).
TEST(Corpus, MatchesTheSvgReferences) {
    SKIP_WITHOUT_CORPUS();
    const raster::RasterStyle style = raster::RasterStyle::white(0);
    for (const char* name : {"2007_Line", "sample_2018", "r12_Leader"}) {
        const auto d = read_dxf(corpus_dir() + name + ".dxf");
        ASSERT_TRUE(d) << name;
        const Rendered r = render_model(*d, 400, 300, style);
        maybe_write_svg(std::string("corpus_") + name, to_svg(r.list, r.view, style));
        ASSERT_TRUE(r.png);
        const auto ours = decode_png(*r.png);
        const auto ref = read_png(std::string("data/corpus_") + name + ".png");
        EXPECT_TRUE(ref) << "reference data/corpus_" << name << ".png missing";
        if (!ref) continue;
        const ImageDiff diff = compare(*ours, *ref, style.background);
        EXPECT_LT(diff.mean_abs, 3.0) << name;
        EXPECT_GT(diff.lit, 100u) << name;
        EXPECT_LE(diff.unmatched, diff.lit / 200) << name;
        RecordProperty(std::string("mean_abs_difference_") + name, std::to_string(diff.mean_abs));
        RecordProperty(std::string("unmatched_") + name, std::to_string(diff.unmatched));
    }
}
