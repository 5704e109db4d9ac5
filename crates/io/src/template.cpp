#include "plinwark_io/template.hpp"

#include <charconv>
#include <cmath>

#include "plinwark_io/file_ext.hpp"

namespace plinwark_io::templates {

namespace {

IoError msg(std::string text) { return IoError::message_of(std::move(text)); }

constexpr std::string_view UNITS_REFUSAL =
    "1:1 template export requires explicit INSUNITS of inches (1) or millimetres (4); unitless or other units are "
    "not guessed";

}  // namespace

bool is_template(std::string_view path) {
    if (path.size() < 13) return false;
    std::string tail(path.substr(path.size() - 13));
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".template.svg" || tail == ".template.pdf";
}

std::expected<double, IoError> drawing_unit_mm(const plinwark_doc::Drawing& drawing) {
    const auto* v = drawing.header.get("$INSUNITS");
    std::optional<double> units;
    if (v != nullptr) {
        if (const auto* i = v->if_int()) units = static_cast<double>(*i);
        if (const auto* r = v->if_real()) units = *r;
        if (const auto* s = v->if_str()) {
            std::string_view t = *s;
            while (!t.empty() && (t.front() == ' ' || (t.front() >= '\t' && t.front() <= '\r'))) t.remove_prefix(1);
            while (!t.empty() && (t.back() == ' ' || (t.back() >= '\t' && t.back() <= '\r'))) t.remove_suffix(1);
            double d = 0.0;
            const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
            if (!t.empty() && ec == std::errc() && end == t.data() + t.size()) units = d;
        }
    }
    if (units == 1.0) return 25.4;
    if (units == 4.0) return 1.0;
    return std::unexpected(msg(std::string(UNITS_REFUSAL)));
}

std::expected<PreparedTemplate, IoError> prepare(const plinwark_doc::Drawing& drawing,
                                                 const std::optional<plinwark_geom::Bounds2>& window) {
    auto mm = drawing_unit_mm(drawing);
    if (!mm) return std::unexpected(mm.error());
    const auto build = render_source::build();
    if (build == nullptr) return std::unexpected(msg("Rendering is not available in this build"));
    PreparedTemplate out;
    out.mm_per_unit = *mm;
    out.display = build(drawing, {std::nullopt, 0.01 / *mm, true});
    const auto& d = out.display;
    if (d.over_limit) return std::unexpected(msg(std::string(RENDER_LIMIT_REFUSAL)));
    if (d.polylines == 0 || d.extents.is_empty())
        return std::unexpected(msg("there is no plotted model geometry to export as a template"));
    if (d.unbounded)
        return std::unexpected(msg(
            "1:1 templates require finite geometry; hide or make construction rays/lines nonplot before exporting"));
    if (d.nonfinite) return std::unexpected(msg("template geometry must contain finite coordinates"));
    plinwark_geom::Bounds2 rect = d.extents;
    if (window) {
        if (auto ok = check_window(*window); !ok) return std::unexpected(ok.error());
        if (!window->contains_box(d.extents))
            return std::unexpected(
                msg("template window would clip plotted geometry; enlarge it or use an ordinary framed export"));
        rect = *window;
    }
    if (!rect.is_empty()) {
        const double m = MARGIN_MM / *mm;
        rect.min.x -= m;
        rect.min.y -= m;
        rect.max.x += m;
        rect.max.y += m;
    }
    if (auto ok = check_window(rect); !ok) return std::unexpected(ok.error());
    out.window = rect;
    out.width_mm = rect.is_empty() ? 0.0 : (rect.max.x - rect.min.x) * *mm;
    out.height_mm = rect.is_empty() ? 0.0 : (rect.max.y - rect.min.y) * *mm;
    if (!std::isfinite(out.width_mm) || !std::isfinite(out.height_mm) || out.width_mm > MAX_SHEET_MM ||
        out.height_mm > MAX_SHEET_MM)
        return std::unexpected(
            msg("1:1 template exceeds the 5080 mm sheet limit; use a smaller drawing or an "
                "explicit tiled plotting workflow"));
    return out;
}

std::expected<std::vector<std::uint8_t>, IoError> write_template(const plinwark_doc::Drawing& drawing,
                                                                 std::string_view path,
                                                                 const std::optional<plinwark_geom::Bounds2>& window) {
    const std::string e = ext(path);
    if (e != "svg" && e != "pdf") return std::unexpected(IoError::unsupported(e));
    auto prepared = prepare(drawing, window);
    if (!prepared) return std::unexpected(prepared.error());
    return std::unexpected(msg(e == "svg" ? "SVG template export is not available in this build"
                                          : "PDF template export is not available in this build"));
}

}  // namespace plinwark_io::templates
