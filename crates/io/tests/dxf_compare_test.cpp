// Our DXF reader against a reference reader. The summaries under
// data/ezdxf/ (fixtures/*.json for the small files written by ezdxf,
// corpus/*.json for the shared sample files) were made by python3-ezdxf
// with data/ezdxf/dump_reference.py; each test here reads the same DXF file
// with plinwark_io::dxf::read and compares what both readers saw: the
// entities of every space (count, kinds, order), per entity its handle,
// layer, colour, the other common properties and key geometry, the table
// names with the layers' and text styles' properties, the block names and
// base points, and the layouts in tab order. Every difference is collected
// and reported at once, one line each, so that a run lists all of them.
//
// Where our model stores something else than the DXF record (angles in
// radians, entities with a downward extrusion turned to face +Z, meshes as
// faces, ...) the comparison converts the reference value; each case says
// why next to the code.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "corpus.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_support/fs.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dxf_compare_test {

namespace {

namespace fs = std::filesystem;
namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
using json::Value;
using plinwark_doc::Common;
using plinwark_doc::Drawing;
using plinwark_geom::Vec2;
using plinwark_geom::Vec3;
using KindId = ent::KindId;

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double DEG = PI / 180.0;
constexpr double TOL = 1e-9;
constexpr std::size_t MAX_FILE_BYTES = 64u << 20;

const fs::path FIXTURES = "data/ezdxf/fixtures";
const fs::path SUMMARIES = "data/ezdxf/corpus";
const fs::path CORPUS = CORPUS_DIR;

// ------------------------------------------------------------ the cases

struct Case {
    std::string label;
    fs::path dxf;
    fs::path summary;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    const auto add = [&](const fs::path& dir, const std::string& prefix, bool corpus) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return;
        std::vector<fs::path> summaries;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() == ".json") summaries.push_back(entry.path());
        }
        std::sort(summaries.begin(), summaries.end());
        for (const auto& s : summaries) {
            const std::string stem = s.stem().string();
            const fs::path dxf = corpus ? CORPUS / (stem + ".dxf") : dir / (stem + ".dxf");
            out.push_back(Case{prefix + stem, dxf, s});
        }
    };
    add(FIXTURES, "fixture_", false);
    add(SUMMARIES, "corpus_", true);
    return out;
}

