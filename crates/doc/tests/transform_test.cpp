#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "plinwark_doc/entity.hpp"
#include "plinwark_doc/entity/transform.hpp"

// The file's own helpers and tests, apart from the other test files built with it.
namespace transform_test {

using namespace plinwark_doc::entity;
using plinwark_geom::Mat3;

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TAU = 2.0 * std::numbers::pi;

const Mat3 IDENTITY{};
const Mat3 MIRROR_X{1.0, 0.0, 0.0, -1.0, 0.0, 0.0};  // (x, y) -> (x, -y)
const Mat3 MIRROR_Y{-1.0, 0.0, 0.0, 1.0, 0.0, 0.0};  // (x, y) -> (-x, y)
const Mat3 ROT90{0.0, 1.0, -1.0, 0.0, 0.0, 0.0};
const Mat3 SCALE_X2{2.0, 0.0, 0.0, 1.0, 0.0, 0.0};
const Mat3 ZERO{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

Mat3 translate(double dx, double dy) { return Mat3{1.0, 0.0, 0.0, 1.0, dx, dy}; }

template <KindId K>
auto& rec(EntityKind& k) {
    return *k.get_if<K>();
}

EntityKind applied(EntityKind k, const Mat3& m) {
    transform(k, m);
    return k;
}

MText sample_mtext() {
    MText m;
    m.insert = {1.0, 2.0, 3.0};
    m.height = 2.5;
    m.width = 10.0;
    m.rotation = 0.25;
    m.contents = "A\\PB";
    MTextColumns cols;
    cols.count = 2;
    cols.gutter = 1.0;
    cols.height = 5.0;
    cols.heights = {4.0, 6.0};
    m.columns = cols;
    return m;
}

Text sample_text() {
    Text t;
    t.insert = {1.0, 1.0, 2.0};
    t.alignPt = Vec3{3.0, 1.0, 2.0};
    t.height = 2.0;
    t.value = "T";
    t.rotation = 0.4;
    t.halign = HAlign::Right;
    return t;
}

Attrib sample_attrib(std::string tag) {
    Attrib a;
    a.tag = std::move(tag);
    a.text = sample_text();
    a.multiline = MultilineAttrib{sample_mtext(), "T"};
    return a;
}

Insert sample_insert() {
    Insert ins;
    ins.block = "B";
    ins.insert = {5.0, 6.0, 1.0};
    ins.scale = {2.0, 2.0, 2.0};
    ins.rotation = 0.3;
    ins.attribs = {sample_attrib("A1")};
    ins.cols = 2;
    ins.rows = 3;
    ins.colSpacing = 4.0;
    ins.rowSpacing = 5.0;
    return ins;
}

std::vector<PolyVertex> bulged_square() {
    return {PolyVertex{{0.0, 0.0}, 0.5, 0.1, 0.2}, PolyVertex{{4.0, 0.0}, 0.0, 0.0, 0.0},
            PolyVertex{{4.0, 4.0}, -0.25, 0.0, 0.0}, PolyVertex{{0.0, 4.0}, 0.0, 0.0, 0.0}};
}

// One record of every kind with every optional member present, in kind order.
std::vector<EntityKind> samples() {
    std::vector<EntityKind> out;
    out.emplace_back(Line{{0.0, 0.0, 1.0}, {3.0, 4.0, 1.0}});
    out.emplace_back(Point{{1.0, 2.0, 3.0}, 0.7});
    out.emplace_back(Circle{{1.0, 1.0, 0.0}, 2.0});
    out.emplace_back(Arc{{1.0, 1.0, 0.0}, 2.0, 0.5, 2.0});
    out.emplace_back(Ellipse{{1.0, 1.0, 0.0}, {3.0, 1.0, 0.0}, 0.5, 0.5, 2.0});
    out.emplace_back(LwPolyline{bulged_square(), true, 0.5, 1.0, false});
    out.emplace_back(Polyline3d{{{0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}}, true});
    {
        Spline s = Spline::from_control({{0.0, 0.0}, {1.0, 2.0}, {3.0, 2.0}, {4.0, 0.0}}, 3);
        s.fit = {{0.0, 0.0}, {4.0, 0.0}};
        s.fit_opts.start_tangent = Vec2{1.0, 0.0};
        out.emplace_back(std::move(s));
    }
    out.emplace_back(Helix{{1.0, 1.0, 0.0}, 2.0, 3.0, 10.0, 2.5, 0.3, true, HelixConstrain::Height});
    out.push_back(EntityKind::make<KindId::Ray>(RayLine{{1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}}));
    out.push_back(EntityKind::make<KindId::XLine>(RayLine{{1.0, 1.0, 0.0}, {0.0, 2.0, 0.0}}));
    out.emplace_back(sample_text());
    out.emplace_back(sample_mtext());
    out.push_back(EntityKind::make<KindId::AttDef>(sample_attrib("TAG")));
    out.emplace_back(sample_insert());
    {
        Dimension d;
        d.kind = DimKind::linear(0.2);
        d.defpt = {1.0, 1.0, 0.0};
        d.textMid = {2.0, 3.0, 0.0};
        d.p13 = {0.0, 0.0, 0.0};
        d.p14 = {4.0, 0.0, 0.0};
        d.p15 = {1.0, 5.0, 0.0};
        d.p16 = {2.0, 5.0, 0.0};
        d.measurement = 4.0;
        d.textRotation = 0.1;
        d.block = "*D1";
        d.marks.oblique = 0.5;
        d.marks.jogLine = Vec3{2.0, 2.0, 0.0};
        d.marks.jogged = JoggedRadius{{1.0, 0.0, 0.0}, {2.0, 1.0, 0.0}};
        d.marks.breaks = {DimBreak{{1.0, 1.0, 0.0}, 0.5, false}};
        out.emplace_back(std::move(d));
    }
    {
        MLine ml;
        ml.style = "STANDARD";
        ml.vertices = {MLineVertex{{0.0, 0.0, 0.0}, {MLineCut{0, 1.0, 2.0}}}, MLineVertex{{10.0, 0.0, 0.0}, {}}};
        out.emplace_back(std::move(ml));
    }
    out.emplace_back(Leader{{{0.0, 0.0, 0.0}, {2.0, 2.0, 0.0}, {4.0, 2.0, 0.0}}, true, false, "Standard"});
    {
        MLeader ml;
        ml.leaders = {{{0.0, 0.0, 0.0}, {2.0, 2.0, 0.0}}, {{4.0, 0.0, 0.0}, {2.0, 2.0, 0.0}}};
        ml.landing = {2.0, 2.0, 0.0};
        ml.dogleg = 1.0;
        ml.text = sample_mtext();
        ml.block = sample_insert();
        out.emplace_back(std::move(ml));
    }
    {
        Hatch h;
        h.pattern = "ANSI31";
        h.loops = {HatchLoop{bulged_square(), true, {}}};
        h.scale = 2.0;
        h.angle = 0.5;
        h.origin = {1.0, 1.0};
        h.gradient = Gradient{"LINEAR", Color::by_layer(), Color::by_layer(), 0.3, false};
        out.emplace_back(std::move(h));
    }
    const std::array<Vec3, 4> corners{Vec3{0.0, 0.0, 1.0}, Vec3{1.0, 0.0, 1.0}, Vec3{0.0, 1.0, 1.0},
                                      Vec3{1.0, 1.0, 1.0}};
    out.push_back(EntityKind::make<KindId::Solid>(Solid{corners}));
    out.push_back(EntityKind::make<KindId::Trace>(Solid{corners}));
    out.emplace_back(Face3d{corners, 5});
    out.emplace_back(Region{{HatchLoop{bulged_square(), true, {}}}});
    {
        Viewport vp;
        vp.center = {10.0, 10.0, 0.0};
        vp.width = 4.0;
        vp.height = 2.0;
        vp.viewCenter = {1.0, 1.0};
        vp.viewHeight = 5.0;
        out.emplace_back(std::move(vp));
    }
    {
        Image img;
        img.insert = {1.0, 1.0, 0.0};
        img.u = {0.1, 0.0, 0.5};
        img.v = {0.0, 0.1, 0.5};
        img.size = {100.0, 50.0};
        out.emplace_back(std::move(img));
    }
    out.emplace_back(Wipeout{{{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}}});
    {
        Table t;
        t.insert = {1.0, 2.0, 0.0};
        t.colWidths = {2.0, 3.0};
        t.rowHeights = {1.0, 1.5};
        TableBreak b;
        b.enabled = true;
        b.height = 2.0;
        b.heights = {1.0, 3.0};
        b.spacing = 0.5;
        b.offsets = {{1.0, 0.0}};
        t.breaks = b;
        out.emplace_back(std::move(t));
    }
    out.emplace_back(Tolerance{{1.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, "Standard", "{\\Fgdt;j}"});
    out.emplace_back(Unknown{"ACAD_PROXY_ENTITY", {}});
    return out;
}

}  // namespace

TEST(Transform, EveryKindStaysFiniteAndKeepsItsKind) {
    const std::vector<EntityKind> all = samples();
    ASSERT_EQ(all.size(), KIND_COUNT);
    const Mat3 matrices[] = {IDENTITY,
                             MIRROR_X,
                             ROT90,
                             SCALE_X2,
                             ZERO,
                             Mat3{1.0, 0.0, 1.0, 0.0, 0.0, 0.0},  // singular shear
                             Mat3{0.3, -1.7, 2.1, 0.4, -5.0, 7.0},
                             Mat3{1e-200, 0.0, 0.0, 1e-200, 1e100, -1e100}};
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(static_cast<std::size_t>(all[i].id()), i);
        for (const Mat3& m : matrices) {
            const EntityKind k = applied(all[i], m);
            SCOPED_TRACE(std::string(all[i].tag()) + " under (" + std::to_string(m.a) + ", " + std::to_string(m.b) +
                         ", " + std::to_string(m.c) + ", " + std::to_string(m.d) + ")");
            EXPECT_EQ(k.id(), all[i].id());
            // A NaN anywhere makes a record unequal to itself.
            EXPECT_TRUE(k == k);
        }
    }
}

TEST(Transform, IdentityKeepsGeometryOfEveryKind) {
    // The identity recomputes some angles from points (arc, partial ellipse,
    // helix, tolerance) and clears a dimension's block; everything else is
    // unchanged for the samples, whose stored angles are already in range,
    // except the z of direction vectors.
    for (const EntityKind& k : samples()) {
        SCOPED_TRACE(std::string(k.tag()));
        EntityKind out = applied(k, IDENTITY);
        if (auto* a = out.get_if<KindId::Arc>()) {
            EXPECT_NEAR(a->start, 0.5, 1e-12);
            EXPECT_NEAR(a->end, 2.0, 1e-12);
            *a = *k.get_if<KindId::Arc>();
        } else if (auto* e = out.get_if<KindId::Ellipse>()) {
            EXPECT_NEAR(e->start, 0.5, 1e-12);
            EXPECT_NEAR(e->end, 2.0, 1e-12);
            *e = *k.get_if<KindId::Ellipse>();
        } else if (auto* h = out.get_if<KindId::Helix>()) {
            EXPECT_NEAR(h->startAngle, 0.3, 1e-12);
            *h = *k.get_if<KindId::Helix>();
        } else if (auto* t = out.get_if<KindId::Tolerance>()) {
            EXPECT_NEAR(t->dir.x, 0.0, 1e-15);
            EXPECT_DOUBLE_EQ(t->dir.y, 1.0);
            *t = *k.get_if<KindId::Tolerance>();
        } else if (k.id() == KindId::Ray || k.id() == KindId::XLine) {
            // Directions come out unit length.
            RayLine& rl = k.id() == KindId::Ray ? rec<KindId::Ray>(out) : rec<KindId::XLine>(out);
            const RayLine& stored = k.id() == KindId::Ray ? *k.get_if<KindId::Ray>() : *k.get_if<KindId::XLine>();
            EXPECT_DOUBLE_EQ(std::hypot(rl.dir.x, rl.dir.y), 1.0);
            EXPECT_NEAR(rl.dir.x * stored.dir.y - rl.dir.y * stored.dir.x, 0.0, 1e-15);
            rl.dir = stored.dir;
        } else if (auto* img = out.get_if<KindId::Image>()) {
            // Its axes are directions in the plane: they lose their z.
            EXPECT_EQ(img->u, (Vec3{0.1, 0.0, 0.0}));
            EXPECT_EQ(img->v, (Vec3{0.0, 0.1, 0.0}));
            *img = *k.get_if<KindId::Image>();
        } else if (auto* d = out.get_if<KindId::Dimension>()) {
            EXPECT_FALSE(d->block.has_value());
            d->block = k.get_if<KindId::Dimension>()->block;
        }
        EXPECT_TRUE(out == k);
    }
}

TEST(Transform, WrittenAnglesAreNormalised) {
    struct Case {
        const char* what;
        EntityKind kind;
        Mat3 m;
        std::function<double(EntityKind&)> angle;
        double expected;
    };
    Text t = sample_text();
    t.rotation = -0.5;
    MText mt = sample_mtext();
    mt.rotation = 7.0;
    Insert ins = sample_insert();
    ins.rotation = -1.0;
    Hatch h;
    h.angle = 7.0;
    Dimension d;
    d.kind = DimKind::linear(-0.1);
    d.marks.oblique = -0.2;
    Text nan_text = sample_text();
    nan_text.rotation = std::nan("");
    const std::vector<Case> cases = {
        {"text", EntityKind{t}, IDENTITY, [](EntityKind& k) { return rec<KindId::Text>(k).rotation; }, TAU - 0.5},
        {"text mirrored", EntityKind{t}, MIRROR_X, [](EntityKind& k) { return rec<KindId::Text>(k).rotation; },
         TAU - 0.5},
        {"non-finite text rotation", EntityKind{nan_text}, ROT90,
         [](EntityKind& k) { return rec<KindId::Text>(k).rotation; }, 0.0},
        {"mtext", EntityKind{mt}, IDENTITY, [](EntityKind& k) { return rec<KindId::MText>(k).rotation; }, 7.0 - TAU},
        {"insert", EntityKind{ins}, IDENTITY, [](EntityKind& k) { return rec<KindId::Insert>(k).rotation; }, TAU - 1.0},
        {"hatch", EntityKind{h}, IDENTITY, [](EntityKind& k) { return rec<KindId::Hatch>(k).angle; }, 7.0 - TAU},
        {"linear dimension", EntityKind{d}, IDENTITY,
         [](EntityKind& k) { return rec<KindId::Dimension>(k).kind.rotation; }, TAU - 0.1},
        {"dimension oblique", EntityKind{d}, IDENTITY,
         [](EntityKind& k) { return *rec<KindId::Dimension>(k).marks.oblique; }, TAU - 0.2},
        {"arc", EntityKind{Arc{{}, 1.0, -PI / 2.0, 9.0}}, IDENTITY,
         [](EntityKind& k) { return rec<KindId::Arc>(k).start; }, 1.5 * PI},
        {"helix", EntityKind{Helix{{}, 1.0, 1.0, 1.0, 1.0, -1.0, true, HelixConstrain::Height}}, IDENTITY,
         [](EntityKind& k) { return rec<KindId::Helix>(k).startAngle; }, TAU - 1.0},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        transform(c.kind, c.m);
        const double a = c.angle(c.kind);
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, TAU);
        EXPECT_NEAR(a, c.expected, 1e-12);
    }
}

