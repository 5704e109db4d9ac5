#include "plinwark_ui/dialogs.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include <fmt/format.h>

#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"
#include "plinwark_ui/cad_app.hpp"

namespace plinwark_ui {

namespace json = plinwark_support::json;
namespace uni = plinwark_support::unicode;

namespace dialogs {

namespace {

// The interface language preferences, automatic first, each by its own
// name.
constexpr std::pair<std::string_view, std::string_view> LANGUAGES[] = {
    {"auto", "Automatic"}, {"en", "English"}, {"uk", "Українська"}, {"pt-BR", "Português (Brasil)"},
    {"de", "Deutsch"},     {"es", "Español"}, {"cs", "Čeština"},    {"ru", "Русский"},
    {"fr", "Français"},    {"zh", "中文"},    {"it", "Italiano"},   {"ko", "한국어"},
    {"sv", "Svenska"},     {"ar", "العربية"},
};

// The object snap modes of the Drafting Settings grid, two a row.
constexpr std::pair<const char*, std::uint32_t> SNAP_MODES[] = {
    {"Endpoint", 1},
    {"Midpoint", 2},
    {"Center", 4},
    {"Geometric Center", 1024},
    {"Node", 8},
    {"Quadrant", 16},
    {"Intersection", 32},
    {"Extension", 4096},
    {"Insertion", 64},
    {"Perpendicular", 128},
    {"Tangent", 256},
    {"Nearest", 512},
    {"Apparent Intersection", 2048},
    {"Parallel", 8192},
};
constexpr std::uint32_t OSNAP_OFF = 16384;

constexpr const char* INSERTION_UNITS[] = {
    "Unitless",
    "Inches",
    "Feet",
    "Miles",
    "Millimeters",
    "Centimeters",
    "Meters",
    "Kilometers",
    "Microinches",
    "Mils",
    "Yards",
    "Angstroms",
    "Nanometers",
    "Microns",
    "Decimeters",
    "Decameters",
    "Hectometers",
    "Gigameters",
    "Astronomical Units",
    "Light Years",
    "Parsecs",
    "US Survey Feet",
    "US Survey Inch",
    "US Survey Yard",
    "US Survey Mile",
};

void about(CadApp& app, bool& open) {
    ImGui::SetNextWindowSize({640, 420}, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("About TARKO Brenk###about_tab", &open)) {
        ImGui::End();
        return;
    }
    if (ImGui::BeginTabBar("about_tabs")) {
        if (ImGui::BeginTabItem("About")) {
            ImGui::TextUnformatted("TARKO Brenk");
            ImGui::Text("Version %s", app.version.c_str());
            ImGui::TextWrapped(
                "2D drafting and 3D modeling for knives, folding components and challenge coins. Manual tools and "
                "connected document handoff are free.");
            ImGui::TextWrapped("TARKO Brenk is based on Plinwark, its drafting core.");
            ImGui::EndTabItem();
        }
        for (const char* tab : {"Contributors", "Models", "Licenses"}) {
            if (ImGui::BeginTabItem(tab)) {
                ImGui::TextWrapped("%s", not_available(fmt::format("The {} tab", tab)).c_str());
                ImGui::EndTabItem();
            }
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
}

void blocks(CadApp& app, bool& open) {
    ImGui::SetNextWindowSize({320, 360}, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Blocks", &open)) {
        ImGui::End();
        return;
    }
    if (app.session.drawing() != nullptr) {
        const auto names = listed_blocks(app);
        if (names.empty()) ImGui::TextUnformatted("No blocks defined in this drawing.");
        std::optional<std::string> chosen;
        for (const std::string& n : names) {
            if (ImGui::Button(n.c_str())) chosen = n;
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Insert this block");
        }
        if (chosen) insert_block(app, *chosen);
    }
    ImGui::End();
}

void commands(CadApp& app, bool& open) {
    ImGui::SetNextWindowSize({640, 480}, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Command Reference", &open)) {
        ImGui::End();
        return;
    }
    static char filter[256] = "";
    ImGui::TextUnformatted("Filter");
    ImGui::SameLine();
    ImGui::InputText("##cmdfilter", filter, sizeof filter);
    std::optional<std::string> chosen;
    const auto names = command_matches(app, filter);
    if (ImGui::BeginTable("cmdref", 3, ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg)) {
        for (const std::string& n : names) {
            const auto* spec = app.session.commands().find_command(n);
            if (spec == nullptr) continue;
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            if (ImGui::Selectable(uni::ascii_upper(n).c_str())) chosen = n;
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(spec->title.data(), spec->title.data() + spec->title.size());
            ImGui::TableNextColumn();
            std::string aliases;
            for (auto a : spec->aliases) aliases += fmt::format("{}{}", aliases.empty() ? "" : ", ", a);
            ImGui::TextUnformatted(aliases.c_str());
        }
        ImGui::EndTable();
    }
    ImGui::End();
    if (chosen) {
        app.ui.dialog.reset();
        app.start(*chosen);
    }
}

void language(CadApp& app, bool& open) {
    if (!ImGui::Begin("Interface Language###interface_language", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::End();
        return;
    }
    std::string_view current = "Automatic";
    for (const auto& [code, shown] : LANGUAGES)
        if (code == app.ui.interface_language) current = shown;
    const std::string preview(current);
    if (ImGui::BeginCombo("##interface_language_choice", preview.c_str())) {
        for (const auto& [code, shown] : LANGUAGES) {
            const std::string label(shown);
            if (ImGui::Selectable(label.c_str(), code == app.ui.interface_language)) {
                json::Value params = json::Value::object();
                params.set("lang", code);
                (void)app.run_with_error_style("ui.language", params, true);
                if (app.host.repaint) app.host.repaint();
            }
        }
        ImGui::EndCombo();
    }
    ImGui::End();
}

bool drag_spacing(const char* label, double& value, double low, double high) {
    float v = static_cast<float>(value);
    if (!ImGui::DragFloat(label, &v, 0.05f, static_cast<float>(low), static_cast<float>(high), "%.4f")) return false;
    value = v;
    return true;
}

void drafting_settings(CadApp& app, bool& open) {
    const auto before = app.session.drafting_settings();
    plinwark_geom::Vec2 snap = before.snapunit;
    plinwark_geom::Vec2 grid = before.gridunit;
    if (ImGui::Begin("Drafting Settings", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        auto& s = app.session.settings_mut();
        ImGui::TextUnformatted("Snap and Grid");
        ImGui::Checkbox("Snap On (F9)", &s.snapmode);
        if (ImGui::RadioButton("Rectangular snap", !s.isodraft)) s.isodraft = false;
        ImGui::SameLine();
        if (ImGui::RadioButton("Isometric snap", s.isodraft)) s.isodraft = true;
        drag_spacing("Snap X spacing", snap.x, 0.0001, 1'000'000);
        drag_spacing("Y", snap.y, 0.0001, 1'000'000);
        ImGui::TextUnformatted("Snap type");
        if (ImGui::RadioButton("Grid snap", !s.polarsnap)) s.polarsnap = false;
        ImGui::SameLine();
        if (ImGui::RadioButton("PolarSnap", s.polarsnap)) s.polarsnap = true;
        ImGui::Checkbox("Grid On (F7)", &s.gridmode);
        drag_spacing("Grid spacing", grid.x, 0, 1'000'000);
        int major = static_cast<int>(s.gridmajor);
        if (ImGui::DragInt("Major line every", &major, 1, 1, 100))
            s.gridmajor = static_cast<std::uint32_t>(std::clamp(major, 1, 100));

        ImGui::Separator();
        ImGui::TextUnformatted("Polar Tracking");
        ImGui::Checkbox("Polar Tracking On (F10)", &s.polarmode);
        constexpr double INCREMENTS[] = {90, 45, 30, 22.5, 18, 15, 10, 5};
        const double degrees = s.polarang * 180.0 / std::numbers::pi;
        const std::string shown = fmt::format("{:g}", std::round(degrees * 1e6) / 1e6);
        ImGui::TextUnformatted("Increment angle");
        ImGui::SameLine();
        if (ImGui::BeginCombo("##polarang", shown.c_str())) {
            for (double d : INCREMENTS)
                if (ImGui::Selectable(fmt::format("{:g}", d).c_str(), std::abs(d - degrees) < 1e-9))
                    s.polarang = d * std::numbers::pi / 180.0;
            ImGui::EndCombo();
        }
        bool additional = (s.polarFlags & 4u) != 0;
        if (ImGui::Checkbox("Additional angles", &additional))
            s.polarFlags = additional ? s.polarFlags | 4u : s.polarFlags & ~4u;
        ImGui::SameLine();
        // The text being typed stays as it is until the field loses focus;
        // every edit that reads replaces the list.
        static std::optional<std::string> typing;
        std::string text = typing.value_or(format_angle_list(s.polaraddang));
        char buffer[256] = {};
        std::copy_n(text.data(), std::min(text.size(), sizeof buffer - 1), buffer);
        if (!additional) ImGui::BeginDisabled();
        ImGui::SetNextItemWidth(140);
        if (ImGui::InputText("##polaraddang", buffer, sizeof buffer)) {
            typing = std::string(buffer);
            if (auto list = parse_angle_list(*typing)) s.polaraddang = std::move(*list);
        }
        if (!ImGui::IsItemActive()) typing.reset();
        if (!additional) ImGui::EndDisabled();
        ImGui::TextUnformatted("Object Snap Tracking Settings");
        tracking_options::flag(s.polarFlags, 2, false, "Track orthogonally only");
        tracking_options::flag(s.polarFlags, 2, true, "Track using all polar angle settings");
        ImGui::TextUnformatted("Polar angle measurement");
        tracking_options::flag(s.polarFlags, 1, false, "Absolute");
        tracking_options::flag(s.polarFlags, 1, true, "Relative to last segment");

        ImGui::Separator();
        ImGui::TextUnformatted("Object Snap");
        bool osnap_on = (s.osmode & OSNAP_OFF) == 0;
        if (ImGui::Checkbox("Object Snap On (F3)", &osnap_on))
            s.osmode = osnap_on ? s.osmode & ~OSNAP_OFF : s.osmode | OSNAP_OFF;
        if (ImGui::BeginTable("osnap_grid", 2)) {
            for (const auto& [label, bit] : SNAP_MODES) {
                ImGui::TableNextColumn();
                bool on = (s.osmode & bit) != 0;
                if (ImGui::Checkbox(label, &on)) s.osmode = on ? s.osmode | bit : s.osmode & ~bit;
            }
            ImGui::EndTable();
        }

        ImGui::Separator();
        ImGui::Checkbox("Enable Dynamic Input (F12)", &s.dynmode);
        if (!s.dynmode) ImGui::BeginDisabled();
        ImGui::Indent();
        ImGui::TextUnformatted("Second and next points:");
        if (ImGui::RadioButton("Polar (distance < angle)", !s.dynpiCartesian)) s.dynpiCartesian = false;
        ImGui::SameLine();
        if (ImGui::RadioButton("Cartesian (x, y)", s.dynpiCartesian)) s.dynpiCartesian = true;
        if (ImGui::RadioButton("Relative", !s.dynpiAbsolute)) s.dynpiAbsolute = false;
        ImGui::SameLine();
        if (ImGui::RadioButton("Absolute##dynpi", s.dynpiAbsolute)) s.dynpiAbsolute = true;
        ImGui::Checkbox("Show command prompting near the crosshairs", &s.dynprompt);
        ImGui::Unindent();
        if (!s.dynmode) ImGui::EndDisabled();
        ImGui::Checkbox("Ortho (F8)", &s.orthomode);
    }
    ImGui::End();
    auto send = [&](const char* name, plinwark_geom::Vec2 v) {
        json::Value value = json::Value::array();
        for (double c : {v.x, v.y}) value.push(std::isfinite(c) ? json::Value(c) : json::Value(nullptr));
        json::Value params = json::Value::object();
        params.set("name", name);
        params.set("value", std::move(value));
        (void)app.run_with_error_style("setvar", params, true);
    };
    if (snap.x != before.snapunit.x || snap.y != before.snapunit.y) send("SNAPUNIT", snap);
    if (grid.x != before.gridunit.x || grid.y != before.gridunit.y) send("GRIDUNIT", grid);
}

// The unit values kept while the Drawing Units dialog is open.
struct UnitValues {
    int lunits = 2, luprec = 4, aunits = 0, auprec = 0, insunits = 1;
};

int header_int(const plinwark_doc::Drawing* d, std::string_view name, int fallback) {
    if (d == nullptr) return fallback;
    const auto* v = d->header.get(name);
    const std::int64_t* i = v != nullptr ? v->if_int() : nullptr;
    return i != nullptr ? static_cast<int>(*i) : fallback;
}

void drawing_units(CadApp& app, bool& open) {
    static std::optional<UnitValues> kept;
    if (!kept) {
        const plinwark_doc::Drawing* d = app.session.drawing();
        kept = UnitValues{header_int(d, "$LUNITS", 2), header_int(d, "$LUPREC", 4), header_int(d, "$AUNITS", 0),
                          header_int(d, "$AUPREC", 0), header_int(d, "$INSUNITS", 1)};
    }
    UnitValues& u = *kept;
    bool ok = false;
    if (ImGui::Begin("Drawing Units", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        const std::vector<std::pair<int, std::string>> length_types = {
            {4, "Architectural"}, {2, "Decimal"}, {3, "Engineering"}, {5, "Fractional"}, {1, "Scientific"}};
        const std::vector<std::pair<int, std::string>> angle_types = {
            {0, "Decimal Degrees"}, {1, "Deg/Min/Sec"}, {2, "Grads"}, {3, "Radians"}, {4, "Surveyor's Units"}};
        std::vector<std::pair<int, std::string>> length_precisions, angle_precisions, insertion;
        for (int p = 0; p <= 8; ++p) {
            length_precisions.emplace_back(p, plinwark_engine::units::format_distance(u.lunits, p, 1.5));
            angle_precisions.emplace_back(p, plinwark_engine::units::format_angle(u.aunits, p, std::numbers::pi / 4));
        }
        for (int k = 0; k < 25; ++k) insertion.emplace_back(k, INSERTION_UNITS[k]);
        if (ImGui::BeginTable("units_grid", 2)) {
            auto row = [](const char* label) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(label);
                ImGui::TableNextColumn();
            };
            row("Length");
            row("Type");
            pick("units_lunits", u.lunits, length_types);
            row("Precision");
            pick("units_luprec", u.luprec, length_precisions);
            row("Angle");
            row("Type");
            pick("units_aunits", u.aunits, angle_types);
            row("Precision");
            pick("units_auprec", u.auprec, angle_precisions);
            row("Insertion scale");
            row("Units to scale inserted content");
            pick("units_insunits", u.insunits, insertion);
            ImGui::EndTable();
        }
        namespace un = plinwark_engine::units;
        const std::string sample =
            fmt::format("{},{},{}  {}", un::format_distance(u.lunits, u.luprec, 1.5),
                        un::format_distance(u.lunits, u.luprec, 2.0039), un::format_distance(u.lunits, u.luprec, 0),
                        un::format_angle(u.aunits, u.auprec, std::numbers::pi / 4));
        ImGui::TextUnformatted(sample.c_str());
        if (ImGui::Button("OK")) ok = true;
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) open = false;
    }
    ImGui::End();
    if (ok) {
        json::Value params = json::Value::object();
        params.set("aunits", u.aunits);
        params.set("auprec", u.auprec);
        params.set("insunits", u.insunits);
        params.set("lunits", u.lunits);
        params.set("luprec", u.luprec);
        (void)app.run_with_error_style("units", params, true);
        open = false;
    }
    if (!open) kept.reset();
}

}  // namespace

std::string format_angle_list(const std::vector<double>& radians) {
    std::string out;
    for (double r : radians) {
        double degrees = std::round(r * 180.0 / std::numbers::pi * 1e6) / 1e6;
        if (degrees == 0) degrees = 0;  // no "-0"
        out += fmt::format("{}{}", out.empty() ? "" : ";", degrees);
    }
    return out;
}

std::optional<std::vector<double>> parse_angle_list(std::string_view text) {
    std::vector<double> out;
    while (true) {
        const auto semi = text.find(';');
        const std::string piece(uni::trim(text.substr(0, semi)));
        if (!piece.empty()) {
            char* end = nullptr;
            const double v = std::strtod(piece.c_str(), &end);
            if (end != piece.c_str() + piece.size() || !std::isfinite(v) || out.size() == 10) return std::nullopt;
            out.push_back(v * std::numbers::pi / 180.0);
        }
        if (semi == std::string_view::npos) break;
        text.remove_prefix(semi + 1);
    }
    return out;
}

bool pick(const char* id, int& value, std::span<const std::pair<int, std::string>> choices) {
    std::string shown;
    for (const auto& [v, label] : choices)
        if (v == value) shown = label;
    bool changed = false;
    if (ImGui::BeginCombo(fmt::format("##{}", id).c_str(), shown.c_str())) {
        for (const auto& [v, label] : choices) {
            ImGui::PushID(v);
            if (ImGui::Selectable(label.c_str(), v == value)) {
                value = v;
                changed = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    return changed;
}

std::vector<std::string> command_matches(const CadApp& app, std::string_view filter) {
    const std::string f = uni::to_lower(filter);
    std::vector<std::string> out;
    for (const auto& spec : app.session.commands().command_specs()) {
        const std::string title = uni::to_lower(spec.title);
        if (f.empty() || spec.name.find(f) != std::string_view::npos || title.find(f) != std::string::npos)
            out.emplace_back(spec.name);
    }
    return out;
}

std::vector<std::string> listed_blocks(const CadApp& app) {
    std::vector<std::string> out;
    if (const plinwark_doc::Drawing* d = app.session.drawing())
        for (const auto& [name, block] : d->blocks)
            if (!name.starts_with('*')) out.push_back(name);
    std::ranges::sort(out);
    return out;
}

void insert_block(CadApp& app, const std::string& name) {
    app.start("insert");
    const auto* running = app.session.running();
    if (running == nullptr || running->name != "insert") return;
    if (auto r = app.session.input(plinwark_engine::Input::text(name)); !r) app.session.echo(r.error().message());
}

void show(CadApp& app) {
    if (!app.ui.dialog) return;
    const std::string name = *app.ui.dialog;
    bool open = true;
    if (name == "units") {
        drawing_units(app, open);
    } else if (name == "dsettings") {
        drafting_settings(app, open);
    } else if (name == "about") {
        about(app, open);
    } else if (name == "blocks") {
        blocks(app, open);
    } else if (name == "commands") {
        commands(app, open);
    } else if (name == "language") {
        language(app, open);
    } else {
        // Dialogs this build does not have yet close with a word.
        app.set_status(not_available(fmt::format("The \"{}\" dialog", name)));
        open = false;
    }
    if (!open && app.ui.dialog == name) app.ui.dialog.reset();
}

}  // namespace dialogs

namespace tracking_options {
bool flag(std::uint32_t& option, std::uint32_t mask, bool polarity, const char* label) {
    const bool selected = ((option & mask) != 0) == polarity;
    if (!ImGui::RadioButton(label, selected)) return false;
    option = polarity ? option | mask : option & ~mask;
    return true;
}
}  // namespace tracking_options

}  // namespace plinwark_ui
