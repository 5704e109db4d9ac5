#pragma once
// The steps of the OBJECTS reader that finish the annotation entities once
// every section has been read: the table styles of tables another program
// wrote, the multileader styles and the style names and block attributes of
// multileaders, the associations of dimensions from DIMASSOC objects, and
// the picture definitions of raster images.
//
// Nothing here fails or reports: a reference that cannot be resolved leaves
// the entity as the entity reader made it.

#include <span>

#include "dxf_objects.hpp"
#include "dxf_stream.hpp"
#include "dxf_tables.hpp"
#include "plinwark_doc/drawing.hpp"

namespace plinwark_io::dxf_anno_objects {

// Point references of one DIMASSOC object looked at.
inline constexpr std::size_t MAX_POINT_REFS = 8;

// Runs the steps in order: pending tables (after the table styles have been
// read), multileader styles, pending multileaders, dimension associations,
// then the images. `objects` needs its dictionary entries, multileader
// styles and DIMASSOC records; `sections` are the file's OBJECTS sections.
void apply(const dxf_stream::Found& found, const dxf_objects::Objects& objects,
           const dxf_tables::HandleNames& style_names, std::span<const plinwark_dxf::SectionView> sections,
           plinwark_doc::Drawing& drawing);

// The steps one by one, as `apply` runs them.
void apply_pending_tables(const dxf_stream::Found& found, const dxf_objects::Objects& objects,
                          plinwark_doc::Drawing& drawing);
void apply_mleader_styles(const dxf_objects::Objects& objects, const dxf_tables::HandleNames& style_names,
                          plinwark_doc::Drawing& drawing);
void apply_pending_mleaders(const dxf_stream::Found& found, const dxf_objects::Objects& objects,
                            plinwark_doc::Drawing& drawing);
void apply_dim_assocs(const dxf_objects::Objects& objects, plinwark_doc::Drawing& drawing);
void apply_images(const dxf_stream::Found& found, std::span<const plinwark_dxf::SectionView> sections,
                  plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::dxf_anno_objects
