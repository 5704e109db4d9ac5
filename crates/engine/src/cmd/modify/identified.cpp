// Copy and erase in identified drawings: the plain result is computed on a
// private copy, the lifecycle prepares its own, and the two must agree
// before the prepared drawing replaces the active one in one step.

#include <memory>

#include "cmd/modify/lifecycle.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;
using identity::LifecycleError;

namespace {

constexpr std::string_view IDENTIFIED_PREFIX = "TARKO_IDENTIFIED_2D_";

// The lifecycle of the drawing when it offers edits.
std::expected<std::unique_ptr<identity::Lifecycle>, LifecycleError> begin_edits(const Session& session,
                                                                                const pd::Drawing& drawing) {
    auto begun = session.environment().records().begin_lifecycle(drawing);
    if (!begun) return std::unexpected(begun.error());
    if (dynamic_cast<const EditLifecycle*>(begun->get()) == nullptr) {
        return std::unexpected(LifecycleError{"no such record", false});
    }
    return std::move(*begun);
}

}  // namespace

bool identified_claims(const pd::Drawing& drawing) {
    for (const auto& [entry, handle] : drawing.foreign->dictionary) {
        if (plinwark_support::unicode::ascii_upper(entry).starts_with(IDENTIFIED_PREFIX)) return true;
    }
    return false;
}

std::expected<std::vector<pd::Handle>, EngineError> identified_copy(Session& session,
                                                                    std::span<const pd::Handle> handles,
                                                                    const plinwark_geom::Mat3& m) {
    if (handles.empty()) return std::vector<pd::Handle>{};
    const pd::Drawing* current = session.drawing();
    if (current == nullptr) return std::unexpected(EngineError::no_document());
    auto begun = begin_edits(session, *current);
    if (!begun) return std::unexpected(bad("copy", begun.error().text()));
    const auto& life = static_cast<const EditLifecycle&>(**begun);
    auto expanded = life.expanded_handles(handles);
    if (!expanded) return std::unexpected(bad("copy", expanded.error().text()));
    auto state = session.state_mut();
    if (!state) return std::unexpected(state.error());
    auto issued = life.issued_ids();
    if (!issued) return std::unexpected(bad("copy", issued.error().text()));
    auto ids = (*state)->reserve_identified_ids(session.environment().records(), *issued, expanded->size());
    if (!ids) return std::unexpected(ids.error());

    pd::Drawing copy = *session.drawing();
    std::vector<CopiedRole> roles;
    for (std::size_t i = 0; i < expanded->size() && i < ids->size(); ++i) {
        const pd::Handle h = (*expanded)[i];
        const auto* source = copy.model.get(h);
        if (source == nullptr) return std::unexpected(bad("copy", "explicit source disappeared"));
        pd::Common common = (*source)->common;
        pd::entity::EntityKind kind = (*source)->kind;
        pd::entity::transform(kind, m);
        auto added = add_piece(copy, pd::Space::model(), std::move(common), std::move(kind));
        if (!added) return std::unexpected(added.error());
        roles.push_back(CopiedRole{(*ids)[i], h, *added});
    }
    auto prepared = life.copy(roles, m);
    if (!prepared) return std::unexpected(bad("copy", prepared.error().text()));
    if (!(prepared->model == copy.model) || prepared->handseed != copy.handseed) {
        return std::unexpected(bad("copy", "prepared copy differs from the actual explicit native command output"));
    }
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    **writable = std::move(*prepared);
    std::vector<pd::Handle> out;
    for (const CopiedRole& r : roles) out.push_back(r.created);
    return out;
}

std::expected<std::uint64_t, EngineError> identified_erase(Session& session, std::span<const pd::Handle> handles) {
    if (handles.empty()) return std::uint64_t{0};
    auto state = session.state_mut();
    if (!state) return std::unexpected(state.error());
    auto begun = begin_edits(session, *(*state)->drawing);
    if (!begun) return std::unexpected(bad("erase", begun.error().text()));
    const auto& life = static_cast<const EditLifecycle&>(**begun);
    auto expanded = life.expanded_handles(handles);
    if (!expanded) return std::unexpected(bad("erase", expanded.error().text()));
    auto blank_needed = life.needs_blank_after_erase(*expanded);
    if (!blank_needed) return std::unexpected(bad("erase", blank_needed.error().text()));
    auto issued = life.issued_ids();
    if (!issued) return std::unexpected(bad("erase", issued.error().text()));
    const auto& records = session.environment().records();
    std::optional<std::string> blank;
    if (*blank_needed) {
        auto ids = (*state)->reserve_identified_ids(records, *issued, 1);
        if (!ids) return std::unexpected(ids.error());
        if (!ids->empty()) blank = ids->back();
    }
    auto operation = (*state)->reserve_identified_operation_id(records, *issued);
    if (!operation) return std::unexpected(operation.error());

    pd::Drawing copy = *(*state)->drawing;
    std::vector<pd::Handle> removed;
    for (const pd::Handle h : *expanded) {
        if (copy.remove_entity(h)) removed.push_back(h);
    }
    auto prepared = life.erase(removed, blank, *operation);
    if (!prepared) return std::unexpected(bad("erase", prepared.error().text()));
    if (!(prepared->model == copy.model) || prepared->handseed != copy.handseed) {
        return std::unexpected(bad("erase", "prepared erase differs from the actual explicit native removals"));
    }
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    **writable = std::move(*prepared);
    session.set_selection({});
    return static_cast<std::uint64_t>(removed.size());
}

}  // namespace plinwark_engine::cmd::modify
