// A DXF file taken through the native project and back: read as DXF, saved
// as a .brenk project, that project opened again and saved as DXF. Used by
// check_project_roundtrip.py, which gives it a DXF written by ezdxf.
//
// Usage: project_peer_roundtrip <in.dxf> <out.brenk> <out.dxf>

#include <cstdio>
#include <span>
#include <string>

#include "plinwark_io/dispatch.hpp"
#include "plinwark_support/fs.hpp"

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

int fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: project_peer_roundtrip <in.dxf> <out.brenk> <out.dxf>");
    const std::string in = argv[1];
    const std::string project = argv[2];
    const std::string out = argv[3];
    auto dxf = plinwark_support::fs::read_file(in, std::size_t{1} << 30);
    if (!dxf) return fail(in + ": " + dxf.error().message());
    auto drawing = plinwark_io::read(bytes_of(*dxf), in);
    if (!drawing) return fail(in + ": " + drawing.error().message());
    auto saved = plinwark_io::write_framed(*drawing, project, std::nullopt);
    if (!saved) return fail(project + ": " + saved.error().message());
    if (auto w = plinwark_support::fs::write_file_atomic(project, *saved); !w) return fail(project + ": not written");
    auto stored = plinwark_support::fs::read_file(project, std::size_t{1} << 27);
    if (!stored) return fail(project + ": " + stored.error().message());
    auto reopened = plinwark_io::read(bytes_of(*stored), project);
    if (!reopened) return fail(project + ": " + reopened.error().message());
    if (!(*reopened == *drawing)) return fail(project + ": the reopened drawing differs from the one saved");
    auto again = plinwark_io::write_framed(*reopened, out, std::nullopt);
    if (!again) return fail(out + ": " + again.error().message());
    if (auto w = plinwark_support::fs::write_file_atomic(out, *again); !w) return fail(out + ": not written");
    return 0;
}
