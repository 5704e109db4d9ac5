// Dimensions against python3-ezdxf's rendering of the same entities
// (tests/data/make_dim_fixtures.py writes dims.dxf and the texts and line end
// points ezdxf computes for it, dims_ezdxf.json).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "plinwark_doc/entity/json.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_render/dim_render.hpp"
#include "plinwark_support/json.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace dim_ezdxf_test {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
using plinwark_geom::Vec2;

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The segment a-b among the lines of the group, in either direction, within
// tol.
bool has_segment(const plinwark_render::dim::DimGeometry& g, std::optional<std::uint8_t> group, Vec2 a, Vec2 b,
                 double tol) {
    for (std::size_t k = 0; k < g.lines.size(); ++k) {
        if (group && g.line_kinds[k] != *group) continue;
        const auto& line = g.lines[k];
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const Vec2 p = line[i];
            const Vec2 q = line[i + 1];
            if (((p - a).len() <= tol && (q - b).len() <= tol) || ((p - b).len() <= tol && (q - a).len() <= tol))
                return true;
        }
    }
    return false;
}

// Distance of p from the infinite line through a and b.
double off_line(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    return std::abs(d.cross(p - a)) / d.len();
}

std::string describe(const plinwark_render::dim::DimGeometry& g) {
    std::ostringstream s;
    s << "text \"" << g.plain_text << "\"; lines:";
    for (std::size_t k = 0; k < g.lines.size(); ++k) {
        s << " " << int(g.line_kinds[k]) << "[";
        for (const Vec2 p : g.lines[k]) s << " (" << p.x << ", " << p.y << ")";
        s << " ]";
    }
    return s.str();
}

