// The writers and readers of the solid records other than the feature,
// compiled once for every sink and reader.
#include "json/describe.hpp"

namespace plinwark_support::json {

template struct SolidCompiled<plinwark_solid::Model>;
template struct SolidCompiled<plinwark_solid::Body>;
template struct SolidCompiled<plinwark_solid::Primitive>;
template struct SolidCompiled<plinwark_solid::RectLoft>;
template struct SolidCompiled<plinwark_solid::Profile>;
template struct SolidCompiled<plinwark_solid::ProfileLoop>;
template struct SolidCompiled<plinwark_solid::ProfileSpan>;
template struct SolidCompiled<plinwark_solid::CubicSpan>;
template struct SolidCompiled<plinwark_solid::Pocket>;
template struct SolidCompiled<plinwark_solid::Swedge>;
template struct SolidCompiled<plinwark_solid::KnifeHole>;
template struct SolidCompiled<plinwark_solid::HoleKind>;
template struct SolidCompiled<plinwark_solid::HoleDepth>;
template struct SolidCompiled<plinwark_solid::RecipeEdgeBreak>;
template struct SolidCompiled<plinwark_solid::KnifeHolesRecipe>;
template struct SolidCompiled<plinwark_solid::SwedgeRecipe>;
template struct SolidCompiled<plinwark_solid::GrindDrive>;
template struct SolidCompiled<plinwark_solid::GrindSpec>;
template struct SolidCompiled<plinwark_solid::GrindRecipe>;
template struct SolidCompiled<plinwark_solid::JimpingRow>;
template struct SolidCompiled<plinwark_solid::JimpingRecipe>;
template struct SolidCompiled<plinwark_solid::MillingCut>;
template struct SolidCompiled<plinwark_solid::MillingPatternRecipe>;
template struct SolidCompiled<plinwark_solid::Placement>;
template struct SolidCompiled<plinwark_solid::PartMaterial>;
template struct SolidCompiled<plinwark_solid::StackRecipe>;
template struct SolidCompiled<plinwark_solid::stack::StackCard>;
template struct SolidCompiled<plinwark_solid::stack::CardOp>;

}  // namespace plinwark_support::json
