#include "plinwark_engine/record_access.hpp"

namespace plinwark_engine::record_access {

namespace pd = plinwark_doc;
namespace nbc = native_branch_continuity;

bool is_identified(const pd::Drawing& drawing) {
    for (const auto& [entry, handle] : drawing.foreign->dictionary) {
        if (entry == IDENTIFIED_2D_ENTRY) return true;
    }
    return false;
}

// The defaults: no such record is ever present in a drawing, so nothing is
// read, and the writers (only reached for a record that was read) refuse.

std::expected<std::optional<IdentifiedRecord>, std::string> RecordAccess::read_identified(const pd::Drawing&,
                                                                                          std::uint64_t) const {
    return std::optional<IdentifiedRecord>{};
}

std::expected<pd::Drawing, std::string> RecordAccess::extend_issued(const pd::Drawing&, const IssuedIds&) const {
    return std::unexpected(std::string("identified 2D records are not supported by this build"));
}

std::expected<IssuedIds, std::string> RecordAccess::union_issued(const IssuedIds& a, const IssuedIds& b) const {
    IssuedIds out = a;
    out.ids.insert(b.ids.begin(), b.ids.end());
    return out;
}

std::expected<std::unique_ptr<identity::Lifecycle>, identity::LifecycleError> RecordAccess::begin_lifecycle(
    const pd::Drawing&) const {
    return std::unexpected(identity::LifecycleError{"identified drawings are not supported by this build", false});
}

bool RecordAccess::material_claims(const pd::Drawing&) const { return false; }

std::expected<std::pair<pd::Drawing, std::vector<pd::Handle>>, std::string> RecordAccess::create_material_roles(
    const pd::Drawing&, const std::vector<SketchElement>&, const pd::Common&) const {
    return std::unexpected(std::string("material workspaces are not supported by this build"));
}

std::expected<std::optional<pd::Drawing>, std::string> RecordAccess::retain_material_history(const pd::Drawing&,
                                                                                             const pd::Drawing&) const {
    return std::optional<pd::Drawing>{};
}

std::expected<std::optional<nbc::LocalIncomingLocator>, std::string> RecordAccess::read_pending(
    const pd::Drawing&) const {
    return std::optional<nbc::LocalIncomingLocator>{};
}

std::expected<pd::Drawing, std::string> RecordAccess::write_pending(const pd::Drawing&,
                                                                    const nbc::LocalIncomingLocator&) const {
    return std::unexpected(std::string("branch continuity records are not supported by this build"));
}

std::expected<std::optional<nbc::Record>, std::string> RecordAccess::read_continuity(const pd::Drawing&) const {
    return std::optional<nbc::Record>{};
}

std::expected<pd::Drawing, std::string> RecordAccess::install_continuity(const pd::Drawing&, const nbc::Record&) const {
    return std::unexpected(std::string("branch continuity records are not supported by this build"));
}

const RecordAccess& RecordAccess::none() {
    static const RecordAccess access;
    return access;
}

}  // namespace plinwark_engine::record_access
