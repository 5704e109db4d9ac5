// libFuzzer entry point for the whole DXF reader (see README.md): the input
// as the bytes of a DXF file, read into a drawing as opening a file does.
//
// A failed read must come with a message; a drawing read must hold no more
// model-space entities than the input could describe (each takes at least
// one group: four bytes in ASCII, but only two in a binary file with one-byte
// group codes, where a record of an empty type is a code byte and a zero).
//
// The input is read a second time with the records of its ENTITIES sections
// spread over threads in pieces of two records, as a large file is read; it
// must give the same drawing or the same refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_read_detail.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto drawing = plinwark_io::dxf::read(bytes);
    plinwark_io::dxf::detail::ReadOptions spread;
    spread.threads = 3;
    spread.parallel_from_bytes = 0;
    spread.records_per_piece = 2;
    const auto again = plinwark_io::dxf::detail::read_with(bytes, spread);
    check(drawing.has_value() == again.has_value());
    if (!drawing) {
        check(!drawing.error().message().empty());
        check(drawing.error().message() == again.error().message());
        return 0;
    }
    check(drawing->model.len() <= size / 2 + 1);
    check(plinwark_support::json::to_text(*drawing) == plinwark_support::json::to_text(*again));
    check(drawing->skipped_records == again->skipped_records);
    check(drawing->read_notes == again->read_notes);
    return 0;
}
