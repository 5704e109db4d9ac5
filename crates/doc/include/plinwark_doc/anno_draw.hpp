#pragma once
// Showing annotative entities at the drawing's current annotation scale.
//
// Texts, multiline texts, block references, dimensions, multileaders and
// hatches may list the annotation scales they support. The header variable
// CANNOSCALE names the current scale and ANNOALLVISIBLE decides whether an
// entity that does not support it is still shown. These functions decide
// whether and how such an entity is shown, and make the scaled copy used for
// display, extents, snapping and exploding.

#include <cstdint>
#include <optional>
#include <string_view>

#include "plinwark_doc/anno.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/entity.hpp"

namespace plinwark_doc {

// How an entity is shown at the current annotation scale.
struct AnnoDraw {
    enum class Kind : std::uint8_t {
        // Shown as stored (not annotative).
        Plain,
        // Shown as the copy anno::anno_scaled makes with `factor`.
        Scaled,
        // Not shown, and empty for extents.
        Hidden,
    };
    Kind kind = Kind::Plain;
    // The factor of a Scaled answer; 1.0 otherwise.
    double factor = 1.0;

    [[nodiscard]] static constexpr AnnoDraw plain() { return {Kind::Plain, 1.0}; }
    [[nodiscard]] static constexpr AnnoDraw scaled(double f) { return {Kind::Scaled, f}; }
    [[nodiscard]] static constexpr AnnoDraw hidden() { return {Kind::Hidden, 1.0}; }

    friend bool operator==(const AnnoDraw&, const AnnoDraw&) = default;
};

// The first scale of the drawing's list whose name equals `name` (trimmed
// of surrounding Unicode white space), ASCII case ignored; nullptr when none
// matches.
[[nodiscard]] const anno::AnnoScale* anno_scale(const Drawing& d, std::string_view name);

// The current annotation scale: the first listed scale named by CANNOSCALE
// (a text, trimmed; "1:1" when the variable is missing or not a text), ASCII
// case ignored, when its units give a valid factor. Otherwise "1:1" with
// units 1 and 1. Never fails.
[[nodiscard]] anno::AnnoScale current_anno_scale(const Drawing& d);

// Whether a new entity of this kind is made annotative because of the text,
// dimension or multileader style, the block it uses, or (for hatches) the
// HPANNOTATIVE setting.
[[nodiscard]] bool annotative_by_style(const Drawing& d, const entity::EntityKind& kind);

// How the entity is shown at the drawing's current annotation scale.
[[nodiscard]] AnnoDraw anno_draw(const Drawing& d, const entity::Entity& e);

namespace anno {

// A copy of the entity with its annotation sizes scaled by `factor` (1.0
// when the factor is not positive and finite). The entity is not changed.
[[nodiscard]] entity::Entity anno_scaled(const entity::Entity& e, double factor);

// Turns the entity's annotative state on (an annotative kind with no scales
// gets exactly `scale`) or off (the scale list is emptied).
void set_annotative(entity::Entity& e, bool on, const AnnoScale& scale);

}  // namespace anno

}  // namespace plinwark_doc