// Where this program differs from ezdxf on purpose:
// - A closed filled arrowhead does not trim the dimension line (the line
//   runs to the tip under the filled arrow); ezdxf stops it one arrow size
//   short. Such an end is accepted one arrow size along the line.
// - The gap around text inside the dimension line follows the text box,
//   which ezdxf measures with its own font metrics (and, for horizontal text
//   on a slanted line, from the text height alone): the ends at the gap are
//   only required to lie on the same line; the outer ends are compared.
// - Angular dimensions measure the angle in which the arc location lies (45°
//   here); ezdxf gives the reflex angle (315°) for the same entity, so only
//   the measurement text is checked, against 45°.
// - Radius and diameter text is placed outside along the leader by the
//   drawing's own placement rules, and the diameter sign is U+2300 (⌀) where
//   ezdxf writes U+00D8 (Ø); their centre marks and values are compared.
TEST(DimEzdxf, TextsAndLinesAgreeWithEzdxf) {
    const std::string bytes = slurp("data/dims.dxf");
    ASSERT_FALSE(bytes.empty()) << "data/dims.dxf missing";
    const auto drawing =
        plinwark_io::dxf::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(drawing);
    const auto expected = json::parse(slurp("data/dims_ezdxf.json"));
    ASSERT_TRUE(expected) << "data/dims_ezdxf.json missing or unreadable";
    std::size_t kinds_seen = 0;
    for (const json::Value& rec : expected->as_array()) {
        const std::string handle = rec.find("handle")->as_string();
        SCOPED_TRACE(handle + " " + rec.find("style")->as_string());
        const auto h = plinwark_doc::Handle::parse_hex(handle);
        ASSERT_TRUE(h);
        const auto* e = drawing->model.get(*h);
        ASSERT_NE(e, nullptr);
        const auto* dim = (*e)->kind.get_if<ent::KindId::Dimension>();
        ASSERT_NE(dim, nullptr);
        const auto g = plinwark_render::dimension_in(*drawing, *dim);
        const auto kind = rec.find("kind")->as_double();
        const double asz = rec.find("arrow")->as_double();
        std::string text = rec.find("text")->as_string();
        ++kinds_seen;
        if (kind == 2) {
            EXPECT_EQ(g.plain_text, "45\u00b0") << describe(g);
            continue;
        }
        if (text.starts_with("\u00d8")) text = "\u2300" + text.substr(2);
        EXPECT_EQ(g.plain_text, text) << describe(g);
        for (const json::Value& l : rec.find("lines")->as_array()) {
            const std::string role = l.find("role")->as_string();
            const auto& v = l.find("ends")->as_array();
            const Vec2 a{v[0].as_double(), v[1].as_double()};
            const Vec2 b{v[2].as_double(), v[3].as_double()};
            const std::string where = "ezdxf " + role + " line (" + std::to_string(a.x) + ", " + std::to_string(a.y) +
                                      ")-(" + std::to_string(b.x) + ", " + std::to_string(b.y) +
                                      "); ours: " + describe(g);
            if (role == "ext") {
                EXPECT_TRUE(has_segment(g, plinwark_render::dim::EXT_LINE, a, b, 1e-6)) << where;
            } else if (role == "center") {
                EXPECT_TRUE(has_segment(g, std::nullopt, a, b, 1e-6)) << where;
            } else if (kind == 0 || kind == 1) {
                std::size_t pieces = 0;
                for (const json::Value& m : rec.find("lines")->as_array())
                    pieces += m.find("role")->as_string() == "dim";
                const bool gap = pieces > 1;
                // Our dimension-line piece on the same line whose outer end
                // (at an extension line) is the same or one arrow size
                // farther out; the other end is at the text gap.
                bool found = false;
                for (std::size_t k = 0; k < g.lines.size() && !found; ++k) {
                    const auto& line = g.lines[k];
                    if (g.line_kinds[k] != plinwark_render::dim::DIM_LINE || line.size() != 2) continue;
                    if (off_line(line[0], a, b) > 1e-6 || off_line(line[1], a, b) > 1e-6) continue;
                    const bool swap =
                        (line[0] - a).len() + (line[1] - b).len() > (line[0] - b).len() + (line[1] - a).len();
                    const Vec2 p = swap ? line[1] : line[0];
                    const Vec2 q = swap ? line[0] : line[1];
                    const auto outer_ok = [&](Vec2 ours, Vec2 theirs) {
                        const double d = (ours - theirs).len();
                        return d <= 1e-6 || std::abs(d - asz) <= 1e-6;
                    };
                    // With the text above the line there is no gap: both
                    // ends are outer ends.
                    found = gap ? (outer_ok(p, a) || outer_ok(q, b)) : (outer_ok(p, a) && outer_ok(q, b));
                }
                EXPECT_TRUE(found) << where;
            }
        }
    }
    EXPECT_EQ(kinds_seen, 12U);
}

// A dimension read from its JSON form draws as one made in code: the first
// case of the ezdxf table (3.0456 wide, Standard style).
TEST(DimEzdxf, DimensionFromItsJsonForm) {
    const auto kind = json::from_text<ent::EntityKind>(
        R"({"type":"dimension","kind":{"linear":{"rotation":0}},"defpt":[1.5,1,0],"textMid":[0,0,0],)"
        R"("p13":[0,0,0],"p14":[3.0456,0,0],"style":"Standard"})");
    ASSERT_TRUE(kind) << kind.error().message();
    const auto* dim = kind->get_if<ent::KindId::Dimension>();
    ASSERT_NE(dim, nullptr);
    const auto g = plinwark_render::dimension_in(plinwark_doc::Drawing::bare(), *dim);
    EXPECT_EQ(g.plain_text, "3.0456");
    EXPECT_TRUE(has_segment(g, plinwark_render::dim::EXT_LINE, {0, 0.0625}, {0, 1.18}, 1e-9)) << describe(g);
    EXPECT_TRUE(has_segment(g, plinwark_render::dim::EXT_LINE, {3.0456, 0.0625}, {3.0456, 1.18}, 1e-9)) << describe(g);
    EXPECT_EQ(g.fills.size(), 2U);
}

}  // namespace

}  // namespace dim_ezdxf_test