// Shown by GoogleTest for a failing case instead of the bytes of the value.
[[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) { *os << c.dxf.string(); }

std::string test_name(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char c : info.param.label) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// ------------------------------------------------------- small readings

const Value& member(const Value& v, std::string_view key) {
    static const Value null;
    const Value* m = v.is_object() ? v.find(key) : nullptr;
    return m != nullptr ? *m : null;
}

double num(const Value& v) { return v.is_number() ? v.as_double() : std::nan(""); }

bool truth(const Value& v) { return v.is_bool() && v.as_bool(); }

std::string str(const Value& v) { return v.is_string() ? v.as_string() : std::string(); }

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A reference string with its "\U+XXXX" escapes decoded. DXF files keep
// characters outside their code page in that form; ezdxf hands the escape
// through as written, our reader gives the character.
std::string unescaped(const Value& v) {
    const std::string s = str(v);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 7 <= s.size() && s.compare(i, 3, "\\U+") == 0) {
            std::uint32_t cp = 0;
            bool hex = true;
            for (std::size_t k = i + 3; k < i + 7; ++k) {
                const char c = s[k];
                const int d = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
                if (d < 0) hex = false;
                cp = cp * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
            }
            if (hex) {
                append_utf8(out, cp);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

const Value::Array& arr(const Value& v) {
    static const Value::Array empty;
    return v.is_array() ? v.as_array() : empty;
}

Vec3 vec3(const Value& v) {
    const auto& a = arr(v);
    if (a.size() < 3) return Vec3{std::nan(""), std::nan(""), std::nan("")};
    return Vec3{num(a[0]), num(a[1]), num(a[2])};
}

// The length of a list the summary may have cut: "<key>_count" when
// present, else the length of the list.
std::size_t full_length(const Value& geom, std::string_view key) {
    const Value& count = member(geom, fmt::format("{}_count", key));
    if (count.is_number()) return static_cast<std::size_t>(count.as_double());
    return arr(member(geom, key)).size();
}

// Within 1e-9, relative to the magnitude once that exceeds 1.
bool near(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::abs(a - b) <= TOL * std::max({1.0, std::abs(a), std::abs(b)});
}

// Angles equal up to whole turns.
bool near_angle(double a, double b) {
    double d = std::fmod(a - b, TAU);
    if (d < 0.0) d += TAU;
    return near(d, 0.0) || near(d, TAU);
}

std::string show(Vec3 v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
std::string show(Vec2 v) { return fmt::format("({}, {})", v.x, v.y); }

bool is_plus_z(Vec3 e) { return std::abs(e.x) < 1e-12 && std::abs(e.y) < 1e-12 && std::abs(e.z - 1.0) < 1e-12; }
bool is_minus_z(Vec3 e) { return std::abs(e.x) < 1e-12 && std::abs(e.y) < 1e-12 && std::abs(e.z + 1.0) < 1e-12; }

// --------------------------------------------------------- the collector

// Collects the differences of one file, each with where it was found.
class Diffs {
public:
    explicit Diffs(std::string file) : file_(std::move(file)) {}

    void add(std::string where, std::string what) { lines_.push_back(fmt::format("{}: {}: {}", file_, where, what)); }

    // Field comparisons; `where` names the entity.
    void num(const std::string& where, std::string_view field, double ours, double ref) {
        if (!near(ours, ref)) add(where, fmt::format("{}: ours {} vs ezdxf {}", field, ours, ref));
    }
    void angle(const std::string& where, std::string_view field, double ours, double ref) {
        if (!near_angle(ours, ref)) add(where, fmt::format("{}: ours {} vs ezdxf {} (radians)", field, ours, ref));
    }
    void vec(const std::string& where, std::string_view field, Vec3 ours, Vec3 ref) {
        if (!near(ours.x, ref.x) || !near(ours.y, ref.y) || !near(ours.z, ref.z)) {
            add(where, fmt::format("{}: ours {} vs ezdxf {}", field, show(ours), show(ref)));
        }
    }
    void vec2(const std::string& where, std::string_view field, Vec2 ours, Vec3 ref) {
        if (!near(ours.x, ref.x) || !near(ours.y, ref.y)) {
            add(where, fmt::format("{}: ours {} vs ezdxf {}", field, show(ours), show(Vec2{ref.x, ref.y})));
        }
    }
    void text(const std::string& where, std::string_view field, std::string_view ours, std::string_view ref) {
        if (ours != ref) add(where, fmt::format("{}: ours \"{}\" vs ezdxf \"{}\"", field, ours, ref));
    }
    void count(const std::string& where, std::string_view field, std::size_t ours, std::size_t ref) {
        if (ours != ref) add(where, fmt::format("{}: ours {} vs ezdxf {}", field, ours, ref));
    }
    void flag(const std::string& where, std::string_view field, bool ours, bool ref) {
        if (ours != ref) add(where, fmt::format("{}: ours {} vs ezdxf {}", field, ours, ref));
    }

    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }

private:
    std::string file_;
    std::vector<std::string> lines_;
};

// ------------------------------------------------------------- the kinds

// The kinds a DXF type name may become. Types our model has a record for
// but that the reader may still keep whole also allow `unknown`; every
// other type must come back as `unknown` holding its type name.
struct KindRule {
    std::string_view type;
    KindId kind;
    bool or_unknown;
};

constexpr std::array<KindRule, 28> KIND_RULES{{
    {"LINE", KindId::Line, false},        {"POINT", KindId::Point, false},
    {"CIRCLE", KindId::Circle, false},    {"ARC", KindId::Arc, false},
    {"ELLIPSE", KindId::Ellipse, false},  {"LWPOLYLINE", KindId::LwPolyline, false},
    {"SPLINE", KindId::Spline, false},    {"XLINE", KindId::XLine, false},
    {"RAY", KindId::Ray, false},          {"TEXT", KindId::Text, false},
    {"MTEXT", KindId::MText, false},      {"ATTDEF", KindId::AttDef, false},
    {"SOLID", KindId::Solid, false},      {"TRACE", KindId::Trace, false},
    {"3DFACE", KindId::Face3d, false},    {"WIPEOUT", KindId::Wipeout, false},
    {"INSERT", KindId::Insert, true},     {"DIMENSION", KindId::Dimension, true},
    {"LEADER", KindId::Leader, true},     {"MULTILEADER", KindId::MLeader, true},
    {"MLEADER", KindId::MLeader, true},   {"HATCH", KindId::Hatch, true},
    {"VIEWPORT", KindId::Viewport, true}, {"IMAGE", KindId::Image, true},
    {"ACAD_TABLE", KindId::Table, true},  {"TOLERANCE", KindId::Tolerance, true},
    {"MLINE", KindId::MLine, true},       {"HELIX", KindId::Helix, true},
}};

const KindRule* rule_of(std::string_view type) {
    for (const KindRule& r : KIND_RULES) {
        if (r.type == type) return &r;
    }
    return nullptr;
}

std::string kind_text(const ent::EntityKind& k) {
    if (const auto* u = k.get_if<KindId::Unknown>()) return fmt::format("unknown({})", u->dxf_type);
    return std::string(k.tag());
}

// The kind of an old-style POLYLINE: a 2D polyline, a 3D polyline, or the
// first face of a mesh.
KindId polyline_kind(const Value& geom) {
    const std::string mode = str(member(geom, "mode"));
    if (mode == "3d") return KindId::Polyline3d;
    if (mode == "polyface" || mode == "polymesh") return KindId::Face3d;
    return KindId::LwPolyline;
}

// Whether our kind is one the reference type may become.
bool kind_fits(const Value& ref, const ent::EntityKind& ours) {
    const std::string type = str(member(ref, "type"));
    const auto* unknown = ours.get_if<KindId::Unknown>();
    if (type == "POLYLINE") {
        const Value& geom = member(ref, "geom");
        if (!geom.is_object()) {
            return ours.id() == KindId::LwPolyline || ours.id() == KindId::Polyline3d || ours.id() == KindId::Face3d;
        }
        return ours.id() == polyline_kind(geom);
    }
    if (const KindRule* r = rule_of(type)) {
        if (ours.id() == r->kind) return true;
        return r->or_unknown && unknown != nullptr && unknown->dxf_type == type;
    }
    return unknown != nullptr && unknown->dxf_type == type;
}

// ---------------------------------------------------- common properties

std::string colour_text(const plinwark_color::Color& c) {
    using K = plinwark_color::Color::Kind;
    switch (c.kind()) {
        case K::ByLayer:
            return "ByLayer (256)";
        case K::ByBlock:
            return "ByBlock (0)";
        case K::Index:
            return fmt::format("index {}", *c.as_index());
        case K::True: {
            const auto rgb = *c.as_true();
            return fmt::format("rgb({}, {}, {})", rgb.r, rgb.g, rgb.b);
        }
    }
    return "?";
}

// The colour the reference values describe: a true colour when one is
// given, else the colour number (0 by block, 256 by layer).
std::optional<plinwark_color::Color> ref_colour(const Value& ref) {
    const auto& tc = arr(member(ref, "true_color"));
    if (tc.size() == 3) {
        return plinwark_color::Color::true_color(plinwark_color::Rgb{static_cast<std::uint8_t>(num(tc[0])),
                                                                     static_cast<std::uint8_t>(num(tc[1])),
                                                                     static_cast<std::uint8_t>(num(tc[2]))});
    }
    const double n = num(member(ref, "color"));
    if (n == 0.0) return plinwark_color::Color::by_block();
    if (n == 256.0) return plinwark_color::Color::by_layer();
    if (n >= 1.0 && n <= 255.0) return plinwark_color::Color::index(static_cast<std::uint8_t>(n));
    return std::nullopt;
}

// The other common properties the reference record sets: linetype,
// lineweight (-1 by layer, -2 by block, -3 the default width, else
// hundredths of a millimetre), linetype scale, visibility, thickness and
// transparency (raw group 440: type 1 by block, type 2 with an alpha byte,
// which ezdxf also gives as a fraction from 0 opaque to 1 clear).
void compare_properties(Diffs& d, const std::string& at, const Value& ref, const Common& c) {
    if (const Value& v = member(ref, "linetype"); v.is_string()) d.text(at, "linetype", c.linetype, unescaped(v));
    if (const Value& v = member(ref, "lineweight"); v.is_number()) {
        const double n = v.as_double();
        const ent::Lineweight want = n == -2.0   ? ent::Lineweight::by_block()
                                     : n == -3.0 ? ent::Lineweight::default_width()
                                     : n >= 0.0  ? ent::Lineweight::width(static_cast<std::uint16_t>(n))
                                                 : ent::Lineweight::by_layer();
        if (!(want == c.lineweight)) {
            d.add(at, fmt::format("lineweight: ours {} vs ezdxf {}", c.lineweight.name(), want.name()));
        }
    }
    if (const Value& v = member(ref, "ltscale"); v.is_number()) d.num(at, "linetype scale", c.ltscale, v.as_double());
    if (const Value& v = member(ref, "invisible"); v.is_number()) {
        d.flag(at, "visible", c.visible, v.as_double() != 1.0);
    }
    if (const Value& v = member(ref, "thickness"); v.is_number()) d.num(at, "thickness", c.thickness(), v.as_double());
    if (const Value& v = member(ref, "transparency_raw"); v.is_number()) {
        const auto raw = static_cast<std::uint64_t>(v.as_double());
        const std::uint64_t type = (raw >> 24) & 0xFF;
        using K = ent::Transparency::Kind;
        const K want = type == 1 ? K::ByBlock : type == 2 ? K::Percent : K::ByLayer;
        if (c.transparency.kind != want) {
            d.add(at, fmt::format("transparency: ours {} vs ezdxf raw {:#x}", c.transparency.name(), raw));
        } else if (want == K::Percent) {
            // Whole percent, at most 90 (the most a user may set).
            const double pct = std::min(num(member(ref, "transparency")) * 100.0, 90.0);
            if (std::abs(c.transparency.percent - pct) > 0.5 + 1e-9) {
                d.add(at, fmt::format("transparency: ours {}% vs ezdxf {}%", c.transparency.percent, pct));
            }
        }
    }
}

// ----------------------------------------------------- geometry, by kind

// Compares the text part of a TEXT or ATTDEF.
void compare_text(Diffs& d, const std::string& at, const Value& g, const ent::Text& t) {
    d.text(at, "text", t.value, unescaped(member(g, "text")));
    d.num(at, "height", t.height, num(member(g, "height")));
    const Vec3 e = vec3(member(g, "extrusion"));
    if (!is_plus_z(e)) {
        // Our reader turns a text with another extrusion into the text that
        // looks the same from above; ezdxf keeps the record's own
        // coordinates. Only the text itself and its height compare.
        return;
    }
    d.vec(at, "insert", t.insert, vec3(member(g, "insert")));
    d.angle(at, "rotation", t.rotation, num(member(g, "rotation")) * DEG);
    d.num(at, "width factor", t.widthFactor, num(member(g, "width")));
    d.angle(at, "oblique", t.oblique, num(member(g, "oblique")) * DEG);
    d.text(at, "style", t.style, str(member(g, "style")));
    const double h = num(member(g, "halign"));
    const double v = num(member(g, "valign"));
    d.num(at, "halign", static_cast<double>(t.halign), h);
    d.num(at, "valign", static_cast<double>(t.valign), v);
    // The second alignment point only matters for texts not aligned left
    // on the baseline; our record keeps it only then.
    const Value& ap = member(g, "align_point");
    if ((h != 0.0 || v != 0.0) && ap.is_array()) {
        if (!t.alignPt) {
            d.add(at, fmt::format("align point: ours none vs ezdxf {}", show(vec3(ap))));
        } else {
            d.vec(at, "align point", *t.alignPt, vec3(ap));
        }
    }
}

// Point of our ellipse at parameter t (the minor axis is the major axis
// turned +90 degrees in the xy plane).
Vec3 ellipse_point(const ent::Ellipse& el, double t) {
    const double c = std::cos(t);
    const double s = std::sin(t) * el.ratio;
    return Vec3{el.center.x + c * el.major.x - s * el.major.y, el.center.y + c * el.major.y + s * el.major.x,
                el.center.z + c * el.major.z};
}

void compare_lw_polyline(Diffs& d, const std::string& at, const Value& g, const ent::LwPolyline& pl) {
    const Value& pts = member(g, "points");
    d.count(at, "vertex count", pl.vertices.size(), full_length(g, "points"));
    const Vec3 e = vec3(member(g, "extrusion"));
    const bool down = is_minus_z(e);
    if (!is_plus_z(e) && !down) {
        d.add(at, fmt::format("extrusion {} not compared", show(e)));
        return;
    }
    const auto& wcs = arr(member(g, "points_wcs"));
    const auto& list = arr(pts);
    for (std::size_t i = 0; i < std::min(list.size(), pl.vertices.size()); ++i) {
        const auto& p = arr(list[i]);
        if (p.size() < 5) continue;
        const ent::PolyVertex& v = pl.vertices[i];
        const std::string where = fmt::format("{} vertex {}", at, i);
        // Our reader mirrors a polyline seen from below into the world XY
        // plane: world x (ezdxf's conversion of the point), and the
        // bulges change sign because the turning sense reverses.
        const Vec3 ref = down && i < wcs.size() ? vec3(wcs[i]) : Vec3{num(p[0]), num(p[1]), 0.0};
        d.vec2(where, "point", v.p, ref);
        d.num(where, "start width", v.start_width, num(p[2]));
        d.num(where, "end width", v.end_width, num(p[3]));
        d.num(where, "bulge", v.bulge, down ? -num(p[4]) : num(p[4]));
    }
    d.flag(at, "closed", pl.closed, truth(member(g, "closed")));
    d.num(at, "const width", pl.const_width, num(member(g, "const_width")));
    d.num(at, "elevation", pl.elevation, num(member(g, "elevation")));
}

// An old-style 2D POLYLINE: vertices x, y, z, bulge, start and end width.
void compare_polyline_2d(Diffs& d, const std::string& at, const Value& g, const ent::LwPolyline& pl) {
    const auto& list = arr(member(g, "vertices"));
    d.count(at, "vertex count", pl.vertices.size(), full_length(g, "vertices"));
    const Vec3 e = vec3(member(g, "extrusion"));
    const bool down = is_minus_z(e);
    if (!is_plus_z(e) && !down) {
        d.add(at, fmt::format("extrusion {} not compared", show(e)));
        return;
    }
    for (std::size_t i = 0; i < std::min(list.size(), pl.vertices.size()); ++i) {
        const auto& p = arr(list[i]);
        if (p.size() < 6) continue;
        const ent::PolyVertex& v = pl.vertices[i];
        const std::string where = fmt::format("{} vertex {}", at, i);
        // Seen from below, x and the bulge change sign in the world.
        const double s = down ? -1.0 : 1.0;
        d.vec2(where, "point", v.p, Vec3{s * num(p[0]), num(p[1]), 0.0});
        d.num(where, "bulge", v.bulge, s * num(p[3]));
        d.num(where, "start width", v.start_width, num(p[4]));
        d.num(where, "end width", v.end_width, num(p[5]));
    }
    d.flag(at, "closed", pl.closed, truth(member(g, "closed")));
    d.num(at, "elevation", pl.elevation, num(member(g, "elevation")));
}

void compare_spline(Diffs& d, const std::string& at, const Value& g, const ent::Spline& sp) {
    const auto& control = arr(member(g, "control_points"));
    const auto& fit = arr(member(g, "fit_points"));
    const std::size_t fit_count = full_length(g, "fit_points");
    if (!fit.empty() || fit_count != 0) {
        d.count(at, "fit point count", sp.fit.size(), fit_count);
        for (std::size_t i = 0; i < std::min(fit.size(), sp.fit.size()); ++i) {
            d.vec2(fmt::format("{} fit point {}", at, i), "point", sp.fit[i], vec3(fit[i]));
        }
    }
    d.flag(at, "closed", sp.closed, truth(member(g, "closed")));
    // A spline given by fit points alone gets its control points from our
    // own fit; ezdxf has none to compare with.
    if (control.empty()) return;
    d.count(at, "degree", sp.degree, static_cast<std::size_t>(num(member(g, "degree"))));
    d.count(at, "control point count", sp.control.size(), full_length(g, "control_points"));
    for (std::size_t i = 0; i < std::min(control.size(), sp.control.size()); ++i) {
        // Our spline is planar: x and y.
        d.vec2(fmt::format("{} control point {}", at, i), "point", sp.control[i], vec3(control[i]));
    }
    const auto& knots = arr(member(g, "knots"));
    d.count(at, "knot count", sp.knots.size(), full_length(g, "knots"));
    for (std::size_t i = 0; i < std::min(knots.size(), sp.knots.size()); ++i) {
        d.num(at, fmt::format("knot {}", i), sp.knots[i], num(knots[i]));
    }
    // No weights and all weights 1 describe the same curve.
    const auto& weights = arr(member(g, "weights"));
    for (std::size_t i = 0; i < std::min(weights.size(), sp.control.size()); ++i) {
        const double ours = i < sp.weights.size() ? sp.weights[i] : 1.0;
        d.num(at, fmt::format("weight {}", i), ours, num(weights[i]));
    }
    if (weights.empty()) {
        for (std::size_t i = 0; i < sp.weights.size(); ++i) d.num(at, fmt::format("weight {}", i), sp.weights[i], 1.0);
    }
}

void compare_corners(Diffs& d, const std::string& at, const std::array<Vec3, 4>& ours, const Value& corners) {
    const auto& list = arr(corners);
    if (list.size() != 4) {
        d.add(at, "reference corners missing");
        return;
    }
    for (std::size_t i = 0; i < 4; ++i) d.vec(at, fmt::format("corner {}", i + 1), ours[i], vec3(list[i]));
}

// Compares one entity's geometry; `g` is the reference's "geom" object.
void compare_geometry(Diffs& d, const std::string& at, const std::string& type, const Value& g,
                      const ent::EntityKind& k) {
    if (!g.is_object() || g.as_object().empty()) return;
    if (const auto* x = k.get_if<KindId::Insert>(); x != nullptr && member(g, "xscale").is_number()) {
        // A reference seen from below is mirrored into world coordinates:
        // the world insertion point, the x scale and the rotation change
        // sign.
        const bool below = member(g, "insert_wcs").is_array();
        d.vec(at, "insert", x->insert, vec3(member(g, below ? "insert_wcs" : "insert")));
        d.num(at, "x scale", x->scale.x, (below ? -1.0 : 1.0) * num(member(g, "xscale")));
        d.angle(at, "rotation", x->rotation, (below ? -1.0 : 1.0) * num(member(g, "rotation")) * DEG);
        d.num(at, "columns", x->cols, num(member(g, "columns")));
        d.num(at, "rows", x->rows, num(member(g, "rows")));
        const auto& attribs = arr(member(g, "attribs"));
        d.num(at, "attributes", static_cast<double>(x->attribs.size()), static_cast<double>(attribs.size()));
        for (std::size_t i = 0; i < attribs.size() && i < x->attribs.size(); ++i) {
            const auto& pair = arr(attribs[i]);
            if (pair.size() != 2) continue;
            if (x->attribs[i].tag != str(pair[0]) || x->attribs[i].text.value != str(pair[1])) {
                d.add(at, fmt::format("attribute {}: ours {}={} vs ezdxf {}={}", i, x->attribs[i].tag,
                                      x->attribs[i].text.value, str(pair[0]), str(pair[1])));
            }
        }
        return;
    }
    if (const auto* x = k.get_if<KindId::Dimension>()) {
        d.vec(at, "defpoint", x->defpt, vec3(member(g, "defpoint")));
        if (member(g, "defpoint2").is_array()) d.vec(at, "p13", x->p13, vec3(member(g, "defpoint2")));
        if (member(g, "defpoint3").is_array()) d.vec(at, "p14", x->p14, vec3(member(g, "defpoint3")));
        if (member(g, "defpoint4").is_array()) d.vec(at, "p15", x->p15, vec3(member(g, "defpoint4")));
        d.num(at, "measurement", x->measurement, num(member(g, "measurement")));
        if (x->style != str(member(g, "style"))) d.add(at, "style " + x->style + " vs " + str(member(g, "style")));
        const auto t = static_cast<std::int64_t>(num(member(g, "dimtype"))) & 0x0F;
        using DK = ent::DimKind::Kind;
        const std::array<DK, 9> by_type{DK::Linear,    DK::Aligned,  DK::Angular, DK::Diameter, DK::Radius,
                                        DK::Angular3P, DK::Ordinate, DK::Aligned, DK::ArcLength};
        if (t < 9 && x->kind.kind != by_type[static_cast<std::size_t>(t)]) d.add(at, "dimension kind differs");
        return;
    }
    if (const auto* x = k.get_if<KindId::Leader>()) {
        const auto& vs = arr(member(g, "vertices"));
        d.num(at, "vertices", static_cast<double>(x->vertices.size()), static_cast<double>(vs.size()));
        for (std::size_t i = 0; i < vs.size() && i < x->vertices.size(); ++i) {
            const Vec3 v = vec3(vs[i]);
            d.vec(at, fmt::format("vertex {}", i), x->vertices[i], Vec3{v.x, v.y, 0.0});
        }
        return;
    }
    if (const auto* x = k.get_if<KindId::Hatch>()) {
        std::string pattern = str(member(g, "pattern"));
        for (char& c : pattern) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (x->pattern != pattern) d.add(at, "pattern " + x->pattern + " vs " + pattern);
        d.num(at, "solid", x->solid ? 1.0 : 0.0, num(member(g, "solid")));
        d.num(at, "paths", static_cast<double>(x->loops.size()), num(member(g, "paths")));
        if (x->gradient.has_value() != truth(member(g, "gradient"))) d.add(at, "gradient presence differs");
        return;
    }
    if (const auto* x = k.get_if<KindId::Image>()) {
        d.vec(at, "insert", x->insert, vec3(member(g, "insert")));
        const auto& size = arr(member(g, "size"));
        if (size.size() == 2) {
            d.num(at, "width", x->size.x, num(size[0]));
            d.num(at, "height", x->size.y, num(size[1]));
        }
        if (x->path != str(member(g, "path"))) d.add(at, "path " + x->path + " vs " + str(member(g, "path")));
        return;
    }
    if (const auto* x = k.get_if<KindId::MLine>()) {
        const auto& vs = arr(member(g, "vertices"));
        d.num(at, "vertices", static_cast<double>(x->vertices.size()), static_cast<double>(vs.size()));
        for (std::size_t i = 0; i < vs.size() && i < x->vertices.size(); ++i) {
            d.vec(at, fmt::format("vertex {}", i), x->vertices[i].p, vec3(vs[i]));
        }
        return;
    }
    if (const auto* x = k.get_if<KindId::Helix>()) {
        d.num(at, "radius", x->baseRadius, num(member(g, "radius")));
        d.num(at, "turns", x->turns, num(member(g, "turns")));
        d.num(at, "height", x->height, num(member(g, "turns")) * num(member(g, "turn_height")));
        d.num(at, "ccw", x->ccw ? 1.0 : 0.0, num(member(g, "ccw")));
        return;
    }
    if (const auto* x = k.get_if<KindId::Line>()) {
        d.vec(at, "start", x->a, vec3(member(g, "start")));
        d.vec(at, "end", x->b, vec3(member(g, "end")));
    } else if (const auto* x = k.get_if<KindId::Point>()) {
        d.vec(at, "location", x->p, vec3(member(g, "location")));
        d.angle(at, "angle", x->angle, num(member(g, "angle")) * DEG);
    } else if (const auto* x = k.get_if<KindId::Circle>()) {
        // Our centre is in world coordinates; ezdxf keeps the OCS centre
        // and gives the world one where the two differ.
        const Vec3 e = vec3(member(g, "extrusion"));
        d.vec(at, "center", x->center, vec3(member(g, is_plus_z(e) ? "center" : "center_wcs")));
        d.num(at, "radius", x->radius, num(member(g, "radius")));
    } else if (const auto* x = k.get_if<KindId::Arc>()) {
        const Vec3 e = vec3(member(g, "extrusion"));
        d.vec(at, "center", x->center, vec3(member(g, is_plus_z(e) ? "center" : "center_wcs")));
        d.num(at, "radius", x->radius, num(member(g, "radius")));
        if (is_plus_z(e)) {
            d.angle(at, "start angle", x->start, num(member(g, "start_angle")) * DEG);
            d.angle(at, "end angle", x->end, num(member(g, "end_angle")) * DEG);
        } else if (is_minus_z(e)) {
            // Seen from below, the arc runs the other way in the world: the
            // reference gives the world angles of its end points.
            d.angle(at, "start angle", x->start, num(member(g, "start_angle_wcs")) * DEG);
            d.angle(at, "end angle", x->end, num(member(g, "end_angle_wcs")) * DEG);
        }
        // A tilted arc has no planar form in our record; its angles stay in
        // the record's own plane and are not compared.
    } else if (const auto* x = k.get_if<KindId::Ellipse>()) {
        // ezdxf keeps ellipses in world coordinates.
        d.vec(at, "center", x->center, vec3(member(g, "center")));
        d.vec(at, "major axis", x->major, vec3(member(g, "major_axis")));
        d.num(at, "ratio", x->ratio, num(member(g, "ratio")));
        const Vec3 e = vec3(member(g, "extrusion"));
        const double s = num(member(g, "start_param"));
        const double t = num(member(g, "end_param"));
        const bool full = near_angle(t - s, 0.0);
        if (is_plus_z(e) || full) {
            d.num(at, "start param", x->start, s);
            d.num(at, "end param", x->end, t);
        } else if (is_minus_z(e)) {
            // Seen from below, the minor axis points the other way: the
            // curve turned to face +Z starts where ezdxf's ends.
            d.vec(at, "start point", ellipse_point(*x, x->start), vec3(member(g, "end_point")));
            d.vec(at, "end point", ellipse_point(*x, x->end), vec3(member(g, "start_point")));
        }
    } else if (const auto* x = k.get_if<KindId::LwPolyline>()) {
        if (type == "POLYLINE") {
            compare_polyline_2d(d, at, g, *x);
        } else {
            compare_lw_polyline(d, at, g, *x);
        }
    } else if (const auto* x = k.get_if<KindId::Polyline3d>()) {
        const auto& list = arr(member(g, "vertices"));
        d.count(at, "vertex count", x->points.size(), full_length(g, "vertices"));
        for (std::size_t i = 0; i < std::min(list.size(), x->points.size()); ++i) {
            d.vec(fmt::format("{} vertex {}", at, i), "point", x->points[i], vec3(list[i]));
        }
        d.flag(at, "closed", x->closed, truth(member(g, "closed")));
    } else if (const auto* x = k.get_if<KindId::Spline>()) {
        compare_spline(d, at, g, *x);
    } else if (const auto* x = k.get_if<KindId::Ray>()) {
        d.vec(at, "base", x->base, vec3(member(g, "start")));
        d.vec(at, "direction", x->dir, vec3(member(g, "unit_vector")));
    } else if (const auto* x = k.get_if<KindId::XLine>()) {
        d.vec(at, "base", x->base, vec3(member(g, "start")));
        d.vec(at, "direction", x->dir, vec3(member(g, "unit_vector")));
    } else if (const auto* x = k.get_if<KindId::Text>()) {
        compare_text(d, at, g, *x);
    } else if (const auto* x = k.get_if<KindId::AttDef>()) {
        compare_text(d, at, g, x->text);
    } else if (const auto* x = k.get_if<KindId::MText>()) {
        d.vec(at, "insert", x->insert, vec3(member(g, "insert")));
        d.num(at, "height", x->height, num(member(g, "char_height")));
        d.num(at, "width", x->width, num(member(g, "width")));
        d.num(at, "attachment", x->attach, num(member(g, "attachment_point")));
        d.angle(at, "rotation", x->rotation, num(member(g, "rotation")) * DEG);
        d.text(at, "style", x->style, str(member(g, "style")));
        d.text(at, "contents", x->contents, unescaped(member(g, "text")));
    } else if (k.id() == KindId::Solid || k.id() == KindId::Trace) {
        const auto* x = k.id() == KindId::Solid ? k.get_if<KindId::Solid>() : k.get_if<KindId::Trace>();
        // Our corners are in world coordinates.
        const Vec3 e = vec3(member(g, "extrusion"));
        compare_corners(d, at, x->corners, member(g, is_plus_z(e) ? "corners" : "corners_wcs"));
    } else if (const auto* x = k.get_if<KindId::Face3d>()) {
        if (type == "3DFACE") {
            compare_corners(d, at, x->corners, member(g, "corners"));
            d.num(at, "hidden edges", x->hidden_edges, num(member(g, "invisible")));
        }
    }
}

// The faces a mesh POLYLINE should give, from the reference: the faces of
// a polyface mesh (three or four corners; a triangle's fourth corner
// repeats its third), and the quadrilaterals of a polygon mesh row by row,
// closing rows and columns where the mesh is closed.
std::vector<std::array<Vec3, 4>> expected_faces(const Value& g) {
    std::vector<std::array<Vec3, 4>> out;
    const std::string mode = str(member(g, "mode"));
    if (mode == "polyface") {
        for (const Value& f : arr(member(g, "faces"))) {
            const auto& pts = arr(f);
            if (pts.size() < 3 || pts.size() > 4) continue;
            std::array<Vec3, 4> c{};
            for (std::size_t i = 0; i < 4; ++i) c[i] = vec3(pts[std::min(i, pts.size() - 1)]);
            out.push_back(c);
        }
        return out;
    }
    const auto m = static_cast<std::size_t>(num(member(g, "m_count")));
    const auto n = static_cast<std::size_t>(num(member(g, "n_count")));
    const auto& grid = arr(member(g, "grid"));
    if (m < 2 || n < 2 || grid.size() != m * n) return out;
    const bool closed_m = truth(member(g, "closed_m"));
    const bool closed_n = truth(member(g, "closed_n"));
    const auto at = [&](std::size_t r, std::size_t c) { return vec3(grid[(r % m) * n + c % n]); };
    const std::size_t rows = closed_m ? m : m - 1;
    const std::size_t cols = closed_n ? n : n - 1;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) out.push_back({at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)});
    }
    return out;
}

