#include "plinwark_ui/writer_sources.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include <cmath>
#include <memory>
#include <vector>

#include "plinwark_io/dxf_write.hpp"
#include "plinwark_io/export_window.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_render/paper.hpp"
#include "plinwark_render/raster.hpp"
#include "plinwark_render/space.hpp"
#include "plinwark_render/table.hpp"

namespace plinwark_ui {

namespace {

namespace dw = plinwark_io::dxf_write;

std::optional<dw::DimGeometry> rendered_dimension(const plinwark_doc::Drawing& d,
                                                  const plinwark_doc::entity::Dimension& dim, dw::DimGeometryUse) {
    const auto g = plinwark_render::dimension_in(d, dim);
    dw::DimGeometry out;
    out.measurement = g.measurement;
    out.text_position = g.text_pos;
    out.polylines = g.lines;
    out.fills = g.fills;
    out.text = g.text;
    out.text_at = g.text_pos;
    out.text_rotation = g.text_angle;
    out.text_height = g.text_height;
    return out;
}

std::optional<std::pair<double, double>> layout_sheet(const plinwark_doc::Drawing& d, std::string_view layout) {
    const auto s = plinwark_render::paper::sheet(d, layout);
    if (!s) return std::nullopt;
    return std::pair{s->size.x, s->size.y};
}

// A table as the renderer draws it, and the cells its merged cells cover.
std::optional<dw::TableGeometry> rendered_table(const plinwark_doc::Drawing& d, const plinwark_doc::entity::Table& t) {
    const auto g = plinwark_render::table::table_geometry(d, t);
    dw::TableGeometry out;
    out.fills.reserve(g.fills.size());
    for (const auto& f : g.fills) out.fills.push_back(dw::TableFill{f.corners, f.color});
    out.lines.reserve(g.lines.size());
    for (const auto& l : g.lines) out.lines.push_back(dw::TableLine{l.from, l.to});
    out.texts.reserve(g.texts.size());
    for (const auto& x : g.texts) {
        out.texts.push_back(dw::TableText{x.text_style, x.text, x.position, x.height, x.color, x.align});
    }
    out.covered = plinwark_render::table::table_covered(t);
    return out;
}

namespace rs = plinwark_io::render_source;

// A space built for the framed and template exports: text, fills and
// transparency on, widths off, the chord tolerance asked for. A request
// that leaves plot styles off is a plot build, which takes only an
// explicit style table (none here), not the layout's own.
rs::Rendered export_build(const plinwark_doc::Drawing& d, const rs::Request& request) {
    plinwark_render::Options options;
    options.tolerance = request.tolerance;
    options.text = true;
    options.fill = true;
    options.lineweights = false;
    options.transparency = true;
    auto list = std::make_shared<plinwark_render::DisplayList>(
        plinwark_render::build_space(d, request.layout, options, request.plot_styles_off));
    rs::Rendered out;
    out.over_limit = list->truncated;
    out.extents = list->bounds;
    for (const auto& item : list->items) {
        const bool tri = item.kind == plinwark_render::DrawKind::Fill || item.kind == plinwark_render::DrawKind::Mask;
        const auto& points = tri ? list->tri_points : list->points;
        out.polylines += 1;
        out.unbounded = out.unbounded || item.kind == plinwark_render::DrawKind::XLine ||
                        item.kind == plinwark_render::DrawKind::Ray;
        if (static_cast<std::size_t>(item.start) + item.count > points.size()) continue;
        for (std::uint32_t k = 0; k < item.count; ++k) {
            const auto& p = points[item.start + k];
            out.nonfinite = out.nonfinite || !std::isfinite(p.x) || !std::isfinite(p.y);
        }
    }
    out.list = std::move(list);
    return out;
}

// The export's PNG: the dark screen background (33, 40, 48).
std::optional<std::vector<std::uint8_t>> export_raster(const rs::Rendered& rendered, const rs::RasterView& view) {
    const auto* list = static_cast<const plinwark_render::DisplayList*>(rendered.list.get());
    if (list == nullptr) return std::nullopt;
    const plinwark_render::raster::View v{{view.cx, view.cy}, view.scale, view.width, view.height};
    return plinwark_render::raster::render_png(*list, v, plinwark_render::raster::RasterStyle::dark());
}

}  // namespace

void install_dxf_writer_sources() {
    dw::set_dim_geometry_source(&rendered_dimension);
    dw::set_sheet_source(&layout_sheet);
    dw::set_table_geometry_source(&rendered_table);
    rs::set_sources(&export_build, &export_raster);
}

}  // namespace plinwark_ui
