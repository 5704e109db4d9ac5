#include "plinwark_doc/entity/text_box.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "plinwark_fonts/place.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::entity {

namespace {

using plinwark_geom::Bounds2;

static_assert(static_cast<int>(HAlign::Middle) == static_cast<int>(plinwark_fonts::HAlign::Middle) &&
              static_cast<int>(HAlign::Fit) == static_cast<int>(plinwark_fonts::HAlign::Fit) &&
              static_cast<int>(VAlign::Top) == static_cast<int>(plinwark_fonts::VAlign::Top));

constexpr double TEXT_CHAR_WIDTH = 0.9;
constexpr double MIN_WIDTH_FACTOR = 0.01;
constexpr double MTEXT_CHAR_WIDTH = 0.8;
constexpr double MTEXT_LINE_PITCH = 1.66;
constexpr std::string_view NBSP_CODE = "\\~";
constexpr std::string_view PARAGRAPH_CODE = "\\P";

// The box of the corners of a rectangle in text coordinates, turned by
// `rotation` and moved to `origin`.
Bounds2 placed_box(const std::array<Vec2, 4>& corners, double rotation, Vec2 origin) {
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    std::array<Vec2, 4> out{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec2 p = corners[i];
        out[i] = Vec2{origin.x + p.x * c - p.y * s, origin.y + p.x * s + p.y * c};
    }
    return Bounds2::from_points(out);
}

}  // namespace

std::size_t char_count(std::string_view text) {
    // Every byte that is not a continuation byte starts a scalar value.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0U) != 0x80U; }));
}

bool blank(std::string_view text) {
    if (text.find(NBSP_CODE) == std::string_view::npos) return plinwark_support::unicode::trim(text).empty();
    std::string spaced;
    spaced.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, NBSP_CODE.size()) == NBSP_CODE) {
            spaced.push_back(' ');
            i += NBSP_CODE.size();
        } else {
            spaced.push_back(text[i]);
            ++i;
        }
    }
    return plinwark_support::unicode::trim(spaced).empty();
}

Bounds2 text_box(const Text& text, std::size_t n) {
    const double h = text.height;
    double f = std::fabs(text.widthFactor);
    if (!(f >= MIN_WIDTH_FACTOR)) f = MIN_WIDTH_FACTOR;  // also a NaN factor
    const double w = f * TEXT_CHAR_WIDTH * h * static_cast<double>(std::max<std::size_t>(n, 1));

    // The entity's alignments number their cases as the text placement does.
    const auto halign = static_cast<plinwark_fonts::HAlign>(text.halign);
    const auto valign = static_cast<plinwark_fonts::VAlign>(text.valign);
    const Vec3 anchor = plinwark_fonts::at_align_point(halign, valign) && text.alignPt ? *text.alignPt : text.insert;
    const Vec2 offset = plinwark_fonts::align_offset(halign, valign, w, h);
    const double dx = offset.x;
    const double dy = offset.y;

    return placed_box({Vec2{dx, dy}, Vec2{dx + w, dy}, Vec2{dx + w, dy + h}, Vec2{dx, dy + h}}, text.rotation,
                      Vec2{anchor.x, anchor.y});
}

Bounds2 mtext_box(const MText& mtext) {
    // Lines and the longest line, splitting at every paragraph code.
    std::size_t lines = 0;
    std::size_t longest = 0;
    std::string_view rest = mtext.contents;
    while (true) {
        const std::size_t at = rest.find(PARAGRAPH_CODE);
        longest = std::max(longest, char_count(rest.substr(0, at)));
        ++lines;
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + PARAGRAPH_CODE.size());
    }

    const double big_h = mtext.height;
    const double big_w = mtext.width;
    double w = big_w > 0.0 ? big_w : MTEXT_CHAR_WIDTH * big_h * static_cast<double>(longest);
    double h = MTEXT_LINE_PITCH * big_h * static_cast<double>(lines);

    if (big_w > 0.0 && mtext.columns) {
        const MTextColumns& cols = *mtext.columns;
        const double n = static_cast<double>(std::max<std::uint16_t>(cols.count, 1));
        const double gutter = cols.gutter > 0.0 ? cols.gutter : 0.0;  // NaN and negative count as 0
        w = n * big_w + (n - 1.0) * gutter;
        double m = -std::numeric_limits<double>::infinity();
        if (!std::isnan(cols.height)) m = cols.height;
        for (double v : cols.heights) {
            if (!std::isnan(v) && v > m) m = v;
        }
        if (m > 0.0) h = m;
    }

    double dx = 0.0;
    double top = 0.0;
    switch (mtext.attach) {
        case 2:
        case 5:
        case 8:
            dx = -w / 2.0;
            break;
        case 3:
        case 6:
        case 9:
            dx = -w;
            break;
        default:
            break;
    }
    switch (mtext.attach) {
        case 4:
        case 5:
        case 6:
            top = h / 2.0;
            break;
        case 7:
        case 8:
        case 9:
            top = h;
            break;
        default:
            break;
    }

    return placed_box({Vec2{dx, top - h}, Vec2{dx + w, top - h}, Vec2{dx + w, top}, Vec2{dx, top}}, mtext.rotation,
                      Vec2{mtext.insert.x, mtext.insert.y});
}

}  // namespace plinwark_doc::entity
