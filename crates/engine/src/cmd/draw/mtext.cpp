// The multiline text command.

#include "cmd/draw/mtext.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "cmd/draw.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::draw {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
using mtext_opts::MTextAsk;

ent::EntityKind mtext_kind(ent::MText m) { return ent::EntityKind::make<ent::KindId::MText>(std::move(m)); }

double finite_number(const json::Value& params, std::string_view key, double fallback) {
    const json::Value* v = params.find(key);
    return v != nullptr && v->is_number() && std::isfinite(v->as_double()) ? v->as_double() : fallback;
}

}  // namespace

std::expected<json::Value, EngineError> run_mtext(Session& session, const json::Value& params) {
    constexpr std::string_view name = "mtext";
    const auto at = point_req(name, params, "at");
    if (!at) return std::unexpected(at.error());
    const json::Value* text = params.is_object() ? params.find("text") : nullptr;
    if (text == nullptr || !text->is_string()) return std::unexpected(bad(name, "`text` is required"));
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());

    const double height = finite_number(params, "height", text_height(session));
    if (!(height > 0.0)) return std::unexpected(bad(name, "height must be positive"));
    std::string style = text_style(session);
    if (const json::Value* s = params.find("style"); s != nullptr && s->is_string()) {
        const auto* found = d->text_style(s->as_string());
        if (found == nullptr) return std::unexpected(bad(name, fmt::format("no text style \"{}\"", s->as_string())));
        style = found->name;
    }
    std::uint8_t attach = 1;
    if (const json::Value* j = params.find("justify"); j != nullptr && j->is_string()) {
        const auto code = mtext_opts::attach_code(j->as_string());
        if (!code) return std::unexpected(bad(name, "`justify` must be TL, TC, TR, ML, MC, MR, BL, BC or BR"));
        attach = *code;
    } else if (const json::Value* a = params.find("attach"); a != nullptr && a->type() == json::Value::Type::UInt) {
        attach = static_cast<std::uint8_t>(std::clamp<std::uint64_t>(a->as_uint(), 1, 9));
    }
    const double width = std::max(finite_number(params, "width", 0.0), 0.0);
    const double rotation = finite_number(params, "rotation", 0.0) * DEG;

    std::string contents;
    for (const char c : text->as_string()) {
        if (c == '\n') {
            contents += "\\P";
        } else {
            contents += c;
        }
    }
    auto formatted = mtext_opts::json_paragraphs(params, std::move(contents), height);
    if (!formatted) return std::unexpected(formatted.error());
    const json::Value* spacing = params.find("lineSpacing");
    const json::Value* exact = params.find("lineSpacingExact");
    auto columns = mtext_opts::json_columns(params, height, width);
    if (!columns) return std::unexpected(columns.error());

    ent::MText m;
    m.insert = {at->x, at->y, 0.0};
    m.height = height;
    m.width = width;
    m.attach = attach;
    m.rotation = rotation;
    m.style = std::move(style);
    m.contents = std::move(*formatted);
    m.lineSpacing = spacing != nullptr && spacing->is_number() ? spacing->as_double() : 1.0;
    m.lineSpacingExact = exact != nullptr && exact->is_bool() && exact->as_bool();
    m.columns = std::move(*columns);
    auto h = session.add_entity(mtext_kind(std::move(m)));
    if (!h) return std::unexpected(std::move(h).error());
    return added(*h);
}

// ---- MTextM

std::expected<Step, EngineError> MTextM::begin(Session& session) {
    opts_ = mtext_opts::MTextOpts::make(session);
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    session.echo(fmt::format("Current text style:  \"{}\"  Text height:  {:.4f}  Annotative:  {}", opts_.style,
                             opts_.height, annotative_word(session, opts_.style)));
    return Step::Continue;
}

Prompt MTextM::prompt(Session& /*session*/) const {
    if (!first_) return point_prompt("Specify first corner");
    if (ask_) return mtext_opts::ask_prompt(*ask_, opts_, *first_);
    if (!frame_set()) {
        Prompt p = point_prompt("Specify opposite corner")
                       .kw({"Height", "Justify", "Line spacing", "Rotation", "Style", "Width", "Columns"});
        p.base = first_;
        return p;
    }
    return Prompt::make(
        lines_.empty() ? "Enter text (use \\P for new paragraphs)" : "Enter next line of text (empty line to finish)",
        Accept{.text = true, .enter = true});
}

std::expected<Step, EngineError> MTextM::input(Session& session, Input in) {
    if (ask_ && first_) {
        auto next = mtext_opts::ask_input(*ask_, session, in, opts_, *first_);
        if (!next) return std::unexpected(next.error());
        ask_ = *next;
        return Step::Continue;
    }
    if (!first_) {
        if (const auto* p = in.get<Input::Point>()) first_ = Vec2{p->x, p->y};
        if (in.is<Input::Enter>()) return Step::Done;
        return Step::Continue;
    }
    if (!frame_set()) {
        if (const auto* p = in.get<Input::Point>()) second_ = Vec2{p->x, p->y};
        if (const auto* k = in.get<Input::Keyword>()) {
            ask_ = mtext_opts::ask_from_keyword(k->text);
            if (!ask_) return std::unexpected(EngineError::message("Invalid option keyword."));
        }
        if (in.is<Input::Enter>()) return Step::Done;
        return Step::Continue;
    }
    const auto* t = in.get<Input::Text>();
    if (t != nullptr && !t->text.empty()) {
        lines_.push_back(t->text);
        return Step::Continue;
    }
    if (t == nullptr && !in.is<Input::Enter>()) return Step::Continue;
    if (lines_.empty()) return Step::Done;
    std::string contents;
    for (std::size_t i = 0; i < lines_.size(); ++i) contents += (i == 0 ? "" : "\\P") + lines_[i];
    auto h = session.add_entity(mtext_kind(opts_.mtext(*first_, second_, std::move(contents))));
    if (!h) return std::unexpected(std::move(h).error());
    return Step::Done;
}

std::vector<ent::EntityKind> MTextM::preview(Session& /*session*/, Vec2 c) const {
    if (!first_ || frame_set() || ask_) return {};
    const Vec2 along{std::cos(opts_.rotation), std::sin(opts_.rotation)};
    const Vec2 across{-along.y, along.x};
    const Vec2 d = c - *first_;
    const Vec2 a = *first_ + along * d.dot(along);
    const Vec2 b = a + across * d.dot(across);
    const Vec2 e = *first_ + across * d.dot(across);
    return {lw_kind({PolyVertex{*first_}, PolyVertex{a}, PolyVertex{b}, PolyVertex{e}}, true, 0.0)};
}

std::optional<ent::MText> MTextM::frame_record() const {
    if (!frame_set() || ask_) return std::nullopt;
    return opts_.mtext(*first_, second_, std::string());
}

std::optional<MTextEditState> MTextM::editing_mtext(Session& /*session*/) const {
    if (!frame_record()) return std::nullopt;
    return MTextEditState{};
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_mtext(const Session& /*session*/) {
    return std::make_unique<MTextM>();
}

}  // namespace plinwark_engine::cmd::draw