// ------------------------------------------------------------ the spaces

using Entities = std::vector<const ent::Entity*>;

Entities entities_of(const plinwark_doc::store::EntityStore& store) {
    Entities out;
    for (const auto& e : store) out.push_back(&*e);
    return out;
}

// Compares the entities of one space. Entities are matched by handle where
// ours carries the reference's handle further on, else by position; a mesh
// POLYLINE is followed in our store by the further faces it became.
void compare_space(Diffs& d, const std::string& space, const Value& ref_space, const Entities& ours,
                   bool file_handles) {
    const auto& refs = arr(member(ref_space, "entities"));
    std::unordered_map<std::string, std::size_t> ours_at;
    for (std::size_t i = 0; i < ours.size(); ++i) ours_at.emplace(ours[i]->handle.hex(), i);
    std::unordered_set<std::string> ref_handles;
    for (const Value& r : refs) ref_handles.insert(str(member(r, "handle")));

    std::vector<bool> matched(ours.size(), false);
    std::size_t j = 0;
    for (const Value& ref : refs) {
        const std::string type = str(member(ref, "type"));
        const std::string handle = str(member(ref, "handle"));
        const std::string at = fmt::format("{} {} {}", space, type, handle);
        // Our entity for this one: by handle, or, without handles in the
        // file (both readers then hand out their own), by position.
        std::size_t k = j;
        if (file_handles) {
            const auto found = ours_at.find(handle);
            if (found == ours_at.end()) {
                d.add(at, "missing from ours");
                continue;
            }
            k = found->second;
            if (k < j) d.add(at, fmt::format("out of order: ours holds it at position {}, not after {}", k, j));
        } else if (j >= ours.size()) {
            d.add(at, "missing from ours");
            continue;
        }
        j = std::max(j, k + 1);
        matched[k] = true;
        const ent::Entity& e = *ours[k];

        if (!kind_fits(ref, e.kind)) {
            d.add(at, fmt::format("kind: ours {} vs ezdxf {}", kind_text(e.kind), type));
            continue;
        }
        // ezdxf leaves the layer out for kinds it keeps as plain tags.
        if (member(ref, "layer").is_string()) d.text(at, "layer", e.common.layer, unescaped(member(ref, "layer")));
        if (const auto colour = ref_colour(ref); colour && !(*colour == e.common.color)) {
            d.add(at, fmt::format("colour: ours {} vs ezdxf {}", colour_text(e.common.color), colour_text(*colour)));
        }

        compare_properties(d, at, ref, e.common);

        const Value& geom = member(ref, "geom");
        std::vector<const ent::Entity*> faces;
        if (type == "POLYLINE" && e.kind.id() == KindId::Face3d && k + 1 == j) {
            // The further faces of a mesh follow with handles of their own.
            faces.push_back(&e);
            const std::size_t left = refs.size() - static_cast<std::size_t>(&ref - refs.data()) - 1;
            while (j < ours.size() && ours[j]->kind.id() == KindId::Face3d &&
                   (file_handles ? !ref_handles.contains(ours[j]->handle.hex()) : ours.size() - j > left)) {
                matched[j] = true;
                faces.push_back(ours[j++]);
            }
        }
        if (!geom.is_object()) continue;
        if (!faces.empty()) {
            const auto want = expected_faces(geom);
            d.count(at, "mesh faces", faces.size(), want.size());
            for (std::size_t i = 0; i < std::min(faces.size(), want.size()); ++i) {
                const auto* f = faces[i]->kind.get_if<KindId::Face3d>();
                for (std::size_t c = 0; c < 4; ++c) {
                    d.vec(fmt::format("{} face {}", at, i), fmt::format("corner {}", c + 1), f->corners[c], want[i][c]);
                }
            }
            continue;
        }
        compare_geometry(d, at, type, geom, e.kind);
    }
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (matched[i]) continue;
        d.add(fmt::format("{} {}", space, ours[i]->handle.hex()),
              fmt::format("entity {} of ours has no counterpart in ezdxf", kind_text(ours[i]->kind)));
    }
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool is_layout_block(const std::string& name) {
    const std::string u = upper(name);
    return u.starts_with("*MODEL_SPACE") || u.starts_with("*PAPER_SPACE");
}

