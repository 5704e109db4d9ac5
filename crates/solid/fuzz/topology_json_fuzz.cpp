// libFuzzer entry point for the stored-topology limits (see README.md): the
// input as JSON text, parsed into a value tree and handed to the topology
// check, and each object in it to the control-geometry check.
//
// A parse or check that fails must come with a message; nothing may crash,
// hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "plinwark_solid/storage.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace json = plinwark_support::json;
using json::Value;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto tree = json::parse(text);
    if (!tree) {
        check(!tree.error().message().empty());
        return 0;
    }
    const auto verdict = plinwark_solid::validate_topology(*tree);
    if (!verdict) check(!verdict.error().message().empty());
    // The same value as a topology's solid, so that the walk always runs.
    Value wrapped = Value::object();
    wrapped.set("schema", Value(1));
    wrapped.set("kernel", Value("brevane-0.4.1"));
    wrapped.set("solid", *tree);
    const auto inner = plinwark_solid::validate_topology(wrapped);
    if (!inner) check(!inner.error().message().empty());
    if (tree->is_array()) {
        const auto direct = plinwark_solid::validate_control_geometry_kind(*tree, nullptr, &*tree, size % 2 == 0);
        if (!direct) check(!direct.error().message().empty());
    }
    return 0;
}
