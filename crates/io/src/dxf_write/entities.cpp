#include "entities.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "../dxf_mleader.hpp"
#include "../dxf_table.hpp"
#include "../dxf_xdata.hpp"
#include "../mtext_dxf.hpp"
#include "plinwark_doc/entity/helix.hpp"
#include "plinwark_doc/library.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_write {

namespace {

namespace unicode = plinwark_support::unicode;
namespace ent = plinwark_doc::entity;
using ent::Common;
using ent::Entity;
using ent::KindId;
using ent::Lineweight;
using ent::Transparency;

constexpr double DEGREES = 57.29577951308232;
// Loop vertices beyond the first loop above which a region travels in the
// large form.
constexpr std::size_t REGION_HOLE_BUDGET = 300;

// "Non-zero": written unless exactly zero (NaN counts as non-zero).
bool nonzero(double v) { return !(v == 0.0); }

// Whether a linetype name is "bylayer" in any letter case; the stored
// spelling is tried first.
bool is_by_layer(std::string_view name) { return name == "ByLayer" || unicode::eq_ignore_ascii_case(name, "bylayer"); }

std::int64_t transparency_value(std::uint8_t percent) {
    const std::int64_t p = std::min<std::int64_t>(percent, 90);
    return 33554432 + (100 - p) * 255 / 100;
}

// Groups 8, 6, 62, 420 and 370, against an optional base.
void layer_and_props(W& w, const Common& c, const Common* base) {
    w.s(8, c.layer.view());
    const bool by_layer_lt = is_by_layer(c.linetype.view());
    const bool base_by_layer_lt = base == nullptr || is_by_layer(base->linetype.view());
    if (!(by_layer_lt && base_by_layer_lt)) w.s(6, c.linetype.view());
    using K = plinwark_color::Color::Kind;
    switch (c.color.kind()) {
        case K::ByLayer:
            if (base != nullptr && base->color.kind() != K::ByLayer) w.i(62, 256);
            break;
        case K::ByBlock:
            w.i(62, 0);
            break;
        case K::Index:
            w.i(62, *c.color.as_index());
            break;
        case K::True: {
            const auto rgb = *c.color.as_true();
            w.i(62, nearest_index(rgb));
            w.i(420, static_cast<std::int64_t>(rgb.r) * 65536 + rgb.g * 256 + rgb.b);
            break;
        }
    }
    switch (c.lineweight.kind) {
        case Lineweight::Kind::ByLayer:
            if (base != nullptr && base->lineweight.kind != Lineweight::Kind::ByLayer) w.i(370, -1);
            break;
        case Lineweight::Kind::ByBlock:
            w.i(370, -2);
            break;
        case Lineweight::Kind::Default:
            w.i(370, -3);
            break;
        case Lineweight::Kind::Mm100:
            w.i(370, std::min<std::int64_t>(c.lineweight.mm100, 211));
            break;
    }
}

// An entity's extension dictionary and the object holding a reactor on the
// entity from inside it.
struct XdictPair {
    std::string_view dictionary;
    std::string_view reactor;
};

// Group 0 and the common groups up to the subclass marker.
void head(W& w, std::string_view type, const Entity& e, std::string_view handle, std::string_view owner, bool paper,
          std::string_view subclass, const XdictPair* xdict = nullptr) {
    w.s(0, type);
    w.s(5, handle);
    const auto it = w.reactors.find(e.handle.value);
    const bool reactors = it != w.reactors.end() && !it->second.empty();
    if (xdict != nullptr) {
        std::vector<std::string> list{std::string(xdict->reactor)};
        if (reactors) list.insert(list.end(), it->second.begin(), it->second.end());
        w.group("ACAD_REACTORS", 330, list);
        w.group("ACAD_XDICTIONARY", 360, {std::string(xdict->dictionary)});
    } else if (reactors) {
        w.group("ACAD_REACTORS", 330, it->second);
    }
    w.s(330, owner);
    w.s(100, "AcDbEntity");
    if (paper) w.i(67, 1);
    const Common& c = e.common;
    layer_and_props(w, c, nullptr);
    if (std::abs(c.ltscale - 1.0) > 1e-12) w.f(48, c.ltscale);
    if (!c.visible) w.i(60, 1);
    if (c.transparency.kind == Transparency::Kind::ByBlock) {
        w.i(440, 16777216);
    } else if (c.transparency.kind == Transparency::Kind::Percent) {
        w.i(440, transparency_value(c.transparency.percent));
    }
    if (!w.plot_style_handles.empty()) {
        const std::string* key = &c.plotStyle.str();
        auto cached = w.plot_style_of.find(key);
        if (cached == w.plot_style_of.end()) {
            const auto it = w.plot_style_handles.find(upper(unicode::trim(c.plotStyle.view())));
            cached = w.plot_style_of.emplace(key, it == w.plot_style_handles.end() ? nullptr : &it->second).first;
        }
        if (cached->second != nullptr) w.s(390, *cached->second);
    }
    w.s(100, subclass);
}

void head(W& w, std::string_view type, const Entity& e, std::string_view owner, bool paper, std::string_view subclass,
          const XdictPair* xdict = nullptr) {
    head(w, type, e, hex(e.handle.value), owner, paper, subclass, xdict);
}

void spline_body(W& w, const ent::Spline& s) {
    std::int64_t flags = s.weights.empty() ? 0 : 4;
    if (!s.closed) {
        flags += 8;
    } else {
        const bool clamped = s.knots.empty() || (s.degree < s.knots.size() && s.knots.front() == s.knots[s.degree]);
        flags += clamped ? 9 : 11;
    }
    const bool fit = !s.fit.empty();
    w.i(70, flags);
    w.i(71, static_cast<std::int64_t>(s.degree));
    w.i(72, static_cast<std::int64_t>(s.knots.size()));
    w.i(73, static_cast<std::int64_t>(s.control.size()));
    w.i(74, static_cast<std::int64_t>(s.fit.size()));
    w.f(42, 1e-10);
    w.f(43, 1e-10);
    if (fit) {
        w.f(44, s.fit_opts.tolerance);
        if (s.fit_opts.start_tangent) w.p(12, Vec3{s.fit_opts.start_tangent->x, s.fit_opts.start_tangent->y, 0.0});
        if (s.fit_opts.end_tangent) w.p(13, Vec3{s.fit_opts.end_tangent->x, s.fit_opts.end_tangent->y, 0.0});
    }
    for (const double k : s.knots) w.f(40, k);
    for (std::size_t k = 0; k < s.control.size(); ++k) {
        w.p(10, Vec3{s.control[k].x, s.control[k].y, 0.0});
        if (k < s.weights.size()) w.f(41, s.weights[k]);
    }
    for (const auto& p : s.fit) w.p(11, Vec3{p.x, p.y, 0.0});
}

void helix_body(W& w, const ent::Helix& h) {
    const auto [spline, heights] = ent::spline3(h);
    w.i(70, 0);
    w.i(71, static_cast<std::int64_t>(spline.degree));
    w.i(72, static_cast<std::int64_t>(spline.knots.size()));
    w.i(73, static_cast<std::int64_t>(spline.control.size()));
    w.i(74, 0);
    w.f(42, 1e-10);
    w.f(43, 1e-10);
    for (const double k : spline.knots) w.f(40, k);
    const std::size_t n = std::min(spline.control.size(), heights.size());
    for (std::size_t k = 0; k < n; ++k) w.p(10, Vec3{spline.control[k].x, spline.control[k].y, heights[k]});
    w.s(100, "AcDbHelix");
    w.i(90, 29);
    w.i(91, 63);
    w.p(10, h.center);
    w.p(11, Vec3{h.center.x + h.baseRadius * std::cos(h.startAngle), h.center.y + h.baseRadius * std::sin(h.startAngle),
                 h.center.z});
    w.p(12, Vec3{0.0, 0.0, 1.0});
    w.f(40, h.baseRadius);
    w.f(41, h.turns);
    w.f(42, h.turns > 0.0 ? h.height / h.turns : 0.0);
    w.i(290, h.ccw ? 1 : 0);
    w.i(280, static_cast<std::int64_t>(h.constrain));
}

// The polyline groups of one region loop.
void loop_tags(W& w, const ent::HatchLoop& loop) {
    w.i(90, static_cast<std::int64_t>(loop.vertices.size()));
    w.i(70, 1);
    for (const auto& v : loop.vertices) {
        w.f(10, v.p.x);
        w.f(20, v.p.y);
        if (std::isfinite(v.bulge) && v.bulge != 0.0) w.f(42, v.bulge);
    }
}

void region(W& w, const Entity& e, const ent::Region& r, std::string_view owner, bool paper) {
    if (r.loops.empty()) return;
    std::size_t holes = 0;
    for (std::size_t k = 1; k < r.loops.size(); ++k) holes += r.loops[k].vertices.size();
    const bool compact = holes <= REGION_HOLE_BUDGET;
    head(w, "LWPOLYLINE", e, owner, paper, "AcDbPolyline");
    loop_tags(w, r.loops.front());
    w.s(1001, "PLINWARK");
    w.s(1000, "REGION");
    w.s(1002, "{");
    w.i(1070, r.loops.front().outer ? 1 : 0);
    if (compact) {
        for (std::size_t k = 1; k < r.loops.size(); ++k) {
            const auto& loop = r.loops[k];
            w.s(1000, "LOOP");
            w.i(1070, loop.outer ? 1 : 0);
            w.i(1071, static_cast<std::int64_t>(std::min<std::size_t>(loop.vertices.size(), 2147483647)));
            for (const auto& v : loop.vertices) {
                w.p(1010, Vec3{v.p.x, v.p.y, 0.0});
                w.f(1040, v.bulge);
            }
        }
    }
    w.s(1002, "}");
    for (std::size_t k = 1; k < r.loops.size(); ++k) {
        head(w, "LWPOLYLINE", e, w.new_handle(), owner, paper, "AcDbPolyline");
        loop_tags(w, r.loops[k]);
        if (compact) {
            w.s(1001, "PLINWARK");
            w.s(1000, "REGIONPART");
        }
    }
}

// The groups shared by TEXT, ATTDEF and ATTRIB.
void text_tags(W& w, const ent::Text& t, const ent::Attrib* attrib, std::optional<std::uint8_t> version,
               const std::string* prompt) {
    w.p(10, t.insert);
    w.f(40, t.height);
    w.s(1, t.value);
    if (nonzero(t.rotation)) w.f(50, t.rotation * DEGREES);
    if (std::abs(t.widthFactor - 1.0) > 1e-12) w.f(41, t.widthFactor);
    if (nonzero(t.oblique)) w.f(51, t.oblique * DEGREES);
    w.s(7, t.style);
    if (t.halign != ent::HAlign::Left) w.i(72, static_cast<std::int64_t>(t.halign));
    if (t.alignPt) w.p(11, *t.alignPt);
    if (!version) {
        w.s(100, "AcDbText");
        if (t.valign != ent::VAlign::Baseline) w.i(73, static_cast<std::int64_t>(t.valign));
        return;
    }
    w.s(100, prompt != nullptr ? "AcDbAttributeDefinition" : "AcDbAttribute");
    if (*version >= 3) w.i(280, 0);
    if (prompt != nullptr) w.s(3, *prompt);
    w.s(2, attrib->tag);
    w.i(70, (attrib->invisible ? 1 : 0) + (attrib->constant ? 2 : 0) + (attrib->modes.verify ? 4 : 0) +
                (attrib->modes.preset ? 8 : 0));
    if (t.valign != ent::VAlign::Baseline) w.i(74, static_cast<std::int64_t>(t.valign));
    if (*version >= 2) w.i(280, attrib->modes.lockPosition ? 1 : 0);
}

void contents(W& w, std::string_view text) {
    for (auto& tag : mtext_dxf::contents_tags(mtext_dxf::encode_contents(text))) w.tags.push_back(std::move(tag));
}

// The embedded multiline text of an attribute or attribute definition.
void multiline_tags(W& w, const ent::Attrib& a, bool definition) {
    const auto m = a.multiline_text();
    if (!m) return;
    w.i(71, definition ? 4 : 2);
    w.i(72, definition ? 0 : 1);
    w.p(11, a.text.alignPt ? *a.text.alignPt : a.text.insert);
    w.s(101, "Embedded Object");
    w.p(10, m->insert);
    w.f(40, m->height);
    w.f(41, m->width);
    w.f(46, 0.0);
    w.i(71, m->attach);
    w.i(72, 5);
    contents(w, m->contents);
    w.s(7, m->style);
    if (nonzero(m->rotation)) w.p(11, Vec3{std::cos(m->rotation), std::sin(m->rotation), 0.0});
    w.i(73, m->lineSpacingExact ? 2 : 1);
    w.f(44, m->lineSpacing);
}

void mtext(W& w, const ent::MText& m) {
    w.p(10, m.insert);
    w.f(40, m.height);
    w.f(41, m.width);
    w.i(71, m.attach);
    w.i(72, 1);
    contents(w, m.contents);
    w.s(7, m.style);
    if (nonzero(m.rotation)) w.f(50, m.rotation * DEGREES);
    w.i(73, m.lineSpacingExact ? 2 : 1);
    w.f(44, m.lineSpacing);
    for (auto& tag : mtext_dxf::column_tags(m)) w.tags.push_back(std::move(tag));
}

void insert(W& w, const plinwark_doc::Drawing& drawing, const Entity& e, const ent::Insert& ins, std::string_view owner,
            bool paper, const Ctx& ctx) {
    head(w, "INSERT", e, owner, paper, "AcDbBlockReference");
    if (!ins.attribs.empty()) w.i(66, 1);
    w.s(2, ins.block);
    w.p(10, ins.insert);
    w.f(41, ins.scale.x);
    w.f(42, ins.scale.y);
    w.f(43, ins.scale.z);
    w.f(50, ins.rotation * DEGREES);
    if (ins.cols >= 2 || ins.rows >= 2) {
        w.i(70, ins.cols);
        w.i(71, ins.rows);
        w.f(44, ins.colSpacing);
        w.f(45, ins.rowSpacing);
    }
    if (ins.attribs.empty()) return;
    const auto* block = drawing.block(ins.block);
    const std::string handle = e.handle.hex();
    for (const auto& a : ins.attribs) {
        Common base;
        if (block != nullptr) {
            for (const auto& def : (*block)->entities) {
                const auto* d = def->kind.get_if<KindId::AttDef>();
                if (d != nullptr && unicode::eq_ignore_ascii_case(d->tag, a.tag)) {
                    base = def->common;
                    break;
                }
            }
        }
        Common eff = a.props.over(base);
        if (eff.layer.view() == "0") eff.layer = e.common.layer;
        w.s(0, "ATTRIB");
        w.s(5, w.new_handle());
        w.s(330, handle);
        w.s(100, "AcDbEntity");
        layer_and_props(w, eff, &base);
        if (!base.visible) w.i(60, 1);
        w.s(100, "AcDbText");
        text_tags(w, a.text, &a, ctx.version, nullptr);
        if (ctx.version >= 2) multiline_tags(w, a, false);
    }
    w.s(0, "SEQEND");
    w.s(5, w.new_handle());
    w.s(330, handle);
    w.s(100, "AcDbEntity");
    w.s(8, e.common.layer.view());
}

void wipeout(W& w, const ent::Wipeout& wo) {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    bool any = false;
    for (const auto& v : wo.boundary) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        if (!any) {
            x0 = x1 = v.x;
            y0 = y1 = v.y;
            any = true;
        } else {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y);
            y1 = std::max(y1, v.y);
        }
    }
    const double width = any && x1 - x0 > 0.0 ? x1 - x0 : 1.0;
    const double height = any && y1 - y0 > 0.0 ? y1 - y0 : 1.0;
    std::vector<plinwark_geom::Vec2> pts = wo.boundary;
    if (!pts.empty() && !(pts.back().x == pts.front().x && pts.back().y == pts.front().y)) pts.push_back(pts.front());
    w.i(90, 0);
    w.p(10, Vec3{x0, y0, 0.0});
    w.p(11, Vec3{width, 0.0, 0.0});
    w.p(12, Vec3{0.0, height, 0.0});
    w.f(13, 1.0);
    w.f(23, 1.0);
    w.i(70, 7);
    w.i(280, 1);
    w.i(281, 50);
    w.i(282, 50);
    w.i(283, 0);
    w.i(71, 2);
    w.i(91, static_cast<std::int64_t>(pts.size()));
    for (const auto& v : pts) w.p2(14, (v.x - x0) / width - 0.5, 0.5 - (v.y - y0) / height);
}

