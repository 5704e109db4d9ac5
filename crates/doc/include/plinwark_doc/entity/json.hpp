#pragma once
// JSON forms of the entity records.
//
// An entity is the object {"handle":7,"common":{...},"kind":{...}}. The kind
// is one object whose first member "type" names the kind ("line",
// "lwPolyline", ...) and whose further members are those of its record; a
// record nested in another (an attribute's text, a multileader's block) has
// no "type". Records are described once (json_records.hpp); the values
// with forms of their own have their codecs in json_values.hpp; the kind
// dispatch on "type" and the entity envelope are compiled once in the
// package's sources, and this header declares them.
//
// Members a record may leave out when reading take the values of a
// default-constructed record; the defaults live with the types.

#include "plinwark_doc/entity/common.hpp"
#include "plinwark_doc/entity/kind.hpp"
#include "plinwark_support/json.hpp"
#include "plinwark_support/json/compiled.hpp"

namespace plinwark_support::json {

// The common properties: the record of json_records.hpp.
extern template struct CompiledCodec<plinwark_doc::entity::Common>;
template <>
struct Codec<plinwark_doc::entity::Common> : CompiledCodec<plinwark_doc::entity::Common> {};

// A kind is one object: "type" with the kind's tag first, then the members
// of its record. Read from an object whose "type" may stand anywhere, or
// from an array holding the tag and then the member values.
extern template struct CompiledCodec<plinwark_doc::entity::EntityKind>;
template <>
struct Codec<plinwark_doc::entity::EntityKind> : CompiledCodec<plinwark_doc::entity::EntityKind> {};

// {"handle":7,"common":{...},"kind":{...}}. Reading takes the members in
// any order (others skipped, repeated ones refused); a missing "common" is
// the default one. The array form is [handle, common, kind] with "common"
// optional only when the kind is also left off, which then fails.
extern template struct CompiledCodec<plinwark_doc::entity::Entity>;
template <>
struct Codec<plinwark_doc::entity::Entity> : CompiledCodec<plinwark_doc::entity::Entity> {};

}  // namespace plinwark_support::json
