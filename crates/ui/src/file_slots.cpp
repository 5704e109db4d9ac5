#include "plinwark_ui/file_slots.hpp"

#include <string>

#include "plinwark_engine/cmd/file/io.hpp"
#include "plinwark_io/dispatch.hpp"
#include "plinwark_io/project.hpp"

namespace plinwark_ui {

namespace {

namespace file = plinwark_engine::cmd::file;
using plinwark_doc::Drawing;

// A file operation's result with its error turned into display text.
template <class T>
std::expected<T, std::string> shown(std::expected<T, plinwark_io::IoError> r) {
    if (!r) return std::unexpected(r.error().message());
    return std::move(*r);
}

}  // namespace

void install_file_slots() {
    file::FileIo io;
    io.read = [](std::span<const std::uint8_t> bytes, std::string_view path) {
        return shown(plinwark_io::read(bytes, path));
    };
    io.write = [](const Drawing& drawing, std::string_view path) {
        return shown(plinwark_io::write_framed(drawing, path, std::nullopt));
    };
    file::IO.fill(std::move(io));
    file::WRITE_AS.fill([](const Drawing& drawing, std::string_view path,
                           const file::WriteAsOptions& options) -> std::expected<std::string, std::string> {
        plinwark_io::WriteAsOptions o;
        o.binary = options.binary;
        if (options.year) {
            o.version = plinwark_dxf::Version::parse(std::to_string(*options.year));
            if (!o.version) return std::unexpected("unknown version " + std::to_string(*options.year));
        }
        return shown(plinwark_io::write_with(drawing, path, o));
    });
    file::PERSISTENCE.fill([](const Drawing& drawing) -> std::expected<void, std::string> {
        if (auto ok = plinwark_io::project::check_persistence_envelope(drawing); !ok)
            return std::unexpected(ok.error().message());
        return {};
    });
}

}  // namespace plinwark_ui
