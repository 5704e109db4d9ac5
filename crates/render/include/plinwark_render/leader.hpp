#pragma once
// Leaders and multileaders: the arrowhead of a leader sized by its
// dimension style, and a multileader's lines, arrows, landing and content.

#include "plinwark_doc/dimstyle.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_render/arrow.hpp"
#include "plinwark_render/builder.hpp"
#include "plinwark_render/context.hpp"

namespace plinwark_render {

// The scale of leader arrowheads: the style's own scale when positive and
// finite, else the header's DIMSCALE when positive and finite, else 1.
// Without a style the default style stands in (scale 1).
[[nodiscard]] double leader_scale(const plinwark_doc::Drawing& d, const plinwark_doc::tables::DimStyle* style);

namespace leader {

// The arrowhead of a leader at its first vertex, in the leader's own
// coordinates; empty without an arrow or with fewer than two vertices.
[[nodiscard]] dim::ArrowGeom arrow(const plinwark_doc::Drawing& d, const plinwark_doc::entity::Leader& l);

// Draws the arrowhead of a leader (its path is stroked by the caller).
void draw_arrow(Builder& b, const Ctx& ctx, const plinwark_doc::entity::Leader& l, const Ink& ink, float lineweight);

// The points of each leader line of a multileader: its vertices and the
// landing point, fitted through a spline when asked and there are three or more.
[[nodiscard]] std::vector<std::vector<Vec2>> mleader_lines(const plinwark_doc::entity::MLeader& m);

// Draws a multileader: leader lines with filled arrows, the landing line
// and the text or block content.
void draw_mleader(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e, const plinwark_doc::entity::MLeader& m,
                  const Ink& ink, float lineweight);

}  // namespace leader

}  // namespace plinwark_render