constexpr std::array<std::string_view, 20> ARROWHEADS{
    "_CLOSEDFILLED", "_CLOSEDBLANK", "_CLOSED",      "_DOT",        "_DOTSMALL", "_DOTBLANK", "_OBLIQUE",
    "_ARCHTICK",     "_OPEN",        "_OPEN90",      "_OPEN30",     "_ORIGIN",   "_ORIGIN2",  "_SMALL",
    "_BOXFILLED",    "_BOXBLANK",    "_DATUMFILLED", "_DATUMBLANK", "_INTEGRAL", "_NONE"};

bool is_arrowhead(const std::string& name) {
    return std::find(ARROWHEADS.begin(), ARROWHEADS.end(), upper(name)) != ARROWHEADS.end();
}

std::string join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
    return "[" + out + "]";
}

// Compares the names of one table. ezdxf adds the entries every drawing
// must have (layer "0", the ByBlock, ByLayer and Continuous linetypes, the
// Standard text and dimension styles) when a file lacks them, and our
// reader may add its own initial entries, so the names are compared as
// sets, ignoring ASCII case the way table lookups do, with those standard
// entries allowed on either side.
void compare_names(Diffs& d, std::string_view table, const std::vector<std::string>& ours, const Value& refs,
                   std::initializer_list<std::string_view> standard, const std::set<std::string>& may_add = {}) {
    std::set<std::string> a;
    std::set<std::string> b;
    for (const auto& n : ours) a.insert(upper(n));
    // A STYLE entry without a name loads a shape file; it is no text style
    // and our reader does not make one of it.
    for (const Value& n : arr(refs)) {
        if (!str(n).empty()) b.insert(upper(unescaped(n)));
    }
    for (const std::string_view s : standard) {
        const std::string u = upper(std::string(s));
        if (a.contains(u) != b.contains(u)) {
            a.erase(u);
            b.erase(u);
        }
    }
    // Names our reader adds on its own where the file lacks them.
    for (const std::string& n : may_add) {
        if (!b.contains(n)) a.erase(n);
    }
    std::vector<std::string> only_ours;
    std::vector<std::string> only_ref;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_ours));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_ref));
    if (!only_ours.empty() || !only_ref.empty()) {
        d.add(std::string(table),
              fmt::format("names only ours has {}, only ezdxf has {}", join(only_ours), join(only_ref)));
    }
}

