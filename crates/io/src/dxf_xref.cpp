#include "dxf_xref.hpp"

#include <algorithm>

#include "plinwark_support/unicode.hpp"

namespace plinwark_io::dxf_xref {

namespace {

template <class List>
bool any_dependent(const List& list) {
    return std::ranges::any_of(list, [](const auto& r) { return dependent(r.name); });
}

template <class List>
void drop_dependent(List& list) {
    std::erase_if(list, [](const auto& r) { return dependent(r.name); });
}

}  // namespace

bool dependent(std::string_view name) { return name.find('|') != std::string_view::npos; }

std::optional<plinwark_doc::Drawing> saved_view(const plinwark_doc::Drawing& drawing) {
    const bool needed =
        std::ranges::any_of(
            drawing.blocks,
            [](const auto& kv) { return kv.second->xrefPath.has_value() || dependent(kv.second->name); }) ||
        any_dependent(drawing.linetypes) || any_dependent(drawing.text_styles) || any_dependent(drawing.dim_styles) ||
        any_dependent(drawing.mleader_styles) || any_dependent(drawing.table_styles);
    if (!needed) return std::nullopt;

    plinwark_doc::Drawing copy = drawing;
    std::erase_if(copy.blocks, [](const auto& kv) { return dependent(kv.first); });
    for (auto& [name, block] : copy.blocks) {
        if (block->xrefPath && block->entities.len() > 0)
            block.make_mut().entities = plinwark_doc::store::EntityStore{};
    }
    std::erase_if(copy.linetypes, [&copy](const plinwark_doc::tables::Linetype& lt) {
        if (!dependent(lt.name)) return false;
        return !std::ranges::any_of(copy.layers, [&lt](const auto& layer) {
            return plinwark_support::unicode::eq_ignore_ascii_case(layer.linetype, lt.name);
        });
    });
    drop_dependent(copy.text_styles);
    drop_dependent(copy.dim_styles);
    drop_dependent(copy.mleader_styles);
    drop_dependent(copy.table_styles);
    return copy;
}

}  // namespace plinwark_io::dxf_xref
