#include "plinwark_doc/library.hpp"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::library {

namespace {

struct LinetypeDef {
    const char* name;
    const char* description;
    std::initializer_list<double> lengths;
};

// The plain library linetypes, in inches; FENCELINE1 is made apart, before
// ZIGZAG.
const LinetypeDef PLAIN_LINETYPES[] = {
    {"BORDER", "Border __ __ . __ __ . __ __ .", {0.5, -0.25, 0.5, -0.25, 0.0, -0.25}},
    {"CENTER", "Center ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}},
    {"CENTER2", "Center (.5x) ___ _ ___ _", {0.75, -0.125, 0.125, -0.125}},
    {"CENTERX2", "Center (2x) ________  __  ________", {2.5, -0.5, 0.5, -0.5}},
    {"DASHDOT", "Dash dot __ . __ . __ .", {0.5, -0.25, 0.0, -0.25}},
    {"DASHDOT2", "Dash dot (.5x) _._._._.", {0.25, -0.125, 0.0, -0.125}},
    {"DASHED", "Dashed __ __ __ __", {0.5, -0.25}},
    {"DASHED2", "Dashed (.5x) _ _ _ _ _", {0.25, -0.125}},
    {"DASHEDX2", "Dashed (2x) ____  ____  ____", {1.0, -0.5}},
    {"DIVIDE", "Divide ____ . . ____ . .", {0.5, -0.25, 0.0, -0.25, 0.0, -0.25}},
    {"DOT", "Dot . . . . . . . .", {0.0, -0.25}},
    {"DOT2", "Dot (.5x) ........", {0.0, -0.125}},
    {"HIDDEN", "Hidden __ __ __ __", {0.25, -0.125}},
    {"HIDDEN2", "Hidden (.5x) _ _ _ _ _", {0.125, -0.0625}},
    {"HIDDENX2", "Hidden (2x) ____ ____ ____", {0.5, -0.25}},
    {"PHANTOM", "Phantom ______  __  __  ______", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
    {"PHANTOM2", "Phantom (.5x) ___ _ _ ___", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125}},
};

const LinetypeDef ZIGZAG_LINETYPE = {"ZIGZAG", "Zig zag /\\/\\/\\/\\/", {0.0001, -0.2, 0.0001, -0.2}};

Linetype make(const LinetypeDef& d) {
    const std::vector<double> lengths(d.lengths);
    return Linetype::simple(d.name, d.description, lengths);
}

// A dash, a gap holding the letter "o" as the circle, a gap and a dash.
Linetype fenceline1() {
    const double lengths[] = {0.25, -0.1, -0.1, 0.5};
    Linetype lt = Linetype::simple("FENCELINE1", "Fenceline circle ----0-----0----", lengths);
    DashElement& circle = lt.pattern[1];
    circle.text = "o";
    circle.style = "Standard";
    circle.scale = 0.1;
    circle.rotation = 0.0;
    circle.offset = {-0.035, -0.035};
    return lt;
}

void to_metric(Linetype& lt) {
    for (DashElement& e : lt.pattern) {
        e.length *= MM_PER_INCH;
        e.offset.x *= MM_PER_INCH;
        e.offset.y *= MM_PER_INCH;
        if (e.text || e.shape) e.scale *= MM_PER_INCH;
    }
}

void to_metric(HatchPattern& p) {
    for (PatternLine& l : p.lines) {
        for (double& v : l.origin) v *= MM_PER_INCH;
        for (double& v : l.delta) v *= MM_PER_INCH;
        for (double& v : l.dashes) v *= MM_PER_INCH;
    }
}

PatternLine line(double angle, double ox, double oy, double dx, double dy, std::initializer_list<double> dashes = {}) {
    return PatternLine{angle, {ox, oy}, {dx, dy}, std::vector<double>(dashes)};
}

}  // namespace

std::vector<Linetype> standard_linetypes() {
    std::vector<Linetype> out;
    out.reserve(std::size(PLAIN_LINETYPES) + 2);
    for (const LinetypeDef& d : PLAIN_LINETYPES) out.push_back(make(d));
    out.push_back(fenceline1());
    out.push_back(make(ZIGZAG_LINETYPE));
    return out;
}

std::vector<Linetype> standard_linetypes_for(bool metric) {
    std::vector<Linetype> out = standard_linetypes();
    if (metric)
        for (Linetype& lt : out) to_metric(lt);
    return out;
}

std::vector<HatchPattern> standard_patterns() {
    const double r = std::sqrt(0.5);
    std::vector<HatchPattern> out;
    out.reserve(23);
    auto add = [&](const char* name, const char* description, std::initializer_list<PatternLine> lines) {
        out.push_back(HatchPattern{name, description, std::vector<PatternLine>(lines)});
    };
    add("SOLID", "Solid fill", {});
    add("ANSI31", "Iron, brick, stone masonry", {line(45, 0, 0, 0, 0.125)});
    add("ANSI32", "Steel", {line(45, 0, 0, 0, 0.375), line(45, 0.176777, 0, 0, 0.375)});
    add("ANSI33", "Bronze, brass, copper", {line(45, 0, 0, 0, 0.25), line(45, 0.176777, 0, 0, 0.25, {0.125, -0.0625})});
    add("ANSI34", "Plastic, rubber",
        {line(45, 0, 0, 0, 0.75), line(45, 0.0883885, 0, 0, 0.75), line(45, 0.176777, 0, 0, 0.75),
         line(45, 0.2651655, 0, 0, 0.75)});
    add("ANSI35", "Fire brick, refractory",
        {line(45, 0, 0, 0, 0.25), line(45, 0.176777, 0, 0, 0.25, {0.3125, -0.0625, 0, -0.0625})});
    add("ANSI36", "Marble, slate, glass", {line(45, 0, 0, 0.21875, 0.125, {0.3125, -0.0625, 0, -0.0625})});
    add("ANSI37", "Lead, zinc, magnesium", {line(45, 0, 0, 0, 0.125), line(135, 0, 0, 0, 0.125)});
    add("ANSI38", "Aluminum", {line(45, 0, 0, 0, 0.125), line(135, 0, 0, 0.25, 0.125, {0.3125, -0.1875})});
    add("LINE", "Parallel horizontal lines", {line(0, 0, 0, 0, 0.125)});
    add("NET", "Horizontal / vertical grid", {line(0, 0, 0, 0, 0.125), line(90, 0, 0, 0, 0.125)});
    add("NET3", "Network pattern 0-60-120",
        {line(0, 0, 0, 0, 0.125), line(60, 0, 0, 0, 0.125), line(120, 0, 0, 0, 0.125)});
    add("DOTS", "A series of dots", {line(0, 0, 0, 0.03125, 0.0625, {0, -0.0625})});
    add("DASH", "Dashed lines", {line(0, 0, 0, 0.125, 0.125, {0.125, -0.125})});
    add("BRICK", "Brick or masonry-type surface",
        {line(0, 0, 0, 0, 0.25), line(90, 0, 0, 0, 0.5, {0.25, -0.25}), line(90, 0.25, 0, 0, 0.5, {-0.25, 0.25})});
    add("SQUARE", "Small aligned squares",
        {line(0, 0, 0, 0, 0.125, {0.125, -0.125}), line(90, 0, 0, 0, 0.125, {0.125, -0.125})});
    add("CROSS", "A series of crosses",
        {line(0, 0, 0, 0.25, 0.25, {0.125, -0.375}), line(90, 0.0625, -0.0625, 0.25, 0.25, {0.125, -0.375})});
    add("EARTH", "Earth or ground (subterranean)",
        {line(0, 0, 0, 0.25, 0.25, {0.25, -0.25}), line(0, 0, 0.09375, 0.25, 0.25, {0.25, -0.25}),
         line(0, 0, 0.1875, 0.25, 0.25, {0.25, -0.25}), line(90, 0.03125, 0.21875, 0.25, 0.25, {0.25, -0.25}),
         line(90, 0.125, 0.21875, 0.25, 0.25, {0.25, -0.25}), line(90, 0.21875, 0.21875, 0.25, 0.25, {0.25, -0.25})});
    add("GRASS", "Grass area",
        {line(90, 0, 0, r, r, {0.1875, -1.226}), line(45, 0, 0, 0, 1, {0.1875, -0.8125}),
         line(135, 0, 0, 0, 1, {0.1875, -0.8125})});
    add("HONEY", "Honeycomb pattern",
        {line(0, 0, 0, 0.1875, 0.108253, {0.125, -0.25}), line(120, 0, 0, 0.1875, 0.108253, {0.125, -0.25}),
         line(60, 0.125, 0, 0.1875, 0.108253, {0.125, -0.25})});
    add("ZIGZAG", "Staircase effect",
        {line(0, 0, 0, 0.125, 0.125, {0.125, -0.125}), line(90, 0.125, 0, 0.125, 0.125, {0.125, -0.125})});
    add("AR-CONC", "Random dot and stone pattern",
        {line(50, 0, 0, 6.4, 4, {2.4, -9.6}), line(355, 0, 0, 4.32, 4.8, {1.92, -8}),
         line(100, 1.92, 0.8, 5.6, 5.28, {1.6, -8.8}), line(0, 1.12, 0.32, 3.36, 2.72, {0, -6.4})});
    add("AR-SAND", "Random dot pattern",
        {line(37.5, 0, 0, 1.792, 1.4592, {0, -3.52, 0, -2.24}), line(7.5, 0, 0, 2.512, 1.1584, {0, -3.04, 0, -4.96}),
         line(-32.5, 0, 0, 1.456, 2.0992, {0, -4.32, 0, -1.76})});
    return out;
}

std::optional<HatchPattern> pattern(std::string_view name) {
    for (HatchPattern& p : standard_patterns())
        if (plinwark_support::unicode::eq_ignore_ascii_case(p.name, name)) return std::move(p);
    return std::nullopt;
}

std::optional<HatchPattern> pattern_for(bool metric, std::string_view name) {
    std::optional<HatchPattern> p = pattern(name);
    if (p && metric) to_metric(*p);
    return p;
}

}  // namespace plinwark_doc::library
