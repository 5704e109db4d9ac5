// libFuzzer entry point for the DXF tag reader (see README.md).
//
// Reads the input as a DXF file under the limit the program uses for DXF from
// outside services, then runs what a reader's caller does with the tags:
// splits them into sections and records, converts every value, and writes
// them back in both forms, reading the written files again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plinwark_dxf/reader.hpp"
#include "plinwark_dxf/tag.hpp"
#include "plinwark_dxf/writer.hpp"

namespace {

constexpr std::uint64_t FUZZ_TAG_LIMIT = 200'000;

void check(bool condition) {
    if (!condition) std::abort();
}

// Keeps the value conversions from being optimised away.
volatile double conversions_sink = 0.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto tags = plinwark_dxf::parse_with_limit(bytes, FUZZ_TAG_LIMIT);
    if (!tags) {
        check(!tags.error().message().empty());
        return 0;
    }
    check(!tags->empty() && tags->size() <= FUZZ_TAG_LIMIT);

    std::size_t in_sections = 0;
    for (const auto& section : plinwark_dxf::sections(*tags)) in_sections += section.tags.size();
    check(in_sections <= tags->size());
    check(plinwark_dxf::records(*tags).size() <= tags->size());

    double sink = 0.0;
    for (const auto& tag : *tags) {
        sink += tag.f64() + static_cast<double>(tag.value.as_i64() & 1) + static_cast<double>(tag.str().size());
    }
    conversions_sink = sink;

    for (const bool utf8 : {false, true}) {
        const auto ascii = plinwark_dxf::parse_with_limit(plinwark_dxf::write_ascii_as(*tags, utf8), FUZZ_TAG_LIMIT);
        const auto binary = plinwark_dxf::parse_with_limit(plinwark_dxf::write_binary(*tags, utf8), FUZZ_TAG_LIMIT);
        // Every tag is written as one group (or more for long chunks) and read
        // back as one, and reading stops no later than at an "EOF" tag.
        if (ascii) check(ascii->size() <= tags->size());
        if (binary) check(!binary->empty());
    }
    return 0;
}
