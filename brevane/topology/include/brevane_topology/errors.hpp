#pragma once
// The topology error kinds, numbered in this order, with their texts.

#include <cstdint>
#include <string>

#include "brevane_core/fault.hpp"

namespace brevane_topology::errors {

enum class Error : std::uint8_t {
    SameVertex,
    EmptyWire,
    NotClosedWire,
    NotSimpleWire,
    NotDisjointWires,
    EmptyShell,
    NotConnected,
    NotClosedShell,
    NotManifold,
};

// The display text.
std::string message(Error e);
// The kind's name.
std::string debug(Error e);
inline brevane_core::Fault to_fault(Error e) { return {message(e)}; }

}  // namespace brevane_topology::errors
