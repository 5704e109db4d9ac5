#include "plinwark_doc/entity/transform.hpp"

#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "plinwark_geom/curve.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_doc::entity {

namespace {

using plinwark_geom::curve::norm;

// The matrix with the quantities every kind rule reads.
struct Xf {
    Mat3 m;
    // The determinant is negative.
    bool mirror = false;
    // Factor of stored lengths: the square root of |determinant|.
    double s = 1.0;
    // Normalised direction of the image of the x axis.
    double r = 0.0;

    explicit Xf(const Mat3& mat) : m(mat) {
        const double det = m.a * m.d - m.b * m.c;
        mirror = det < 0.0;
        s = std::sqrt(std::fabs(det));
        r = norm(std::atan2(m.b, m.a));
    }

    [[nodiscard]] Vec2 point(Vec2 p) const { return m.apply_point(p); }

    void move(Vec2& p) const { p = m.apply_point(p); }
    // x and y are mapped; z stays.
    void move(Vec3& p) const {
        const Vec2 q = m.apply_point(Vec2{p.x, p.y});
        p.x = q.x;
        p.y = q.y;
    }
    void turn(Vec2& v) const { v = m.apply_vector(v); }
    // Direction vectors lie in the plane: z becomes 0.
    void turn(Vec3& v) const {
        const Vec2 q = m.apply_vector(Vec2{v.x, v.y});
        v = Vec3{q.x, q.y, 0.0};
    }
};

Vec2 transform_xy(const Vec3& p) { return {p.x, p.y}; }

// Direction of `p` seen from `c`, normalised.
double angle_from(Vec2 c, Vec2 p) { return norm(std::atan2(p.y - c.y, p.x - c.x)); }

void polyvertices(std::vector<PolyVertex>& vertices, const Xf& x, bool widths) {
    for (PolyVertex& v : vertices) {
        x.move(v.p);
        if (widths) {
            v.start_width *= x.s;
            v.end_width *= x.s;
        }
        if (x.mirror) v.bulge = -v.bulge;
    }
}

void loops(std::vector<HatchLoop>& list, const Xf& x) {
    for (HatchLoop& loop : list) polyvertices(loop.vertices, x, false);
}

void arc(Arc& a, const Xf& x) {
    const Vec2 c = transform_xy(a.center);
    const Vec2 p0 = x.point(c + Vec2{std::cos(a.start), std::sin(a.start)} * a.radius);
    const Vec2 p1 = x.point(c + Vec2{std::cos(a.end), std::sin(a.end)} * a.radius);
    x.move(a.center);
    a.radius *= x.s;
    const Vec2 nc = transform_xy(a.center);
    double start = angle_from(nc, p0);
    double end = angle_from(nc, p1);
    // A mirrored arc runs the other way round: its ends swap roles.
    if (x.mirror) std::swap(start, end);
    a.start = start;
    a.end = end;
}

void ellipse(Ellipse& e, const Xf& x) {
    const Vec2 c = transform_xy(e.center);
    const Vec2 major = transform_xy(e.major);
    x.move(e.center);
    x.turn(e.major);

    const double raw_span = e.end - e.start;
    if (!std::isfinite(raw_span)) return;
    const double span = norm(raw_span);
    // A full ellipse keeps its parameters.
    if (span <= 1e-9 || std::fabs(span - plinwark_geom::curve::TAU) < 1e-9) return;

    const Vec2 minor = Vec2{-major.y, major.x} * e.ratio;
    auto at = [&](double t) { return c + major * std::cos(t) + minor * std::sin(t); };
    const Vec2 p0 = x.point(at(e.start));
    const Vec2 p1 = x.point(at(e.end));
    const plinwark_geom::Ellipse moved{transform_xy(e.center), transform_xy(e.major), e.ratio, 0.0,
                                       plinwark_geom::curve::TAU};
    double start = moved.param_of(p0);
    double end = moved.param_of(p1);
    if (x.mirror) std::swap(start, end);
    e.start = start;
    e.end = end;
}

void helix(Helix& h, const Xf& x) {
    const Vec2 start =
        x.point(transform_xy(h.center) + Vec2{std::cos(h.startAngle), std::sin(h.startAngle)} * h.baseRadius);
    x.move(h.center);
    h.baseRadius *= x.s;
    h.topRadius *= x.s;
    h.height *= x.s;
    h.startAngle = angle_from(transform_xy(h.center), start);
    if (x.mirror) h.ccw = !h.ccw;
}

void ray(RayLine& rl, const Xf& x) {
    x.move(rl.base);
    const Vec2 d = x.m.apply_vector(transform_xy(rl.dir));
    const double len = std::hypot(d.x, d.y);
    rl.dir = len > 1e-9 ? Vec3{d.x / len, d.y / len, 0.0} : Vec3{};
}

// The position and size of a single-line text; its rotation is the
// caller's, since texts and the attributes of block references differ.
void text_place(Text& t, const Xf& x) {
    x.move(t.insert);
    if (t.alignPt) x.move(*t.alignPt);
    t.height *= x.s;
}

void text(Text& t, const Xf& x) {
    text_place(t, x);
    // A mirrored text stays readable: it keeps its direction.
    t.rotation = x.mirror ? norm(t.rotation) : norm(t.rotation + x.r);
}

// Everything of a multiline text but its rotation.
void mtext_body(MText& t, const Xf& x) {
    x.move(t.insert);
    t.height *= x.s;
    t.width *= x.s;
    if (t.columns) {
        t.columns->gutter *= x.s;
        t.columns->height *= x.s;
        for (double& h : t.columns->heights) h *= x.s;
    }
}

void mtext(MText& t, const Xf& x) {
    mtext_body(t, x);
    t.rotation = norm(t.rotation + x.r);
}

void multiline(std::optional<MultilineAttrib>& ml, const Xf& x) {
    if (ml) mtext(ml->mtext, x);
}

void insert(Insert& ins, const Xf& x) {
    x.move(ins.insert);
    ins.scale.x *= x.s;
    ins.scale.y *= x.s;
    ins.scale.z *= x.s;
    const double r1 = norm(ins.rotation + x.r);
    if (!x.mirror) {
        ins.rotation = r1;
    } else {
        // A mirror is a reflection about the block's x axis followed by the
        // turn: y scale negated, rotation r minus the old rotation.
        ins.scale.y = -ins.scale.y;
        ins.rotation = norm(x.r - (r1 - x.r));
    }
    for (Attrib& a : ins.attribs) {
        text_place(a.text, x);
        a.text.rotation = norm(a.text.rotation + x.r);
        multiline(a.multiline, x);
    }
    ins.colSpacing *= x.s;
    ins.rowSpacing *= x.s;
}

void dimension(Dimension& dim, const Xf& x) {
    x.move(dim.defpt);
    x.move(dim.textMid);
    x.move(dim.p13);
    x.move(dim.p14);
    x.move(dim.p15);
    x.move(dim.p16);
    if (dim.kind.kind == DimKind::Kind::Linear) dim.kind.rotation = norm(dim.kind.rotation + x.r);
    DimMarks& marks = dim.marks;
    if (marks.oblique) {
        marks.oblique = x.mirror ? norm(2.0 * x.r - *marks.oblique) : norm(*marks.oblique + x.r);
    }
    if (marks.jogLine) x.move(*marks.jogLine);
    if (marks.jogged) {
        x.move(marks.jogged->center);
        x.move(marks.jogged->jog);
    }
    for (DimBreak& b : marks.breaks) {
        x.move(b.at);
        b.size *= x.s;
    }
    // The drawn form no longer matches the definition points.
    dim.block.reset();
}

void mline(MLine& ml, const Xf& x) {
    for (MLineVertex& v : ml.vertices) {
        x.move(v.p);
        for (MLineCut& cut : v.cuts) {
            cut.start *= x.s;
            cut.end *= x.s;
        }
    }
    ml.scale *= x.s;
    // Element offsets lie to the left of travel; a mirror puts them right.
    if (x.mirror) ml.scale = -ml.scale;
}

void mleader(MLeader& ml, const Xf& x) {
    for (std::vector<Vec3>& line : ml.leaders) {
        for (Vec3& p : line) x.move(p);
    }
    x.move(ml.landing);
    // The text content keeps its rotation.
    if (ml.text) mtext_body(*ml.text, x);
    if (ml.block) insert(*ml.block, x);
}

void hatch(Hatch& h, const Xf& x) {
    loops(h.loops, x);
    h.scale *= x.s;
    h.angle = norm(h.angle + x.r);
    x.move(h.origin);
}

void table(Table& t, const Xf& x) {
    if (t.breaks) {
        TableBreak& b = *t.breaks;
        b.height *= x.s;
        b.spacing *= x.s;
        for (double& h : b.heights) h *= x.s;
        // Offsets are vectors between parts: turned, not translated.
        for (Vec2& o : b.offsets) x.turn(o);
    }
    x.move(t.insert);
    for (double& w : t.colWidths) w *= x.s;
    for (double& h : t.rowHeights) h *= x.s;
    t.textHeight *= x.s;
}

void tolerance(Tolerance& t, const Xf& x) {
    x.move(t.insert);
    double theta = 0.0;
    if (std::isfinite(t.dir.x) && std::isfinite(t.dir.y) && std::hypot(t.dir.x, t.dir.y) > 1e-12) {
        theta = norm(std::atan2(t.dir.y, t.dir.x));
    }
    const double a = x.mirror ? norm(theta) : norm(theta + x.r);
    t.dir = Vec3{std::cos(a), std::sin(a), 0.0};
}

}  // namespace

