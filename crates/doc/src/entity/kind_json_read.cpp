// The entity kind codec, for the readers (see kind_json_text.cpp). Both
// readers read a kind's record from buffered content, so the records'
// readers are instantiated once, for the node reader, and in three files of
// their own (kind_json_read_first.cpp, _second.cpp and _third.cpp).
#include "entity/kind_codec.hpp"

namespace plinwark_doc::entity::json_detail {

using plinwark_support::json::NodeReader;

extern template bool read_kind_record<0, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<1, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<2, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<3, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<4, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<5, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<6, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<7, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<8, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<9, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<10, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<11, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<12, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<13, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<14, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<15, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<16, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<17, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<18, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<19, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<20, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<21, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<22, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<23, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<24, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<25, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<26, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<27, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<28, NodeReader>(NodeReader& r, EntityKind& out);
extern template bool read_kind_record<29, NodeReader>(NodeReader& r, EntityKind& out);

}  // namespace plinwark_doc::entity::json_detail

namespace plinwark_support::json {

using plinwark_doc::entity::EntityKind;

template bool CompiledCodec<EntityKind>::read(TextReader& r, EntityKind& out);
template bool CompiledCodec<EntityKind>::read(NodeReader& r, EntityKind& out);

}  // namespace plinwark_support::json
