#pragma once
// The drawing-wide records the program keeps in XRECORDs of the root
// dictionary, both directions: the builders that give the writer the JSON
// chunks of the constraint, layer-state, plot-style and annotation records
// (nothing when there is nothing to store), and the steps of the OBJECTS
// reader that put an accepted record's content back into the drawing.
//
// A record that is missing, too long, not JSON of its shape, of another
// version or over its list limit is ignored as a whole; nothing is reported.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plinwark_doc/drawing.hpp"

namespace plinwark_io::dxf_ext {

// Names of the records in the root dictionary.
inline constexpr std::string_view MLEADERSTYLE_RECORD = "PLINWARK_MLEADERSTYLE";
inline constexpr std::string_view CONSTRAINTS_RECORD = "PLINWARK_CONSTRAINTS";
inline constexpr std::string_view LAYERSTATES_RECORD = "PLINWARK_LAYERSTATES";
inline constexpr std::string_view PLOTSTYLES_RECORD = "PLINWARK_PLOTSTYLES";
inline constexpr std::string_view ANNOTATION_RECORD = "PLINWARK_ANNOTATION";

// List limits of the records read back.
inline constexpr std::size_t MAX_CONSTRAINTS = 1'000'000;
inline constexpr std::size_t MAX_ANNO_BLOCKS = 1'000'000;
inline constexpr std::size_t MAX_ANNO_OBJECTS = 1'000'000;
inline constexpr std::size_t MAX_LAYER_STATES = 100'000;
inline constexpr std::size_t MAX_PLOT_STYLE_TABLES = 1'000;
// Scales one entity takes from the annotation record.
inline constexpr std::size_t MAX_ENTITY_SCALES = 1'000;
// Bytes below which a current annotation scale name is taken.
inline constexpr std::size_t MAX_CANNOSCALE_BYTES = 256;

// ------------------------------------------------------------- builders

[[nodiscard]] std::optional<std::vector<std::string>> constraint_chunks(
    const std::vector<plinwark_doc::constraint::Constraint>& constraints,
    const plinwark_doc::constraint::Parametric& parametric);
[[nodiscard]] std::optional<std::vector<std::string>> layer_state_chunks(
    const std::vector<plinwark_doc::tables::LayerState>& states);
[[nodiscard]] std::optional<std::vector<std::string>> plot_style_chunks(
    const std::vector<plinwark_doc::plotstyle::PlotStyleTable>& tables);
[[nodiscard]] std::optional<std::vector<std::string>> anno_chunks(const plinwark_doc::Drawing& drawing);

// --------------------------------------------------------------- readers
// Each takes the record's joined text (none when the file has no record).

// CMLEADERSTYLE from a text that is not blank, kept as stored.
void apply_mleader_style(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing);
void apply_constraints(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing);
void apply_annotation(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing);
void apply_layer_states(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing);
void apply_plot_styles(const std::optional<std::string>& text, plinwark_doc::Drawing& drawing);

}  // namespace plinwark_io::dxf_ext
