// The further drawing commands' records and the small functions their run
// functions share.

#include <cmath>
#include <utility>

#include "cmd/draw.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_engine/cmd/draw2/arcs.hpp"
#include "plinwark_engine/cmd/draw2/center.hpp"
#include "plinwark_engine/cmd/draw2/divide.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/cmd/draw2/helix.hpp"
#include "plinwark_engine/cmd/draw2/mline.hpp"
#include "plinwark_engine/cmd/draw2/poly3d.hpp"
#include "plinwark_engine/cmd/draw2/revcloud.hpp"
#include "plinwark_engine/cmd/draw2/spline_cv.hpp"
#include "plinwark_engine/cmd/draw2/tancircle.hpp"
#include "plinwark_engine/cmd/draw2/wipeout.hpp"

namespace plinwark_engine::cmd::draw2 {

Json added(Handle handle) { return draw::added(handle); }

EngineError other(std::string text) { return EngineError::message(std::move(text)); }

std::optional<double> direction_param(const Json& params) {
    if (!params.is_object()) return std::nullopt;
    const Json* v = params.find("direction");
    if (v == nullptr) return std::nullopt;
    if (v->is_number()) {
        const double d = v->as_double();
        if (!std::isfinite(d)) return std::nullopt;
        return d * DEG;
    }
    if (!v->is_array() && !v->is_object()) return std::nullopt;
    const std::optional<Vec2> vec = point_value(*v);
    if (!vec || !(vec->len() > 1e-12)) return std::nullopt;
    return angle_of(*vec);
}

namespace {

// A record of this module: it needs an open drawing, modifies it, has a
// machine and no shortcut.
CommandSpec entry(std::string_view name, std::string_view title, std::vector<std::string_view> menu,
                  std::vector<std::string_view> aliases, std::string_view params, CommandSpec::Factory factory,
                  CommandSpec::Run run) {
    return drawing_command(name, title, std::move(menu), std::move(aliases), params, factory, run);
}

template <ArcV F>
Made seq(const Session&) {
    return std::make_unique<SeqM>(F);
}

template <bool RadiusMode>
Made tangent(const Session&) {
    return std::make_unique<TanCircleM>(RadiusMode);
}

template <bool Measure>
Made markers(const Session&) {
    return std::make_unique<DivideM>(Measure);
}

template <std::uint8_t Mode>
Made cloud(const Session& session) {
    return std::make_unique<RevcloudM>(session, Mode);
}

template <bool Mark>
Made center(const Session&) {
    return std::make_unique<CenterM>(Mark);
}

template <class M>
Made plain(const Session&) {
    return std::make_unique<M>();
}

}  // namespace

std::vector<CommandSpec> specs() {
    using A = ArcV;
    std::vector<CommandSpec> out{
        entry("arc.sce", "Start, Center, End", {"Draw", "Arc", "Start, Center, End"}, {}, "{start, center, end}",
              &seq<A::StartCenterEnd>, &run_arc_variant),
        entry("arc.sca", "Start, Center, Angle", {"Draw", "Arc", "Start, Center, Angle"}, {},
              "{start, center, angle (degrees, + = CCW)}", &seq<A::StartCenterAngle>, &run_arc_variant),
        entry("arc.scl", "Start, Center, Length", {"Draw", "Arc", "Start, Center, Length"}, {},
              "{start, center, length (chord; negative = major arc)}", &seq<A::StartCenterLength>, &run_arc_variant),
        entry("arc.sea", "Start, End, Angle", {"Draw", "Arc", "Start, End, Angle"}, {},
              "{start, end, angle (degrees, + = CCW)}", &seq<A::StartEndAngle>, &run_arc_variant),
        entry("arc.sed", "Start, End, Direction", {"Draw", "Arc", "Start, End, Direction"}, {},
              "{start, end, direction (degrees | [dx,dy])}", &seq<A::StartEndDirection>, &run_arc_variant),
        entry("arc.ser", "Start, End, Radius", {"Draw", "Arc", "Start, End, Radius"}, {},
              "{start, end, radius (negative = major arc)}", &seq<A::StartEndRadius>, &run_arc_variant),
        entry("arc.cse", "Center, Start, End", {"Draw", "Arc", "Center, Start, End"}, {}, "{center, start, end}",
              &seq<A::CenterStartEnd>, &run_arc_variant),
        entry("arc.csa", "Center, Start, Angle", {"Draw", "Arc", "Center, Start, Angle"}, {},
              "{center, start, angle (degrees)}", &seq<A::CenterStartAngle>, &run_arc_variant),
        entry("arc.csl", "Center, Start, Length", {"Draw", "Arc", "Center, Start, Length"}, {},
              "{center, start, length (chord)}", &seq<A::CenterStartLength>, &run_arc_variant),
        entry("arc.continue", "Continue", {"Draw", "Arc", "Continue"}, {},
              "{end} (tangent from the last line/arc) | {start, direction, end}", &plain<ArcContinueM>,
              &run_arc_continue),
        entry("circle.cd", "Center, Diameter", {"Draw", "Circle", "Center, Diameter"}, {}, "{center, diameter}",
              &seq<A::CenterDiameter>, &run_circle_variant),
        entry("circle.2p", "2 Points", {"Draw", "Circle", "2 Points"}, {}, "{p1, p2}", &seq<A::TwoPoint>,
              &run_circle_variant),
        entry("circle.3p", "3 Points", {"Draw", "Circle", "3 Points"}, {}, "{p1, p2, p3}", &seq<A::CircleThreePoint>,
              &run_circle_variant),
        entry("circle.ttr", "Tan, Tan, Radius", {"Draw", "Circle", "Tan, Tan, Radius"}, {},
              "{h1, p1, h2, p2, radius} (lines, circles, arcs, polyline segments; nearest solution to the picks)",
              &tangent<true>, &run_circle_ttr),
        entry("circle.ttt", "Tan, Tan, Tan", {"Draw", "Circle", "Tan, Tan, Tan"}, {}, "{h1, p1, h2, p2, h3, p3}",
              &tangent<false>, &run_circle_ttt),
        entry("ellipse.axis", "Axis, End", {"Draw", "Ellipse", "Axis, End"}, {},
              "{p1, p2, distance} | {p1, p2, p3} (axis endpoints, then half the other axis)", &make_ellipse_axis,
              &run_ellipse_axis),
        entry("ellipse.arc", "Elliptical Arc", {"Draw", "Ellipse", "Arc"}, {},
              "{center, major: [dx,dy], ratio, start, end (degrees)} | {p1, p2, distance, start, end}",
              &make_ellipse_arc, &run_ellipse_arc),
        entry("divide", "Divide", {"Draw", "Point", "Divide"}, {"div"}, "{handle, segments, block?, align?: bool}",
              &markers<false>, &run_divide),
        entry("measure", "Measure", {"Draw", "Point", "Measure"}, {"me"},
              "{handle, length, block?, align?: bool, from?: [x,y] (end to start at)}", &markers<true>, &run_measure),
        entry("revcloud", "Rectangular", {"Draw", "Revision Cloud", "Rectangular"}, {},
              "{p1, p2} | {points: [...]} | {freehand: [...]} | {handle}, arcLength?, style?: normal|calligraphy, "
              "reverse?",
              &cloud<0>, &run_revcloud),
        entry("revcloud.polygonal", "Polygonal", {"Draw", "Revision Cloud", "Polygonal"}, {},
              "{points: [[x,y],...], arcLength?}", &cloud<1>, &run_revcloud),
        entry("revcloud.freehand", "Freehand", {"Draw", "Revision Cloud", "Freehand"}, {},
              "{freehand: [[x,y],...], arcLength?}", &cloud<2>, &run_revcloud),
        entry("wipeout", "Wipeout", {"Draw", "Wipeout"}, {},
              "{points: [[x,y],...]} | {handle (closed polyline), erase?: bool} | {frames: on|off|display}",
              &plain<WipeoutM>, &run_wipeout),
        entry("3dpoly", "3D Polyline", {"Draw", "3D Polyline"}, {"3p"}, "{points: [[x,y,z?],...], closed?}",
              &plain<Poly3dM>, &run_3dpoly),
        entry("helix", "Helix", {"Draw", "Helix"}, {},
              "{center, baseRadius, topRadius?, height?, turns?, ccw?, startAngle? (degrees)} \u2192 {handle}",
              &plain<HelixM>, &run_helix),
        entry("spline.cv", "Control Vertices", {"Draw", "Spline", "Control Vertices"}, {},
              "{control: [[x,y],...], degree?: 1..10 (default 3), closed?}", &plain<SplineCvM>, &run_spline_cv),
        entry("centermark", "Center Mark", {"Draw", "Center Mark"}, {},
              "{handle | handles} (circles/arcs; lines on the CENTER linetype)", &center<true>, &run_centermark),
        entry("centerline", "Center Line", {"Draw", "Center Line"}, {}, "{h1, h2} (two lines)", &center<false>,
              &run_centerline),
    };
    // The multiline commands close the module's list.
    for (CommandSpec& s : mline::specs()) out.push_back(std::move(s));
    return out;
}

}  // namespace plinwark_engine::cmd::draw2
