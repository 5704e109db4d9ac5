// The view module's records. Every record needs an open drawing and has no
// shortcut; none modifies the drawing except `view` and `-vports`.
//
// The records in table order, with what each one runs:
//   zoom             ZoomM (plain start), run_zoom                  -- zoom machine and operation missing
//   zoom.realtime    ZoomM (realtime start), zoom with mode realtime -- missing
//   zoom.dynamic     ZoomM (dynamic start), zoom with mode dynamic   -- missing
//   zoom.previous    zoom with only mode previous                   -- missing
//   zoom.window      ZoomM (window start), run_zoom                 -- missing
//   zoom.in          zoom with only mode in                         -- missing
//   zoom.out         zoom with only mode out                        -- missing
//   zoom.all         zoom with only mode all                        -- missing
//   zoom.extents     zoom with only mode extents                    -- missing
//   zoom.object      select-then-run machine, zoom with mode object and the handles -- missing
//   pan              PanM, run_pan                                    built
//   pan.left .. pan.down   step pans                                  built
//   regen, regenall, redraw                                          built
//   view.set         run_view_set                                     built
//   view.get         view getter                                      built
//   layout.set       run_layout_set                                 -- missing
//   view             named-views machine ViewM, named_views::run_view -- missing
//   -vports          VportsM, run_vports                            -- missing
//   vports.activate  run_activate                                   -- missing
// A record enters the list with its run function, so the list holds the
// built records only, in their table order.

#include "cmd/view/view.hpp"

namespace plinwark_engine::cmd::view {

namespace {

CommandSpec record(std::string_view name, std::string_view title, std::vector<std::string_view> menu,
                   std::vector<std::string_view> aliases, CommandSpec::Run run, bool transparent) {
    return {.name = name,
            .title = title,
            .menu = std::move(menu),
            .aliases = std::move(aliases),
            .params = "",
            .available = &has_doc,
            .run = run,
            .transparent = transparent};
}

}  // namespace

std::vector<CommandSpec> specs() {
    CommandSpec pan = record("pan", "Pan", {"View", "Pan", "Realtime"}, {"p"}, &run_pan, true);
    pan.params = "{delta: [dx,dy]} | {from, to} | {center}";
    pan.interactive = &make_pan;
    CommandSpec view_set = record("view.set", "Set View", {}, {}, &run_view_set, false);
    view_set.params = "{center: [x,y], height}";
    return {
        std::move(pan),
        record("pan.left", "Pan Left", {"View", "Pan", "Left"}, {}, &run_pan_left, true),
        record("pan.right", "Pan Right", {"View", "Pan", "Right"}, {}, &run_pan_right, true),
        record("pan.up", "Pan Up", {"View", "Pan", "Up"}, {}, &run_pan_up, true),
        record("pan.down", "Pan Down", {"View", "Pan", "Down"}, {}, &run_pan_down, true),
        record("regen", "Regen", {"View", "Regen"}, {"re"}, &run_regen, false),
        record("regenall", "Regen All", {"View", "Regen All"}, {"rea"}, &run_regenall, false),
        record("redraw", "Redraw", {"View", "Redraw"}, {"r"}, &run_redraw, true),
        std::move(view_set),
        record("view.get", "Get View", {}, {}, &run_view_get, false),
    };
}

}  // namespace plinwark_engine::cmd::view
