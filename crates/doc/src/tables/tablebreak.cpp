#include "plinwark_doc/tables/tablebreak.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace plinwark_doc::tables::tablebreak {

namespace {

// A length that is not a positive finite number counts as 0.
double length(double v) { return (v > 0.0 && std::isfinite(v)) ? v : 0.0; }

bool positive(double v) { return v > 0.0 && std::isfinite(v); }

std::size_t divided_rows(const Table& t) { return std::min(t.rowHeights.size(), MAX_DIVIDED_ROWS); }

double table_width(const Table& t) {
    double w = 0.0;
    for (double c : t.colWidths) w += length(c);
    return w;
}

double rows_height(const Table& t, const std::vector<std::size_t>& rows) {
    double h = 0.0;
    for (std::size_t r : rows) h += length(t.rowHeights[r]);
    return h;
}

TablePart whole(const Table& t, std::size_t n) {
    TablePart p;
    p.rows.resize(n);
    std::iota(p.rows.begin(), p.rows.end(), std::size_t{0});
    p.origin = {t.insert.x, t.insert.y};
    return p;
}

// The height limit of part k: its own entry when that is positive and
// finite, else the common height.
double limit_of(const TableBreak& b, std::size_t k) {
    if (k < b.heights.size() && positive(b.heights[k])) return b.heights[k];
    return length(b.height);
}

}  // namespace

bool breaking_active(const Table& table) {
    if (!table.breaks || !table.breaks->enabled) return false;
    const TableBreak& b = *table.breaks;
    return positive(b.height) || std::any_of(b.heights.begin(), b.heights.end(), positive);
}

std::vector<TablePart> parts(const Table& table) {
    const std::size_t n = divided_rows(table);
    if (!breaking_active(table)) return {whole(table, n)};
    const TableBreak& b = *table.breaks;

    const std::size_t h = std::min<std::size_t>(std::size_t{table.title} + std::size_t{table.header}, n);
    double header_height = 0.0;
    for (std::size_t r = 0; r < h; ++r) header_height += length(table.rowHeights[r]);

    std::optional<std::size_t> bottom;
    double bottom_height = 0.0;
    std::size_t body_end = n;
    if (b.repeatBottom && n > h + 1) {
        bottom = n - 1;
        bottom_height = length(table.rowHeights[n - 1]);
        body_end = n - 1;
    }
    if (body_end <= h) return {whole(table, n)};

    std::vector<TablePart> out;
    std::size_t next = h;
    while (next < body_end) {
        if (out.size() == MAX_PARTS) {
            for (; next < body_end; ++next) out.back().rows.push_back(next);
            break;
        }
        const std::size_t k = out.size();
        const double limit = limit_of(b, k);
        TablePart part;
        double used = 0.0;
        if (k == 0 || b.repeatTop) {
            for (std::size_t r = 0; r < h; ++r) part.rows.push_back(r);
            used = header_height;
        }
        if (limit == 0.0) {
            for (; next < body_end; ++next) part.rows.push_back(next);
        } else {
            used += bottom_height;
            bool has_body = false;
            while (next < body_end) {
                const double rh = length(table.rowHeights[next]);
                if (has_body && used + rh > limit + FIT_TOLERANCE) break;
                part.rows.push_back(next);
                used += rh;
                has_body = true;
                ++next;
            }
        }
        out.push_back(std::move(part));
    }
    if (bottom)
        for (TablePart& part : out) part.rows.push_back(*bottom);

    // Origins: a running position moves by the table's width (or by the
    // previous part's height) and the spacing; an offset moves its part only.
    const double w = table_width(table);
    const double s = length(b.spacing);
    Vec2 c{table.insert.x, table.insert.y};
    out[0].origin = c;
    for (std::size_t k = 1; k < out.size(); ++k) {
        switch (b.direction) {
            case BreakDirection::Right:
                c.x += w + s;
                break;
            case BreakDirection::Left:
                c.x -= w + s;
                break;
            case BreakDirection::Down:
                c.y -= rows_height(table, out[k - 1].rows) + s;
                break;
        }
        out[k].origin = c;
        if (k - 1 < b.offsets.size()) {
            const Vec2 off = b.offsets[k - 1];
            if (off.is_finite()) out[k].origin = c + off;
        }
    }
    return out;
}

Bounds2 bounds(const Table& table) {
    const double w = table_width(table);
    std::vector<Vec2> corners;
    for (const TablePart& part : parts(table)) {
        const double g = rows_height(table, part.rows);
        corners.push_back(part.origin);
        corners.push_back({part.origin.x + w, part.origin.y - g});
    }
    // Corners with a coordinate that is not finite are left out.
    return Bounds2::from_points(corners);
}

std::optional<CellIndex> cell_at_point(const Table& table, Vec2 p) {
    for (const TablePart& part : parts(table)) {
        const double dx = p.x - part.origin.x;
        const double dy = part.origin.y - p.y;
        if (!std::isfinite(dx) || !std::isfinite(dy) || dx < 0.0 || dy < 0.0) continue;
        std::optional<std::size_t> row;
        double sum = 0.0;
        for (std::size_t r : part.rows) {
            sum += length(table.rowHeights[r]);
            if (sum >= dy) {
                row = r;
                break;
            }
        }
        if (!row) continue;
        sum = 0.0;
        for (std::size_t c = 0; c < table.colWidths.size(); ++c) {
            sum += length(table.colWidths[c]);
            if (sum >= dx) return CellIndex{*row, c};
        }
    }
    return std::nullopt;
}

std::vector<Vec2> grip_points(const Table& table) {
    std::vector<Vec2> grips{{table.insert.x, table.insert.y}};
    if (!breaking_active(table)) return grips;
    const std::vector<TablePart> all = parts(table);
    for (std::size_t k = 1; k < all.size(); ++k) grips.push_back(all[k].origin);
    return grips;
}

}  // namespace plinwark_doc::tables::tablebreak
