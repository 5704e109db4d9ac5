// libFuzzer entry point for the exact-cut history reader (see README.md):
// the input as the JSON text of a stored history, read by the bounded
// record reader and then parsed whole.
//
// The bounded reader must keep to its budget (at most 32,768 values, 16
// levels); a history it accepts must validate and write back to a text
// that parses to the same history.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plinwark_io/exact_cut/record.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace rec = plinwark_io::exact_cut::record;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    rec::Usage usage;
    const auto tree = rec::read_nodes(text, usage);
    if (tree) check(usage.nodes <= rec::MAX_NODES && usage.deepest <= rec::MAX_DEPTH);
    const auto history = rec::parse_json_history(text);
    if (!history) {
        check(history.error().text().starts_with(rec::PREFIX));
        return 0;
    }
    check(history->first.validate().has_value());
    const auto again = rec::parse_json_history(rec::to_json(history->first));
    check(again && again->first == history->first);
    return 0;
}
