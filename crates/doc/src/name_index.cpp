#include "plinwark_doc/name_index.hpp"

#include "plinwark_support/unicode.hpp"

namespace plinwark_doc {

namespace {

template <class Names>
NameIndex build(const Names& names) {
    NameIndex index;
    index.reserve(names.size());
    // The first name of each lower-cased key keeps its position.
    for (std::size_t k = 0; k < names.size(); ++k)
        index.try_emplace(plinwark_support::unicode::ascii_lower(names[k]), k);
    return index;
}

}  // namespace

NameIndex name_index(std::span<const std::string_view> names) { return build(names); }

NameIndex name_index(std::span<const std::string> names) { return build(names); }

}  // namespace plinwark_doc
