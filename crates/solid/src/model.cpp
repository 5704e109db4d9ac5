#include "plinwark_solid/model.hpp"

#include <string>

#include "model_codec.hpp"

namespace plinwark_support::json {

namespace {

// Bodies need their recipe, placement and material records to be read
// whole; until those exist a body is refused rather than read in part.
template <class R>
bool refuse_body(R& r) {
    return r.fail(std::string(plinwark_solid::BODIES_UNSUPPORTED));
}

}  // namespace

bool Codec<plinwark_solid::Body>::read(TextReader& r, plinwark_solid::Body&) { return refuse_body(r); }
bool Codec<plinwark_solid::Body>::read(NodeReader& r, plinwark_solid::Body&) { return refuse_body(r); }

bool Codec<plinwark_support::Shared<plinwark_solid::Body>>::read(TextReader& r,
                                                                 plinwark_support::Shared<plinwark_solid::Body>&) {
    return refuse_body(r);
}
bool Codec<plinwark_support::Shared<plinwark_solid::Body>>::read(NodeReader& r,
                                                                 plinwark_support::Shared<plinwark_solid::Body>&) {
    return refuse_body(r);
}

}  // namespace plinwark_support::json
