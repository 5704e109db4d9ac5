// Move, copy, rotate, scale and mirror: one affine transform applied to a
// list of entities, in place or to fresh copies.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "cmd/modify/lifecycle.hpp"
#include "cmd/modify/modify.hpp"
#include "cmd/modify/support.hpp"
#include "cmd/params.hpp"
#include "plinwark_doc/entity/transform.hpp"
#include "plinwark_engine/session.hpp"

namespace plinwark_engine::cmd::modify {

namespace pd = plinwark_doc;

namespace {

// Copies stop after this many passes.
constexpr std::uint64_t MAX_COPIES = 10000;

// The displacement: `delta` when it reads as a point, else `to` - `from`.
std::expected<Vec2, EngineError> displacement(std::string_view command, const Json& params) {
    if (auto delta = point_param(params, "delta")) return *delta;
    auto from = point_req(command, params, "from");
    if (!from) return std::unexpected(from.error());
    auto to = point_req(command, params, "to");
    if (!to) return std::unexpected(to.error());
    return *to - *from;
}

Ran reply_list(std::expected<std::vector<Handle>, EngineError> done) {
    if (!done) return std::unexpected(done.error());
    return reply_handles("handles", *done);
}

}  // namespace

Mat3 translation(Vec2 d) { return Mat3{1.0, 0.0, 0.0, 1.0, d.x, d.y}; }

Mat3 rotation(Vec2 base, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Mat3{c, s, -s, c, base.x - base.x * c + base.y * s, base.y - base.x * s - base.y * c};
}

Mat3 uniform_scale(Vec2 base, double factor) {
    return Mat3{factor, 0.0, 0.0, factor, base.x - factor * base.x, base.y - factor * base.y};
}

Mat3 reflection(Vec2 p1, Vec2 u) {
    if (u.x == 0.0 && u.y == 0.0) return Mat3::identity();
    const double k = u.x * u.x - u.y * u.y;
    const double m = 2.0 * u.x * u.y;
    return Mat3{k, m, m, -k, p1.x - (k * p1.x + m * p1.y), p1.y - (m * p1.x - k * p1.y)};
}

std::expected<std::vector<Handle>, EngineError> transform_entities(Session& session, std::span<const Handle> handles,
                                                                   const Mat3& m, bool copy) {
    if (copy) {
        // Copies in an identified drawing receive their identities through
        // its lifecycle.
        const pd::Drawing* current = session.drawing();
        if (current == nullptr) return std::unexpected(EngineError::no_document());
        if (identified_claims(*current)) return identified_copy(session, handles, m);
    }
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& d = **writable;

    std::vector<Handle> out;
    out.reserve(handles.size());
    for (const Handle h : handles) {
        const std::optional<pd::Space> where = d.space_of(h);
        if (!where) continue;
        const pd::Entity* source = find_entity(d, h);
        if (source == nullptr) continue;
        if (copy) {
            // A copy whose layout is gone is dropped before it takes a handle.
            if (d.space(*where) == nullptr) continue;
            pd::Common common = source->common;
            EntityKind kind = source->kind;
            pd::entity::transform(kind, m);
            auto added = add_piece(d, *where, std::move(common), std::move(kind));
            if (!added) return std::unexpected(added.error());
            out.push_back(*added);
        } else {
            if (layer_locked(d, *source)) continue;
            EntityKind kind = source->kind;
            pd::entity::transform(kind, m);
            if (auto done = replace_kind(d, h, std::move(kind)); !done) {
                return std::unexpected(EngineError(done.error()));
            }
            out.push_back(h);
        }
    }
    return out;
}

Ran run_move(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto d = displacement("move", params);
    if (!d) return std::unexpected(d.error());
    auto moved = transform_entities(session, *targets, translation(*d), false);
    if (!moved) return std::unexpected(moved.error());
    Json out = Json::object();
    out.set("moved", Json(static_cast<std::uint64_t>(moved->size())));
    return out;
}

Ran run_copy(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto d = displacement("copy", params);
    if (!d) return std::unexpected(d.error());
    std::uint64_t count = 1;
    if (const Json* n = params.is_object() ? params.find("count") : nullptr;
        n != nullptr && n->type() == Json::Type::UInt) {
        count = std::clamp<std::uint64_t>(n->as_uint(), 1, MAX_COPIES);
    }
    std::vector<Handle> all;
    for (std::uint64_t i = 1; i <= count; ++i) {
        const double k = static_cast<double>(i);
        auto pass = transform_entities(session, *targets, translation(*d * k), true);
        if (!pass) return std::unexpected(pass.error());
        all.insert(all.end(), pass->begin(), pass->end());
    }
    return reply_handles("handles", all);
}

Ran run_rotate(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto base = point_req("rotate", params, "base");
    if (!base) return std::unexpected(base.error());
    auto angle = f64_req("rotate", params, "angle");
    if (!angle) return std::unexpected(angle.error());
    const bool copy = bool_or(params, "copy", false);
    return reply_list(transform_entities(session, *targets, rotation(*base, *angle * std::numbers::pi / 180.0), copy));
}

Ran run_scale(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto base = point_req("scale", params, "base");
    if (!base) return std::unexpected(base.error());
    auto factor = f64_req("scale", params, "factor");
    if (!factor) return std::unexpected(factor.error());
    if (*factor <= 0.0) return std::unexpected(bad("scale", "factor must be positive"));
    const bool copy = bool_or(params, "copy", false);
    return reply_list(transform_entities(session, *targets, uniform_scale(*base, *factor), copy));
}

Ran run_mirror(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto p1 = point_req("mirror", params, "p1");
    if (!p1) return std::unexpected(p1.error());
    auto p2 = point_req("mirror", params, "p2");
    if (!p2) return std::unexpected(p2.error());
    const double len = (*p2 - *p1).len();
    if (len <= 1e-12) return std::unexpected(bad("mirror", "mirror line points coincide"));
    const bool erase = bool_or(params, "erase", false);
    const Vec2 u = len > 1e-9 ? (*p2 - *p1) / len : Vec2{};
    return reply_list(transform_entities(session, *targets, reflection(*p1, u), !erase));
}

// ---- erase

std::expected<std::uint64_t, EngineError> erase(Session& session, std::span<const Handle> handles) {
    if (session.active_doc() == nullptr) return std::unexpected(EngineError::no_document());
    // The identities of erased objects of an identified drawing are retired
    // through its lifecycle.
    if (identified_claims(*session.drawing())) return identified_erase(session, handles);
    if (auto idle = session.require_capture_delivery_idle(); !idle) return std::unexpected(idle.error());
    auto writable = session.doc_mut();
    if (!writable) return std::unexpected(writable.error());
    pd::Drawing& d = **writable;
    std::uint64_t count = 0;
    for (const Handle h : handles) {
        const pd::Entity* e = find_entity(d, h);
        if (e != nullptr && layer_locked(d, *e)) continue;
        if (d.remove_entity(h)) ++count;
    }
    session.set_selection({});
    return count;
}

Ran run_erase(Session& session, const Json& params) {
    auto targets = cmd::targets(session, params);
    if (!targets) return std::unexpected(targets.error());
    auto erased = erase(session, *targets);
    if (!erased) return std::unexpected(erased.error());
    Json out = Json::object();
    out.set("erased", Json(*erased));
    return out;
}

// ---- select-then-run actions

std::expected<bool, EngineError> SelectThen::apply(Session& session) const {
    switch (action) {
        case Action::Erase: {
            auto done = erase(session, handles);
            if (!done) return std::unexpected(done.error());
            return true;
        }
        case Action::Explode: {
            auto done = explode(session, handles);
            if (!done) return std::unexpected(done.error());
            return true;
        }
        case Action::Join: {
            auto joined = join(session, handles);
            if (!joined) {
                session.echo(joined.error().message());
                return true;
            }
            const pd::Drawing* d = session.drawing();
            if (d == nullptr) return std::unexpected(EngineError::no_document());
            std::vector<Handle> counted;
            for (const Handle h : handles) {
                if (std::ranges::find(counted, h) != counted.end()) continue;
                const bool gone = find_entity(*d, h) == nullptr;
                if (gone || (*joined && h == **joined)) counted.push_back(h);
            }
            std::string_view word = "polyline";
            if (*joined) {
                if (const pd::Entity* e = find_entity(*d, **joined)) {
                    if (e->kind.id() == pd::entity::KindId::Spline) word = "spline";
                    if (e->kind.id() == pd::entity::KindId::Ellipse) word = "ellipse";
                }
            }
            session.echo(fmt::format("{} objects joined into 1 {}", counted.size(), word));
            return true;
        }
        default:
            return false;
    }
}

std::expected<bool, EngineError> SelectThen::scale_by(Session& session, Vec2 base, double factor) const {
    if (!std::isfinite(factor) || factor <= 1e-12)
        return std::unexpected(EngineError::message("Requires a positive number."));
    session.set_last_scale(factor);
    auto done = transform_entities(session, handles, uniform_scale(base, factor), copy);
    if (!done) return std::unexpected(done.error());
    session.set_selection({});
    return true;
}

}  // namespace plinwark_engine::cmd::modify
