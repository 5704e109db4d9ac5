#include "plinwark_render/paper.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "plinwark_render/context.hpp"

namespace plinwark_render::paper {

namespace {

constexpr double MAX_SIDE_MM = 100000.0;
constexpr double DEFAULT_WIDTH_MM = 215.9;
constexpr double DEFAULT_HEIGHT_MM = 279.4;

// Length of the UTF-8 white-space character starting at s[i], or 0.
std::size_t space_len(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
    auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    if (c == 0xc2 && (at(1) == 0x85 || at(1) == 0xa0)) return 2;
    if (c == 0xe1 && at(1) == 0x9a && at(2) == 0x80) return 3;  // U+1680
    if (c == 0xe2 && at(1) == 0x80) {
        const unsigned d = at(2);
        if ((d >= 0x80 && d <= 0x8a) || d == 0xa8 || d == 0xa9 || d == 0xaf) return 3;  // U+2000-200A, 2028/9, 202F
    }
    if (c == 0xe2 && at(1) == 0x81 && at(2) == 0x9f) return 3;  // U+205F
    if (c == 0xe3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
    return 0;
}

std::string key(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = space_len(s, i)) {
            i += n;
            continue;
        }
        const char c = s[i++];
        if (c == '-' || c == '_') continue;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

double side(double v, double fallback) {
    if (!std::isfinite(v) || !(v > 0.0)) return fallback;
    return std::min(v, MAX_SIDE_MM);
}

double margin(double v, double unit) { return std::isfinite(v) && v >= 0.0 ? (v + 0.0) / unit : 0.0; }

}  // namespace

const PaperSize* paper_size(std::string_view name) {
    const std::string k = key(name);
    if (k.empty()) return nullptr;
    for (const PaperSize& p : PAPER_SIZES) {
        if (key(p.name) == k) return &p;
        for (std::string_view a : p.aliases)
            if (!a.empty() && key(a) == k) return &p;
    }
    return nullptr;
}

double paper_unit_mm(const plinwark_doc::Drawing& d) {
    const auto* v = d.header.get("MEASUREMENT");
    if (v != nullptr && v->as_i64() == std::optional<std::int64_t>{1}) return 1.0;
    return INCH;
}

std::optional<Sheet> sheet(const plinwark_doc::Drawing& d, std::string_view name) {
    const plinwark_doc::tables::Layout* layout = nullptr;
    for (const auto& l : d.layouts)
        if (std::string_view(l.name) == name) {
            layout = &l;
            break;
        }
    if (layout == nullptr) {
        for (const auto& l : d.layouts)
            if (name_eq(l.name, name)) {
                layout = &l;
                break;
            }
    }
    if (layout == nullptr) return std::nullopt;
    const double unit = paper_unit_mm(d);
    const auto& page = layout->page;
    const double a = side(page.widthMm, DEFAULT_WIDTH_MM);
    const double b = side(page.heightMm, DEFAULT_HEIGHT_MM);
    const double w = (page.landscape ? std::max(a, b) : std::min(a, b)) / unit;
    const double h = (page.landscape ? std::min(a, b) : std::max(a, b)) / unit;
    const double left = margin(page.marginsMm[0], unit);
    const double bottom = margin(page.marginsMm[1], unit);
    const double right = margin(page.marginsMm[2], unit);
    const double top = margin(page.marginsMm[3], unit);
    Sheet s;
    s.size = {w, h};
    s.unit_mm = unit;
    if (left + right < w && bottom + top < h) {
        s.printable_min = {left, bottom};
        s.printable_max = {w - right, h - top};
    } else {
        s.printable_min = {0, 0};
        s.printable_max = s.size;
    }
    return s;
}

}  // namespace plinwark_render::paper
