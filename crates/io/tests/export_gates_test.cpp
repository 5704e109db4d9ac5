// The export gates, export windows, framed PNGs and 1:1 templates. The
// renderer is a stand-in here (this package does not call it); the
// program's own is installed by the interface package.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_io/exact_cut/vector_boundary.hpp"
#include "plinwark_io/export_window.hpp"
#include "plinwark_io/file_ext.hpp"
#include "plinwark_io/template.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace export_gates_test {

namespace vb = plinwark_io::exact_cut::vector_boundary;
namespace rs = plinwark_io::render_source;
using plinwark_doc::Drawing;
using plinwark_doc::entity::Handle;
using plinwark_geom::Bounds2;

namespace {

Drawing with_entry(std::string name) {
    Drawing d;
    d.foreign.make_mut().dictionary.emplace_back(std::move(name), Handle(0x40));
    return d;
}

Bounds2 box(double x0, double y0, double x1, double y1) { return Bounds2{{x0, y0}, {x1, y1}}; }

// The stand-in renderer: what it draws, and what it was asked.
rs::Rendered g_drawn;
std::vector<rs::Request> g_requests;
std::vector<rs::RasterView> g_views;

rs::Rendered stand_in_build(const Drawing&, const rs::Request& request) {
    g_requests.push_back(request);
    return g_drawn;
}
std::optional<std::vector<std::uint8_t>> stand_in_raster(const rs::Rendered&, const rs::RasterView& view) {
    g_views.push_back(view);
    return std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
}

class StandInRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        rs::set_sources(&stand_in_build, &stand_in_raster);
        g_drawn = rs::Rendered{false, 1, false, false, box(0, 0, 100, 50), nullptr};
        g_requests.clear();
        g_views.clear();
    }
    void TearDown() override { rs::set_sources(nullptr, nullptr); }
};

std::string window_refusal(const Bounds2& w) {
    auto r = plinwark_io::check_window(w);
    return r ? std::string("ok") : r.error().text();
}

}  // namespace

TEST(ExportGates, NativeOnlyRecordsStayOutOfPlainFiles) {
    const Drawing materials = with_entry("TARKO_PHYSICAL_MATERIALS_V1");
    const std::string refusal(vb::REFUSAL);
    EXPECT_EQ(refusal,
              "This drawing contains exact-cut ownership links. Open or save the complete .brenk project, or "
              "explicitly export a separate 2D copy with those links removed.");
    for (const char* path : {"a.dxf", "b/A.DWG", "t.dwt", "x.tarkocad", "noext", "dir.v/file"}) {
        auto r = vb::require_export_clear(materials, path);
        ASSERT_FALSE(r) << path;
        EXPECT_EQ(r.error().text(), refusal) << path;
    }
    for (const char* path : {"a.svg", "a.brenk", "a.pdf", "a.png", "a.step"})
        EXPECT_TRUE(vb::require_export_clear(materials, path)) << path;
    for (const char* name : {"tarko_material_workspace_v4", "TARKO_EXACT_CUT_PROFILES_V1",
                             "TARKO_NATIVE_2D_ASSOCIATIONS_V1", "TARKO_IDENTIFIED_2D_V2"})
        EXPECT_FALSE(vb::require_clear(with_entry(name))) << name;
    EXPECT_TRUE(vb::require_clear(with_entry("TARKO_EXACT_CUT_PROFILES_V12")));
    EXPECT_TRUE(vb::require_clear(Drawing{}));
}

TEST(ExportGates, VectorOnlyCopyStripsTheHistoryOnly) {
    namespace rec = plinwark_io::exact_cut::record;
    rec::History h;
    h.scope = "00000000-0000-4000-8000-000000000000";
    h.originProjectionSha256 = std::string(64, 'a');
    h.retiredIds = {"R1"};
    Drawing d;
    d.foreign.make_mut().dictionary.emplace_back("TARKO_PHYSICAL_MATERIALS_V1", Handle(0x40));
    ASSERT_TRUE(rec::write_history(d, h));
    auto copy = vb::vector_only_copy(d);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(rec::has_history(*copy));
    ASSERT_EQ(copy->foreign->dictionary.size(), 1u);
    EXPECT_EQ(copy->foreign->dictionary[0].first, "TARKO_PHYSICAL_MATERIALS_V1");
    EXPECT_EQ(copy->foreign->objects, d.foreign->objects);
    EXPECT_TRUE(rec::has_history(d));
    // A damaged history is not copied past.
    Drawing damaged = d;
    damaged.foreign.make_mut().objects[0].tags.push_back({2, "x"});
    EXPECT_EQ(vb::vector_only_copy(damaged).error().text(), "Exact-cut history: unexpected owned record tag");
}

TEST(ExportGates, Extensions) {
    const struct {
        const char* path;
        const char* ext;
    } cases[] = {
        {"a.dxf", "dxf"}, {"dir/b.DXF/", "dxf"}, {".dxf", ""}, {".a.dxf", "dxf"},  {"name.", ""},
        {"noext", ""},    {"a/..", ""},          {"/", ""},    {"x.Dxf/.", "dxf"}, {"a.svg.template", "template"}};
    for (const auto& c : cases) EXPECT_EQ(plinwark_io::ext(c.path), c.ext) << c.path;
}

