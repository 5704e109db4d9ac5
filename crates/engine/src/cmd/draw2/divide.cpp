// DIVIDE and MEASURE: markers along one curve, as JSON operations and one
// shared interactive machine.

#include "plinwark_engine/cmd/draw2/divide.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "cmd/curves.hpp"
#include "cmd/draw2/common.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/drawing.hpp"
#include "plinwark_engine/cmd/blocks/insert.hpp"
#include "plinwark_engine/cmd/draw2/draw2.hpp"
#include "plinwark_engine/session.hpp"
#include "plinwark_engine/units.hpp"
#include "plinwark_support/unicode.hpp"

namespace plinwark_engine::cmd::draw2 {

namespace {

namespace ent = plinwark_doc::entity;
using curves::Chain;
using plinwark_geom::ArcSegment;
using plinwark_geom::Segment;

constexpr std::string_view CANNOT = "Cannot divide/measure that object.";

// A piece's length; an arc of (almost) no sweep is a full turn.
double piece_len(const Segment& s) {
    if (const auto* l = std::get_if<plinwark_geom::Line>(&s.piece)) return (l->end - l->start).len();
    const auto& a = std::get<ArcSegment>(s.piece).arc;
    return curves::full_sweep(a.start_angle, a.end_angle) * a.radius;
}

double total_len(const Chain& chain) {
    double t = 0.0;
    for (const Segment& s : chain.segments) t += piece_len(s);
    return t;
}

std::optional<MarkerSample> sample_at(const Chain& chain, double s) {
    const auto at = chain.at_length(s);
    if (!at) return std::nullopt;
    return MarkerSample{at->first, at->second};
}

// The target of both commands: the first handle given, else the selection.
std::expected<Handle, EngineError> target(std::string_view command, const Session& session, const Json& params) {
    auto handles = targets(session, params);
    if (!handles) return std::unexpected(handles.error());
    if (handles->empty()) return std::unexpected(bad(command, "`handle` is required"));
    return handles->front();
}

std::optional<std::string> block_param(const Json& params) {
    const std::optional<std::string_view> b = str_param(params, "block");
    if (!b) return std::nullopt;
    return std::string(*b);
}

Json handles_result(std::vector<std::string> handles) {
    Json list = Json::array();
    for (std::string& h : handles) list.push(Json(std::move(h)));
    Json out = Json::object();
    out.set("handles", std::move(list));
    return out;
}

}  // namespace

std::expected<Chain, EngineError> chain_of(const Session& session, Handle handle) {
    auto e = curves::entity(session, handle);
    if (!e) return std::unexpected(e.error());
    std::optional<Chain> chain = Chain::of(e->kind);
    if (!chain || chain->segments.empty()) return std::unexpected(other(std::string(CANNOT)));
    return std::move(*chain);
}

std::expected<void, EngineError> check_block(const Session& session, const std::optional<std::string>& block) {
    if (!block) return {};
    const plinwark_doc::Drawing* d = session.drawing();
    if (d == nullptr) return std::unexpected(EngineError::no_document());
    if (d->block(*block) == nullptr) return std::unexpected(other(fmt::format("Block \"{}\" not found.", *block)));
    return {};
}

std::vector<MarkerSample> divide_points(const Chain& chain, std::uint32_t n) {
    std::vector<MarkerSample> out;
    if (n == 0) return out;
    const double total = total_len(chain);
    for (std::uint32_t i = chain.closed ? 0 : 1; i < n; ++i) {
        if (auto s = sample_at(chain, static_cast<double>(i) * total / static_cast<double>(n))) out.push_back(*s);
    }
    return out;
}

std::vector<MarkerSample> measure_points(const Chain& chain, double step) {
    std::vector<MarkerSample> out;
    if (!(step > 0.0)) return out;
    const double limit = total_len(chain) - 1e-9;
    for (std::size_t k = 1; out.size() < MAX_MEASURE_MARKERS; ++k) {
        const double s = static_cast<double>(k) * step;
        if (!(s < limit)) break;
        if (auto m = sample_at(chain, s)) out.push_back(*m);
    }
    return out;
}

Chain reversed(const Chain& chain) {
    Chain out;
    out.closed = false;
    out.segments.reserve(chain.segments.size());
    for (auto it = chain.segments.rbegin(); it != chain.segments.rend(); ++it) {
        Segment s = *it;
        if (auto* l = std::get_if<plinwark_geom::Line>(&s.piece)) {
            std::swap(l->start, l->end);
        } else {
            auto& a = std::get<ArcSegment>(s.piece);
            a.ccw = !a.ccw;
        }
        out.segments.push_back(s);
    }
    return out;
}

std::expected<std::vector<std::string>, EngineError> place_markers(Session& session,
                                                                   const std::vector<MarkerSample>& samples,
                                                                   const std::optional<std::string>& block,
                                                                   bool align) {
    if (session.drawing() == nullptr) return std::unexpected(EngineError::no_document());
    // Nothing may be added while a scan is delivered: refuse before the
    // first marker so that no part of the work is kept.
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    std::vector<Handle> made;
    made.reserve(samples.size());
    for (const MarkerSample& m : samples) {
        std::expected<Handle, EngineError> h =
            block ? blocks::insert_with(session, *block, m.at, 1.0, 1.0, align ? angle_of(m.dir) : 0.0)
                  : session.add_entity(ent::EntityKind{ent::Point{{m.at.x, m.at.y, 0.0}, 0.0}});
        if (!h) {
            // All or none: the markers already placed go again.
            if (!made.empty()) {
                if (auto d = session.doc_mut()) {
                    for (const Handle done : made) (*d)->remove_entity(done);
                }
            }
            return std::unexpected(h.error());
        }
        made.push_back(*h);
    }
    std::vector<std::string> out;
    out.reserve(made.size());
    for (const Handle h : made) out.push_back(h.hex());
    return out;
}

// ---- JSON

Ran run_divide(Session& session, const Json& params) {
    constexpr std::string_view NAME = "divide";
    auto h = target(NAME, session, params);
    if (!h) return std::unexpected(h.error());
    const Json* seg = params.is_object() ? params.find("segments") : nullptr;
    if (seg == nullptr || seg->type() != Json::Type::UInt) {
        return std::unexpected(bad(NAME, "`segments` (2..32767) is required"));
    }
    const std::uint64_t n = seg->as_uint();
    if (n < 2 || n > MAX_DIVIDE_SEGMENTS) return std::unexpected(bad(NAME, "segments must be 2..32767"));
    const std::optional<std::string> block = block_param(params);
    if (auto ok = check_block(session, block); !ok) return std::unexpected(ok.error());
    auto chain = chain_of(session, *h);
    if (!chain) return std::unexpected(chain.error());
    const std::vector<MarkerSample> samples = divide_points(*chain, static_cast<std::uint32_t>(n));
    const bool align = bool_or(params, "align", true);
    auto placed = place_markers(session, samples, block, align);
    if (!placed) return std::unexpected(placed.error());
    return handles_result(std::move(*placed));
}

Ran run_measure(Session& session, const Json& params) {
    constexpr std::string_view NAME = "measure";
    auto h = target(NAME, session, params);
    if (!h) return std::unexpected(h.error());
    const Json* len = params.is_object() ? params.find("length") : nullptr;
    if (len == nullptr || !len->is_number()) return std::unexpected(bad(NAME, "`length` (number) is required"));
    const double step = len->as_double();
    auto chain = chain_of(session, *h);
    if (!chain) return std::unexpected(chain.error());
    const double total = total_len(*chain);
    if (!(step > 0.0) || !(total / step <= static_cast<double>(MAX_MEASURE_MARKERS))) {
        return std::unexpected(bad(NAME, "length must be positive (and not tiny)"));
    }
    const std::optional<std::string> block = block_param(params);
    if (auto ok = check_block(session, block); !ok) return std::unexpected(ok.error());
    if (const std::optional<Vec2> from = point_param(params, "from"); from && !chain->closed) {
        const std::optional<Vec2> a = chain->start();
        const std::optional<Vec2> b = chain->end();
        if (a && b && (*from - *a).len() > (*from - *b).len()) *chain = reversed(*chain);
    }
    const std::vector<MarkerSample> samples = measure_points(*chain, step);
    const bool align = bool_or(params, "align", true);
    auto placed = place_markers(session, samples, block, align);
    if (!placed) return std::unexpected(placed.error());
    return handles_result(std::move(*placed));
}

// ---- DivideM

Prompt DivideM::prompt(Session& /*session*/) const {
    switch (stage_) {
        case 0:
            return Prompt::make(measure_ ? "Select object to measure" : "Select object to divide",
                                Accept{.point = true, .enter = true});
        case 1: {
            Prompt p = measure_ ? Prompt::make("Specify length of segment",
                                               Accept{.point = true, .number = true, .text = true, .enter = true})
                                : Prompt::make("Enter the number of segments",
                                               Accept{.number = true, .text = true, .enter = true});
            if (measure_ && picked_) p.base = picked_->second;
            if (!block_) p.kw({"Block"});
            return p;
        }
        case 2:
            return Prompt::make("Enter name of block to insert", Accept{.text = true, .enter = true});
        default:
            return Prompt::make("Align block with object?", Accept{.text = true, .enter = true})
                .kw({"Yes", "No"})
                .with_default("Y");
    }
}

std::expected<Step, EngineError> DivideM::run_with(Session& session, double value) {
    Json params = Json::object();
    params.set("handle", Json(picked_->first.hex()));
    params.set("align", Json(align_));
    Json from = Json::array();
    from.push(Json(picked_->second.x));
    from.push(Json(picked_->second.y));
    params.set("from", std::move(from));
    if (block_) params.set("block", Json(*block_));
    Ran r;
    if (measure_) {
        params.set("length", std::isfinite(value) ? Json(value) : Json(nullptr));
        r = run_measure(session, params);
    } else {
        if (!(value >= 2.0 && value <= static_cast<double>(MAX_DIVIDE_SEGMENTS) && value == std::floor(value))) {
            return std::unexpected(other("Requires an integer between 2 and 32767."));
        }
        params.set("segments", Json(static_cast<std::uint64_t>(value)));
        r = run_divide(session, params);
    }
    if (!r) return std::unexpected(r.error());
    return Step::Done;
}

std::expected<Step, EngineError> DivideM::input(Session& session, Input in) {
    const auto invalid = [] { return std::unexpected(other("Invalid input.")); };
    switch (stage_) {
        case 0: {
            if (in.is<Input::Enter>()) return Step::Cancel;
            const auto* pt = in.get<Input::Point>();
            if (pt == nullptr) return invalid();
            const Vec2 p{pt->x, pt->y};
            const std::optional<Handle> h = curves::pick_at(session, p);
            if (!h) return std::unexpected(other("*Invalid selection*"));
            if (auto chain = chain_of(session, *h); !chain) return std::unexpected(chain.error());
            picked_ = std::pair{*h, p};
            stage_ = 1;
            return Step::Continue;
        }
        case 1: {
            if (in.is<Input::Enter>()) return Step::Cancel;
            if (const auto* k = in.get<Input::Keyword>(); k != nullptr && k->text == "Block") {
                stage_ = 2;
                return Step::Continue;
            }
            if (const auto* t = in.get<Input::Text>()) {
                const std::optional<double> d = units::parse_distance(t->text);
                if (!d) return std::unexpected(other("Requires a number."));
                return run_with(session, *d);
            }
            if (const auto* pt = in.get<Input::Point>()) {
                return run_with(session, (Vec2{pt->x, pt->y} - picked_->second).len());
            }
            return invalid();
        }
        case 2: {
            if (in.is<Input::Enter>()) return Step::Cancel;
            std::string_view text;
            if (const auto* k = in.get<Input::Keyword>()) {
                text = k->text;
            } else if (const auto* t = in.get<Input::Text>()) {
                text = t->text;
            } else {
                return invalid();
            }
            const std::string name(plinwark_support::unicode::trim(text));
            if (auto ok = check_block(session, name); !ok) return std::unexpected(ok.error());
            block_ = name;
            stage_ = 3;
            return Step::Continue;
        }
        default: {
            if (in.is<Input::Enter>()) {
                stage_ = 1;
                return Step::Continue;
            }
            std::string_view text;
            if (const auto* k = in.get<Input::Keyword>()) {
                text = k->text;
            } else if (const auto* t = in.get<Input::Text>()) {
                text = t->text;
            } else {
                return invalid();
            }
            const std::string answer = plinwark_support::unicode::ascii_lower(plinwark_support::unicode::trim(text));
            align_ = answer.empty() || answer[0] != 'n';
            stage_ = 1;
            return Step::Continue;
        }
    }
}

}  // namespace plinwark_engine::cmd::draw2