template <class T>
std::vector<std::string> names_of(const std::vector<T>& table) {
    std::vector<std::string> out;
    for (const auto& t : table) out.push_back(t.name);
    return out;
}

// Colour, on/off, linetype and the frozen and locked flags of each layer
// both readers have. A negative colour number means the layer is off.
void compare_layers(Diffs& d, const Drawing& dr, const Value& props) {
    for (const Value& p : arr(props)) {
        const std::string name = unescaped(member(p, "name"));
        const auto* ours = [&]() -> const plinwark_doc::tables::Layer* {
            for (const auto& l : dr.layers) {
                if (upper(l.name) == upper(name)) return &l;
            }
            return nullptr;
        }();
        if (ours == nullptr) continue;  // reported with the names
        const std::string at = fmt::format("layer \"{}\"", name);
        const double n = num(member(p, "color"));
        Value colour = Value::object();
        colour.set("color", std::abs(n));
        if (const Value& tc = member(p, "true_color"); tc.is_array()) colour.set("true_color", tc);
        if (const auto want = ref_colour(colour); want && !(*want == ours->color)) {
            d.add(at, fmt::format("colour: ours {} vs ezdxf {}", colour_text(ours->color), colour_text(*want)));
        }
        d.flag(at, "on", ours->on, n >= 0.0);
        d.text(at, "linetype", ours->linetype, unescaped(member(p, "linetype")));
        d.flag(at, "frozen", ours->frozen, truth(member(p, "frozen")));
        d.flag(at, "locked", ours->locked, truth(member(p, "locked")));
    }
}

