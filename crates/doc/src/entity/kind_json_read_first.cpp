// The readers of the entity kinds' records, kinds 0 to 14 (line to insert), for
// the kind codec's readers (kind_json_read.cpp).
#include "entity/kind_codec.hpp"

namespace plinwark_doc::entity::json_detail {

using plinwark_support::json::NodeReader;

template bool read_kind_record<0, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<1, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<2, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<3, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<4, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<5, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<6, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<7, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<8, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<9, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<10, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<11, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<12, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<13, NodeReader>(NodeReader& r, EntityKind& out);
template bool read_kind_record<14, NodeReader>(NodeReader& r, EntityKind& out);

}  // namespace plinwark_doc::entity::json_detail
