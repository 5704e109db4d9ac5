// libFuzzer entry point for the drawing's JSON reader (see README.md): the
// input as the JSON text of a whole drawing, as the native project stores
// it, read straight from the text and again through a parsed value tree.
//
// A failed read must come with a message of bounded length; a drawing read
// must write back to text that reads again into an equal drawing. Read under
// small bounds, it must either be refused or read the same drawing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_support/json.hpp"

namespace {

namespace json = plinwark_support::json;
using plinwark_doc::Drawing;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto from_text = json::from_text<Drawing>(text);
    if (!from_text) {
        check(!from_text.error().message().empty());
        // Outside input is quoted by a prefix only; the longest fixed part is
        // a list of expected member names.
        check(from_text.error().message().size() < 4096);
    } else {
        const auto again = json::from_text<Drawing>(json::to_text(*from_text));
        check(again.has_value() && *again == *from_text);
    }
    json::Limits limits;
    limits.max_string_bytes = 16;
    limits.max_values = 256;
    limits.max_total_bytes = 4096;
    const auto bounded = json::from_text<Drawing>(text, limits);
    if (bounded) {
        check(from_text.has_value() && *bounded == *from_text);
    } else {
        check(!bounded.error().message().empty());
    }
    if (const auto tree = json::parse(text)) {
        const auto from_tree = json::from_value<Drawing>(*tree);
        if (!from_tree) check(!from_tree.error().message().empty());
    }
    return 0;
}
