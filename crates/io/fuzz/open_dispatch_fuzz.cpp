// libFuzzer entry point for opening a file of any kind (see README.md): the
// first byte of the input picks the file name the bytes are opened under, the
// rest are the file's bytes, read by plinwark_io::read as opening a file runs
// it (a project by extension or by a leading "{", DWG by its version code,
// otherwise by extension).
//
// A refusal must come with a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "plinwark_io/dispatch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::string_view names[] = {"a.dxf", "a.DXF", "a.brenk", "a.txt", "a.dwg", "a", "a.dwt", "a.svg"};
    const std::string_view name = names[data[0] % std::size(names)];
    auto drawing = plinwark_io::read(std::span<const std::uint8_t>(data + 1, size - 1), name);
    if (!drawing && drawing.error().message().empty()) std::abort();
    return 0;
}
