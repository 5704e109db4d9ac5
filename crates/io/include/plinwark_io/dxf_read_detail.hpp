#pragma once
// How the DXF reader spreads its work, for the tests and benchmarks that
// compare its ways of reading. The result never depends on these settings:
// read() is read_with() with the defaults.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/error.hpp"

namespace plinwark_io::dxf::detail {

// The most threads that read the records of an ENTITIES section, the
// calling thread included.
inline constexpr unsigned MAX_READ_THREADS = 8;
// Files smaller than this are read on the calling thread alone: starting
// threads costs more than they save.
inline constexpr std::size_t PARALLEL_FROM_BYTES = std::size_t{1} << 20;
// Records of an ENTITIES section read as one piece. A piece runs on past
// this to the end of a run of records that make one entity.
inline constexpr std::size_t RECORDS_PER_PIECE = 256;

struct ReadOptions {
    // Threads that read the records, the calling thread included: 0 takes
    // the hardware's thread count; at most MAX_READ_THREADS are used.
    unsigned threads = 0;
    // Files smaller than this are read on the calling thread alone.
    std::size_t parallel_from_bytes = PARALLEL_FROM_BYTES;
    std::size_t records_per_piece = RECORDS_PER_PIECE;
    // The most group codes the file may hold.
    std::uint64_t max_group_codes = MAX_GROUP_CODES;
};

// read() with these settings.
std::expected<plinwark_doc::Drawing, IoError> read_with(std::span<const std::uint8_t> bytes,
                                                        const ReadOptions& options);

}  // namespace plinwark_io::dxf::detail
