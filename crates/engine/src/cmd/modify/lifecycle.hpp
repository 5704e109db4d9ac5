#pragma once
// Copying and erasing in an identified (web-linked) drawing go through the
// identity lifecycle, which must retire or issue identities while producing
// exactly the drawing a plain copy or removal produces.
//
// The lifecycle the record access begins offers these edits when it is an
// EditLifecycle; any other lifecycle keeps no record of edits, and copy and
// erase in an identified drawing answer "no such record".

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/error.hpp"
#include "plinwark_engine/sketch.hpp"
#include "plinwark_geom/mat.hpp"

namespace plinwark_engine::cmd::modify {

// One copied object: the identity reserved for the copy, its source and
// the copy's handle.
struct CopiedRole {
    std::string identity;
    plinwark_doc::Handle source;
    plinwark_doc::Handle created;

    friend bool operator==(const CopiedRole&, const CopiedRole&) = default;
};

class EditLifecycle : public identity::Lifecycle {
public:
    // The handles widened to whole identified objects (a profile with its
    // inner loops, groups, photos).
    [[nodiscard]] virtual std::expected<std::vector<plinwark_doc::Handle>, identity::LifecycleError> expanded_handles(
        std::span<const plinwark_doc::Handle> handles) const = 0;
    // The drawing the copy must produce.
    [[nodiscard]] virtual std::expected<plinwark_doc::Drawing, identity::LifecycleError> copy(
        const std::vector<CopiedRole>& roles, const plinwark_geom::Mat3& m) const = 0;
    // Whether erasing these objects leaves a blank profile in their place.
    [[nodiscard]] virtual std::expected<bool, identity::LifecycleError> needs_blank_after_erase(
        std::span<const plinwark_doc::Handle> handles) const = 0;
    // The drawing with the removed objects' identities retired.
    [[nodiscard]] virtual std::expected<plinwark_doc::Drawing, identity::LifecycleError> erase(
        const std::vector<plinwark_doc::Handle>& removed, const std::optional<std::string>& blank,
        const std::string& operation) const = 0;
};

// Whether the drawing holds an identified 2D record: a dictionary entry whose
// name, upper-cased, starts with "TARKO_IDENTIFIED_2D_".
[[nodiscard]] bool identified_claims(const plinwark_doc::Drawing& drawing);

}  // namespace plinwark_engine::cmd::modify

namespace plinwark_engine {
class Session;
}

namespace plinwark_engine::cmd::modify {

// Copies in an identified drawing through its lifecycle; the new handles.
std::expected<std::vector<plinwark_doc::Handle>, EngineError> identified_copy(
    Session& session, std::span<const plinwark_doc::Handle> handles, const plinwark_geom::Mat3& m);
// Erases in an identified drawing through its lifecycle; the number removed.
std::expected<std::uint64_t, EngineError> identified_erase(Session& session,
                                                           std::span<const plinwark_doc::Handle> handles);

}  // namespace plinwark_engine::cmd::modify
