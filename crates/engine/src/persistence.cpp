#include "plinwark_engine/persistence.hpp"

#include "plinwark_engine/doc_state.hpp"

namespace plinwark_engine::persistence {

EditContext EditContext::from(const DocState& doc) { return {doc.active_vp, doc.space, doc.revision}; }

}  // namespace plinwark_engine::persistence