// The colour groups of a gradient colour: 63 the colour number, and for a
// true colour 421 its 0xRRGGBB value.
void gradient_color(W& w, const plinwark_color::Color& c) {
    w.i(63, color_number(c));
    if (const auto rgb = c.as_true()) w.i(421, static_cast<std::int64_t>(rgb->r) * 65536 + rgb->g * 256 + rgb->b);
}

// The gradient groups and the gradient's extended data.
void gradient(W& w, const ent::Gradient& g) {
    w.i(450, 1);
    w.i(451, 0);
    w.f(460, g.angle);
    w.f(461, g.centered ? 0.0 : 1.0);
    w.i(452, 0);
    w.f(462, 0.0);
    w.i(453, 2);
    w.f(463, 0.0);
    gradient_color(w, g.color1);
    w.f(463, 1.0);
    gradient_color(w, g.color2);
    w.s(470, g.name);
    w.s(1001, "PLINWARK");
    w.s(1000, "GRADIENT");
    w.s(1000, cut_bytes(g.name, 255));
    w.f(1040, g.angle);
    w.i(1070, g.centered ? 1 : 0);
    w.s(1000, g.color1.name());
    w.s(1000, g.color2.name());
}

void hatch(W& w, const plinwark_doc::Drawing& drawing, const Entity& e, const ent::Hatch& h) {
    w.p(10, Vec3{0.0, 0.0, h.elevation});
    w.p(210, Vec3{0.0, 0.0, 1.0});
    w.s(2, h.pattern);
    w.i(70, h.solid ? 1 : 0);
    w.i(71, h.associative ? 1 : 0);
    w.i(91, static_cast<std::int64_t>(h.loops.size()));
    const std::string own = hex(e.handle.value);
    for (const auto& loop : h.loops) {
        w.i(92, loop.outer ? 3 : 2);
        const bool bulged =
            std::any_of(loop.vertices.begin(), loop.vertices.end(), [](const auto& v) { return nonzero(v.bulge); });
        w.i(72, bulged ? 1 : 0);
        w.i(73, 1);
        w.i(93, static_cast<std::int64_t>(loop.vertices.size()));
        for (const auto& v : loop.vertices) {
            w.f(10, v.p.x);
            w.f(20, v.p.y);
            if (bulged) w.f(42, v.bulge);
        }
        std::vector<std::string> sources;
        if (h.associative) {
            for (const auto src : loop.sources) {
                const auto it = w.reactors.find(src.value);
                if (it != w.reactors.end() &&
                    std::find(it->second.begin(), it->second.end(), own) != it->second.end()) {
                    sources.push_back(hex(src.value));
                }
            }
        }
        w.i(97, static_cast<std::int64_t>(sources.size()));
        for (const auto& src : sources) w.s(330, src);
    }
    w.i(75, h.style);
    w.i(76, 1);
    if (!h.solid) {
        w.f(52, h.angle * DEGREES);
        w.f(41, h.scale);
        w.i(77, 0);
        std::vector<ent::PatternLine> lines = h.patternLines;
        if (lines.empty()) {
            const auto* m = drawing.header.get("MEASUREMENT");
            const bool metric = m != nullptr && m->as_i64() == 1;
            if (auto pattern = plinwark_doc::library::pattern_for(metric, h.pattern)) lines = std::move(pattern->lines);
        }
        w.i(78, static_cast<std::int64_t>(lines.size()));
        const double ha = h.angle;
        const double sc = h.scale;
        for (const auto& l : lines) {
            const double t = ha + l.angle / DEGREES;
            w.f(53, t * DEGREES);
            w.f(43, h.origin.x + sc * (std::cos(ha) * l.origin[0] - std::sin(ha) * l.origin[1]));
            w.f(44, h.origin.y + sc * (std::sin(ha) * l.origin[0] + std::cos(ha) * l.origin[1]));
            w.f(45, sc * (std::cos(t) * l.delta[0] - std::sin(t) * l.delta[1]));
            w.f(46, sc * (std::sin(t) * l.delta[0] + std::cos(t) * l.delta[1]));
            w.i(79, static_cast<std::int64_t>(l.dashes.size()));
            for (const double dash : l.dashes) w.f(49, dash * sc);
        }
    }
    w.i(98, 0);
    if (h.gradient) gradient(w, *h.gradient);
    if (h.origin.x == 0.0 && h.origin.y == 0.0 && !h.background) return;
    if (!h.gradient) w.s(1001, "PLINWARK");
    w.s(1000, "HATCH");
    w.f(1011, h.origin.x);
    w.f(1021, h.origin.y);
    w.f(1031, 0.0);
    w.s(1000, h.background ? h.background->name() : std::string());
}

