// The single-line text command.

#include "cmd/draw/text.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/draw.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/record_access.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
namespace unicode = plinwark_support::unicode;

constexpr double TEXT_PI = std::numbers::pi;

struct JustifyWord {
    std::string_view word;
    HAlign h;
    VAlign v;
};

constexpr std::array<JustifyWord, 21> JUSTIFY{{
    {"L", HAlign::Left, VAlign::Baseline},    {"LEFT", HAlign::Left, VAlign::Baseline},
    {"C", HAlign::Center, VAlign::Baseline},  {"CENTER", HAlign::Center, VAlign::Baseline},
    {"R", HAlign::Right, VAlign::Baseline},   {"RIGHT", HAlign::Right, VAlign::Baseline},
    {"A", HAlign::Aligned, VAlign::Baseline}, {"ALIGN", HAlign::Aligned, VAlign::Baseline},
    {"M", HAlign::Middle, VAlign::Baseline},  {"MIDDLE", HAlign::Middle, VAlign::Baseline},
    {"F", HAlign::Fit, VAlign::Baseline},     {"FIT", HAlign::Fit, VAlign::Baseline},
    {"TL", HAlign::Left, VAlign::Top},        {"TC", HAlign::Center, VAlign::Top},
    {"TR", HAlign::Right, VAlign::Top},       {"ML", HAlign::Left, VAlign::Middle},
    {"MC", HAlign::Center, VAlign::Middle},   {"MR", HAlign::Right, VAlign::Middle},
    {"BL", HAlign::Left, VAlign::Bottom},     {"BC", HAlign::Center, VAlign::Bottom},
    {"BR", HAlign::Right, VAlign::Bottom},
}};

// The style named (ASCII case ignored) as the table holds it.
std::optional<std::string> find_style(const plinwark_doc::Drawing& d, std::string_view name) {
    const auto* style = d.text_style(name);
    if (style == nullptr) return std::nullopt;
    return style->name;
}

}  // namespace

std::optional<std::pair<HAlign, VAlign>> justify(std::string_view word) {
    const std::string upper = unicode::ascii_upper(word);
    for (const JustifyWord& j : JUSTIFY) {
        if (j.word == upper) return std::pair{j.h, j.v};
    }
    return std::nullopt;
}

plinwark_doc::EntityKind make_text(const Session& session, std::string text, HAlign halign, VAlign valign, double x,
                                   double y, double height, double rotation, std::optional<std::string> style) {
    ent::Text t;
    t.insert = {x, y, 0.0};
    if (halign != HAlign::Left || valign != VAlign::Baseline) t.alignPt = ent::Vec3{x, y, 0.0};
    t.height = height;
    t.value = std::move(text);
    t.rotation = rotation;
    t.widthFactor = 1.0;
    t.oblique = 0.0;
    t.style = style ? std::move(*style) : text_style(session);
    t.halign = halign;
    t.valign = valign;
    return ent::EntityKind::make<ent::KindId::Text>(std::move(t));
}

std::expected<json::Value, EngineError> run_text(Session& session, const json::Value& params) {
    constexpr std::string_view name = "text";
    const auto at = point_req(name, params, "at");
    if (!at) return std::unexpected(at.error());
    const json::Value* text = params.is_object() ? params.find("text") : nullptr;
    if (text == nullptr || !text->is_string()) return std::unexpected(bad(name, "`text` is required"));
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    const json::Value* h = params.find("height");
    const double height =
        h != nullptr && h->is_number() && std::isfinite(h->as_double()) ? h->as_double() : text_height(session);
    if (!(height > 0.0)) return std::unexpected(bad(name, "height must be positive"));
    const json::Value* j = params.find("justify");
    const auto codes = justify(j != nullptr && j->is_string() ? std::string_view(j->as_string()) : "L");
    if (!codes) return std::unexpected(bad(name, "unknown justification"));
    const json::Value* r = params.find("rotation");
    const double rotation =
        r != nullptr && r->is_number() && std::isfinite(r->as_double()) ? r->as_double() * DEG : 0.0;
    auto added_text = session.add_text_entity(
        make_text(session, text->as_string(), codes->first, codes->second, at->x, at->y, height, rotation));
    if (!added_text) return std::unexpected(std::move(added_text).error());
    return added(*added_text);
}

// ---- TextM

std::expected<Step, EngineError> TextM::begin(Session& session) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    const std::string style = text_style(session);
    session.echo(fmt::format("Current text style:  \"{}\"  Text height:  {:.4f}  Annotative:  {}  Justify:  Left",
                             style, text_height(session), annotative_word(session, style)));
    return Step::Continue;
}

