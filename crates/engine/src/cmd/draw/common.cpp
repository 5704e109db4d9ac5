// Shared pieces of the basic drawing commands.

#include "cmd/draw/common.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw {

Prompt point_prompt(std::string message) {
    return Prompt::make(std::move(message), Accept{.point = true, .enter = true});
}

std::string shortest(double v) {
    std::string text = fmt::format("{}", v);
    if (text.find_first_of("eE") == std::string::npos) return text;
    text = fmt::format("{:.17f}", v);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

double header_number(const Session& session, std::string_view name, double fallback) {
    const plinwark_doc::Drawing* d = session.drawing();
    return d == nullptr ? fallback : d->header.f64(name, fallback);
}

std::string header_text(const Session& session, std::string_view name, std::string_view fallback) {
    const plinwark_doc::Drawing* d = session.drawing();
    return d == nullptr ? std::string(fallback) : d->header.str(name, fallback);
}

std::expected<void, EngineError> remember(Session& session, std::string_view name, plinwark_doc::header::HVal value) {
    if (auto idle = session.require_capture_delivery_idle(); !idle) return idle;
    auto d = session.doc_mut();
    if (!d) return std::unexpected(std::move(d).error());
    (*d)->header.set(name, std::move(value));
    return {};
}

double text_height(const Session& session) { return header_number(session, "TEXTSIZE", 0.2); }

std::string text_style(const Session& session) { return header_text(session, "TEXTSTYLE", "Standard"); }

std::string_view annotative_word(const Session& session, std::string_view style) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return "No";
    const auto* found = d->text_style(style);
    return found != nullptr && found->annotative ? "Yes" : "No";
}

plinwark_doc::EntityKind lw_kind(std::vector<PolyVertex> vertices, bool closed, double const_width) {
    plinwark_doc::entity::LwPolyline pl;
    pl.vertices = std::move(vertices);
    pl.closed = closed;
    pl.const_width = const_width;
    return plinwark_doc::EntityKind{std::move(pl)};
}

plinwark_support::json::Value handles_result(const std::vector<plinwark_doc::Handle>& handles) {
    plinwark_support::json::Value list = plinwark_support::json::Value::array();
    for (const auto h : handles) list.push(plinwark_support::json::Value(h.hex()));
    plinwark_support::json::Value out = plinwark_support::json::Value::object();
    out.set("handles", std::move(list));
    return out;
}

}  // namespace plinwark_engine::cmd::draw