// A layout's overall paper-space viewport, written before the layout's
// first viewport.
void overall_viewport(W& w, std::string_view owner, const std::pair<double, double>& sheet) {
    const auto [sw, sh] = sheet;
    w.s(0, "VIEWPORT");
    w.s(5, w.new_handle());
    w.s(330, owner);
    w.s(100, "AcDbEntity");
    w.i(67, 1);
    w.s(8, "0");
    w.s(100, "AcDbViewport");
    w.p(10, Vec3{sw / 2.0, sh / 2.0, 0.0});
    w.f(40, sw);
    w.f(41, sh);
    w.i(68, 1);
    w.i(69, 1);
    w.f(12, sw / 2.0);
    w.f(22, sh / 2.0);
    w.f(45, sh);
    w.i(90, 32768);
    w.s(1001, "PLINWARK");
    w.s(1000, "PAPERVIEW");
}

void viewport(W& w, const plinwark_doc::Drawing& drawing, const Entity& e, const ent::Viewport& v) {
    w.p(10, v.center);
    w.f(40, v.width);
    w.f(41, v.height);
    const std::int64_t status = !v.on ? 0 : v.id == 0 ? 1 : v.id < 32767 ? static_cast<std::int64_t>(v.id) : 32767;
    w.i(68, status);
    w.i(69, static_cast<std::int64_t>(v.id));
    w.f(12, v.viewCenter.x);
    w.f(22, v.viewCenter.y);
    w.f(45, v.viewHeight);
    const bool clipped = v.clip && *v.clip != e.handle && drawing.entity(*v.clip) != nullptr;
    std::int64_t flags = 32768;
    if (v.locked) flags += 16384;
    if (clipped) flags += 65536;
    if (!v.on) flags += 131072;
    w.i(90, flags);
    if (clipped) w.s(340, hex(v.clip->value));
    for (const auto& layer : v.frozenLayers) {
        if (const auto it = w.layer_handles.find(upper(layer)); it != w.layer_handles.end()) w.s(341, it->second);
    }
    const auto items = dxf_ext::viewport_items(v);
    if (items.empty()) return;
    w.s(1001, "PLINWARK");
    for (const auto& t : items) w.tags.push_back(t);
}

