// The readers of the entity kinds' records, kinds 15 to 21 (dimension to trace), for
// the kind codec's readers (kind_json_read.cpp).
#include "entity/kind_codec.hpp"

namespace plinwark_doc::entity::json_detail {

using plinwark_support::json::NodeReader;

template bool read_kind_record<15, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<16, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<17, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<18, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<19, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<20, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<21, NodeReader>(NodeReader& r, EntityKind& out);

}  // namespace plinwark_doc::entity::json_detail