// Fonts, sizes and flags of each text style both readers have. Our font
// is the file name as written, except that a style without one and the
// program's own font stand-ins are resolved by the reader, so only named
// fonts other than "txt" compare.
void compare_text_styles(Diffs& d, const Drawing& dr, const Value& props) {
    for (const Value& p : arr(props)) {
        const std::string name = unescaped(member(p, "name"));
        const auto* ours = dr.text_style(name);
        if (ours == nullptr) continue;  // reported with the names
        const std::string at = fmt::format("text style \"{}\"", name);
        const std::string font = unescaped(member(p, "font"));
        const std::string font_lower = upper(font);
        if (!font.empty() && font_lower != "TXT" && font_lower != "TXT.SHX") d.text(at, "font", ours->font, font);
        d.text(at, "big font", ours->bigFont, unescaped(member(p, "bigfont")));
        d.num(at, "height", ours->height, num(member(p, "height")));
        d.num(at, "width factor", ours->widthFactor, num(member(p, "width")));
        d.angle(at, "oblique", ours->oblique, num(member(p, "oblique")) * DEG);
        d.flag(at, "vertical", ours->vertical, truth(member(p, "vertical")));
        d.flag(at, "backwards", ours->backwards, truth(member(p, "backwards")));
        d.flag(at, "upside down", ours->upsideDown, truth(member(p, "upside_down")));
    }
}

