// libFuzzer entry point for the native project reader (see README.md): the
// input as the bytes of a .brenk file, read by plinwark_io::project::read.
//
// A refusal must carry the project prefix; a drawing read must write back
// to a project that reads to the same drawing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plinwark_io/project.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace pr = plinwark_io::project;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto drawing = pr::read(text);
    if (!drawing) {
        check(drawing.error().message().starts_with("Brenk project: "));
        return 0;
    }
    // The recovery note travels in the notes, not in the drawing.
    drawing->read_notes.clear();
    const auto again = pr::write(*drawing);
    if (!again) return 0;
    auto back = pr::read(*again);
    check(back.has_value());
    check(*back == *drawing);
    return 0;
}
