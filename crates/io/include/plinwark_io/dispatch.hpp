#pragma once
// The one door through which a file becomes a drawing and a drawing becomes
// a file. Reading chooses the reader from the first bytes and the path's
// extension; writing chooses the writer from the extension, after fixed
// gates that refuse every output type that would silently lose content only
// the native project can hold. Nothing here touches the file system: the
// readers take the file's bytes, the writers return them.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_dxf/version.hpp"
#include "plinwark_geom/bounds.hpp"
#include "plinwark_io/error.hpp"

namespace plinwark_io {

// Saving DXF or DWG at a chosen version, or DXF as binary.
struct WriteAsOptions {
    bool binary = false;
    // None: the drawing's own version (its ACADVER), else 2018.
    std::optional<plinwark_dxf::Version> version;
};

// The drawing held in a file's bytes: a native project by extension or by
// a leading "{", DWG by its version code, otherwise by extension.
[[nodiscard]] std::expected<plinwark_doc::Drawing, IoError> read(std::span<const std::uint8_t> bytes,
                                                                 std::string_view path);

// The bytes of the file the path's extension asks for (saving and
// exporting), within the export window for the picture types.
[[nodiscard]] std::expected<std::string, IoError> write_framed(const plinwark_doc::Drawing& drawing,
                                                               std::string_view path,
                                                               const std::optional<plinwark_geom::Bounds2>& window);

// The same with the DXF/DWG options of a Save As.
[[nodiscard]] std::expected<std::string, IoError> write_with(const plinwark_doc::Drawing& drawing,
                                                             std::string_view path, const WriteAsOptions& options);

// The version a DXF is written at: the one asked for, else the drawing's
// ACADVER when it names a known version, else 2018.
[[nodiscard]] plinwark_dxf::Version dxf_version(const plinwark_doc::Drawing& drawing,
                                                const std::optional<plinwark_dxf::Version>& requested);
// The version a DWG is written at: as for DXF, except that a drawing whose
// own version is 2000 is raised to 2004 unless 2000 is asked for.
[[nodiscard]] plinwark_dxf::Version dwg_version(const plinwark_doc::Drawing& drawing,
                                                const std::optional<plinwark_dxf::Version>& requested);

}  // namespace plinwark_io
