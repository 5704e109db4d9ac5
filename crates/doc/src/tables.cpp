#include "plinwark_doc/tables.hpp"

#include <utility>

namespace plinwark_doc::tables {

Layer Layer::make(std::string name) {
    Layer layer;
    layer.name = std::move(name);
    return layer;
}

Linetype Linetype::simple(std::string_view name, std::string_view description, std::span<const double> lengths) {
    Linetype lt;
    lt.name.assign(name);
    lt.description.assign(description);
    lt.pattern.reserve(lengths.size());
    for (const double length : lengths) {
        DashElement e;
        e.length = length;
        lt.pattern.push_back(std::move(e));
    }
    return lt;
}

Block Block::make(std::string name) {
    Block block;
    block.anonymous = !name.empty() && name.front() == '*';
    block.name = std::move(name);
    return block;
}

Layout Layout::make(std::string name, std::uint32_t tab_order) {
    Layout layout;
    layout.name = std::move(name);
    layout.tabOrder = tab_order;
    return layout;
}

}  // namespace plinwark_doc::tables
