#pragma once
// JSON forms of the geometry values.
//
//   Vec2        {"x":1.0,"y":2.5}            x, y required
//   Vec3        {"x":..,"y":..,"z":..}       all required
//   PolyVertex  {"p":{..},"bulge":..,"start_width":..,"end_width":..}
//               p required, the numbers default to 0
//   Spline      degree, knots, control (required), weights, fit, closed,
//               fit_opts (defaulted); a spline entity carries these seven
//               members in its own object after its "type" tag
//   FitOptions  {"knots":"Chord","start_tangent":null,"end_tangent":null,
//                "tolerance":0.0}, every member defaulted when missing
// Each value has one form whatever the destination (text, value tree, byte
// counter, bounded buffer, shape check); records may also be read from an
// array of their members in order.

#include "plinwark_geom/curve.hpp"
#include "plinwark_geom/spline.hpp"
#include "plinwark_geom/spline_fit.hpp"
#include "plinwark_geom/vec.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_geom::vec {

constexpr auto describe(plinwark_support::json::Tag<Vec2>) {
    namespace json = plinwark_support::json;
    return json::record<Vec2>("Vec2", json::field("x", &Vec2::x), json::field("y", &Vec2::y));
}

constexpr auto describe(plinwark_support::json::Tag<Vec3>) {
    namespace json = plinwark_support::json;
    return json::record<Vec3>("Vec3", json::field("x", &Vec3::x), json::field("y", &Vec3::y),
                              json::field("z", &Vec3::z));
}

}  // namespace plinwark_geom::vec

namespace plinwark_geom::curve {

constexpr auto describe(plinwark_support::json::Tag<PolyVertex>) {
    namespace json = plinwark_support::json;
    return json::record<PolyVertex>("PolyVertex", json::field("p", &PolyVertex::p),
                                    json::field("bulge", &PolyVertex::bulge).defaulted(),
                                    json::field("start_width", &PolyVertex::start_width).defaulted(),
                                    json::field("end_width", &PolyVertex::end_width).defaulted());
}

}  // namespace plinwark_geom::curve

namespace plinwark_geom::spline_fit {

constexpr auto describe_enum(plinwark_support::json::Tag<KnotParam>) {
    return plinwark_support::json::enum_names<KnotParam>("KnotParam", "Chord", "SqrtChord", "Uniform");
}

constexpr auto describe(plinwark_support::json::Tag<FitOptions>) {
    namespace json = plinwark_support::json;
    return json::record<FitOptions>("FitOptions", json::field("knots", &FitOptions::knots),
                                    json::field("start_tangent", &FitOptions::start_tangent),
                                    json::field("end_tangent", &FitOptions::end_tangent),
                                    json::field("tolerance", &FitOptions::tolerance))
        .with_defaults();
}

}  // namespace plinwark_geom::spline_fit

namespace plinwark_geom::spline {

constexpr auto describe(plinwark_support::json::Tag<Spline>) {
    namespace json = plinwark_support::json;
    return json::record<Spline>(
        "Spline", json::field("degree", &Spline::degree), json::field("knots", &Spline::knots),
        json::field("control", &Spline::control), json::field("weights", &Spline::weights).defaulted(),
        json::field("fit", &Spline::fit).defaulted(), json::field("closed", &Spline::closed).defaulted(),
        json::field("fit_opts", &Spline::fit_opts).defaulted());
}

}  // namespace plinwark_geom::spline