// An angle reduced into [0, 2 pi); 0 when it is not finite.
double wrap(double a) {
    if (!std::isfinite(a)) return 0.0;
    constexpr double TAU = 2.0 * 3.14159265358979323846;
    double r = std::fmod(a, TAU);
    if (r < 0.0) r += TAU;
    return r >= TAU ? 0.0 : r;
}

// Group 52: the oblique mark relative to the base angle, in degrees.
void oblique_52(W& w, const std::optional<double>& oblique, double base) {
    if (!oblique || !std::isfinite(*oblique)) return;
    w.f(52, wrap(*oblique - base) * DEGREES);
}

void dimension(W& w, const plinwark_doc::Drawing& drawing, const Entity& e, const ent::Dimension& dim, const Ctx& ctx) {
    using K = ent::DimKind::Kind;
    std::string block;
    if (const auto it = ctx.dim_blocks.find(e.handle.value); it != ctx.dim_blocks.end()) {
        block = it->second;
    } else if (dim.block) {
        block = *dim.block;
    }
    w.s(2, block);
    w.p(10, dim.defpt);
    std::optional<DimGeometry> geometry;
    if (const DimGeometrySource source = dim_geometry_source()) geometry = source(drawing, dim, DimGeometryUse::Record);
    const Vec3 text_at =
        dim.userTextPos || !geometry ? dim.textMid : Vec3{geometry->text_position.x, geometry->text_position.y, 0.0};
    w.p(11, text_at);
    std::int64_t type = 32;
    switch (dim.kind.kind) {
        case K::Linear:
            type = 32;
            break;
        case K::Aligned:
        case K::ArcLength:
            type = 33;
            break;
        case K::Angular:
            type = 34;
            break;
        case K::Angular3P:
            type = 37;
            break;
        case K::Diameter:
            type = 35;
            break;
        case K::Radius:
            type = 36;
            break;
        case K::Ordinate:
            type = 38 + (dim.kind.x_type ? 64 : 0);
            break;
    }
    if (dim.userTextPos) type += 128;
    w.i(70, type);
    w.f(42, geometry ? geometry->measurement : dim.measurement);
    if (!dim.text.empty()) w.s(1, dim.text);
    w.s(3, dim.style);
    if (nonzero(dim.textRotation)) w.f(53, dim.textRotation * DEGREES);
    switch (dim.kind.kind) {
        case K::Linear:
            w.s(100, "AcDbAlignedDimension");
            w.p(13, dim.p13);
            w.p(14, dim.p14);
            w.f(50, dim.kind.rotation * DEGREES);
            oblique_52(w, dim.marks.oblique, dim.kind.rotation);
            w.s(100, "AcDbRotatedDimension");
            break;
        case K::Aligned:
            w.s(100, "AcDbAlignedDimension");
            w.p(13, dim.p13);
            w.p(14, dim.p14);
            oblique_52(w, dim.marks.oblique, wrap(std::atan2(dim.p14.y - dim.p13.y, dim.p14.x - dim.p13.x)));
            break;
        case K::ArcLength:
            w.s(100, "AcDbAlignedDimension");
            w.p(13, dim.p13);
            w.p(14, dim.p14);
            break;
        case K::Angular:
            w.s(100, "AcDb2LineAngularDimension");
            w.p(13, dim.p13);
            w.p(14, dim.p14);
            w.p(15, dim.p15);
            w.p(16, dim.p16);
            break;
        case K::Angular3P:
            w.s(100, "AcDb3PointAngularDimension");
            w.p(13, dim.p13);
            w.p(14, dim.p14);
            w.p(15, dim.p15);
            break;
        case K::Diameter:
        case K::Radius:
            w.s(100, dim.kind.kind == K::Diameter ? "AcDbDiametricDimension" : "AcDbRadialDimension");
            w.p(15, dim.p15);
            w.f(40, 0.0);
            break;
        case K::Ordinate:
            w.s(100, "AcDbOrdinateDimension");
            w.p(13, dim.p13);
            w.p(14, dim.p14);
            break;
    }
    for (const auto& t : dxf_dimvars::dstyle_xdata(dim.overrides, ctx.lookups())) w.tags.push_back(t);
    const auto items = dxf_ext::dimension_items(dim);
    if (items.empty()) return;
    w.s(1001, "PLINWARK");
    for (const auto& t : items) w.tags.push_back(t);
}