Prompt TextM::prompt(Session& session) const {
    if (await_justify_) {
        return Prompt::make("Enter an option", Accept{.text = true, .enter = true})
            .kw({"Left", "Center", "Right", "Align", "Middle", "Fit", "TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC",
                 "BR"});
    }
    if (await_style_) {
        return Prompt::make("Enter style name", Accept{.text = true, .enter = true})
            .kw({"?"})
            .with_default(style_ ? *style_ : text_style(session));
    }
    if (!start_) return point_prompt("Specify start point of text").kw({"Justify", "Style"});
    if (!height_) {
        Prompt p = Prompt::make("Specify height", Accept{.point = true, .number = true, .enter = true});
        p.with_default(fmt::format("{:.4f}", text_height(session)));
        p.base = start_;
        return p;
    }
    if (!rotation_) {
        Prompt p = Prompt::make("Specify rotation angle of text", Accept{.point = true, .number = true, .enter = true})
                       .with_default("0");
        p.base = start_;
        return p;
    }
    return Prompt::make("Enter text", Accept{.text = true, .enter = true});
}

std::expected<Step, EngineError> TextM::input(Session& session, Input in) {
    if (await_justify_) {
        std::optional<std::string_view> word;
        if (const auto* k = in.get<Input::Keyword>()) word = k->text;
        if (const auto* t = in.get<Input::Text>()) word = t->text;
        if (!word) return Step::Continue;
        if (const auto codes = justify(*word)) {
            halign_ = codes->first;
            valign_ = codes->second;
        }
        await_justify_ = false;
        return Step::Continue;
    }
    if (await_style_) {
        if (in.is<Input::Enter>()) {
            await_style_ = false;
            return Step::Continue;
        }
        std::string name;
        if (const auto* k = in.get<Input::Keyword>()) name = k->text;
        if (const auto* t = in.get<Input::Text>()) name = std::string(unicode::trim(t->text));
        const plinwark_doc::Drawing* d = session.drawing();
        if (d == nullptr) return std::unexpected(EngineError::no_document());
        if (name == "?") {
            std::string names;
            for (const auto& s : d->text_styles) names += (names.empty() ? "" : ", ") + s.name;
            session.echo("Text styles: " + names);
            return Step::Continue;
        }
        std::optional<std::string> found = find_style(*d, name);
        if (!found) return std::unexpected(EngineError::message(fmt::format("Cannot find text style \"{}\".", name)));
        style_ = std::move(found);
        await_style_ = false;
        return Step::Continue;
    }
    if (!start_) {
        if (const auto* p = in.get<Input::Point>()) start_ = Vec2{p->x, p->y};
        if (const auto* k = in.get<Input::Keyword>()) {
            if (k->text == "Justify") await_justify_ = true;
            if (k->text == "Style") await_style_ = true;
        }
        return Step::Continue;
    }
    if (!height_) {
        if (in.is<Input::Enter>()) {
            height_ = text_height(session);
        } else if (const auto* t = in.get<Input::Text>()) {
            const std::optional<double> h = units::parse_distance(t->text);
            if (!h || !(*h > 0.0)) return std::unexpected(EngineError::message("Requires a positive height."));
            height_ = *h;
            const plinwark_doc::Drawing* d = session.drawing();
            if (d != nullptr && !record_access::is_identified(*d)) {
                auto m = session.doc_mut();
                if (!m) return std::unexpected(std::move(m).error());
                (*m)->header.set("TEXTSIZE", plinwark_doc::header::HVal::real(*h));
            }
        } else if (const auto* p = in.get<Input::Point>()) {
            height_ = std::max((Vec2{p->x, p->y} - *start_).len(), 1e-9);
        }
        return Step::Continue;
    }
    if (!rotation_) {
        if (in.is<Input::Enter>()) {
            rotation_ = 0.0;
        } else if (const auto* t = in.get<Input::Text>()) {
            const std::optional<double> r = session.angle_settings().direction(t->text);
            if (!r) return std::unexpected(EngineError::message("Requires an angle."));
            rotation_ = *r;
        } else if (const auto* p = in.get<Input::Point>()) {
            rotation_ = curves::norm_angle(std::atan2(p->y - start_->y, p->x - start_->x));
        }
        return Step::Continue;
    }
    if (const auto* t = in.get<Input::Text>()) {
        const double step = static_cast<double>(count_) * 5.0 * *height_ / 3.0;
        const Vec2 at =
            *start_ + Vec2{std::cos(*rotation_ - TEXT_PI / 2.0), std::sin(*rotation_ - TEXT_PI / 2.0)} * step;
        auto h = session.complete_text_entity(
            make_text(session, t->text, halign_, valign_, at.x, at.y, *height_, *rotation_, style_));
        if (!h) return std::unexpected(std::move(h).error());
        count_ += 1;
        return single_ ? Step::Done : Step::Continue;
    }
    if (in.is<Input::Enter>()) return Step::Done;
    return Step::Continue;
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_text_machine(const Session& session) {
    return std::make_unique<TextM>(session.lisp_running());
}

}  // namespace plinwark_engine::cmd::draw