void compare_drawing(Diffs& d, const Drawing& dr, const Value& summary) {
    // Our reader creates the layers that entities of model space and of the
    // ENTITIES section name but the LAYER table lacks; ezdxf does not.
    std::set<std::string> entity_layers;
    for (const Value& s : arr(member(summary, "spaces"))) {
        if (str(member(s, "space")) == "block") continue;
        for (const Value& e : arr(member(s, "entities"))) entity_layers.insert(upper(unescaped(member(e, "layer"))));
    }
    compare_names(d, "layers", names_of(dr.layers), member(summary, "layers"), {"0", "Defpoints"}, entity_layers);
    compare_layers(d, dr, member(summary, "layer_props"));
    compare_names(d, "linetypes", names_of(dr.linetypes), member(summary, "linetypes"),
                  {"ByBlock", "ByLayer", "Continuous"});
    compare_names(d, "text styles", names_of(dr.text_styles), member(summary, "text_styles"), {"Standard"});
    compare_text_styles(d, dr, member(summary, "text_style_props"));
    compare_names(d, "dimension styles", names_of(dr.dim_styles), member(summary, "dim_styles"), {"Standard"});

    // Blocks: ezdxf lists the layout blocks (*Model_Space, *Paper_Space...)
    // among them; our drawing keeps their entities in the spaces instead.
    // R12 files name their empty layout blocks "$MODEL_SPACE" and
    // "$PAPER_SPACE". ezdxf takes them for layout blocks; our reader knows
    // layout blocks only by the '*' names and keeps these as ordinary
    // definitions. That is allowed while they are empty: anything in them
    // would be drawn nowhere by either reader.
    std::vector<std::string> blocks;
    for (const auto& [name, block] : dr.blocks) {
        const std::string u = upper(name);
        if (u == "$MODEL_SPACE" || u == "$PAPER_SPACE") {
            if (block->entities.len() != 0) {
                d.add(fmt::format("block \"{}\"", name), "an R12 layout block with entities");
            }
            continue;
        }
        blocks.push_back(name);
    }
    // The standard dimension arrowhead blocks are defined by our reader
    // only when a block reference uses them (dimensions draw their arrows
    // without them); ezdxf keeps every definition. The anonymous blocks
    // holding the graphics of tables are not kept either: a table is drawn
    // from its cells.
    bool has_tables = false;
    for (const Value& s : arr(member(summary, "spaces"))) {
        for (const Value& e : arr(member(s, "entities")))
            has_tables = has_tables || str(member(e, "type")) == "ACAD_TABLE";
    }
    std::vector<std::string> ref_blocks;
    for (const Value& n : arr(member(summary, "blocks"))) {
        const std::string name = unescaped(n);
        if (is_layout_block(name)) continue;
        if (is_arrowhead(name) && !dr.blocks.contains(name)) continue;
        if (has_tables && upper(name).starts_with("*T") && !dr.blocks.contains(name)) continue;
        ref_blocks.push_back(name);
    }
    std::sort(blocks.begin(), blocks.end());
    std::sort(ref_blocks.begin(), ref_blocks.end());
    if (blocks != ref_blocks) d.add("blocks", fmt::format("ours {} vs ezdxf {}", join(blocks), join(ref_blocks)));

    // Layouts in tab order; model space is no layout of ours.
    std::vector<const plinwark_doc::tables::Layout*> layouts;
    for (const auto& l : dr.layouts) layouts.push_back(&l);
    std::stable_sort(layouts.begin(), layouts.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    std::vector<std::string> layout_names;
    for (const auto* l : layouts) layout_names.push_back(l->name);
    std::vector<std::string> ref_layouts;
    for (const Value& n : arr(member(summary, "layouts"))) {
        if (str(n) != "Model") ref_layouts.push_back(str(n));
    }
    if (layout_names != ref_layouts) {
        d.add("layouts", fmt::format("tab order: ours {} vs ezdxf {}", join(layout_names), join(ref_layouts)));
    }

    for (const Value& s : arr(member(summary, "spaces"))) {
        const std::string kind = str(member(s, "space"));
        const std::string name = str(member(s, "name"));
        Entities ours;
        std::string label;
        if (kind == "model") {
            ours = entities_of(dr.model);
            label = "model space";
        } else if (kind == "layout") {
            label = fmt::format("layout \"{}\"", name);
            const auto* l = dr.layout(name);
            if (l == nullptr) {
                if (num(member(s, "count")) > 0) d.add(label, "layout missing from ours");
                continue;
            }
            ours = entities_of(l->entities);
        } else {
            label = fmt::format("block \"{}\"", name);
            const auto it = dr.blocks.find(name);
            if (it == dr.blocks.end()) continue;  // reported with the block names
            ours = entities_of(it->second->entities);
            d.vec(label, "base point", it->second->base, vec3(member(member(summary, "block_bases"), name)));
        }
        compare_space(d, label, s, ours, truth(member(summary, "file_handles")));
    }
}

// ------------------------------------------------------------- the test

class DxfCompare : public testing::TestWithParam<Case> {};

TEST_P(DxfCompare, ReadsWhatEzdxfReads) {
    const Case& c = GetParam();
    // The shared corpus lives outside the repository and may be absent; the
    // fixtures are checked in next to their summaries.
    std::error_code ec;
    if (!fs::exists(c.dxf, ec) && c.label.starts_with("corpus_")) GTEST_SKIP() << "no file " << c.dxf;

    const auto summary_text = plinwark_support::fs::read_file(c.summary, MAX_FILE_BYTES);
    ASSERT_TRUE(summary_text.has_value()) << c.summary;
    const auto summary = json::parse(*summary_text);
    ASSERT_TRUE(summary.has_value()) << c.summary << ": " << summary.error().message();

    const auto bytes = plinwark_support::fs::read_file(c.dxf, MAX_FILE_BYTES);
    ASSERT_TRUE(bytes.has_value()) << c.dxf;
    const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    const auto drawing = plinwark_io::dxf::read(data);
    ASSERT_TRUE(drawing.has_value()) << c.dxf << ": " << drawing.error().message();

    Diffs d(c.dxf.filename().string());
    compare_drawing(d, *drawing, *summary);
    std::string all;
    for (const auto& line : d.lines()) all += line + "\n";
    EXPECT_TRUE(d.lines().empty()) << d.lines().size() << " differences:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Ezdxf, DxfCompare, testing::ValuesIn(cases()), test_name);

// The checked-in summaries are there: a missing directory would make the
// comparison pass vacuously.
TEST(DxfCompareData, SummariesArePresent) {
    std::size_t fixtures = 0;
    for (const Case& c : cases()) fixtures += c.label.starts_with("fixture_") ? 1 : 0;
    EXPECT_GT(fixtures, 0u) << "no summaries under " << FIXTURES << "; run from crates/io/tests";
}

}  // namespace

}  // namespace dxf_compare_test
