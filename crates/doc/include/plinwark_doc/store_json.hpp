#pragma once
// The JSON form of an entity store, compiled once (store_json.cpp).

#include "plinwark_doc/entity/json.hpp"
#include "plinwark_doc/store.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

// A store is a JSON array of its entities in store order. Reading builds a new
// store by appending each element, refusing a store of more than 200,000
// entities and a zero or repeated handle; on a refusal nothing of the partly
// read store is kept.
extern template struct CompiledCodec<plinwark_doc::store::EntityStore>;
template <>
struct Codec<plinwark_doc::store::EntityStore> : CompiledCodec<plinwark_doc::store::EntityStore> {};

}  // namespace plinwark_support::json
