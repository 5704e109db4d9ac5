#pragma once
// What sketch and text tools hand to the session, and the identity
// lifecycle that web-linked drawings add their objects through.
//
// A sketch element is a shape with a role: the session adds it as a plain
// entity to an ordinary drawing, hands it to the material workspace of a
// drawing that holds one, and in a web-linked (identified) drawing gives it
// a fresh web identity through the lifecycle, checking that the lifecycle
// produced exactly the objects the tool drew.
//
// The lifecycle itself belongs to the exchange format of the companion
// service; the session reaches it through the record access of its
// environment (record_access.hpp), whose default answers that identified
// drawings are not supported by this build.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"

namespace plinwark_engine {

// The role of one sketch element. Closed shapes, open strokes and ellipse
// approximations carry nothing the session inspects; a ring hole names the
// index (in the same list) of its outer element.
struct SketchRole {
    enum class Kind : std::uint8_t {
        // Closed shapes: circles, rectangles, closed pen strokes, ring outers.
        Profile = 0,
        Ellipse = 1,
        // Open pen strokes and outlines.
        Stroke = 2,
        RingHole = 3,
    };
    Kind kind = Kind::Profile;
    // The outer element of a ring hole.
    std::size_t outer = 0;

    [[nodiscard]] static SketchRole profile() { return {Kind::Profile, 0}; }
    [[nodiscard]] static SketchRole stroke() { return {Kind::Stroke, 0}; }
    [[nodiscard]] static SketchRole ring_hole(std::size_t outer) { return {Kind::RingHole, outer}; }

    friend bool operator==(const SketchRole&, const SketchRole&) = default;
};

// One shape a sketch tool adds, with its role and role name ("Circle",
// "Pen", "Ring", "Ring hole", ...).
struct SketchElement {
    plinwark_doc::EntityKind kind;
    SketchRole role;
    std::string name;
};

namespace identity {

// A failure of the lifecycle: its message, or a file type it does not
// handle.
struct LifecycleError {
    std::string message;
    // Set for the second form: `message` is then the file type.
    bool unsupported_type = false;

    // The text shown to the user.
    [[nodiscard]] std::string text() const;
};

// One element the lifecycle creates: its reserved identity, role name,
// shape and role (a ring hole also names its outer's identity).
struct CreatedRole {
    std::string identity;
    std::string name;
    plinwark_doc::EntityKind kind;
    SketchRole role;
    std::optional<std::string> outer_identity;
};

// The identity-keeping lifecycle of one identified drawing, begun for one
// creation.
class Lifecycle {
public:
    virtual ~Lifecycle() = default;

    // The identities issued so far.
    [[nodiscard]] virtual std::expected<std::vector<std::string>, LifecycleError> issued_ids() const = 0;
    // The checked current layer a new text goes on.
    [[nodiscard]] virtual std::expected<std::string, LifecycleError> text_creation(
        const plinwark_doc::entity::Text& text) const = 0;
    // The drawing with the text added under the handle and identity.
    [[nodiscard]] virtual std::expected<plinwark_doc::Drawing, LifecycleError> create_text(
        const plinwark_doc::entity::Text& text, plinwark_doc::Handle handle, const std::string& identity) const = 0;
    // The layer of new sketch elements: 0 primary, 1 ring hole.
    [[nodiscard]] virtual std::expected<std::string, LifecycleError> creation_layer(int role_index) const = 0;
    // The drawing with the elements added.
    [[nodiscard]] virtual std::expected<plinwark_doc::Drawing, LifecycleError> create(
        const std::vector<CreatedRole>& roles) const = 0;

protected:
    Lifecycle() = default;
    Lifecycle(const Lifecycle&) = default;
    Lifecycle& operator=(const Lifecycle&) = default;
};

}  // namespace identity

}  // namespace plinwark_engine