void transform(EntityKind& kind, const Mat3& m) {
    const Xf x(m);
    switch (kind.id()) {
        case KindId::Line: {
            auto& l = *kind.get_if<KindId::Line>();
            x.move(l.a);
            x.move(l.b);
            break;
        }
        case KindId::Point:
            x.move(kind.get_if<KindId::Point>()->p);
            break;
        case KindId::Circle: {
            auto& c = *kind.get_if<KindId::Circle>();
            x.move(c.center);
            c.radius *= x.s;
            break;
        }
        case KindId::Arc:
            arc(*kind.get_if<KindId::Arc>(), x);
            break;
        case KindId::Ellipse:
            ellipse(*kind.get_if<KindId::Ellipse>(), x);
            break;
        case KindId::LwPolyline: {
            auto& pl = *kind.get_if<KindId::LwPolyline>();
            polyvertices(pl.vertices, x, true);
            pl.const_width *= x.s;
            break;
        }
        case KindId::Polyline3d:
            for (Vec3& p : kind.get_if<KindId::Polyline3d>()->points) x.move(p);
            break;
        case KindId::Spline:
            kind.get_if<KindId::Spline>()->transform(m);
            break;
        case KindId::Helix:
            helix(*kind.get_if<KindId::Helix>(), x);
            break;
        case KindId::Ray:
            ray(*kind.get_if<KindId::Ray>(), x);
            break;
        case KindId::XLine:
            ray(*kind.get_if<KindId::XLine>(), x);
            break;
        case KindId::Text:
            text(*kind.get_if<KindId::Text>(), x);
            break;
        case KindId::MText:
            mtext(*kind.get_if<KindId::MText>(), x);
            break;
        case KindId::AttDef: {
            auto& a = *kind.get_if<KindId::AttDef>();
            text(a.text, x);
            multiline(a.multiline, x);
            break;
        }
        case KindId::Insert:
            insert(*kind.get_if<KindId::Insert>(), x);
            break;
        case KindId::Dimension:
            dimension(*kind.get_if<KindId::Dimension>(), x);
            break;
        case KindId::MLine:
            mline(*kind.get_if<KindId::MLine>(), x);
            break;
        case KindId::Leader:
            for (Vec3& p : kind.get_if<KindId::Leader>()->vertices) x.move(p);
            break;
        case KindId::MLeader:
            mleader(*kind.get_if<KindId::MLeader>(), x);
            break;
        case KindId::Hatch:
            hatch(*kind.get_if<KindId::Hatch>(), x);
            break;
        case KindId::Solid:
            for (Vec3& p : kind.get_if<KindId::Solid>()->corners) x.move(p);
            break;
        case KindId::Trace:
            for (Vec3& p : kind.get_if<KindId::Trace>()->corners) x.move(p);
            break;
        case KindId::Face3d:
            for (Vec3& p : kind.get_if<KindId::Face3d>()->corners) x.move(p);
            break;
        case KindId::Region:
            loops(kind.get_if<KindId::Region>()->loops, x);
            break;
        case KindId::Viewport: {
            auto& vp = *kind.get_if<KindId::Viewport>();
            x.move(vp.center);
            vp.width *= x.s;
            vp.height *= x.s;
            break;
        }
        case KindId::Image: {
            auto& img = *kind.get_if<KindId::Image>();
            x.move(img.insert);
            x.turn(img.u);
            x.turn(img.v);
            break;
        }
        case KindId::Wipeout:
            for (Vec2& p : kind.get_if<KindId::Wipeout>()->boundary) x.move(p);
            break;
        case KindId::Table:
            table(*kind.get_if<KindId::Table>(), x);
            break;
        case KindId::Tolerance:
            tolerance(*kind.get_if<KindId::Tolerance>(), x);
            break;
        case KindId::Unknown:
            break;
    }
}

