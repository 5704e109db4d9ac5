// Polygons, points and donuts.

#include "cmd/draw/shapes.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/draw.hpp"
#include "cmd/draw/common.hpp"
#include "cmd/helpers.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw {

namespace {

namespace json = plinwark_support::json;
namespace ent = plinwark_doc::entity;
using plinwark_doc::header::HVal;

constexpr double PI = std::numbers::pi;
constexpr std::string_view SHAPES_NOT_POSITIVE = "Value must be positive and nonzero.";

// The reference direction that puts one edge horizontal at the bottom.
double bottom_edge(std::uint64_t sides, bool inscribed) {
    return inscribed ? PI / static_cast<double>(sides) - PI / 2.0 : -PI / 2.0;
}

std::expected<Step, EngineError> add_closed(Session& session, std::vector<PolyVertex> vertices) {
    auto h = session.add_entity(lw_kind(std::move(vertices), true, 0.0));
    if (!h) return std::unexpected(std::move(h).error());
    return Step::Done;
}

// POLYSIDES held within 3..1024, 4 when unusable.
std::uint64_t remembered_sides(const Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return 4;
    const auto* v = d->header.get("POLYSIDES");
    const std::optional<std::int64_t> n = v != nullptr ? v->as_i64() : std::nullopt;
    if (!n) return 4;
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(*n, 3, 1024));
}

// A typed side count: digits with an optional leading "+", 3..1024.
std::optional<std::uint64_t> typed_sides(std::string_view text) {
    text = plinwark_support::unicode::trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.size() > 6) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n < helpers::MIN_SIDES || n > helpers::MAX_SIDES) return std::nullopt;
    return n;
}

ent::EntityKind point_kind(Vec2 p) { return ent::EntityKind{ent::Point{{p.x, p.y, 0.0}, 0.0}}; }

}  // namespace

// ---- JSON

std::expected<json::Value, EngineError> run_polygon(Session& session, const json::Value& params) {
    constexpr std::string_view name = "polygon";
    std::uint64_t sides = 4;
    if (const json::Value* v = params.is_object() ? params.find("sides") : nullptr; v != nullptr && !v->is_null()) {
        if (v->type() != json::Value::Type::UInt || v->as_uint() < helpers::MIN_SIDES ||
            v->as_uint() > helpers::MAX_SIDES) {
            return std::unexpected(bad(name, "sides must be 3..1024"));
        }
        sides = v->as_uint();
    }
    if (const std::optional<std::vector<Vec2>> edge = points_param(params, "edge")) {
        if (edge->size() < 2) return std::unexpected(bad(name, "edge needs 2 points"));
        if (((*edge)[1] - (*edge)[0]).len() < 1e-12) return std::unexpected(bad(name, "edge endpoints must differ"));
        auto h = session.add_entity(lw_kind(helpers::polygon_from_edge(sides, (*edge)[0], (*edge)[1]), true, 0.0));
        if (!h) return std::unexpected(std::move(h).error());
        return added(*h);
    }
    const auto center = point_req(name, params, "center");
    if (!center) return std::unexpected(center.error());
    auto radius = size_param(name, params, "radius", false);
    if (!radius) return std::unexpected(radius.error());
    if (!*radius) return std::unexpected(bad(name, "`radius` (number) is required"));
    const json::Value* ins = params.find("inscribed");
    const bool inscribed = !(ins != nullptr && ins->is_bool() && !ins->as_bool());
    const json::Value* angle = params.find("angle");
    const double dir =
        angle != nullptr && angle->is_number() ? angle->as_double() * DEG : bottom_edge(sides, inscribed);
    const Vec2 reference = *center + Vec2{std::cos(dir), std::sin(dir)} * **radius;
    auto h = session.add_entity(lw_kind(helpers::polygon_vertices(sides, inscribed, *center, reference), true, 0.0));
    if (!h) return std::unexpected(std::move(h).error());
    return added(*h);
}

std::expected<json::Value, EngineError> run_point(Session& session, const json::Value& params) {
    std::vector<Vec2> points;
    if (const std::optional<Vec2> at = point_param(params, "at")) {
        points.push_back(*at);
    } else if (std::optional<std::vector<Vec2>> list = points_param(params, "points")) {
        points = std::move(*list);
    } else {
        return std::unexpected(bad("point", "`at` or `points` is required"));
    }
    std::vector<plinwark_doc::Handle> handles;
    handles.reserve(points.size());
    for (const Vec2 p : points) {
        auto h = session.add_entity(point_kind(p));
        if (!h) return std::unexpected(std::move(h).error());
        handles.push_back(*h);
    }
    return handles_result(handles);
}

