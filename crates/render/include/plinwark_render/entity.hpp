#pragma once
// Drawing one entity: the checks every entity goes through, property
// resolution, and the drawing of its kind. Kinds without a drawing of
// their own yet (dimensions without a block, tables, viewports) pass
// through and draw nothing.

#include "plinwark_render/builder.hpp"
#include "plinwark_render/context.hpp"

namespace plinwark_render {

// Block nesting deeper than this draws nothing.
inline constexpr std::uint64_t MAX_BLOCK_DEPTH = 16;
// Array rows and columns of a block reference beyond this are cut.
inline constexpr std::uint32_t MAX_ARRAY_SIDE = 10'000;

void entity(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e);
void entity_parts(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& e);

// A block reference: the block's entities once per array cell, then the
// reference's attributes.
void insert(Builder& b, const Ctx& ctx, const plinwark_doc::Entity& reference, const plinwark_doc::entity::Insert& ins,
            const Ink& ink);

// The placement of one array cell of a block reference.
[[nodiscard]] Mat3 insert_cell_matrix(const plinwark_doc::entity::Insert& ins, plinwark_geom::Vec3 base,
                                      std::uint32_t row, std::uint32_t col);

}  // namespace plinwark_render
