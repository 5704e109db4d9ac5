#pragma once
// The record description of what a prompt accepts, for the files that
// write its JSON form or test it.

#include "plinwark_engine/prompt.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_engine {

constexpr auto describe(plinwark_support::json::Tag<Accept>) {
    namespace json = plinwark_support::json;
    return json::record<Accept>("Accept", json::field("point", &Accept::point), json::field("number", &Accept::number),
                                json::field("text", &Accept::text), json::field("select", &Accept::select),
                                json::field("enter", &Accept::enter));
}

}  // namespace plinwark_engine
