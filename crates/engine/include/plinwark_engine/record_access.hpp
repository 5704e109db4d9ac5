#pragma once
// What the document state asks of records other parts of the program keep
// inside a drawing: the identified 2D record of a web-linked drawing, the
// material workspace history and the stored branch-continuity markers.
//
// All of it goes through a RecordAccess that the session's environment
// holds. The base class knows none of these records and answers
// accordingly (no record, nothing to carry over), so a drawing holds no such
// record until the code that writes them installs its own RecordAccess at
// start-up.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/continuity.hpp"
#include "plinwark_engine/sketch.hpp"

namespace plinwark_engine::record_access {

// The name of the dictionary entry that makes a drawing identified.
inline constexpr std::string_view IDENTIFIED_2D_ENTRY = "TARKO_IDENTIFIED_2D_V2";

// True when the drawing's preserved dictionary has an entry of exactly that
// name.
[[nodiscard]] bool is_identified(const plinwark_doc::Drawing& drawing);

// The identified lifecycle ids issued for a web workspace.
struct IssuedIds {
    std::set<std::string, std::less<>> ids;

    [[nodiscard]] bool contains(std::string_view id) const { return ids.contains(id); }
    friend bool operator==(const IssuedIds&, const IssuedIds&) = default;
};

// A validated identified 2D record, with what the frontier needs of it.
struct IdentifiedRecord {
    std::uint32_t version = 2;
    // The full issued union, when the record carries it.
    std::optional<IssuedIds> issued;
    // The SHA-256 of the immutable domain (lower-case hexadecimal), or the
    // message of the failure to compute it.
    std::expected<std::string, std::string> domain_sha256;
};

class RecordAccess {
public:
    virtual ~RecordAccess() = default;

    // The access that knows no record.
    [[nodiscard]] static const RecordAccess& none();

    // ---- identified 2D record
    // The validated record read within the usage budget; nothing when the
    // drawing holds none.
    [[nodiscard]] virtual std::expected<std::optional<IdentifiedRecord>, std::string> read_identified(
        const plinwark_doc::Drawing& drawing, std::uint64_t usage_budget) const;
    // The drawing whose record's issued union also holds `ids`.
    [[nodiscard]] virtual std::expected<plinwark_doc::Drawing, std::string> extend_issued(
        const plinwark_doc::Drawing& drawing, const IssuedIds& ids) const;
    // The union of two issued sets.
    [[nodiscard]] virtual std::expected<IssuedIds, std::string> union_issued(const IssuedIds& a,
                                                                             const IssuedIds& b) const;

    // The identity lifecycle of an identified drawing, begun for one
    // creation; the default answers that identified drawings are not
    // supported by this build.
    [[nodiscard]] virtual std::expected<std::unique_ptr<identity::Lifecycle>, identity::LifecycleError> begin_lifecycle(
        const plinwark_doc::Drawing& drawing) const;

    // ---- material workspace
    [[nodiscard]] virtual bool material_claims(const plinwark_doc::Drawing& drawing) const;
    // The drawing with the sketch elements added as the workspace's own role
    // records (with `current` as the properties of new objects), and their
    // handles in element order.
    [[nodiscard]] virtual std::expected<std::pair<plinwark_doc::Drawing, std::vector<plinwark_doc::Handle>>,
                                        std::string>
    create_material_roles(const plinwark_doc::Drawing& drawing, const std::vector<SketchElement>& elements,
                          const plinwark_doc::Common& current) const;
    // The target with the current drawing's material snapshot history kept;
    // nothing when the target already carries it unchanged.
    [[nodiscard]] virtual std::expected<std::optional<plinwark_doc::Drawing>, std::string> retain_material_history(
        const plinwark_doc::Drawing& current, const plinwark_doc::Drawing& target) const;

    // ---- stored branch-continuity markers
    [[nodiscard]] virtual std::expected<std::optional<native_branch_continuity::LocalIncomingLocator>, std::string>
    read_pending(const plinwark_doc::Drawing& drawing) const;
    [[nodiscard]] virtual std::expected<plinwark_doc::Drawing, std::string> write_pending(
        const plinwark_doc::Drawing& drawing, const native_branch_continuity::LocalIncomingLocator& locator) const;
    [[nodiscard]] virtual std::expected<std::optional<native_branch_continuity::Record>, std::string> read_continuity(
        const plinwark_doc::Drawing& drawing) const;
    [[nodiscard]] virtual std::expected<plinwark_doc::Drawing, std::string> install_continuity(
        const plinwark_doc::Drawing& drawing, const native_branch_continuity::Record& record) const;
};

}  // namespace plinwark_engine::record_access
