// The reading and writing dispatch by file type, with the gates that keep
// native-only content from being written where it would be lost.

#include "plinwark_io/dispatch.hpp"

#include <fmt/format.h>

#include "plinwark_io/dxf_read.hpp"
#include "plinwark_io/dxf_write.hpp"
#include "plinwark_io/exact_cut/vector_boundary.hpp"
#include "plinwark_io/export_window.hpp"
#include "plinwark_io/file_ext.hpp"
#include "plinwark_io/project.hpp"
#include "plinwark_io/template.hpp"

namespace plinwark_io {

using plinwark_doc::Drawing;
using plinwark_dxf::Version;

namespace dispatch_impl {

constexpr std::string_view WEB_REFUSAL =
    "This drawing preserves an original web document with layer, pivot and thickness metadata. Save the complete "
    ".brenk master; explicitly export a separate 2D copy to omit that source.";
constexpr std::string_view MESH_REFUSAL =
    "This project contains owned editable mesh data. Save the complete .brenk master; explicitly export a separate "
    "derivative with any omitted mesh data disclosed.";
constexpr std::string_view PHOTO_DRAWING_REFUSAL =
    "This drawing embeds original reference photos. Save the complete project as .brenk; export an explicitly "
    "confirmed vector-only copy separately.";
constexpr std::string_view PHOTO_EXPORT_REFUSAL =
    "This project embeds original photos. Save as .brenk, or explicitly export a vector-only copy with the reference "
    "photos omitted.";
constexpr std::string_view SOLID_DRAWING_REFUSAL =
    "This drawing contains 3D solids. Save the complete project as .brenk; use STEP to export solids. DXF/DWG cannot "
    "preserve editable Brenk solids.";
constexpr std::string_view SOLID_PICTURE_REFUSAL =
    "This project contains 3D solids. Explicitly export sketches only for SVG/PNG/PDF, or use STEP for solids. Keep "
    "the complete .brenk master.";
constexpr std::string_view STL_REFUSAL =
    "STL requires an explicit millimetre tessellation tolerance. Use stl::export_drawing or EXPORT with toleranceMm; "
    "keep the complete native project as .brenk.";
constexpr std::string_view PHOTO_READ_REFUSAL =
    "Embedded photo references require a validated .brenk project. Open the complete native project or use a "
    "vector-only export.";
// Embedded photos: image entities of this path, or entities carrying this
// application's extended data.
constexpr std::string_view PHOTO_PATH = "brenk-photo://embedded";
constexpr std::string_view PHOTO_APP = "TARKO_BRENK_PHOTO_V1";

IoError refuse(std::string_view text) { return IoError::message_of(std::string(text)); }

IoError not_built(std::string_view what) {
    return IoError::message_of(fmt::format("{} is not available in this build", what));
}

bool is_photo(const plinwark_doc::Entity& e) {
    if (const auto* image = e.kind.get_if<plinwark_doc::entity::KindId::Image>();
        image != nullptr && image->path == PHOTO_PATH)
        return true;
    for (const auto& tag : e.common.xdata()) {
        if (tag.code == 1001 && tag.value == PHOTO_APP) return true;
    }
    return false;
}

bool store_has_photos(const plinwark_doc::store::EntityStore& store) {
    for (const auto& e : store) {
        if (is_photo(*e)) return true;
    }
    return false;
}

bool has_photos(const Drawing& d) {
    if (store_has_photos(d.model)) return true;
    for (const auto& l : d.layouts) {
        if (store_has_photos(l.entities)) return true;
    }
    for (const auto& [name, block] : d.blocks) {
        if (store_has_photos(block->entities)) return true;
    }
    return false;
}

bool one_of(std::string_view e, std::initializer_list<std::string_view> list) {
    for (std::string_view x : list) {
        if (e == x) return true;
    }
    return false;
}

bool is_space(std::uint8_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool is_dwg(std::span<const std::uint8_t> b) {
    return b.size() >= 7 && b[0] == 'A' && b[1] == 'C' && b[2] == '1' && b[3] == '0' && b[4] >= '0' && b[4] <= '9' &&
           b[5] >= '0' && b[5] <= '9';
}

std::string_view as_text(std::span<const std::uint8_t> b) {
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

// The gates that both writers run first; the first refusal ends the save.
std::expected<void, IoError> common_gates(const Drawing& d, std::string_view path, std::string_view e) {
    if (auto clear = exact_cut::vector_boundary::require_export_clear(d, path); !clear) return clear;
    if (d.web_source && one_of(e, {"", "dxf", "dwg", "dwt", "tarkocad"})) return std::unexpected(refuse(WEB_REFUSAL));
    if (project::holds_meshes(d) && e != "sv$" && e != "brenk") return std::unexpected(refuse(MESH_REFUSAL));
    return {};
}

}  // namespace dispatch_impl

Version dxf_version(const Drawing& drawing, const std::optional<Version>& requested) {
    using namespace dispatch_impl;
    if (requested) return *requested;
    const auto* v = drawing.header.get("ACADVER");
    // Only the six codes written stand for themselves; an older code (such
    // as AC1009) is written as the newest.
    if (v != nullptr && v->if_str() != nullptr)
        if (auto known = Version::for_acadver(*v->if_str()); known && known->code() == *v->if_str()) return *known;
    return Version::R2018;
}

Version dwg_version(const Drawing& drawing, const std::optional<Version>& requested) {
    using namespace dispatch_impl;
    if (requested) return *requested;
    const Version v = dxf_version(drawing, std::nullopt);
    return v.id() == Version::R2000 ? Version(Version::R2004) : v;
}

std::expected<Drawing, IoError> read(std::span<const std::uint8_t> bytes, std::string_view path) {
    using namespace dispatch_impl;
    const std::string e = ext(path);
    if (e == "brenk") return project::read(as_text(bytes));
    std::size_t first = 0;
    while (first < bytes.size() && is_space(bytes[first])) ++first;
    if (first < bytes.size() && bytes[first] == '{') return project::read(as_text(bytes));
    std::expected<Drawing, IoError> drawing = std::unexpected(IoError::unsupported(e));
    if (is_dwg(bytes)) {
        return std::unexpected(not_built("Reading DWG files"));
    } else if (e == "svg" || e == "svgz") {
        return std::unexpected(not_built("Reading SVG files"));
    } else if (e == "dxf" || e.empty()) {
        drawing = dxf::read(bytes);
        if (!drawing) return drawing;
    } else {
        if (bytes.size() <= 4) return std::unexpected(IoError::unsupported(e));
        drawing = dxf::read(bytes);
        if (!drawing) return std::unexpected(IoError::unsupported(e));
    }
    if (has_photos(*drawing)) return std::unexpected(refuse(PHOTO_READ_REFUSAL));
    return drawing;
}

std::expected<std::string, IoError> write_with(const Drawing& d, std::string_view path, const WriteAsOptions& options) {
    using namespace dispatch_impl;
    const std::string e = ext(path);
    if (auto gates = common_gates(d, path, e); !gates) return std::unexpected(gates.error());
    if (has_photos(d) && one_of(e, {"", "dxf", "dwg", "dwt"})) return std::unexpected(refuse(PHOTO_DRAWING_REFUSAL));
    if (!d.solids.bodies.empty() && one_of(e, {"", "dxf", "dwg", "dwt"}))
        return std::unexpected(refuse(SOLID_DRAWING_REFUSAL));
    if (e.empty() || e == "dxf") {
        const auto id = static_cast<std::uint8_t>(dxf_version(d, options.version).id());
        return options.binary ? dxf_write::write_binary(d, id) : dxf_write::write_ascii(d, id);
    }
    if (e == "dwg" && !options.binary) return std::unexpected(not_built("Saving DWG files"));
    if (options.binary)
        return std::unexpected(IoError::message_of(fmt::format("binary output is for DXF files, not `{}`", e)));
    return write_framed(d, path, std::nullopt);
}

std::expected<std::string, IoError> write_framed(const Drawing& d, std::string_view path,
                                                 const std::optional<plinwark_geom::Bounds2>& window) {
    using namespace dispatch_impl;
    const std::string e = ext(path);
    if (auto gates = common_gates(d, path, e); !gates) return std::unexpected(gates.error());
    if (has_photos(d) && !one_of(e, {"sv$", "stp", "step", "stl", "brenk"}))
        return std::unexpected(refuse(PHOTO_EXPORT_REFUSAL));
    if (!d.solids.bodies.empty() && one_of(e, {"png", "svg", "pdf"}))
        return std::unexpected(refuse(SOLID_PICTURE_REFUSAL));
    if (templates::is_template(path)) {
        auto bytes = templates::write_template(d, path, window);
        if (!bytes) return std::unexpected(bytes.error());
        return std::string(bytes->begin(), bytes->end());
    }
    if (e == "dwt") return write_framed(d, std::string(path) + ".dwg", std::nullopt);
    if (window && one_of(e, {"png", "svg", "pdf"})) {
        if (auto ok = check_window(*window); !ok) return std::unexpected(ok.error());
    }
    if (e.empty() || e == "dxf" || e == "dwg") return write_with(d, path, WriteAsOptions{});
    if (e == "stl") return std::unexpected(refuse(STL_REFUSAL));
    if (e == "sv$") return project::write_recovery(d);
    if (e == "brenk") return project::write(d);
    if (e == "stp" || e == "step") return std::unexpected(not_built("Exporting STEP files"));
    if (e == "svg") return std::unexpected(not_built("Exporting SVG files"));
    if (e == "pdf") return std::unexpected(not_built("Exporting PDF files"));
    if (e == "png") {
        auto bytes = png_framed(d, std::nullopt, 2400, 1600, window);
        if (!bytes) return std::unexpected(bytes.error());
        return std::string(bytes->begin(), bytes->end());
    }
    if (e == "tarkocad") return std::unexpected(not_built("Exporting tarkocad files"));
    return std::unexpected(IoError::unsupported(e));
}

}  // namespace plinwark_io
