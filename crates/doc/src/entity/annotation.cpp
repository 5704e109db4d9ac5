#include <algorithm>
#include <cstddef>
#include <vector>

#include "plinwark_doc/entity/annotation.hpp"

namespace plinwark_doc::entity {

std::vector<std::vector<TableCell>> cells_into_rows(const std::vector<TableCell>& cells, std::size_t columns) {
    const std::size_t n = std::max<std::size_t>(columns, 1);
    std::vector<std::vector<TableCell>> rows;
    rows.reserve((cells.size() + n - 1) / n);
    for (std::size_t at = 0; at < cells.size(); at += n) {
        const std::size_t end = std::min(cells.size(), at + n);
        rows.emplace_back(cells.begin() + static_cast<std::ptrdiff_t>(at),
                          cells.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return rows;
}

}  // namespace plinwark_doc::entity
