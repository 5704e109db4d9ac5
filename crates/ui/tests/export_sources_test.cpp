// The renderer installed as the source of framed PNG and 1:1 template
// exports.

#include <gtest/gtest.h>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/export_window.hpp"
#include "plinwark_io/template.hpp"
#include "plinwark_ui/writer_sources.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace export_sources_test {

namespace ent = plinwark_doc::entity;

namespace {

// A millimetre drawing holding one 100 by 50 rectangle.
plinwark_doc::Drawing rectangle() {
    plinwark_doc::Drawing d = plinwark_doc::Drawing::new_metric();
    d.header.set("$INSUNITS", plinwark_doc::header::HVal::integer(4));
    const double p[][2] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    for (int k = 0; k < 4; ++k) {
        const auto& a = p[k];
        const auto& b = p[(k + 1) % 4];
        EXPECT_TRUE(
            d.add(plinwark_doc::Space::model(), {}, ent::EntityKind{ent::Line{{a[0], a[1], 0}, {b[0], b[1], 0}}}));
    }
    return d;
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

}  // namespace

TEST(ExportSources, FramedPngAndTemplateWithTheRenderer) {
    plinwark_ui::install_dxf_writer_sources();
    const auto d = rectangle();
    auto png = plinwark_io::png_framed(d, std::nullopt, 2400, 1600, std::nullopt);
    ASSERT_TRUE(png) << png.error().text();
    ASSERT_GT(png->size(), 24u);
    // The IHDR chunk holds width and height.
    EXPECT_EQ(be32(*png, 16), 2400u);
    EXPECT_EQ(be32(*png, 20), 1600u);
    auto t = plinwark_io::templates::prepare(d, std::nullopt);
    ASSERT_TRUE(t) << t.error().text();
    EXPECT_NEAR(t->width_mm, 110.0, 1e-9);
    EXPECT_NEAR(t->height_mm, 60.0, 1e-9);
    EXPECT_FALSE(t->display.unbounded);
}

}  // namespace export_sources_test