Mat3 insert_transform(const Insert& insert, Vec2 base) {
    const double rho = insert.rotation;
    const Vec2 col1 = Vec2{std::cos(rho), std::sin(rho)} * insert.scale.x;
    const Vec2 col2 = Vec2{-std::sin(rho), std::cos(rho)} * insert.scale.y;
    const Vec2 t = transform_xy(insert.insert) - col1 * base.x - col2 * base.y;
    return Mat3{col1.x, col1.y, col2.x, col2.y, t.x, t.y};
}

MultilineAttrib transformed(const MultilineAttrib& attrib, const Mat3& m) {
    MultilineAttrib out = attrib;
    mtext(out.mtext, Xf(m));
    return out;
}

void transform_multiline(Attrib& attrib, const Mat3& m) {
    if (attrib.multiline) attrib.multiline = transformed(*attrib.multiline, m);
}

void sync_attribs(EntityKind& kind, std::span<const Attrib> definitions, Vec2 base) {
    Insert* ins = kind.get_if<KindId::Insert>();
    if (ins == nullptr) return;
    const Xf x(insert_transform(*ins, base));
    std::vector<Attrib> fresh;
    fresh.reserve(definitions.size());
    for (const Attrib& def : definitions) {
        Attrib a;
        a.text = def.text;
        text(a.text, x);
        for (const Attrib& old : ins->attribs) {
            if (old.tag.size() == def.tag.size() && plinwark_support::unicode::eq_ignore_ascii_case(old.tag, def.tag)) {
                a.text.value = old.text.value;
                break;
            }
        }
        a.tag = def.tag;
        a.prompt.clear();
        a.props = AttribProps{};
        if (def.multiline) a.multiline = transformed(*def.multiline, x.m);
        a.invisible = def.invisible;
        a.constant = false;
        a.modes = AttribModes{};
        a.modes.lockPosition = def.modes.lockPosition;
        fresh.push_back(std::move(a));
    }
    ins->attribs = std::move(fresh);
}

}  // namespace plinwark_doc::entity
