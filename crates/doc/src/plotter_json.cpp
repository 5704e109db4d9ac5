// The plotter configurations' codecs, compiled once for every serializer
// and reader the program uses.
#include "plinwark_doc/plotter_json.hpp"

#include "plinwark_support/json/compiled_defs.hpp"

namespace plinwark_doc::plotter {

constexpr auto describe_enum(plinwark_support::json::Tag<PlotOutput>) {
    return plinwark_support::json::enum_names<PlotOutput>("PlotOutput", "pdf", "png", "svg");
}

constexpr auto describe_enum(plinwark_support::json::Tag<Orientation>) {
    return plinwark_support::json::enum_names<Orientation>("Orientation", "portrait", "landscape");
}

constexpr auto describe(plinwark_support::json::Tag<DevicePaper>) {
    namespace json = plinwark_support::json;
    using P = DevicePaper;
    return json::record<P>("DevicePaper", json::field("name", &P::name), json::field("width", &P::width),
                           json::field("height", &P::height), json::field("margins", &P::margins))
        .with_defaults();
}

constexpr auto describe(plinwark_support::json::Tag<PlotterConfig>) {
    namespace json = plinwark_support::json;
    using C = PlotterConfig;
    return json::record<C>("PlotterConfig", json::field("name", &C::name), json::field("description", &C::description),
                           json::field("output", &C::output), json::field("resolution", &C::resolution),
                           json::field("orientation", &C::orientation), json::field("defaultPaper", &C::defaultPaper),
                           json::field("papers", &C::papers))
        .with_defaults();
}

}  // namespace plinwark_doc::plotter

namespace plinwark_support::json {

template struct CompiledCodec<plinwark_doc::plotter::DevicePaper>;
template struct CompiledCodec<plinwark_doc::plotter::PlotterConfig>;

}  // namespace plinwark_support::json
