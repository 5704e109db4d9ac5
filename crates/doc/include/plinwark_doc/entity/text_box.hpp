#pragma once
// Estimated boxes of texts, multiline texts and attributes.
//
// Extents are computed many times over (zoom, selection, the spatial index)
// and must not load fonts, so a text is measured from its record alone: a
// fixed width per character (0.9 of the height, times the width factor), a
// fixed line pitch for multiline text (1.66 of the height), placed by the
// alignment or attachment point and turned by the rotation. No style, font
// or inline formatting code is interpreted.

#include <cstddef>
#include <string_view>

#include "plinwark_doc/entity/text.hpp"
#include "plinwark_geom/bounds.hpp"

namespace plinwark_doc::entity {

// Whether a text shows nothing: after "\~" (the non-breaking space code) is
// read as a space, it is empty or only Unicode white space. Other codes are
// not removed, so "\P" or "{}" is not blank.
[[nodiscard]] bool blank(std::string_view text);

// The number of Unicode scalar values of UTF-8 text (not its byte length).
[[nodiscard]] std::size_t char_count(std::string_view text);

// The box of a single-line text of `n` characters (taken as at least one).
// Left-baseline, aligned and fitted texts hang from `insert`; the others
// from `alignPt` when present. An aligned or fitted text is measured with
// the width its characters give, not the distance between its points.
[[nodiscard]] plinwark_geom::Bounds2 text_box(const Text& text, std::size_t n);

// The box of a multiline text: one line per "\P" piece of its contents, as
// wide as its width when positive (columns included) or as its longest
// line, placed by its attachment point.
[[nodiscard]] plinwark_geom::Bounds2 mtext_box(const MText& mtext);

}  // namespace plinwark_doc::entity
