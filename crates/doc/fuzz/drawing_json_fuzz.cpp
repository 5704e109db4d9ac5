// libFuzzer entry point for the drawing's JSON reader (see README.md): the
// input as the JSON text of a whole drawing, as the native project stores
// it, read straight from the text and again through a parsed value tree.
//
// A failed read must come with a message; a drawing read must write back to
// text that reads again into an equal drawing.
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
    } else {
        const auto again = json::from_text<Drawing>(json::to_text(*from_text));
        check(again.has_value() && *again == *from_text);
    }
    if (const auto tree = json::parse(text)) {
        const auto from_tree = json::from_value<Drawing>(*tree);
        if (!from_tree) check(!from_tree.error().message().empty());
    }
    return 0;
}