ent::EntityKind donut_kind(Vec2 c, double inside, double outside) {
    const double m = (std::abs(inside) + std::abs(outside)) / 4.0;
    const double width = std::abs(std::abs(outside) - std::abs(inside)) / 2.0;
    return lw_kind({PolyVertex{{c.x - m, c.y}, 1.0, 0.0, 0.0}, PolyVertex{{c.x + m, c.y}, 1.0, 0.0, 0.0}}, true, width);
}

std::expected<json::Value, EngineError> run_donut(Session& session, const json::Value& params) {
    constexpr std::string_view name = "donut";
    const auto center = point_req(name, params, "center");
    if (!center) return std::unexpected(center.error());
    const auto inside = size_param(name, params, "inside", true);
    if (!inside) return std::unexpected(inside.error());
    const auto outside = size_param(name, params, "outside", false);
    if (!outside) return std::unexpected(outside.error());
    const double di = inside->value_or(0.5);
    const double dout = outside->value_or(1.0);
    if (dout < di) return std::unexpected(bad(name, "`inside` must not be larger than `outside`"));
    auto h = session.add_entity(donut_kind(*center, di, dout));
    if (!h) return std::unexpected(std::move(h).error());
    return added(*h);
}

// ---- PolygonM

Prompt PolygonM::prompt(Session& session) const {
    if (!sides_) {
        return Prompt::make("Enter number of sides", Accept{.number = true, .enter = true})
            .with_default(std::to_string(remembered_sides(session)));
    }
    if (edge_mode_) {
        Prompt p = point_prompt(edge_.empty() ? "Specify first endpoint of edge" : "Specify second endpoint of edge");
        if (!edge_.empty()) p.base = edge_.front();
        return p;
    }
    if (!center_) return point_prompt("Specify center of polygon").kw({"Edge"});
    if (!inscribed_) {
        return Prompt::make("Enter an option", Accept{.text = true, .enter = true})
            .kw({"Inscribed in circle", "Circumscribed about circle"})
            .with_default(session.polygon_circumscribed() ? "C" : "I");
    }
    Prompt p = Prompt::make("Specify radius of circle", Accept{.point = true, .number = true, .enter = true});
    p.base = center_;
    return p;
}

std::expected<Step, EngineError> PolygonM::input(Session& session, Input in) {
    if (!sides_) {
        std::optional<std::uint64_t> count;
        if (const auto* t = in.get<Input::Text>()) {
            count = typed_sides(t->text);
            if (!count) return std::unexpected(EngineError::message("Requires an integer between 3 and 1024."));
        } else if (in.is<Input::Enter>()) {
            if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
            count = remembered_sides(session);
        } else {
            return Step::Continue;
        }
        sides_ = *count;
        if (auto r = remember(session, "POLYSIDES", HVal::integer(static_cast<std::int64_t>(*count))); !r) {
            return std::unexpected(std::move(r).error());
        }
        return Step::Continue;
    }
    if (edge_mode_) {
        const auto* pt = in.get<Input::Point>();
        if (pt == nullptr) return Step::Continue;
        const Vec2 p{pt->x, pt->y};
        if (!edge_.empty() && (p - edge_.front()).len() < 1e-12) {
            return std::unexpected(EngineError::message("Edge endpoints must differ."));
        }
        edge_.push_back(p);
        if (edge_.size() < 2) return Step::Continue;
        return add_closed(session, helpers::polygon_from_edge(*sides_, edge_[0], edge_[1]));
    }
    if (!center_) {
        if (const auto* pt = in.get<Input::Point>()) center_ = Vec2{pt->x, pt->y};
        if (const auto* k = in.get<Input::Keyword>(); k != nullptr && k->text == "Edge") edge_mode_ = true;
        return Step::Continue;
    }
    if (!inscribed_) {
        std::optional<bool> circumscribed;
        if (const auto* k = in.get<Input::Keyword>()) {
            if (k->text == "Inscribed in circle" || k->text == "Circumscribed about circle") {
                circumscribed = !k->text.starts_with('I');
            }
        } else if (const auto* t = in.get<Input::Text>()) {
            const std::string word = plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(t->text));
            circumscribed = word.starts_with('c');
        } else if (in.is<Input::Enter>()) {
            circumscribed = session.polygon_circumscribed();
        }
        if (!circumscribed) return Step::Continue;
        inscribed_ = !*circumscribed;
        session.set_polygon_circumscribed(*circumscribed);
        return Step::Continue;
    }
    if (const auto* pt = in.get<Input::Point>()) {
        const Vec2 p{pt->x, pt->y};
        if ((p - *center_).len() < 1e-12)
            return std::unexpected(EngineError::message(std::string(SHAPES_NOT_POSITIVE)));
        return add_closed(session, helpers::polygon_vertices(*sides_, *inscribed_, *center_, p));
    }
    if (const auto* t = in.get<Input::Text>()) {
        const std::optional<double> r = units::parse_distance(t->text);
        if (!r) return std::unexpected(EngineError::message("Requires numeric distance or point."));
        if (!(*r > 0.0) || !std::isfinite(*r))
            return std::unexpected(EngineError::message(std::string(SHAPES_NOT_POSITIVE)));
        const double d = bottom_edge(*sides_, *inscribed_);
        const Vec2 reference = *center_ + Vec2{std::cos(d), std::sin(d)} * *r;
        return add_closed(session, helpers::polygon_vertices(*sides_, *inscribed_, *center_, reference));
    }
    return Step::Continue;
}

