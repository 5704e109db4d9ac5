#include "plinwark_doc/entity/gdt_layout.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <type_traits>

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::entity {

namespace {

namespace unicode = plinwark_support::unicode;
using plinwark_geom::Bounds2;

constexpr double PI = std::numbers::pi;
// Default text height of a frame.
constexpr double DEFAULT_HEIGHT = 0.18;
// Largest text height a frame is laid out with.
constexpr double MAX_HEIGHT = 1e12;
// Largest width of one text run, in text heights.
constexpr double MAX_RUN_WIDTHS = 4096.0;

GdtPrim line(Vec2 a, Vec2 b) { return GdtPrim{GdtPrim::Polyline{{a, b}}}; }
GdtPrim poly(std::vector<Vec2> pts) { return GdtPrim{GdtPrim::Polyline{std::move(pts)}}; }
GdtPrim circle(double r, Vec2 c) { return GdtPrim{GdtPrim::Circle{r, c}}; }
GdtPrim arc(double r, double start, double end, Vec2 c) { return GdtPrim{GdtPrim::Arc{r, start, end, c}}; }

// A filled arrowhead with its tip at the end of the shaft from `from` to
// `tip`: 0.3 long and 0.2 wide.
GdtPrim arrowhead(Vec2 from, Vec2 tip) {
    const Vec2 d = tip - from;
    const double len = d.len();
    const Vec2 u = len > 0.0 ? d / len : Vec2{};
    const Vec2 base = tip - u * 0.3;
    const Vec2 side{-u.y * 0.1, u.x * 0.1};
    return GdtPrim{GdtPrim::Triangle{tip, base + side, base - side}};
}

// Whether a cell shows anything: a symbol, or text that is not blank.
bool shows_anything(const GdtCell& cell) {
    return std::ranges::any_of(cell, [](const GdtRun& run) {
        const std::string* text = run.as_text();
        return text == nullptr || !unicode::trim(*text).empty();
    });
}

bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

std::vector<GdtPrim> symbol_prims(GdtSymbol symbol) {
    const Vec2 mid{0.5, 0.5};
    switch (symbol) {
        case GdtSymbol::Position:
            return {circle(0.3, mid), line({0.0, 0.5}, {1.0, 0.5}), line({0.5, 0.0}, {0.5, 1.0})};
        case GdtSymbol::Concentricity:
            return {circle(0.45, mid), circle(0.25, mid)};
        case GdtSymbol::Symmetry:
            return {line({0.0, 0.5}, {1.0, 0.5}), line({0.2, 0.2}, {0.8, 0.2}), line({0.2, 0.8}, {0.8, 0.8})};
        case GdtSymbol::Parallelism:
            return {line({0.1, 0.05}, {0.5, 0.95}), line({0.5, 0.05}, {0.9, 0.95})};
        case GdtSymbol::Perpendicularity:
            return {line({0.05, 0.05}, {0.95, 0.05}), line({0.5, 0.05}, {0.5, 0.95})};
        case GdtSymbol::Angularity:
            return {poly({{0.95, 0.05}, {0.05, 0.05}, {0.85, 0.75}})};
        case GdtSymbol::Cylindricity:
            // Two unit lines at 65 degrees, touching the circle at their
            // midpoints on either side.
            return {circle(0.3, mid),
                    line({0.01679853301865533, 0.17363158500388481}, {0.4394167947593548, 1.0799393720405348}),
                    line({0.5605832052406452, -0.0799393720405348}, {0.9832014669813447, 0.8263684149961151})};
        case GdtSymbol::Flatness:
            return {poly({{0.0, 0.25}, {0.7, 0.25}, {1.0, 0.75}, {0.3, 0.75}, {0.0, 0.25}})};
        case GdtSymbol::Circularity:
            return {circle(0.45, mid)};
        case GdtSymbol::Straightness:
            return {line({0.0, 0.5}, {1.0, 0.5})};
        case GdtSymbol::SurfaceProfile:
            return {arc(0.45, 0.0, PI, {0.5, 0.2}), line({0.05, 0.2}, {0.95, 0.2})};
        case GdtSymbol::LineProfile:
            return {arc(0.45, 0.0, PI, {0.5, 0.2})};
        case GdtSymbol::CircularRunout:
            return {line({0.2, 0.05}, {0.7, 0.95}), arrowhead({0.2, 0.05}, {0.7, 0.95})};
        case GdtSymbol::TotalRunout:
            return {line({0.05, 0.05}, {0.5, 0.05}), line({0.05, 0.05}, {0.45, 0.95}), line({0.5, 0.05}, {0.9, 0.95}),
                    arrowhead({0.05, 0.05}, {0.45, 0.95}), arrowhead({0.5, 0.05}, {0.9, 0.95})};
        case GdtSymbol::Diameter:
            return {circle(0.35, mid), line({0.1, 0.0}, {0.9, 1.0})};
        case GdtSymbol::Mmc:
            return {circle(0.5, mid), poly({{0.3, 0.25}, {0.3, 0.75}, {0.5, 0.45}, {0.7, 0.75}, {0.7, 0.25}})};
        case GdtSymbol::Lmc:
            return {circle(0.5, mid), poly({{0.38, 0.75}, {0.38, 0.25}, {0.65, 0.25}})};
        case GdtSymbol::Rfs:
            // 20 to 270 degrees and 200 to 90 degrees.
            return {circle(0.5, mid), arc(0.125, 0.3490658503988659, 4.71238898038469, {0.5, 0.625}),
                    arc(0.125, 3.490658503988659, 1.5707963267948966, {0.5, 0.375})};
        case GdtSymbol::Projected:
            return {circle(0.5, mid), poly({{0.5, 0.5}, {0.38, 0.5}, {0.38, 0.75}, {0.5, 0.75}}),
                    arc(0.125, -1.5707963267948966, 1.5707963267948966, {0.5, 0.625}), line({0.38, 0.5}, {0.38, 0.25})};
    }
    return {};
}

GdtPrim map_prim(const GdtPrim& prim, Vec2 offset, double scale, double rotation, Vec2 origin) {
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    auto place = [&](Vec2 p) {
        const Vec2 q = p * scale + offset;
        return Vec2{origin.x + q.x * c - q.y * s, origin.y + q.x * s + q.y * c};
    };
    return std::visit(
        [&](const auto& p) -> GdtPrim {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, GdtPrim::Polyline>) {
                GdtPrim::Polyline out;
                out.points.reserve(p.points.size());
                for (Vec2 v : p.points) out.points.push_back(place(v));
                return GdtPrim{std::move(out)};
            } else if constexpr (std::is_same_v<T, GdtPrim::Circle>) {
                return GdtPrim{GdtPrim::Circle{p.radius * scale, place(p.center)}};
            } else if constexpr (std::is_same_v<T, GdtPrim::Arc>) {
                return GdtPrim{GdtPrim::Arc{p.radius * scale, p.start + rotation, p.end + rotation, place(p.center)}};
            } else {
                return GdtPrim{GdtPrim::Triangle{place(p.a), place(p.b), place(p.c)}};
            }
        },
        prim.shape);
}

GdtLayout layout_frame(std::string_view text, const GdtWidthFn& width, double x, double y, double rotation,
                       double height, double gap) {
    const double h = finite_positive(height) ? std::min(height, MAX_HEIGHT) : DEFAULT_HEIGHT;
    const double m = std::isfinite(gap) ? std::clamp(std::fabs(gap), 0.25 * h, 2.0 * h) : 0.5 * h;
    const double a = std::isfinite(rotation) ? rotation : 0.0;
    const Vec2 origin = std::isfinite(x) && std::isfinite(y) ? Vec2{x, y} : Vec2{};
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    auto place = [&](Vec2 p) { return Vec2{origin.x + p.x * ca - p.y * sa, origin.y + p.x * sa + p.y * ca}; };
    auto border = [&](Vec2 p, Vec2 q) { return line(place(p), place(q)); };

    // The rows that show anything, each with only its cells that do.
    std::vector<GdtRow> rows;
    for (GdtRow& row : parse_frame(text)) {
        GdtRow kept;
        for (GdtCell& cell : row) {
            if (shows_anything(cell)) kept.push_back(std::move(cell));
        }
        if (!kept.empty()) rows.push_back(std::move(kept));
    }

    GdtLayout out;
    if (rows.empty()) {
        out.bounds = Bounds2::from_points({origin});
        return out;
    }

    const double space = 0.25 * h;
    std::vector<Vec2> corners;
    double above_right = 0.0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double top = h - 2.0 * h * static_cast<double>(r);
        const double bottom = top - 2.0 * h;
        const double middle = top - h;
        const double base = middle - h / 2.0;

        double cx = 0.0;
        for (const GdtCell& cell : rows[r]) {
            std::vector<double> widths;
            widths.reserve(cell.size());
            for (const GdtRun& run : cell) {
                const std::string* t = run.as_text();
                if (t == nullptr) {
                    widths.push_back(h);
                    continue;
                }
                double w = width ? width(*t, h) : 0.0;
                if (!std::isfinite(w)) w = 0.0;
                widths.push_back(std::clamp(w, 0.0, MAX_RUN_WIDTHS * h));
            }
            double content = 0.0;
            for (double w : widths) content += w;
            if (widths.size() > 1) content += space * static_cast<double>(widths.size() - 1);
            const double padded = 2.0 * m + content;
            const double cell_width = std::isnan(padded) ? 2.0 * h : std::max(2.0 * h, padded);

            out.borders.push_back(border({cx, top}, {cx, bottom}));

            double run_x = cx + (cell_width - content) / 2.0;
            for (std::size_t k = 0; k < cell.size(); ++k) {
                const GdtRun& run = cell[k];
                if (const auto sym = run.as_symbol()) {
                    for (const GdtPrim& p : symbol_prims(*sym)) {
                        out.strokes.push_back(map_prim(p, {run_x, base}, h, a, origin));
                    }
                } else {
                    out.texts.push_back(GdtTextPlacement{*run.as_text(), place({run_x, base}), h, a});
                }
                run_x += widths[k] + space;
            }
            cx += cell_width;
        }

        out.borders.push_back(border({cx, top}, {cx, bottom}));
        if (r == 0) {
            out.borders.push_back(border({0.0, top}, {cx, top}));
        } else if (cx > above_right) {
            out.borders.push_back(border({above_right, top}, {cx, top}));
        }
        out.borders.push_back(border({0.0, bottom}, {cx, bottom}));

        for (Vec2 corner : {Vec2{0.0, top}, Vec2{cx, bottom}, Vec2{0.0, bottom}, Vec2{cx, top}}) {
            if (corner.is_finite()) corners.push_back(place(corner));
        }
        above_right = cx;
    }
    out.bounds = Bounds2::from_points(corners);
    return out;
}