// Rows and columns of a table written at most.
constexpr std::size_t TABLE_GRID_LIMIT = 10'000;
// Characters of a cell text in one group.
constexpr std::size_t CELL_TEXT_PIECE = 250;
// The largest span a cell writes.
constexpr std::uint32_t SPAN_LIMIT = 32'767;

// A cell's text in pieces of at most 250 characters: every piece but the
// last under group 2, the last under group 1; an empty text gives 1 "".
void cell_text(W& w, std::string_view text) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        std::string_view piece = unicode::prefix_chars(text, CELL_TEXT_PIECE);
        if (piece.empty()) piece = text;
        pieces.push_back(piece);
        text.remove_prefix(piece.size());
    }
    if (pieces.empty()) pieces.emplace_back();
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k) w.s(2, pieces[k]);
    w.s(1, pieces.back());
}

// The ACAD_TABLE groups after the subclass marker: the "*T" block, the grid,
// every cell row by row, and the program's own table data.
void table(W& w, const ent::Table& t, const TableBlock& block, const Ctx& ctx) {
    const std::size_t rows = std::min(t.rowHeights.size(), TABLE_GRID_LIMIT);
    const std::size_t cols = std::min(t.colWidths.size(), TABLE_GRID_LIMIT);
    w.s(2, block.name);
    w.p(10, t.insert);
    w.s(100, "AcDbTable");
    w.i(280, 0);
    w.s(342, Ctx::named(ctx.table_styles, t.style));
    w.s(343, block.record);
    w.p(11, Vec3{1.0, 0.0, 0.0});
    w.i(90, 0);
    w.i(91, static_cast<std::int64_t>(rows));
    w.i(92, static_cast<std::int64_t>(cols));
    for (const int code : {93, 94, 95, 96}) w.i(code, 0);
    for (std::size_t r = 0; r < rows; ++r) w.f(141, t.rowHeights[r]);
    for (std::size_t c = 0; c < cols; ++c) w.f(142, t.colWidths[c]);
    const ent::TableCell empty;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            const ent::TableCell& cell = r < t.cells.size() && c < t.cells[r].size() ? t.cells[r][c] : empty;
            const bool covered = r < block.covered.size() && c < block.covered[r].size() && block.covered[r][c];
            const bool merged = cell.merged && cell.merged->first > 0 && cell.merged->second > 0 &&
                                !(cell.merged->first == 1 && cell.merged->second == 1);
            w.i(171, 1);
            w.i(172, 0);
            w.i(173, covered || merged ? 1 : 0);
            w.i(174, 0);
            const std::int64_t cols_span = covered ? 0 : merged ? std::min(cell.merged->second, SPAN_LIMIT) : 1;
            const std::int64_t rows_span = covered ? 0 : merged ? std::min(cell.merged->first, SPAN_LIMIT) : 1;
            w.i(175, cols_span);
            w.i(176, rows_span);
            w.i(91, 0);
            w.i(178, 0);
            w.f(145, 0.0);
            if (cell.textHeight && std::isfinite(*cell.textHeight) && *cell.textHeight > 0.0)
                w.f(140, *cell.textHeight);
            cell_text(w, cell.text);
        }
    }
    w.s(1001, "PLINWARK");
    w.s(1000, "TABLE");
    w.i(1070, t.title ? 1 : 0);
    w.i(1070, t.header ? 1 : 0);
    w.f(1040, t.textHeight);
    w.s(1000, t.style);
    for (const auto& chunk : dxf_table::table_xdata(t)) w.s(1000, chunk);
}

