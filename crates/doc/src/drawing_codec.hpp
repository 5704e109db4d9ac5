#pragma once
// The drawing's record description and codec, for the files that compile
// it (drawing_json.cpp writes, drawing_json_read.cpp reads). The members'
// codecs are those of their families, each compiled once in its own source
// file.

#include <string>
#include <utility>

#include "plinwark_doc/constraint_json.hpp"
#include "plinwark_doc/dimstyle_json.hpp"
#include "plinwark_doc/drawing_json.hpp"
#include "plinwark_doc/entity/json_records.hpp"
#include "plinwark_doc/foreign_json.hpp"
#include "plinwark_doc/header_json.hpp"
#include "plinwark_doc/mesh_json.hpp"
#include "plinwark_doc/plotstyle_json.hpp"
#include "plinwark_doc/store_json.hpp"
#include "plinwark_doc/tables/table_style_json.hpp"
#include "plinwark_doc/tables_json.hpp"
#include "plinwark_solid/model_json.hpp"
#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_doc {

namespace detail {
inline bool mesh_model_is_default(const mesh::Model& m) { return m.bodies.empty() && m.next_id == 1; }
}  // namespace detail

constexpr auto describe(plinwark_support::json::Tag<Drawing>) {
    namespace json = plinwark_support::json;
    return json::record<Drawing>(
               "Drawing", json::field("web_source", &Drawing::web_source).omit_if_none(),
               json::field("solids", &Drawing::solids),
               json::field("meshes", &Drawing::meshes).omit_if(&detail::mesh_model_is_default),
               json::field("header", &Drawing::header), json::field("foreign", &Drawing::foreign),
               json::field("layers", &Drawing::layers), json::field("linetypes", &Drawing::linetypes),
               json::field("text_styles", &Drawing::text_styles), json::field("dim_styles", &Drawing::dim_styles),
               json::field("mleader_styles", &Drawing::mleader_styles),
               json::field("table_styles", &Drawing::table_styles), json::field("mline_styles", &Drawing::mline_styles),
               json::field("blocks", &Drawing::blocks), json::field("model", &Drawing::model),
               json::field("layouts", &Drawing::layouts), json::field("views", &Drawing::views),
               json::field("vports", &Drawing::vports), json::field("ucss", &Drawing::ucss),
               json::field("layer_states", &Drawing::layer_states), json::field("groups", &Drawing::groups),
               json::field("plot_style_tables", &Drawing::plot_style_tables),
               json::field("constraints", &Drawing::constraints), json::field("parametric", &Drawing::parametric),
               json::field("scales", &Drawing::scales), json::field("handseed", &Drawing::handseed))
        .deny_unknown_fields();
}

}  // namespace plinwark_doc

namespace plinwark_support::json {

template <>
struct CodecImpl<plinwark_doc::Drawing> {
    template <class S>
    static void write(S& s, const plinwark_doc::Drawing& d) {
        write_record(s, d);
    }
    template <class R>
    static bool read(R& r, plinwark_doc::Drawing& out) {
        if (!read_record(r, out)) return false;
        if (auto refusal = plinwark_doc::settle_read_drawing(out)) return r.fail(std::move(*refusal));
        return true;
    }
};

}  // namespace plinwark_support::json
