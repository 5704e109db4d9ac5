#pragma once
// The kernel's one fault: a broken precondition or refused input, carried
// back to the caller as a value with its user-facing text. Kernel entry
// points never abort and never throw across packages.

#include <expected>
#include <string>
#include <utility>

namespace brevane_core {

struct Fault {
    std::string text;

    const std::string& message() const { return text; }
    friend bool operator==(const Fault&, const Fault&) = default;
};

template <class T>
using Result = std::expected<T, Fault>;

inline std::unexpected<Fault> fault(std::string text) { return std::unexpected<Fault>(Fault{std::move(text)}); }

}  // namespace brevane_core