// Leader lines a multileader written without a MULTILEADER record keeps.
constexpr std::size_t FALLBACK_LEADERS = 64;

// A multileader for versions without MULTILEADER records: a LEADER per
// leader line ending at the landing, then its text as MTEXT or its block as
// INSERT, each with the multileader's properties and a fresh handle.
void mleader_fallback(W& w, const plinwark_doc::Drawing& drawing, const Entity& e, const ent::MLeader& m,
                      std::string_view owner, bool paper, const Ctx& ctx) {
    const auto replacement = [&w, &e](ent::EntityKind kind) {
        const auto handle = ent::Handle::parse_hex(w.new_handle()).value_or(ent::Handle{0});
        return Entity{handle, e.common, std::move(kind)};
    };
    std::string style = "Standard";
    if (const auto* v = drawing.header.get("DIMSTYLE"); v != nullptr && v->if_str() != nullptr) style = *v->if_str();
    for (std::size_t k = 0; k < m.leaders.size() && k < FALLBACK_LEADERS; ++k) {
        ent::Leader leader;
        leader.vertices = m.leaders[k];
        leader.vertices.push_back(m.landing);
        leader.style = style;
        leader.arrow = true;
        leader.spline = m.spline;
        entity(w, drawing, replacement(ent::EntityKind::make<KindId::Leader>(std::move(leader))), owner, paper, ctx);
    }
    if (m.text) entity(w, drawing, replacement(ent::EntityKind::make<KindId::MText>(*m.text)), owner, paper, ctx);
    if (m.block) entity(w, drawing, replacement(ent::EntityKind::make<KindId::Insert>(*m.block)), owner, paper, ctx);
}

}  // namespace

