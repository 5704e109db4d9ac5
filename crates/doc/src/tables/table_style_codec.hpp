#pragma once
// The record description of the table style, for the files that compile its
// codec (table_style_json.cpp) or test it.

#include "plinwark_doc/tables/cellstyle_json.hpp"
#include "plinwark_doc/tables/table_style.hpp"
#include "plinwark_doc/tables/table_style_json.hpp"
#include "plinwark_support/json.hpp"

namespace plinwark_doc::tables {

// "cellStyles" is left out when empty; every member may be left out when
// reading.
constexpr auto describe(plinwark_support::json::Tag<TableStyle>) {
    namespace sj = plinwark_support::json;
    return sj::record<TableStyle>("TableStyle", sj::field("name", &TableStyle::name),
                                  sj::field("textHeight", &TableStyle::textHeight),
                                  sj::field("margin", &TableStyle::margin), sj::field("title", &TableStyle::title),
                                  sj::field("header", &TableStyle::header),
                                  sj::field("cellStyles", &TableStyle::cellStyles).omit_if_empty())
        .with_defaults();
}

}  // namespace plinwark_doc::tables
