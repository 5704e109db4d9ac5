#pragma once
// The record descriptions and value codecs of the constraint records, for
// the files that compile their codecs (constraint_json.cpp) or test them.

#include "plinwark_doc/constraint.hpp"
#include "plinwark_doc/constraint_json.hpp"
#include "plinwark_doc/entity/json_values.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_doc::constraint {

namespace sj = plinwark_support::json;

constexpr auto describe_enum(sj::Tag<DistAxis>) {
    return sj::enum_names<DistAxis>("DistAxis", "aligned", "horizontal", "vertical");
}

constexpr auto describe(sj::Tag<GeomRef>) {
    return sj::record<GeomRef>("GeomRef", sj::field("handle", &GeomRef::handle),
                               sj::field("sub", &GeomRef::sub).defaulted());
}
constexpr auto describe(sj::Tag<Constraint>) {
    return sj::record<Constraint>("Constraint", sj::field("id", &Constraint::id), sj::field("kind", &Constraint::kind),
                                  sj::field("refs", &Constraint::refs),
                                  sj::field("name", &Constraint::name).defaulted(),
                                  sj::field("expr", &Constraint::expr).defaulted());
}
constexpr auto describe(sj::Tag<Parameter>) {
    return sj::record<Parameter>("Parameter", sj::field("name", &Parameter::name), sj::field("expr", &Parameter::expr),
                                 sj::field("description", &Parameter::description).defaulted());
}
constexpr auto describe(sj::Tag<ParametricSettings>) {
    using S = ParametricSettings;
    return sj::record<S>("ParametricSettings", sj::field("infer", &S::infer),
                         sj::field("distanceTolerance", &S::distance_tolerance),
                         sj::field("angleTolerance", &S::angle_tolerance), sj::field("autoTypes", &S::auto_types),
                         sj::field("barsVisible", &S::bars_visible), sj::field("barExceptions", &S::bar_exceptions),
                         sj::field("dimsVisible", &S::dims_visible), sj::field("dimExceptions", &S::dim_exceptions),
                         sj::field("barTransparency", &S::bar_transparency))
        .with_defaults();
}
constexpr auto describe(sj::Tag<Parametric>) {
    return sj::record<Parametric>("Parametric", sj::field("parameters", &Parametric::parameters),
                                  sj::field("settings", &Parametric::settings))
        .with_defaults();
}

}  // namespace plinwark_doc::constraint

namespace plinwark_support::json {

// A kind without data is its JSON name; the distance kind is the object
// {"distance": axis}.
template <>
struct Codec<plinwark_doc::constraint::ConstraintKind> {
    template <class S>
    static void write(S& s, plinwark_doc::constraint::ConstraintKind k) {
        using plinwark_doc::constraint::ConstraintKind;
        if (k.type != ConstraintKind::Type::Distance) {
            s.string(k.json_name());
            return;
        }
        s.begin_variant(k.json_name());
        Codec<plinwark_doc::constraint::DistAxis>::write(s, k.axis);
        s.end_variant();
    }
    static bool read(TextReader& r, plinwark_doc::constraint::ConstraintKind& out);
    static bool read(NodeReader& r, plinwark_doc::constraint::ConstraintKind& out);
};

// A part is {"kind": name}, with "index" after it for vertex and segment.
template <>
struct Codec<plinwark_doc::constraint::Sub> {
    template <class S>
    static void write(S& s, plinwark_doc::constraint::Sub sub) {
        s.begin_object();
        s.field("kind");
        s.string(sub.json_name());
        if (sub.has_index()) {
            s.field("index");
            s.u64(sub.index);
        }
        s.end_object();
    }
    static bool read(TextReader& r, plinwark_doc::constraint::Sub& out);
    static bool read(NodeReader& r, plinwark_doc::constraint::Sub& out);
};

}  // namespace plinwark_support::json
