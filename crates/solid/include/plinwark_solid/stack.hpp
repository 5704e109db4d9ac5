#pragma once
// The operations stack: the recipe of a flat knife part made as a plate and
// then worked by a fixed sequence of cards (Thickness, Holes, Edge break),
// and the rules that check, derive and edit it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plinwark_solid/error.hpp"
#include "plinwark_solid/profile.hpp"
#include "plinwark_solid/recipes.hpp"

namespace plinwark_solid {

struct Body;

namespace stack {

enum class BreakStyle : std::uint8_t { Chamfer, Round };

// The plate: the outline extruded upward from the stack's z_mm.
struct Thickness {
    double thickness_mm = 0.0;
    friend bool operator==(const Thickness&, const Thickness&) = default;
};

struct Holes {
    double min_wall_mm = 0.0;
    std::vector<KnifeHole> holes;
    friend bool operator==(const Holes&, const Holes&) = default;
};

struct EdgeBreak {
    BreakStyle style = BreakStyle::Chamfer;
    double size_mm = 0.0;
    bool top = false;
    bool bottom = false;
    // The break follows the cut-outs' outlines too.
    bool cutouts = false;
    friend bool operator==(const EdgeBreak&, const EdgeBreak&) = default;
};

// Variant order: Thickness 0, Holes 1, EdgeBreak 2.
using CardOp = std::variant<Thickness, Holes, EdgeBreak>;

struct StackCard {
    // A canonical lowercase UUID, unique within the stack.
    std::string card_id;
    bool enabled = true;
    CardOp op;
    friend bool operator==(const StackCard&, const StackCard&) = default;
};

// The six kinds of card the panel knows, in their fixed order.
enum class CardKind : std::uint8_t { Thickness, Holes, Grind, Swedge, EdgeBreak, Jimping };

std::string_view key(CardKind kind);
std::string_view label(CardKind kind);
// Exact, case-sensitive match of a key.
std::optional<CardKind> card_kind_from_key(std::string_view key);
CardKind kind_of(const CardOp& op);

// The edge-break setting of one loop, as the builder receives it.
struct LoopBreak {
    std::optional<BreakStyle> top;
    double top_size_mm = 0.0;
    std::optional<BreakStyle> bottom;
    double bottom_size_mm = 0.0;
    friend bool operator==(const LoopBreak&, const LoopBreak&) = default;
};

struct StackRecipe {
    std::uint8_t version = 1;
    Profile outline;
    double z_mm = 0.0;
    std::vector<StackCard> cards;
    friend bool operator==(const StackRecipe&, const StackRecipe&) = default;

    // The position of the first card of `kind`.
    std::optional<std::size_t> position(CardKind kind) const;
    // Inserts a card of a kind the stack lacks at its place in the fixed
    // order; refuses a kind already present and leaves the stack unchanged.
    Check insert(StackCard card);
    // The edge-break settings of each loop (outline first, then the
    // cut-outs) from the first switched-on Edge break card; none without one.
    std::optional<std::vector<LoopBreak>> active_edge_break() const;
};

struct CardStatus {
    enum class Kind : std::uint8_t { Ok, Off, Refused };
    Kind kind = Kind::Ok;
    // The reason of a refused card.
    std::string reason;
    friend bool operator==(const CardStatus&, const CardStatus&) = default;
};

// 36 bytes, hyphens at 8, 13, 18 and 23, lowercase hexadecimal elsewhere,
// not all zeros.
bool canonical_uuid(std::string_view text);
// The structural check every stored or edited stack passes.
Check check_structure(const StackRecipe& stack);
// One status per card, or the refusal of check_structure.
SolidResult<std::vector<CardStatus>> card_statuses(const StackRecipe& stack);
// The stack passes when no card is refused; otherwise "{label}: {reason}"
// of the first refused card.
Check validate_recipe(const StackRecipe& stack);
// The stack of a box, an upward extrusion, a knife-holes recipe or a stored
// stack; card identities derive from the body's id.
std::optional<StackRecipe> implied_stack(const Body& body);
// Why a card of `kind` cannot be moved.
std::string move_refusal(CardKind kind);
// Width and depth of a counter-clockwise axis-aligned rectangle starting at
// its lower-left corner, without cut-outs.
std::optional<std::pair<double, double>> rectangle_dimensions(const Profile& profile);
// Moves the right and far sides of such a rectangle; the profile changes
// only on success.
Check resize_rectangle(Profile& profile, double width, double depth);

// The card identity derived from a body id for an ordinal.
std::string derived_identity(std::uint64_t body_id, std::uint32_t ordinal);

}  // namespace stack

using stack::StackRecipe;

}  // namespace plinwark_solid
