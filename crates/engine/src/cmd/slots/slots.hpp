#pragma once
// The record lists of the command modules that are not part of the program
// yet. Each answers the module's records in table order; until a module
// exists its list is empty, and its source file names the records and the
// machines and run functions they will carry.

#include <vector>

#include "plinwark_engine/cmd/spec.hpp"

namespace plinwark_engine::cmd::tarko {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::tarko

namespace plinwark_engine::solid {
[[nodiscard]] std::vector<cmd::CommandSpec> specs();
}  // namespace plinwark_engine::solid

namespace plinwark_engine::mesh {
[[nodiscard]] std::vector<cmd::CommandSpec> specs();
}  // namespace plinwark_engine::mesh

namespace plinwark_engine::cmd::selecttools {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::selecttools

namespace plinwark_engine::cmd::sketch_outline {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::sketch_outline

namespace plinwark_engine::cmd::material_workspace {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::material_workspace

namespace plinwark_engine::cmd::part_materials {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::part_materials

namespace plinwark_engine::cmd::sketch_shapes {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::sketch_shapes

namespace plinwark_engine::cmd::photo_reference {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::photo_reference

namespace plinwark_engine::cmd::annotate {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::annotate

namespace plinwark_engine::cmd::mleader_edit {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::mleader_edit

namespace plinwark_engine::cmd::annoscale {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::annoscale

namespace plinwark_engine::cmd::hatch {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::hatch

namespace plinwark_engine::cmd::blocks {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::blocks

namespace plinwark_engine::cmd::array {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::array

namespace plinwark_engine::cmd::modify2 {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::modify2

namespace plinwark_engine::cmd::groups {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::groups

namespace plinwark_engine::cmd::gripcmds {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::gripcmds

namespace plinwark_engine::cmd::layer {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::layer

namespace plinwark_engine::cmd::layout {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::layout

namespace plinwark_engine::cmd::props {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::props

namespace plinwark_engine::cmd::utility {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::utility

namespace plinwark_engine::cmd::table {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::table

namespace plinwark_engine::cmd::constraints {
[[nodiscard]] std::vector<CommandSpec> specs();
}  // namespace plinwark_engine::cmd::constraints
