#include "plinwark_engine/doc_state.hpp"

#include "plinwark_engine/environment.hpp"
#include "plinwark_engine/record_access.hpp"

namespace plinwark_engine {

namespace pd = plinwark_doc;
namespace sj = plinwark_support::json;
using plinwark_support::Shared;
using plinwark_support::make_shared_value;

BlockEdit::BlockEdit() = default;
BlockEdit::BlockEdit(BlockEdit&&) noexcept = default;
BlockEdit& BlockEdit::operator=(BlockEdit&&) noexcept = default;
BlockEdit::~BlockEdit() = default;

BlockEdit::BlockEdit(const BlockEdit& other)
    : name(other.name),
      entities(other.entities),
      outer(other.outer ? std::make_unique<DocState>(*other.outer) : nullptr),
      baseline(other.baseline),
      base(other.base),
      current_drawing(other.current_drawing) {}

BlockEdit& BlockEdit::operator=(const BlockEdit& other) {
    if (this != &other) *this = BlockEdit(other);
    return *this;
}

DocState::DocState() = default;
DocState::DocState(const DocState& other) = default;
DocState::DocState(DocState&& other) noexcept = default;
DocState& DocState::operator=(const DocState& other) = default;
DocState& DocState::operator=(DocState&& other) noexcept = default;
DocState::~DocState() = default;

DocState DocState::create(Environment& env, pd::Drawing drawing, std::string name,
                          std::optional<std::filesystem::path> path) {
    DocState doc;
    // Frontiers from the persisted counters of the drawing.
    doc.solid_ids = IdFrontier(drawing.solids.next_id);
    if (drawing.meshes.next_id != 0) doc.mesh_ids = IdFrontier(drawing.meshes.next_id);
    for (const auto& body : drawing.meshes.bodies) {
        const std::uint64_t next = body->geometry->next_element_id;
        if (next != 0) doc.mesh_element_ids.insert_or_assign(body->id, IdFrontier(next));
    }

    doc.drawing = make_shared_value<pd::Drawing>(std::move(drawing));

    // A pending local incoming file stored in the drawing resumes in the
    // runtime; an unreadable locator is left out.
    native_branch_continuity::Runtime runtime;
    if (auto pending = env.records().read_pending(*doc.drawing); pending && *pending) {
        runtime.local_incoming = native_branch_continuity::LocalIncoming{**pending};
    }
    doc.continuity = std::make_shared<Mutex<native_branch_continuity::Runtime>>(std::move(runtime));

    doc.revision = 1;
    doc.uid = env.next_uid();
    doc.name = std::move(name);
    doc.path = std::move(path);
    doc.space = pd::Space::model();
    doc.saved = doc.drawing;
    doc.issued_ids = std::make_shared<Mutex<std::set<std::string, std::less<>>>>();
    doc.committed = std::make_shared<Mutex<IdentifiedCommitted>>();
    return doc;
}

namespace {

std::uint64_t entity_count(const pd::Drawing& d) {
    std::uint64_t n = d.model.len();
    for (const auto& layout : d.layouts) n += layout.entities.len();
    return n;
}

bool is_dirty(const DocState& doc) {
    if (!doc.block_edit) return !ptr_eq(doc.drawing, doc.saved);
    const BlockEdit& be = *doc.block_edit;
    const bool outer_dirty = be.outer != nullptr && !ptr_eq(be.outer->drawing, doc.saved);
    return outer_dirty || !ptr_eq(doc.drawing, be.baseline);
}

}  // namespace

sj::Value summary_entry(const DocState& doc, std::size_t index, std::size_t active) {
    sj::Value v = sj::Value::object();
    v.set("index", static_cast<std::uint64_t>(index));
    v.set("title", doc.name);
    v.set("path", doc.path ? sj::Value(doc.path->string()) : sj::Value(nullptr));
    v.set("dirty", is_dirty(doc));
    v.set("entities", entity_count(*doc.drawing));
    v.set("solids", static_cast<std::uint64_t>(doc.drawing->solids.bodies.size()));
    v.set("active", index == active);
    v.set("revision", doc.revision);
    v.set("blockEditor", doc.block_edit ? sj::Value(doc.block_edit->name) : sj::Value(nullptr));
    return v;
}

}  // namespace plinwark_engine