namespace {
std::atomic<DimGeometrySource> dim_source{nullptr};
std::atomic<TableGeometrySource> table_source{nullptr};
}  // namespace

void set_dim_geometry_source(DimGeometrySource source) { dim_source.store(source); }

DimGeometrySource dim_geometry_source() { return dim_source.load(); }

void set_table_geometry_source(TableGeometrySource source) { table_source.store(source); }

TableGeometrySource table_geometry_source() { return table_source.load(); }

bool writes_kind(KindId id) { return id != KindId::Unknown; }

void entity(W& w, const plinwark_doc::Drawing& drawing, const Entity& e, std::string_view owner, bool paper,
            const Ctx& ctx) {
    const double th = e.common.thickness();
    switch (e.kind.id()) {
        case KindId::Line: {
            const auto& r = *e.kind.get_if<KindId::Line>();
            head(w, "LINE", e, owner, paper, "AcDbLine");
            if (nonzero(th)) w.f(39, th);
            w.p(10, r.a);
            w.p(11, r.b);
            return;
        }
        case KindId::Point: {
            const auto& r = *e.kind.get_if<KindId::Point>();
            head(w, "POINT", e, owner, paper, "AcDbPoint");
            w.p(10, r.p);
            if (nonzero(th)) w.f(39, th);
            if (nonzero(r.angle)) w.f(50, r.angle * DEGREES);
            return;
        }
        case KindId::Circle: {
            const auto& r = *e.kind.get_if<KindId::Circle>();
            head(w, "CIRCLE", e, owner, paper, "AcDbCircle");
            if (nonzero(th)) w.f(39, th);
            w.p(10, r.center);
            w.f(40, r.radius);
            return;
        }
        case KindId::Arc: {
            const auto& r = *e.kind.get_if<KindId::Arc>();
            head(w, "ARC", e, owner, paper, "AcDbCircle");
            if (nonzero(th)) w.f(39, th);
            w.p(10, r.center);
            w.f(40, r.radius);
            w.s(100, "AcDbArc");
            w.f(50, r.start * DEGREES);
            w.f(51, r.end * DEGREES);
            return;
        }
        case KindId::Ellipse: {
            const auto& r = *e.kind.get_if<KindId::Ellipse>();
            head(w, "ELLIPSE", e, owner, paper, "AcDbEllipse");
            w.p(10, r.center);
            w.p(11, r.major);
            w.f(40, r.ratio);
            w.f(41, r.start);
            w.f(42, r.end);
            return;
        }
        case KindId::LwPolyline: {
            const auto& r = *e.kind.get_if<KindId::LwPolyline>();
            head(w, "LWPOLYLINE", e, owner, paper, "AcDbPolyline");
            w.i(90, static_cast<std::int64_t>(r.vertices.size()));
            w.i(70, (r.closed ? 1 : 0) + (r.plinegen ? 128 : 0));
            if (r.const_width > 0.0) w.f(43, r.const_width);
            if (nonzero(r.elevation)) w.f(38, r.elevation);
            if (nonzero(th)) w.f(39, th);
            for (const auto& v : r.vertices) {
                w.f(10, v.p.x);
                w.f(20, v.p.y);
                if (nonzero(v.start_width) || nonzero(v.end_width)) {
                    w.f(40, v.start_width);
                    w.f(41, v.end_width);
                }
                if (nonzero(v.bulge)) w.f(42, v.bulge);
            }
            return;
        }
        case KindId::Polyline3d: {
            const auto& r = *e.kind.get_if<KindId::Polyline3d>();
            head(w, "POLYLINE", e, owner, paper, "AcDb3dPolyline");
            w.i(66, 1);
            w.p(10, Vec3{});
            if (nonzero(th)) w.f(39, th);
            w.i(70, r.closed ? 9 : 8);
            const std::string handle = e.handle.hex();
            for (const auto& p : r.points) {
                w.s(0, "VERTEX");
                w.s(5, w.new_handle());
                w.s(330, handle);
                w.s(100, "AcDbEntity");
                w.s(8, e.common.layer.view());
                w.s(100, "AcDbVertex");
                w.s(100, "AcDb3dPolylineVertex");
                w.p(10, p);
                w.i(70, 32);
            }
            w.s(0, "SEQEND");
            w.s(5, w.new_handle());
            w.s(330, handle);
            w.s(100, "AcDbEntity");
            w.s(8, e.common.layer.view());
            return;
        }
        case KindId::Spline: {
            head(w, "SPLINE", e, owner, paper, "AcDbSpline");
            spline_body(w, *e.kind.get_if<KindId::Spline>());
            return;
        }
        case KindId::Helix: {
            head(w, "HELIX", e, owner, paper, "AcDbSpline");
            helix_body(w, *e.kind.get_if<KindId::Helix>());
            return;
        }
        case KindId::Region:
            region(w, e, *e.kind.get_if<KindId::Region>(), owner, paper);
            return;
        case KindId::Ray:
        case KindId::XLine: {
            const bool ray = e.kind.id() == KindId::Ray;
            const auto& r = ray ? *e.kind.get_if<KindId::Ray>() : *e.kind.get_if<KindId::XLine>();
            head(w, ray ? "RAY" : "XLINE", e, owner, paper, ray ? "AcDbRay" : "AcDbXline");
            w.p(10, r.base);
            w.p(11, r.dir);
            return;
        }
        case KindId::Text: {
            head(w, "TEXT", e, owner, paper, "AcDbText");
            if (nonzero(th)) w.f(39, th);
            text_tags(w, *e.kind.get_if<KindId::Text>(), nullptr, std::nullopt, nullptr);
            return;
        }
        case KindId::MText:
            head(w, "MTEXT", e, owner, paper, "AcDbMText");
            mtext(w, *e.kind.get_if<KindId::MText>());
            return;
        case KindId::AttDef: {
            const auto& a = *e.kind.get_if<KindId::AttDef>();
            head(w, "ATTDEF", e, owner, paper, "AcDbText");
            text_tags(w, a.text, &a, ctx.version, &a.prompt);
            if (ctx.version >= 2) multiline_tags(w, a, true);
            return;
        }
        case KindId::Insert:
            insert(w, drawing, e, *e.kind.get_if<KindId::Insert>(), owner, paper, ctx);
            return;
        case KindId::Solid:
        case KindId::Trace: {
            const bool solid = e.kind.id() == KindId::Solid;
            const auto& r = solid ? *e.kind.get_if<KindId::Solid>() : *e.kind.get_if<KindId::Trace>();
            head(w, solid ? "SOLID" : "TRACE", e, owner, paper, "AcDbTrace");
            for (int k = 0; k < 4; ++k) w.p(10 + k, r.corners[k]);
            if (nonzero(th)) w.f(39, th);
            return;
        }
        case KindId::Face3d: {
            const auto& r = *e.kind.get_if<KindId::Face3d>();
            head(w, "3DFACE", e, owner, paper, "AcDbFace");
            for (int k = 0; k < 4; ++k) w.p(10 + k, r.corners[k]);
            w.i(70, r.hidden_edges);
            return;
        }
        case KindId::Wipeout:
            head(w, "WIPEOUT", e, owner, paper, "AcDbWipeout");
            wipeout(w, *e.kind.get_if<KindId::Wipeout>());
            return;
        case KindId::Leader: {
            const auto& r = *e.kind.get_if<KindId::Leader>();
            head(w, "LEADER", e, owner, paper, "AcDbLeader");
            w.s(3, r.style);
            w.i(71, r.arrow ? 1 : 0);
            w.i(72, r.spline ? 1 : 0);
            w.i(76, static_cast<std::int64_t>(r.vertices.size()));
            for (const auto& v : r.vertices) w.p(10, v);
            return;
        }
        case KindId::Tolerance: {
            const auto& r = *e.kind.get_if<KindId::Tolerance>();
            head(w, "TOLERANCE", e, owner, paper, "AcDbFcf");
            w.s(3, r.style);
            w.p(10, r.insert);
            w.s(1, r.text);
            w.p(11, r.dir);
            return;
        }
        case KindId::MLine: {
            const auto& r = *e.kind.get_if<KindId::MLine>();
            head(w, "MLINE", e, owner, paper, "AcDbMline");
            for (const auto& t : dxf_mline::entity_tags(r, ctx.mline.handle(r.style))) w.tags.push_back(t);
            return;
        }
        case KindId::Hatch:
            head(w, "HATCH", e, owner, paper, "AcDbHatch");
            hatch(w, drawing, e, *e.kind.get_if<KindId::Hatch>());
            return;
        case KindId::Dimension: {
            const auto assoc = ctx.dim_assocs.find(e.handle.value);
            const XdictPair pair = assoc != ctx.dim_assocs.end()
                                       ? XdictPair{assoc->second.dictionary, assoc->second.association}
                                       : XdictPair{};
            head(w, "DIMENSION", e, owner, paper, "AcDbDimension", assoc != ctx.dim_assocs.end() ? &pair : nullptr);
            dimension(w, drawing, e, *e.kind.get_if<KindId::Dimension>(), ctx);
            return;
        }
        case KindId::Table: {
            const auto it = ctx.table_blocks.find(e.handle.value);
            if (it == ctx.table_blocks.end()) return;
            head(w, "ACAD_TABLE", e, owner, paper, "AcDbBlockReference");
            table(w, *e.kind.get_if<KindId::Table>(), it->second, ctx);
            return;
        }
        case KindId::MLeader: {
            const auto& m = *e.kind.get_if<KindId::MLeader>();
            if (ctx.version < R2007) {
                mleader_fallback(w, drawing, e, m, owner, paper, ctx);
                return;
            }
            head(w, "MULTILEADER", e, owner, paper, "AcDbMLeader");
            dxf_mleader::Refs refs{Ctx::named(ctx.mleader_styles, m.style), std::nullopt, std::nullopt};
            if (m.text) refs.text_style = ctx.style(m.text->style);
            if (m.block) {
                const auto it = ctx.block_record_handles.find(upper(m.block->block));
                if (it != ctx.block_record_handles.end()) refs.block = it->second;
            }
            for (auto& t : dxf_mleader::entity_tags(drawing, m, refs)) w.tags.push_back(t);
            return;
        }
        case KindId::Image: {
            const auto it = ctx.image.images.find(e.handle.value);
            if (it == ctx.image.images.end()) return;
            head(w, "IMAGE", e, owner, paper, "AcDbRasterImage");
            for (auto& t :
                 dxf_image::entity_tags(*e.kind.get_if<KindId::Image>(), it->second.first, it->second.second)) {
                w.tags.push_back(t);
            }
            return;
        }
        case KindId::Viewport: {
            if (const auto it = ctx.overall_viewports.find(e.handle.value); it != ctx.overall_viewports.end()) {
                overall_viewport(w, owner, it->second);
            }
            head(w, "VIEWPORT", e, owner, paper, "AcDbViewport");
            viewport(w, drawing, e, *e.kind.get_if<KindId::Viewport>());
            return;
        }
        default:
            return;
    }
}

}  // namespace plinwark_io::dxf_write
