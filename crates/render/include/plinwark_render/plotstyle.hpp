#pragma once
// The plot styler: what a plot style table does to each drawn item's
// colour, lineweight, linetype and pen. Built once per build from the
// table that applies, read-only afterwards and shared by the build's
// workers.

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/plotstyle.hpp"
#include "plinwark_render/context.hpp"
#include "plinwark_render/display_list.hpp"

namespace plinwark_render::plotstyle {

// What a style does to an item's linetype.
struct KeepLinetype {
    friend bool operator==(const KeepLinetype&, const KeepLinetype&) = default;
};
struct SolidLinetype {
    friend bool operator==(const SolidLinetype&, const SolidLinetype&) = default;
};
// A linetype with a non-empty pattern, owned by the styler.
using StyleLinetype = std::variant<KeepLinetype, SolidLinetype, plinwark_doc::tables::Linetype>;

struct Styler {
    std::shared_ptr<const plinwark_doc::plotstyle::PlotStyleTable> table;
    // One per style, in table order.
    std::vector<StyleLinetype> linetypes;

    [[nodiscard]] static Styler make(const plinwark_doc::Drawing& d,
                                     std::shared_ptr<const plinwark_doc::plotstyle::PlotStyleTable> table);

    // The index of the named style of an entity; none for a colour-dependent
    // table.
    [[nodiscard]] std::optional<std::size_t> named_index(const Ctx& ctx,
                                                         const plinwark_doc::entity::Common& common) const;
    // The style that governs an item of this ink, or none.
    [[nodiscard]] const plinwark_doc::plotstyle::PlotStyle* style_of(const Ink& ink,
                                                                     std::optional<std::size_t> index) const;
    [[nodiscard]] PenStyle pen(const Ink& ink, std::optional<std::size_t> index) const;
    // The styled ink and lineweight (millimetres).
    [[nodiscard]] std::pair<Ink, float> apply(const Ink& ink, std::optional<std::size_t> index, bool show_lineweights,
                                              float lineweight_mm) const;
    // None keeps the item's linetype.
    [[nodiscard]] std::optional<StyleLinetype> linetype(const Ink& ink, std::optional<std::size_t> index) const;
    // The same answer without the copy (null for none).
    [[nodiscard]] const StyleLinetype* linetype_ref(const Ink& ink, std::optional<std::size_t> index) const;
};

// The palette index 1-255 nearest to the colour (sum of squared channel
// differences, the lowest index on a tie).
[[nodiscard]] std::uint8_t nearest_index(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace plinwark_render::plotstyle
