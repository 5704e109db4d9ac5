#pragma once
// The record description of the solid model and the codec of its bodies,
// for the files that compile them (model.cpp, model_json.cpp).

#include "plinwark_solid/model.hpp"
#include "plinwark_solid/model_json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_solid {

constexpr auto describe(sj::Tag<Model>) {
    return sj::record<Model>("Model", sj::field("bodies", &Model::bodies), sj::field("next_id", &Model::next_id))
        .deny_unknown_fields();
}

}  // namespace plinwark_solid

namespace plinwark_support::json {

// A body: id, name, topology, then "feature" as null (no recipe). The
// identity placement and an absent material are left out.
template <>
struct Codec<plinwark_solid::Body> {
    template <class S>
    static void write(S& s, const plinwark_solid::Body& b) {
        s.begin_object();
        s.field("id");
        s.u64(b.id);
        s.field("name");
        s.string(b.name);
        s.field("topology");
        Codec<Value>::write(s, b.topology);
        s.field("feature");
        s.null();
        s.end_object();
    }
    // Refuses with BODIES_UNSUPPORTED.
    static bool read(TextReader& r, plinwark_solid::Body& out);
    static bool read(NodeReader& r, plinwark_solid::Body& out);
};

// A shared body is written as the body; reading gives a new allocation.
template <>
struct Codec<plinwark_support::Shared<plinwark_solid::Body>> {
    template <class S>
    static void write(S& s, const plinwark_support::Shared<plinwark_solid::Body>& b) {
        Codec<plinwark_solid::Body>::write(s, *b);
    }
    static bool read(TextReader& r, plinwark_support::Shared<plinwark_solid::Body>& out);
    static bool read(NodeReader& r, plinwark_support::Shared<plinwark_solid::Body>& out);
};

}  // namespace plinwark_support::json
