#pragma once
// A name index that finds an entry of an ordered list of names regardless
// of ASCII letter case (the audit indexes block names with it).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace plinwark_doc {

// From a name with its ASCII letters lower-cased (other bytes unchanged) to
// its position in the indexed list, counted from 0.
using NameIndex = std::unordered_map<std::string, std::size_t>;

// Indexes a list of names. Names that coincide once lower-cased share one
// entry, the position of the first of them in list order.
[[nodiscard]] NameIndex name_index(std::span<const std::string_view> names);
[[nodiscard]] NameIndex name_index(std::span<const std::string> names);

}  // namespace plinwark_doc
