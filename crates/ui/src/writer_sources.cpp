#include "plinwark_ui/writer_sources.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "plinwark_io/dxf_write.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_render/paper.hpp"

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

}  // namespace

void install_dxf_writer_sources() {
    dw::set_dim_geometry_source(&rendered_dimension);
    dw::set_sheet_source(&layout_sheet);
}

}  // namespace plinwark_ui
