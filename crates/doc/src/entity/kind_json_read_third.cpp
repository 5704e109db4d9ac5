// The readers of the entity kinds' records, kinds 22 to 29 (face to unknown), for
// the kind codec's readers (kind_json_read.cpp).
#include "entity/kind_codec.hpp"

namespace plinwark_doc::entity::json_detail {

using plinwark_support::json::NodeReader;

template bool read_kind_record<22, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<23, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<24, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<25, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<26, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<27, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<28, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<29, NodeReader>(NodeReader& r, EntityKind& out);

}  // namespace plinwark_doc::entity::json_detail
