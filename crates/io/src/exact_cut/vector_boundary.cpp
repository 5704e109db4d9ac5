#include "plinwark_io/exact_cut/vector_boundary.hpp"

#include <algorithm>

#include "plinwark_io/exact_cut/record.hpp"
#include "plinwark_io/file_ext.hpp"
#include "plinwark_io/material_workspace/source4.hpp"
#include "plinwark_io/native_2d_association.hpp"
#include "plinwark_io/part_material_record.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_io::exact_cut::vector_boundary {

std::expected<void, IoError> require_clear(const plinwark_doc::Drawing& drawing) {
    if (part_material_record::claims(drawing) || material_workspace::record::claims(drawing) ||
        record::has_history(drawing) || native_2d_association::record::claims(drawing) ||
        native_2d_association::identified::claims(drawing))
        return std::unexpected(IoError::message_of(std::string(REFUSAL)));
    return {};
}

std::expected<void, IoError> require_export_clear(const plinwark_doc::Drawing& drawing, std::string_view path) {
    const std::string e = ext(path);
    if (e.empty() || e == "dxf" || e == "dwg" || e == "dwt" || e == "tarkocad") return require_clear(drawing);
    return {};
}

std::expected<plinwark_doc::Drawing, IoError> vector_only_copy(const plinwark_doc::Drawing& drawing) {
    if (auto read = record::read_history_with_usage(drawing); !read) return std::unexpected(read.error());
    plinwark_doc::Drawing copy = drawing;
    if (record::has_history(copy)) {
        auto& dict = copy.foreign.make_mut().dictionary;
        std::erase_if(dict, [](const auto& e) {
            return plinwark_support::unicode::eq_ignore_ascii_case(e.first, record::RECORD_NAME);
        });
    }
    return copy;
}

}  // namespace plinwark_io::exact_cut::vector_boundary