TEST(ExportWindows, Refusals) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(window_refusal(box(0, 0, 0, 10)), "export window: width and height must be positive (got 0 x 10)");
    EXPECT_EQ(window_refusal(box(0, 0, -2.5, 10)), "export window: width and height must be positive (got -2.5 x 10)");
    EXPECT_EQ(window_refusal(box(0, 0, 2e12, 10)), "export window: coordinates must lie within \u00b11e12");
    EXPECT_EQ(window_refusal(box(0, nan, 1, 1)), "export window: coordinates must be finite numbers");
    EXPECT_EQ(window_refusal(box(1e6, 0, 1e6 + 0.0005, 1)),
              "export window: width and height must be positive (got 0.0004999999655410647 x 1)");
    EXPECT_EQ(window_refusal(box(0, 0, 1e-8, 1e-8)), "ok");
    EXPECT_EQ(window_refusal(box(0, 0, 1e-10, 1e11)),
              "export window: width and height must be positive (got 0.0000000001 x 100000000000)");
}

TEST_F(StandInRenderer, PngFramedFitsTheDrawingOrTheWindow) {
    const Drawing d;
    auto png = plinwark_io::png_framed(d, std::nullopt, 2400, 1600, std::nullopt);
    ASSERT_TRUE(png);
    ASSERT_EQ(g_views.size(), 1u);
    // 100 by 50 fitted in 2400 by 1600: 24 px per unit, 95 % of it.
    EXPECT_EQ(g_views[0], (rs::RasterView{50, 25, 24 * 0.95, 2400, 1600}));
    EXPECT_EQ(g_requests[0].tolerance, 0.001);
    EXPECT_FALSE(g_requests[0].plot_styles_off);
    ASSERT_TRUE(plinwark_io::png_framed(d, std::nullopt, 2400, 1600, box(-10, -10, 10, 10)));
    EXPECT_EQ(g_views[1], (rs::RasterView{0, 0, 80, 2400, 1600}));
    g_drawn.extents = Bounds2::empty();
    ASSERT_TRUE(plinwark_io::png_framed(d, std::nullopt, 2400, 1600, std::nullopt));
    EXPECT_EQ(g_views[2], (rs::RasterView{0, 0, 1, 2400, 1600}));
    // Past the rendering budget nothing is rasterised.
    g_drawn.over_limit = true;
    auto refused = plinwark_io::png_framed(d, std::nullopt, 2400, 1600, box(0, 0, 1, 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), plinwark_io::RENDER_LIMIT_REFUSAL);
    EXPECT_EQ(g_views.size(), 3u);
}

TEST_F(StandInRenderer, TemplatesAreFullSizeWithMargins) {
    namespace t = plinwark_io::templates;
    Drawing mm;
    mm.header.set_str("$INSUNITS", " 4 ");
    auto p = t::prepare(mm, std::nullopt);
    ASSERT_TRUE(p) << p.error().text();
    EXPECT_EQ(p->width_mm, 110.0);
    EXPECT_EQ(p->height_mm, 60.0);
    EXPECT_EQ(p->mm_per_unit, 1.0);
    EXPECT_EQ(g_requests.back().tolerance, 0.01);
    EXPECT_TRUE(g_requests.back().plot_styles_off);

    const std::string units =
        "1:1 template export requires explicit INSUNITS of inches (1) or millimetres (4); unitless or other units are "
        "not guessed";
    for (std::int64_t u : {0, 2, 6}) {
        Drawing d;
        d.header.set("$INSUNITS", plinwark_doc::header::HVal::integer(u));
        EXPECT_EQ(t::drawing_unit_mm(d).error().text(), units) << u;
    }
    EXPECT_EQ(t::drawing_unit_mm(Drawing{}).error().text(), units);

    Drawing inches;
    inches.header.set("$INSUNITS", plinwark_doc::header::HVal::integer(1));
    EXPECT_EQ(*t::drawing_unit_mm(inches), 25.4);
    g_drawn.extents = box(0, 0, 200, 10);
    EXPECT_EQ(t::prepare(inches, std::nullopt).error().text(),
              "1:1 template exceeds the 5080 mm sheet limit; use a smaller drawing or an explicit tiled plotting "
              "workflow");

    g_drawn.extents = box(0, 0, 100, 50);
    EXPECT_EQ(t::prepare(mm, box(0, 0, 99, 50)).error().text(),
              "template window would clip plotted geometry; enlarge it or use an ordinary framed export");
    g_drawn.unbounded = true;
    EXPECT_EQ(t::prepare(mm, std::nullopt).error().text(),
              "1:1 templates require finite geometry; hide or make construction rays/lines nonplot before exporting");
    g_drawn.unbounded = false;
    g_drawn.polylines = 0;
    EXPECT_EQ(t::prepare(mm, std::nullopt).error().text(),
              "there is no plotted model geometry to export as a template");

    EXPECT_TRUE(t::is_template("a/B.Template.SVG"));
    EXPECT_FALSE(t::is_template("a.svg.template"));
    EXPECT_EQ(t::write_template(mm, "a.template.svg", std::nullopt).error().text(),
              "there is no plotted model geometry to export as a template");
    g_drawn.polylines = 1;
    EXPECT_EQ(t::write_template(mm, "a.template.pdf", std::nullopt).error().text(),
              "PDF template export is not available in this build");
}

}  // namespace export_gates_test