std::vector<ent::EntityKind> PolygonM::preview(Session& /*session*/, Vec2 c) const {
    const std::uint64_t n = sides_.value_or(4);
    if (edge_mode_ && edge_.size() == 1) return {lw_kind(helpers::polygon_from_edge(n, edge_[0], c), true, 0.0)};
    if (center_ && inscribed_) return {lw_kind(helpers::polygon_vertices(n, *inscribed_, *center_, c), true, 0.0)};
    return {};
}

// ---- PointM

std::expected<Step, EngineError> PointM::begin(Session& session) {
    const plinwark_doc::Drawing* d = session.drawing();
    const std::int64_t mode = d != nullptr ? d->header.i64("PDMODE", 0) : 0;
    const double size = header_number(session, "PDSIZE", 0.0);
    session.echo(fmt::format("Current point modes:  PDMODE={}  PDSIZE={:.4f}", mode, size));
    return Step::Continue;
}

Prompt PointM::prompt(Session& /*session*/) const { return point_prompt("Specify a point"); }

std::expected<Step, EngineError> PointM::input(Session& session, Input in) {
    if (const auto* pt = in.get<Input::Point>()) {
        auto h = session.add_entity(point_kind({pt->x, pt->y}));
        if (!h) return std::unexpected(std::move(h).error());
        return multiple_ ? Step::Continue : Step::Done;
    }
    if (in.is<Input::Enter>()) return Step::Done;
    return Step::Continue;
}

// ---- DonutM

Prompt DonutM::prompt(Session& session) const {
    const Accept number{.number = true, .enter = true};
    if (!inside_) {
        return Prompt::make("Specify inside diameter of donut", number)
            .with_default(fmt::format("{:.4f}", header_number(session, "DONUTID", 0.5)));
    }
    if (!outside_) {
        return Prompt::make("Specify outside diameter of donut", number)
            .with_default(fmt::format("{:.4f}", header_number(session, "DONUTOD", 1.0)));
    }
    return point_prompt("Specify center of donut");
}

std::expected<Step, EngineError> DonutM::input(Session& session, Input in) {
    if (!inside_ || !outside_) {
        std::optional<double>& slot = !inside_ ? inside_ : outside_;
        if (const auto* t = in.get<Input::Text>()) {
            const std::optional<double> d = units::parse_distance(t->text);
            if (!d) return std::unexpected(EngineError::message("Requires a distance."));
            slot = std::abs(*d);
        } else if (in.is<Input::Enter>()) {
            slot = !inside_ ? header_number(session, "DONUTID", 0.5) : header_number(session, "DONUTOD", 1.0);
        }
        return Step::Continue;
    }
    if (const auto* pt = in.get<Input::Point>()) {
        auto h = session.add_entity(donut_kind({pt->x, pt->y}, *inside_, *outside_));
        if (!h) return std::unexpected(std::move(h).error());
        if (auto r = remember(session, "DONUTID", HVal::real(*inside_)); !r)
            return std::unexpected(std::move(r).error());
        if (auto r = remember(session, "DONUTOD", HVal::real(*outside_)); !r)
            return std::unexpected(std::move(r).error());
        return Step::Continue;
    }
    if (in.is<Input::Enter>()) return Step::Done;
    return Step::Continue;
}

std::vector<ent::EntityKind> DonutM::preview(Session& /*session*/, Vec2 c) const {
    if (!inside_ || !outside_) return {};
    return {donut_kind(c, *inside_, *outside_)};
}

// ---- factories

std::expected<std::unique_ptr<Interactive>, EngineError> make_polygon(const Session& /*session*/) {
    return std::make_unique<PolygonM>();
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_point(const Session& /*session*/) {
    return std::make_unique<PointM>(false);
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_point_multiple(const Session& /*session*/) {
    return std::make_unique<PointM>(true);
}

std::expected<std::unique_ptr<Interactive>, EngineError> make_donut(const Session& /*session*/) {
    return std::make_unique<DonutM>();
}

}  // namespace plinwark_engine::cmd::draw
