#include "brevane_topology/errors.hpp"

namespace brevane_topology::errors {

std::string message(Error e) {
    switch (e) {
        case Error::SameVertex:
            return "Two same vertices cannot construct an edge.";
        case Error::EmptyWire:
            return "This wire is empty.";
        case Error::NotClosedWire:
            return "This wire is not closed.";
        case Error::NotSimpleWire:
            return "This wire is not simple.";
        case Error::NotDisjointWires:
            return "Some wires has a shared vertex.";
        case Error::EmptyShell:
            return "This shell is empty.";
        case Error::NotConnected:
            return "This shell is not connected.";
        case Error::NotClosedShell:
            return "This shell is not oriented and closed.";
        case Error::NotManifold:
            return "This shell is not a manifold.";
    }
    return {};
}

std::string debug(Error e) {
    static constexpr const char* NAMES[] = {"SameVertex",    "EmptyWire",        "NotClosedWire",
                                            "NotSimpleWire", "NotDisjointWires", "EmptyShell",
                                            "NotConnected",  "NotClosedShell",   "NotManifold"};
    return NAMES[static_cast<std::size_t>(e)];
}

}  // namespace brevane_topology::errors