std::pair<double, double> text_size(const Tolerance& tolerance, std::span<const tables::DimStyle> dim_styles,
                                    std::span<const tables::TextStyle> text_styles, const header::Header& header) {
    static const tables::DimStyle standard_style{};
    const tables::DimStyle* style = &standard_style;
    for (const tables::DimStyle& ds : dim_styles) {
        if (unicode::eq_ignore_ascii_case(ds.name, tolerance.style)) {
            style = &ds;
            break;
        }
    }

    double scale = 1.0;
    if (finite_positive(style->scale)) {
        scale = style->scale;
    } else if (const header::HVal* v = header.get("DIMSCALE"); v != nullptr && v->if_point() == nullptr) {
        if (const std::optional<double> d = v->as_f64(); d && finite_positive(*d)) scale = *d;
    }

    std::optional<double> fixed;
    for (const tables::TextStyle& ts : text_styles) {
        if (unicode::eq_ignore_ascii_case(ts.name, style->textStyle)) {
            if (finite_positive(ts.height)) fixed = ts.height;
            break;
        }
    }
    double height = fixed ? *fixed : style->textHeight * scale;
    if (!finite_positive(height)) height = DEFAULT_HEIGHT;
    return {height, style->textGap * scale};
}

}  // namespace plinwark_doc::entity
