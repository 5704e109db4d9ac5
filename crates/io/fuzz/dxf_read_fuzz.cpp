// libFuzzer entry point for the whole DXF reader (see README.md): the input
// as the bytes of a DXF file, read into a drawing as opening a file does.
//
// A failed read must come with a message; a drawing read must hold no more
// model-space entities than the input could describe (each takes at least
// one group: four bytes in ASCII, but only two in a binary file with one-byte
// group codes, where a record of an empty type is a code byte and a zero).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "plinwark_io/dxf_read.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto drawing = plinwark_io::dxf::read(std::span<const std::uint8_t>(data, size));
    if (!drawing) {
        check(!drawing.error().message().empty());
        return 0;
    }
    check(drawing->model.len() <= size / 2 + 1);
    return 0;
}
