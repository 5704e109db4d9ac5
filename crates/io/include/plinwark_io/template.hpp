#pragma once
// 1:1 templates (namespace `templates`, since `template` is a keyword):
// model space plotted at full size (paths ending
// ".template.svg" or ".template.pdf"), within a sheet of at most 5080 mm,
// for a drawing whose INSUNITS say inches or millimetres.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_io/error.hpp"
#include "plinwark_io/export_window.hpp"

namespace plinwark_io::templates {

inline constexpr double MAX_SHEET_MM = 5080.0;
inline constexpr double MARGIN_MM = 5.0;

struct PreparedTemplate {
    render_source::Rendered display;
    plinwark_geom::Bounds2 window;
    double mm_per_unit = 1.0;
    double width_mm = 0.0;
    double height_mm = 0.0;
};

// True when the path, ASCII lower-cased, ends in ".template.svg" or
// ".template.pdf".
[[nodiscard]] bool is_template(std::string_view path);
// Millimetres per drawing unit: 25.4 for INSUNITS 1, 1.0 for 4; anything
// else is refused.
[[nodiscard]] std::expected<double, IoError> drawing_unit_mm(const plinwark_doc::Drawing& drawing);
// The full-scale plot of model space with a 5 mm margin, within the window
// when one is given.
[[nodiscard]] std::expected<PreparedTemplate, IoError> prepare(const plinwark_doc::Drawing& drawing,
                                                               const std::optional<plinwark_geom::Bounds2>& window);
// The template file for an svg or pdf path. The page is prepared first, so
// every refusal of prepare comes before the writers, which this build does
// not have yet.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, IoError> write_template(
    const plinwark_doc::Drawing& drawing, std::string_view path, const std::optional<plinwark_geom::Bounds2>& window);

}  // namespace plinwark_io::templates
