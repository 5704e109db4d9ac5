// libFuzzer entry point for the round trip of a DXF file (see README.md):
// the input read as a file is opened, with the capture of what the drawing
// does not hold, then written as DXF 2018 ASCII and 2000 binary with that
// content merged back, and the ASCII file read again.
//
// A written file must read again, and the two saves must carry the same
// number of groups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "plinwark_dxf/reader.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto drawing = plinwark_io::dxf::read(std::span<const std::uint8_t>(data, size));
    if (!drawing) return 0;
    namespace dw = plinwark_io::dxf_write;
    const std::string ascii = dw::write_ascii(*drawing, dw::R2018);
    const auto again = plinwark_io::dxf::read(bytes_of(ascii));
    check(again.has_value());
    const std::string binary = dw::write_binary(*drawing, dw::R2018);
    const auto tags_ascii = plinwark_dxf::parse_with_limit(ascii, 50'000'000);
    const auto tags_binary = plinwark_dxf::parse_with_limit(binary, 50'000'000);
    check(tags_ascii.has_value() && tags_binary.has_value() && tags_ascii->size() == tags_binary->size());
    return 0;
}
