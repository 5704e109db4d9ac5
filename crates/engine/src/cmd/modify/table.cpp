// The modify command table.

#include <string>
#include <utility>

#include "cmd/machines.hpp"
#include "cmd/modify/machine.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/trimextend.hpp"

namespace plinwark_engine::cmd::modify {

namespace {

using Built = std::expected<std::unique_ptr<Interactive>, EngineError>;

Built make_stretch(const Session&) { return std::make_unique<StretchM>(); }
Built make_break(const Session&) { return std::make_unique<BreakM>(); }
Built make_offset(const Session&) { return std::make_unique<OffsetM>(); }
Built make_fillet(const Session&) { return std::make_unique<FilletM>(false); }
Built make_chamfer(const Session&) { return std::make_unique<FilletM>(true); }
Built make_trim(const Session&) { return std::make_unique<trimextend::TrimM>(false); }
Built make_extend(const Session&) { return std::make_unique<trimextend::TrimM>(true); }
Built make_move(const Session&) { return std::make_unique<DisplaceM>(false); }
Built make_copy(const Session&) { return std::make_unique<DisplaceM>(true); }
template <SelectThen::Action Kind>
Built make_select_then(const Session&) {
    return std::make_unique<SelectThenM>(Kind);
}

CommandSpec row(std::string_view name, std::string_view title, std::vector<std::string_view> aliases,
                std::string_view params, CommandSpec::Factory factory, CommandSpec::Run run) {
    return drawing_command(name, title, {"Modify", title}, std::move(aliases), params, factory, run);
}

}  // namespace

std::vector<CommandSpec> specs() {
    return {
        row("erase", "Erase", {"e", "delete"}, "{handles?: [hex]} (default: selection)",
            &make_select_then<SelectThen::Action::Erase>, &run_erase),
        row("move", "Move", {"m"}, "{handles?, from?: [x,y], to?: [x,y] | delta: [dx,dy]}", &make_move, &run_move),
        row("copy", "Copy", {"co", "cp"}, "{handles?, delta: [dx,dy] | from,to, count?: n}", &make_copy, &run_copy),
        row("rotate", "Rotate", {"ro"}, "{handles?, base: [x,y], angle (degrees), copy?: bool}",
            &make_select_then<SelectThen::Action::Rotate>, &run_rotate),
        row("scale", "Scale", {"sc"}, "{handles?, base: [x,y], factor, copy?: bool}",
            &make_select_then<SelectThen::Action::Scale>, &run_scale),
        row("mirror", "Mirror", {"mi"}, "{handles?, p1, p2, erase?: bool}",
            &make_select_then<SelectThen::Action::Mirror>, &run_mirror),
        row("stretch", "Stretch", {"s"},
            "{window: [[x,y],[x,y]] | polygon: [[x,y],...] | fence: [[x,y],...], delta: [dx,dy]}", &make_stretch,
            &run_stretch),
        row("offset", "Offset", {"o"}, "{handle, distance, side: [x,y], erase?: bool, layer?: \"source\"|\"current\"}",
            &make_offset, &run_offset),
        row("trim", "Trim", {"tr"},
            "{handle, pick: [x,y] | fence: [[x,y],...] | crossing: [[x,y],[x,y]], edges?: [hex], edgeMode?: "
            "\"extend\"|\"none\", mode?: \"quick\"|\"standard\"}",
            &make_trim, &trimextend::run_trim),
        row("extend", "Extend", {"ex"},
            "{handle, pick: [x,y] | fence: [[x,y],...] | crossing: [[x,y],[x,y]], edges?: [hex], edgeMode?: "
            "\"extend\"|\"none\"}",
            &make_extend, &trimextend::run_extend),
        row("fillet", "Fillet", {"f"},
            "{h1, p1, h2, p2, radius?, trim?: bool} (lines, arcs, circles) | {handle, polyline: true, radius?}",
            &make_fillet, &run_fillet),
        row("chamfer", "Chamfer", {"cha"},
            "{h1, p1, h2, p2, d1?, d2? | length, angle (degrees), trim?: bool} | {handle, polyline: true, d1?, d2? | "
            "length, angle}",
            &make_chamfer, &run_chamfer),
        row("explode", "Explode", {"x"}, "{handles?}", &make_select_then<SelectThen::Action::Explode>, &run_explode),
        row("break", "Break", {"br"}, "{handle, p1, p2}", &make_break, &run_break),
        row("breakatpoint", "Break At Point", {}, "{handle, at}", nullptr, &run_breakat),
        row("join", "Join", {"j"}, "{handles?}", &make_select_then<SelectThen::Action::Join>, &run_join),
    };
}

}  // namespace plinwark_engine::cmd::modify