TEST(Transform, MirrorAboutX) {
    // Arc from 0 to pi/2 becomes the arc from 3pi/2 to 0.
    EntityKind arc{Arc{{0.0, 0.0, 0.0}, 1.0, 0.0, PI / 2.0}};
    transform(arc, MIRROR_X);
    EXPECT_NEAR(rec<KindId::Arc>(arc).start, 1.5 * PI, 1e-12);
    EXPECT_NEAR(rec<KindId::Arc>(arc).end, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(rec<KindId::Arc>(arc).radius, 1.0);

    // Block reference: rotation 0.3 -> 2pi - 0.3, y scale negated.
    EntityKind ins{sample_insert()};
    transform(ins, MIRROR_X);
    EXPECT_NEAR(rec<KindId::Insert>(ins).rotation, TAU - 0.3, 1e-12);
    EXPECT_EQ(rec<KindId::Insert>(ins).scale, (Vec3{2.0, -2.0, 2.0}));
    EXPECT_EQ(rec<KindId::Insert>(ins).insert, (Vec3{5.0, -6.0, 1.0}));

    // A text keeps its rotation; its points move.
    EntityKind text{sample_text()};
    transform(text, MIRROR_X);
    EXPECT_DOUBLE_EQ(rec<KindId::Text>(text).rotation, 0.4);
    EXPECT_EQ(rec<KindId::Text>(text).insert, (Vec3{1.0, -1.0, 2.0}));
    EXPECT_EQ(rec<KindId::Text>(text).alignPt, (Vec3{3.0, -1.0, 2.0}));

    // Bulges change sign in polylines, hatch loops and region loops; widths
    // of polylines stay (s = 1).
    auto bulges = [](const std::vector<PolyVertex>& vs) {
        std::vector<double> out;
        for (const PolyVertex& v : vs) out.push_back(v.bulge);
        return out;
    };
    const std::vector<double> negated{-0.5, -0.0, 0.25, -0.0};
    const std::vector<EntityKind> all = samples();
    EntityKind pl = applied(all[static_cast<std::size_t>(KindId::LwPolyline)], MIRROR_X);
    EXPECT_EQ(bulges(rec<KindId::LwPolyline>(pl).vertices), negated);
    EXPECT_DOUBLE_EQ(rec<KindId::LwPolyline>(pl).vertices[0].start_width, 0.1);
    EntityKind hatch = applied(all[static_cast<std::size_t>(KindId::Hatch)], MIRROR_X);
    EXPECT_EQ(bulges(rec<KindId::Hatch>(hatch).loops[0].vertices), negated);
    EntityKind region = applied(all[static_cast<std::size_t>(KindId::Region)], MIRROR_X);
    EXPECT_EQ(bulges(rec<KindId::Region>(region).loops[0].vertices), negated);

    // A helix changes its winding; a multiline's scale changes sign.
    EntityKind helix = applied(all[static_cast<std::size_t>(KindId::Helix)], MIRROR_X);
    EXPECT_FALSE(rec<KindId::Helix>(helix).ccw);
    EXPECT_NEAR(rec<KindId::Helix>(helix).startAngle, TAU - 0.3, 1e-12);
    EntityKind mline = applied(all[static_cast<std::size_t>(KindId::MLine)], MIRROR_X);
    EXPECT_DOUBLE_EQ(rec<KindId::MLine>(mline).scale, -1.0);
}

TEST(Transform, MirrorAboutYTurnsByPi) {
    // Mirroring about the y axis turns the x axis by pi (r = pi).
    EntityKind ins{sample_insert()};
    transform(ins, MIRROR_Y);
    const Insert& i = rec<KindId::Insert>(ins);
    EXPECT_NEAR(i.rotation, PI - 0.3, 1e-12);
    EXPECT_EQ(i.scale, (Vec3{2.0, -2.0, 2.0}));
    // The attributes of a block reference turn by r even under a mirror,
    // unlike a single-line text.
    EXPECT_NEAR(i.attribs[0].text.rotation, 0.4 + PI, 1e-12);
    EXPECT_NEAR(i.attribs[0].multiline->mtext.rotation, 0.25 + PI, 1e-12);
    EntityKind text{sample_text()};
    transform(text, MIRROR_Y);
    EXPECT_DOUBLE_EQ(rec<KindId::Text>(text).rotation, 0.4);
    // Multiline text turns by r also when mirrored.
    EntityKind mt{sample_mtext()};
    transform(mt, MIRROR_Y);
    EXPECT_NEAR(rec<KindId::MText>(mt).rotation, 0.25 + PI, 1e-12);

    // Dimension: the linear rotation adds r; the oblique angle becomes
    // 2r - oblique.
    EntityKind dim = applied(samples()[static_cast<std::size_t>(KindId::Dimension)], MIRROR_Y);
    const Dimension& d = rec<KindId::Dimension>(dim);
    EXPECT_NEAR(d.kind.rotation, 0.2 + PI, 1e-12);
    EXPECT_NEAR(*d.marks.oblique, TAU - 0.5, 1e-12);

    // A tolerance frame does not add r when mirrored: (0, 1) stays (0, 1).
    EntityKind tol = applied(samples()[static_cast<std::size_t>(KindId::Tolerance)], MIRROR_Y);
    EXPECT_NEAR(rec<KindId::Tolerance>(tol).dir.x, 0.0, 1e-15);
    EXPECT_NEAR(rec<KindId::Tolerance>(tol).dir.y, 1.0, 1e-15);
}

TEST(Transform, NonUniformScaleUsesGeometricMean) {
    EntityKind circle{Circle{{1.0, 1.0, 5.0}, 1.0}};
    transform(circle, SCALE_X2);
    EXPECT_EQ(rec<KindId::Circle>(circle).center, (Vec3{2.0, 1.0, 5.0}));
    EXPECT_DOUBLE_EQ(rec<KindId::Circle>(circle).radius, std::sqrt(2.0));

    EntityKind ellipse{Ellipse{{0.0, 0.0, 0.0}, {1.0, 0.0, 3.0}, 0.5, 0.0, TAU}};
    transform(ellipse, SCALE_X2);
    const Ellipse& e = rec<KindId::Ellipse>(ellipse);
    EXPECT_EQ(e.major, (Vec3{2.0, 0.0, 0.0}));
    EXPECT_DOUBLE_EQ(e.ratio, 0.5);

    EntityKind ins{sample_insert()};
    transform(ins, SCALE_X2);
    const Insert& i = rec<KindId::Insert>(ins);
    const double s = std::sqrt(2.0);
    EXPECT_DOUBLE_EQ(i.scale.x, 2.0 * s);
    EXPECT_DOUBLE_EQ(i.scale.z, 2.0 * s);
    EXPECT_DOUBLE_EQ(i.colSpacing, 4.0 * s);
    EXPECT_DOUBLE_EQ(i.attribs[0].text.height, 2.0 * s);
}

TEST(Transform, EllipseParameters) {
    // A full ellipse keeps its parameters, also when stored as 1..1+2pi.
    for (const auto& [start, end] : {std::pair{0.0, TAU}, std::pair{1.0, 1.0 + TAU}, std::pair{2.0, 2.0}}) {
        EntityKind full{Ellipse{{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, 0.5, start, end}};
        transform(full, MIRROR_X);
        EXPECT_EQ(rec<KindId::Ellipse>(full).start, start);
        EXPECT_EQ(rec<KindId::Ellipse>(full).end, end);
    }
    // A quarter turned by 90 degrees keeps its parameters, found anew.
    EntityKind quarter{Ellipse{{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, 0.5, 0.0, PI / 2.0}};
    transform(quarter, ROT90);
    EXPECT_NEAR(rec<KindId::Ellipse>(quarter).major.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(rec<KindId::Ellipse>(quarter).major.y, 2.0);
    EXPECT_NEAR(rec<KindId::Ellipse>(quarter).start, 0.0, 1e-12);
    EXPECT_NEAR(rec<KindId::Ellipse>(quarter).end, PI / 2.0, 1e-12);
    // Mirrored, the ends swap: 0..pi/2 becomes 3pi/2..0 as for an arc.
    EntityKind mirrored{Ellipse{{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, 0.5, 0.0, PI / 2.0}};
    transform(mirrored, MIRROR_X);
    EXPECT_NEAR(rec<KindId::Ellipse>(mirrored).start, 1.5 * PI, 1e-12);
    EXPECT_NEAR(rec<KindId::Ellipse>(mirrored).end, 0.0, 1e-12);
    // A non-finite span leaves the parameters alone.
    EntityKind odd{Ellipse{{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, 0.5, 0.0, INFINITY}};
    transform(odd, ROT90);
    EXPECT_EQ(rec<KindId::Ellipse>(odd).end, INFINITY);
}

TEST(Transform, DimensionLosesItsBlockOnAnyTransform) {
    const EntityKind dim = samples()[static_cast<std::size_t>(KindId::Dimension)];
    for (const Mat3& m : {IDENTITY, translate(3.0, 4.0), ROT90, MIRROR_X, ZERO}) {
        EntityKind k = applied(dim, m);
        EXPECT_FALSE(rec<KindId::Dimension>(k).block.has_value());
    }
    EntityKind moved = applied(dim, translate(3.0, 4.0));
    const Dimension& d = rec<KindId::Dimension>(moved);
    EXPECT_EQ(d.measurement, 4.0);
    EXPECT_EQ(d.textRotation, 0.1);
    EXPECT_EQ(d.defpt, (Vec3{4.0, 5.0, 0.0}));
    EXPECT_EQ(d.p16, (Vec3{5.0, 9.0, 0.0}));
    EXPECT_EQ(d.marks.jogged->jog, (Vec3{5.0, 5.0, 0.0}));
    EXPECT_EQ(d.marks.breaks[0].at, (Vec3{4.0, 5.0, 0.0}));
    EXPECT_EQ(d.marks.breaks[0].size, 0.5);
}

TEST(Transform, RotationOfAnnotations) {
    const std::vector<EntityKind> all = samples();
    // A multileader's text keeps its rotation; its block turns.
    EntityKind ml = applied(all[static_cast<std::size_t>(KindId::MLeader)], ROT90);
    const MLeader& m = rec<KindId::MLeader>(ml);
    EXPECT_DOUBLE_EQ(m.text->rotation, 0.25);
    EXPECT_EQ(m.text->insert, (Vec3{-2.0, 1.0, 3.0}));
    EXPECT_NEAR(m.block->rotation, 0.3 + PI / 2.0, 1e-12);
    EXPECT_NEAR(m.block->attribs[0].text.rotation, 0.4 + PI / 2.0, 1e-12);
    EXPECT_EQ(m.dogleg, 1.0);
    EXPECT_EQ(m.landing, (Vec3{-2.0, 2.0, 0.0}));

    // A table keeps its sizes under a rotation and only its insert turns;
    // break offsets are turned, never translated.
    EntityKind tbl = applied(all[static_cast<std::size_t>(KindId::Table)], ROT90.then(translate(10.0, 0.0)));
    const Table& t = rec<KindId::Table>(tbl);
    EXPECT_EQ(t.colWidths, (std::vector<double>{2.0, 3.0}));
    EXPECT_EQ(t.rowHeights, (std::vector<double>{1.0, 1.5}));
    EXPECT_EQ(t.insert, (Vec3{8.0, 1.0, 0.0}));
    EXPECT_NEAR(t.breaks->offsets[0].x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(t.breaks->offsets[0].y, 1.0);

    // An image's axes turn and lose their z; its size stays.
    EntityKind img = applied(all[static_cast<std::size_t>(KindId::Image)], ROT90);
    EXPECT_NEAR(rec<KindId::Image>(img).u.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(rec<KindId::Image>(img).u.y, 0.1);
    EXPECT_EQ(rec<KindId::Image>(img).u.z, 0.0);
    EXPECT_EQ(rec<KindId::Image>(img).size, (Vec2{100.0, 50.0}));

    // The hatch angle adds r; the gradient angle stays.
    EntityKind hatch = applied(all[static_cast<std::size_t>(KindId::Hatch)], ROT90);
    EXPECT_NEAR(rec<KindId::Hatch>(hatch).angle, 0.5 + PI / 2.0, 1e-12);
    EXPECT_EQ(rec<KindId::Hatch>(hatch).gradient->angle, 0.3);
}

TEST(Transform, DegenerateInput) {
    const std::vector<EntityKind> all = samples();
    // A ray whose direction collapses gets the zero vector.
    EntityKind ray = applied(all[static_cast<std::size_t>(KindId::Ray)], Mat3{1.0, 1.0, -1.0, -1.0, 0.0, 0.0});
    EXPECT_EQ(rec<KindId::Ray>(ray).dir, (Vec3{0.0, 0.0, 0.0}));
    // Otherwise its direction is unit length with z 0.
    EntityKind xl = applied(all[static_cast<std::size_t>(KindId::XLine)], SCALE_X2);
    EXPECT_EQ(rec<KindId::XLine>(xl).dir, (Vec3{0.0, 1.0, 0.0}));

    // A singular matrix makes every stored length 0 and mirrors nothing.
    EntityKind circle = applied(all[static_cast<std::size_t>(KindId::Circle)], ZERO);
    EXPECT_EQ(rec<KindId::Circle>(circle).radius, 0.0);
    EntityKind helix = applied(all[static_cast<std::size_t>(KindId::Helix)], ZERO);
    EXPECT_TRUE(rec<KindId::Helix>(helix).ccw);
    EXPECT_EQ(rec<KindId::Helix>(helix).height, 0.0);
    EXPECT_EQ(rec<KindId::Helix>(helix).startAngle, 0.0);
    EntityKind ins = applied(all[static_cast<std::size_t>(KindId::Insert)], ZERO);
    EXPECT_EQ(rec<KindId::Insert>(ins).scale, (Vec3{0.0, 0.0, 0.0}));
    EXPECT_EQ(rec<KindId::Insert>(ins).insert, (Vec3{0.0, 0.0, 1.0}));
    EntityKind mline = applied(all[static_cast<std::size_t>(KindId::MLine)], ZERO);
    EXPECT_EQ(rec<KindId::MLine>(mline).scale, 0.0);
    EXPECT_FALSE(std::signbit(rec<KindId::MLine>(mline).scale));

    // A tolerance frame with no usable direction points along x, then turns.
    for (const Vec3 dir : {Vec3{0.0, 0.0, 0.0}, Vec3{1e-13, 0.0, 0.0}, Vec3{NAN, 1.0, 0.0}, Vec3{INFINITY, 0.0, 0.0}}) {
        EntityKind tol{Tolerance{{}, dir, "Standard", ""}};
        transform(tol, ROT90);
        EXPECT_NEAR(rec<KindId::Tolerance>(tol).dir.x, 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(rec<KindId::Tolerance>(tol).dir.y, 1.0);
    }

    // An unknown record is never touched.
    EXPECT_TRUE(applied(all.back(), ROT90) == all.back());
}

TEST(Transform, InsertTransformMapsBlockPoints) {
    Insert ins;
    ins.insert = {10.0, 20.0, 0.0};
    ins.scale = {2.0, 3.0, 7.0};
    ins.rotation = PI / 2.0;
    const Vec2 base{1.0, 1.0};
    const Mat3 m = insert_transform(ins, base);
    // The base point lands on the insertion point.
    const Vec2 at_base = m.apply_point(base);
    EXPECT_NEAR(at_base.x, 10.0, 1e-12);
    EXPECT_NEAR(at_base.y, 20.0, 1e-12);
    // q - base = (1, 1) -> diag(2, 3) -> (2, 3) -> turned 90 degrees -> (-3, 2).
    const Vec2 q = m.apply_point(Vec2{2.0, 2.0});
    EXPECT_NEAR(q.x, 7.0, 1e-12);
    EXPECT_NEAR(q.y, 22.0, 1e-12);
}

TEST(Transform, MultilineAttributes) {
    const MultilineAttrib ml{sample_mtext(), "T"};
    const MultilineAttrib out = transformed(ml, ROT90);
    EXPECT_EQ(ml, (MultilineAttrib{sample_mtext(), "T"}));  // argument unchanged
    EXPECT_EQ(out.readAs, "T");
    EXPECT_NEAR(out.mtext.rotation, 0.25 + PI / 2.0, 1e-12);
    EXPECT_EQ(out.mtext.insert, (Vec3{-2.0, 1.0, 3.0}));

    Attrib a = sample_attrib("A");
    const Text before = a.text;
    transform_multiline(a, SCALE_X2);
    EXPECT_EQ(a.text, before);
    EXPECT_DOUBLE_EQ(a.multiline->mtext.height, 2.5 * std::sqrt(2.0));
    EXPECT_EQ(a.multiline->mtext.columns->heights, (std::vector<double>{4.0 * std::sqrt(2.0), 6.0 * std::sqrt(2.0)}));

    Attrib plain = sample_attrib("P");
    plain.multiline.reset();
    const Attrib copy = plain;
    transform_multiline(plain, SCALE_X2);
    EXPECT_EQ(plain, copy);
}

TEST(Transform, SyncAttribsRebuildsFromDefinitions) {
    Insert ins;
    ins.insert = {10.0, 0.0, 0.0};
    ins.rotation = PI / 2.0;
    Attrib old1 = sample_attrib("name");
    old1.text.value = "kept";
    old1.prompt = "old prompt";
    Attrib old2 = sample_attrib("NAMES");
    old2.text.value = "other";
    ins.attribs = {old2, old1};

    Attrib def1 = sample_attrib("NAME");
    def1.text.insert = {1.0, 0.0, 0.0};
    def1.text.alignPt.reset();
    def1.text.rotation = 0.0;
    def1.text.value = "default";
    def1.prompt = "Name?";
    def1.constant = true;
    def1.invisible = true;
    def1.modes = AttribModes{true, true, true};
    def1.props.layer = "L";
    Attrib def2 = sample_attrib("NEW");
    def2.multiline.reset();
    def2.text.value = "fresh";
    const std::vector<Attrib> defs{def1, def2};

    EntityKind k{ins};
    sync_attribs(k, defs, Vec2{0.0, 0.0});
    const std::vector<Attrib>& got = rec<KindId::Insert>(k).attribs;
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].tag, "NAME");
    EXPECT_EQ(got[0].text.value, "kept");  // "name" matches, "NAMES" does not
    EXPECT_NEAR(got[0].text.insert.x, 10.0, 1e-12);
    EXPECT_NEAR(got[0].text.insert.y, 1.0, 1e-12);
    EXPECT_NEAR(got[0].text.rotation, PI / 2.0, 1e-12);
    EXPECT_TRUE(got[0].prompt.empty());
    EXPECT_TRUE(got[0].props.empty());
    EXPECT_TRUE(got[0].invisible);
    EXPECT_FALSE(got[0].constant);
    EXPECT_EQ(got[0].modes, (AttribModes{false, false, true}));
    ASSERT_TRUE(got[0].multiline.has_value());
    EXPECT_NEAR(got[0].multiline->mtext.rotation, 0.25 + PI / 2.0, 1e-12);
    EXPECT_EQ(got[1].tag, "NEW");
    EXPECT_EQ(got[1].text.value, "fresh");
    EXPECT_FALSE(got[1].multiline.has_value());

    // Any other kind is left alone.
    EntityKind text{sample_text()};
    sync_attribs(text, defs, Vec2{});
    EXPECT_TRUE(text == EntityKind{sample_text()});
}

}  // namespace transform_test
