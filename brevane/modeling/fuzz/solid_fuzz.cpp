// libFuzzer entry point for stored exact solids (see README.md): the input
// is the JSON of a compressed solid, as the project file carries it under
// "solid". A failed read or rebuild must come with a message or an error
// kind; a solid rebuilt must compress to JSON that reads and rebuilds again
// to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "brevane_modeling/stored_solid.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace json = plinwark_support::json;
namespace ss = brevane_modeling::stored_solid;
namespace tc = brevane_topology::compress;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto tree = json::parse_buffered(text);
    if (!tree) return 0;
    auto read = ss::from_json(*tree);
    if (!read) {
        check(!read.error().message().empty());
        return 0;
    }
    auto solid = tc::extract(std::move(*read));
    if (!solid) {
        check(!solid.error().message().empty());
        return 0;
    }
    if (!*solid) return 0;
    const std::string once = json::print(ss::to_json(tc::compress(**solid)));
    auto again = ss::from_json(*json::parse(once));
    check(again.has_value());
    auto rebuilt = tc::extract(std::move(*again));
    check(rebuilt.has_value() && rebuilt->has_value());
    check(json::print(ss::to_json(tc::compress(**rebuilt))) == once);
    return 0;
}
